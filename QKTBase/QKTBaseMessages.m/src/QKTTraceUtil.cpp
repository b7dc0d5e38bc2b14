// Texts of nodes and flags (see QKTTraceUtil.h).
#include "QKTTraceUtil.h"

#include "CATIProduct.h"
#include "QKTDebugUtil.h"
#include "QKTINode.h"
#include "QKTIPdmNode.h"
#include "QKTIPsnNode.h"
#include "QKTPdmGraphUtil.h"

CATUnicodeString QKTTraceUtil::GetBooleanString(const unsigned char& ibFlag) {
  QKTDebugUtil debug("QKTTraceUtil::GetBooleanString", 0);
  return ibFlag ? "[TRUE]" : "[FALSE]";
}

namespace {

// The text of a product: its part number for a reference, "father/instance" for an instance.
CATUnicodeString ProductString(const CATIProduct_var& spIProduct) {
  if (spIProduct->IsReference() == S_OK) return spIProduct->GetPartNumber();
  // The two placeholder texts show how far the lookup got: this one stays when the product offers
  // no PSN node interface, the next one when the interface is there but no father product came
  // back.
  CATUnicodeString usParent = "<no PSN node interface>";
  QKTIPsnNode_var spIPsnNode(spIProduct);
  if (!!spIPsnNode) {
    usParent = "<no parent PSN node>";
    CATIProduct_var spIProductOnFather;
    if (SUCCEEDED(spIPsnNode->GetFatherProduct(&spIProductOnFather, 1)) && !!spIProductOnFather)
      usParent = spIProductOnFather->GetPartNumber();
  }
  CATUnicodeString usInstanceName;
  if (FAILED(spIProduct->GetPrdInstanceName(usInstanceName))) usInstanceName = "<no PSN instance name>";
  return usParent + "/" + usInstanceName;
}

}  // namespace

CATUnicodeString QKTTraceUtil::GetNodeString(const CATBaseUnknown_var& ispNode, const unsigned char& ibBracket) {
  QKTDebugUtil debug("QKTTraceUtil::GetNodeString", 0);
  CATUnicodeString usText;
  if (!ispNode) {
    usText = "<NULL_var>";
  } else {
    QKTIPdmNode_var spIPdmNode(ispNode);
    unsigned char bIsDefaultRoot = 0;
    // The default root is returned at once, so its text never gets the brackets that ibBracket
    // asks for.
    if (!!spIPdmNode && SUCCEEDED(QKTPdmGraphUtil::IsDefaultRootNode(spIPdmNode, &bIsDefaultRoot)) &&
        bIsDefaultRoot)
      return "<default root node>";
    QKTINode_var spINode(ispNode);
    CATIProduct_var spIProduct(ispNode);
    // QKTINode is tried before CATIProduct, so a node offering both is described by its own text,
    // and a failed description does not fall back to the product text.
    if (!!spINode) {
      if (FAILED(spINode->GetNodeDescriptionString(&usText))) usText = "<?QKT-Node?>";
    } else if (!!spIProduct) {
      usText = ProductString(spIProduct);
    } else {
      usText = "<?}";
    }
  }
  // An instance "P.1" under a father with part number "A" gives "[A/P.1]" with ibBracket set and
  // "A/P.1" without.
  return ibBracket ? "[" + usText + "]" : usText;
}
