// Reads of single rep nodes shared by the sources of QKTRepTreeUtil.
#ifndef QKTRepTreeUtilNodes_h
#define QKTRepTreeUtilNodes_h

#include <string>

#include "CATUnicodeString.h"
#include "QKTFailureChecks.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNode.h"

namespace qktreptree {

// The PDM node a rep node shows, read with its diagnostics; a rep node without one fails.
inline HRESULT PdmNodeOf(const QKTIRepNode_var& spIRepNode, QKTIPdmNode_var* pspIPdmNode) {
  QKT_CHECK_HR(spIRepNode->GetPdmNode(pspIPdmNode, 1, NULL), "spIRepNode->GetPdmNode");
  QKT_CHECK_VAR(*pspIPdmNode);
  return S_OK;
}

// The key of a node that answers QKTINodeAttributes, as a hashable text.
inline HRESULT KeyOf(const CATBaseUnknown_var& spNode, std::string* pKey) {
  QKTINodeAttributes_var spINodeAttributes(spNode);
  QKT_CHECK_VAR(spINodeAttributes);
  CATUnicodeString usKey;
  QKT_CHECK_HR(spINodeAttributes->GetKey(&usKey), "spINodeAttributes->GetKey");
  *pKey = usKey.StdString();
  return S_OK;
}

}  // namespace qktreptree

#endif
