// The children of a product that CATIA has and the PDM lacks, as the synchronization of sub-parts
// collects them for the "synchronizeSubParts" request: per child its PDM node, its position (may
// be absent), relation type, instance name, part-to-part relation instance information and
// CATIA property set. Entries are only appended, numbered from 1.
//
// Ownership: the list keeps its own copies of the position and of the property set, held in
// shared ownership; a copy of the list shares them (they are never changed after the append),
// and the pointers GetAdditionalChild hands out stay valid while any list holding them lives.
// The caller's objects are not referred to after the append.
#ifndef QKTAdditionalChildren_h
#define QKTAdditionalChildren_h

#include <memory>
#include <vector>

#include "CATDataType.h"
#include "CATMathTransformation.h"
#include "CATUnicodeString.h"
#include "QKTCatiaProperties.h"
#include "QKTIPdmNode.h"
#include "QKTPartToPartRelInstanceInfo.h"

class QKTAdditionalChildren {
 public:
  QKTAdditionalChildren() = default;
  QKTAdditionalChildren(const QKTAdditionalChildren& iOther) = default;
  QKTAdditionalChildren& operator=(const QKTAdditionalChildren& iOther) = default;
  ~QKTAdditionalChildren() = default;

  int Size() const { return static_cast<int>(m_Children.size()); }

  // Preconditions, in this order: a node, a relation type, an instance name, a property set; the
  // position may be null. Copies of the position and of the property set are stored.
  HRESULT AppendAdditionalChild(const QKTIPdmNode_var& ispIPdmNode, const CATMathTransformation* ipTrafo,
                                const CATUnicodeString& iusRelationType, const CATUnicodeString& iusInstanceName,
                                const QKTPartToPartRelInstanceInfo& iRelInstanceInfo,
                                const QKTCatiaProperties* ipCatiaProperties);
  // Entry iIndex (1 to Size()): the node, the stored position (null when none was given),
  // copies of the texts and of the relation instance information, the stored property set. An
  // index outside 1 to Size() is a failure without an error object and changes no output.
  HRESULT GetAdditionalChild(int iIndex, QKTIPdmNode_var& ospIPdmNode, const CATMathTransformation*& opTrafo,
                             CATUnicodeString* pusRelationType, CATUnicodeString* pusInstanceName,
                             QKTPartToPartRelInstanceInfo& oRelInstanceInfo,
                             const QKTCatiaProperties*& opCatiaProperties) const;

 private:
  struct Child {
    QKTIPdmNode_var m_spIPdmNode;
    std::shared_ptr<const CATMathTransformation> m_pTrafo;
    CATUnicodeString m_usRelationType;
    CATUnicodeString m_usInstanceName;
    QKTPartToPartRelInstanceInfo m_RelInstanceInfo;
    std::shared_ptr<const QKTCatiaProperties> m_pCatiaProperties;
  };
  std::vector<Child> m_Children;
};

#endif
