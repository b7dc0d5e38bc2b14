// The PDM late types: "QKTPdmNode" and the object and relation nodes derived from it. Each late
// type has ONE extension that answers all its PDM interfaces, so the PDM key, the container and
// the schema node are shared by them.
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTInfoUtil.h"
#include "QKTNode.h"
#include "QKTNodesToRetrieve.h"
#include "QKTPdmNodeState.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaUtil.h"

namespace {
const char* const kDefaultRootNode = "DEFAULT_ROOT_NODE";
}

class QKTPdmNode : public QKTNode {
  CATDeclareClass
};
CATImplementClass(QKTPdmNode, Implementation, QKTNode, CATNull)

class QKTPdmObjNode : public QKTPdmNode {
  CATDeclareClass
};
CATImplementClass(QKTPdmObjNode, Implementation, QKTPdmNode, CATNull)

class QKTPdmRelNode : public QKTPdmNode {
  CATDeclareClass
};
CATImplementClass(QKTPdmRelNode, Implementation, QKTPdmNode, CATNull)

// ---- "QKTPdmNode" ------------------------------------------------------------------------------

class QKTEPdmNodeOnPdmNode : public QKTPdmNodeExtension<QKTIPdmNode> {
  CATDeclareClass
};
CATImplementClass(QKTEPdmNodeOnPdmNode, DataExtension, CATBaseUnknown, QKTPdmNode)
CATImplementTIE(QKTIPdmNode, QKTEPdmNodeOnPdmNode)

// ---- "QKTPdmObjNode" ---------------------------------------------------------------------------

class QKTEPdmObjNodeOnPdmObjNode : public QKTPdmNodeExtension<QKTIPdmNode, QKTIPdmObjNode> {
  CATDeclareClass

 public:
  HRESULT SchemaNodeOf(QKTSchemaNode** ppSchemaNode) override {
    QKTSchemaObject* pSchemaObject = NULL;
    QKT_CHECK_HR(GetSchemaObjectPtr(&pSchemaObject), "GetSchemaObjectPtr");
    *ppSchemaNode = pSchemaObject;
    QKT_RETURN_OK;
  }
  HRESULT GetSchemaNodePtr(QKTSchemaNode** ppSchemaNode) override {
    QKTDebugUtil debug("QKTEPdmObjNodeOnPdmObjNode::GetSchemaNodePtr", 0);
    QKT_ASSERT(ppSchemaNode != NULL);
    QKT_CHECK_HR(SchemaNodeOf(ppSchemaNode), "GetSchemaObjectPtr");
    QKT_RETURN_OK;
  }

  HRESULT IsPdmRootNode(unsigned char*) override { return NotBuilt("QKTPdmGraphUtil::IsPdmRootNode"); }
  HRESULT GetRightNodes(const CATUnicodeString&, CATListValCATBaseUnknown_var*, CATListValCATBaseUnknown_var*,
                        const QKTNodesToRetrieve&, const unsigned char&, const CATListValCATUnicodeString&,
                        const unsigned char&) override {
    return NotBuilt("QKTPdmGraphUtil::FilterForNewestQktVersion");
  }
  HRESULT GetLeftNodes(const CATUnicodeString&, CATListValCATBaseUnknown_var*, CATListValCATBaseUnknown_var*,
                       const QKTNodesToRetrieve&, const unsigned char&, const CATListValCATUnicodeString&,
                       const unsigned char&) override {
    return NotBuilt("QKTPdmGraphUtil::FilterForNewestQktVersion");
  }
  HRESULT ToXml(CATUnicodeString*, const CATUnicodeString&, const CATUnicodeString&, const unsigned char&) override {
    return NotBuilt("QKTPdmGraphUtil::IsPartNode");
  }
  HRESULT RemoveAllAdjacentPdmRelNodes(const unsigned char&, const unsigned char&) override {
    return NotBuilt("QKTIPdmNodeCont::RemoveNodeFromPdmGraph");
  }
  HRESULT RetrieveAdjacentRelationNodes(CATListValCATBaseUnknown_var*, int) override {
    return NotBuilt("QKTIPdmRelNode::IsA");
  }

  HRESULT GetClassAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override {
    QKTDebugUtil debug("QKTEPdmObjNodeOnPdmObjNode::GetClassAttr", 0);
    QKT_ASSERT(pusAttrValue != NULL);
    if (m_usClassAttrName == "")
      QKT_CHECK_HR(QKTSchemaUtil::GetClassAttr(&m_usClassAttrName), "QKTSchemaUtil::GetClassAttr");
    if (pusAttrName) *pusAttrName = m_usClassAttrName;
    if (m_usClassAttrValue == "") {
      CATUnicodeString usKey;
      QKT_CHECK_HR(GetNodeKey(&usKey), "spINodeAttributesOnThis->GetKey");
      if (usKey == kDefaultRootNode) {
        m_usClassAttrValue = kDefaultRootNode;
      } else {
        // The relevant base class the server names wins over the class attribute.
        QKTIPdmNode_var spIPdmNodeOnThis(Component());
        QKT_CHECK_VAR(spIPdmNodeOnThis);
        CATUnicodeString usBaseClass;
        if (SUCCEEDED(QKTInfoUtil::GetRelevantBaseClassFromPdm(spIPdmNodeOnThis, &usBaseClass))) {
          m_usClassAttrValue = usBaseClass;
        } else {
          QKTINodeAttributes_var spINodeAttributesOnThis(Component());
          QKT_CHECK_VAR(spINodeAttributesOnThis);
          QKT_CHECK_HR(spINodeAttributesOnThis->GetStringAttributeValue(m_usClassAttrName, &m_usClassAttrValue, 0, 1),
                       "spINodeAttributesOnThis->GetStringAttributeValue");
        }
      }
    }
    *pusAttrValue = m_usClassAttrValue;
    QKT_RETURN_OK;
  }
  HRESULT SetSchemaObjectPtr(QKTSchemaObject* pSchemaObject) override {
    QKTDebugUtil debug("QKTEPdmObjNodeOnPdmObjNode::SetSchemaObjectPtr", 0);
    QKT_ASSERT(pSchemaObject != NULL);
    m_pSchemaObject = pSchemaObject;
    QKT_RETURN_OK;
  }
  HRESULT GetSchemaObjectPtr(QKTSchemaObject** ppSchemaObject) override {
    QKTDebugUtil debug("QKTEPdmObjNodeOnPdmObjNode::GetSchemaObjectPtr", 0);
    QKT_ASSERT(ppSchemaObject != NULL);
    CATUnicodeString usKey;
    QKT_CHECK_HR(GetNodeKey(&usKey), "spINodeAttributesOnThis->GetKey");
    if (usKey != kDefaultRootNode) QKT_ASSERT(m_pSchemaObject != NULL);
    *ppSchemaObject = m_pSchemaObject;
    QKT_RETURN_OK;
  }

 private:
  // Operations that need the PDM graph utilities, which are not built yet.
  static HRESULT NotBuilt(const char* iCall) {
    QKT_CHECK_HR(E_NOTIMPL, iCall);
    QKT_RETURN_OK;
  }
  QKTSchemaObject* m_pSchemaObject = NULL;  // not owned: the schema lives for the process
  CATUnicodeString m_usClassAttrName;
  CATUnicodeString m_usClassAttrValue;
};
CATImplementClass(QKTEPdmObjNodeOnPdmObjNode, DataExtension, CATBaseUnknown, QKTPdmObjNode)
CATImplementTIE(QKTIPdmNode, QKTEPdmObjNodeOnPdmObjNode)
CATImplementTIE(QKTIPdmObjNode, QKTEPdmObjNodeOnPdmObjNode)

// ---- "QKTPdmRelNode" ---------------------------------------------------------------------------

class QKTEPdmRelNodeOnPdmRelNode : public QKTPdmNodeExtension<QKTIPdmNode, QKTIPdmRelNode> {
  CATDeclareClass

 public:
  using QKTIPdmRelNode::IsA;

  HRESULT SchemaNodeOf(QKTSchemaNode** ppSchemaNode) override {
    QKTSchemaRelation* pSchemaRelation = NULL;
    QKT_CHECK_HR(GetSchemaRelationPtr(&pSchemaRelation), "GetSchemaRelationPtr");
    *ppSchemaNode = pSchemaRelation;
    QKT_RETURN_OK;
  }
  HRESULT GetSchemaNodePtr(QKTSchemaNode** ppSchemaNode) override {
    QKTDebugUtil debug("QKTEPdmRelNodeOnPdmRelNode::GetSchemaNodePtr", 0);
    QKT_ASSERT(ppSchemaNode != NULL);
    QKT_CHECK_HR(SchemaNodeOf(ppSchemaNode), "GetSchemaRelationPtr");
    QKT_RETURN_OK;
  }

  HRESULT SetLeftObject(const QKTIPdmObjNode_var& sp) override { return SetObject(sp, 1); }
  HRESULT SetRightObject(const QKTIPdmObjNode_var& sp) override { return SetObject(sp, 0); }
  HRESULT GetLeftObject(QKTIPdmObjNode_var* p) override { return GetObject(p, 1); }
  HRESULT GetRightObject(QKTIPdmObjNode_var* p) override { return GetObject(p, 0); }
  HRESULT GetObjectKeys(CATUnicodeString* pusLeftObjKey, CATUnicodeString* pusRightObjKey) override {
    QKTDebugUtil debug("QKTEPdmRelNodeOnPdmRelNode::GetObjectKeys", 0);
    QKT_ASSERT(pusLeftObjKey != NULL);
    QKT_ASSERT(pusRightObjKey != NULL);
    for (int iLeft = 1; iLeft >= 0; --iLeft) {
      QKTIPdmObjNode_var spIPdmObjNode;
      QKT_CHECK_HR(GetObject(&spIPdmObjNode, iLeft), iLeft ? "GetLeftObject" : "GetRightObject");
      QKTINodeAttributes_var spINodeAttributes(spIPdmObjNode);
      QKT_CHECK_VAR(spINodeAttributes);
      QKT_CHECK_HR(spINodeAttributes->GetKey(iLeft ? pusLeftObjKey : pusRightObjKey), "spINodeAttributes->GetKey");
    }
    QKT_RETURN_OK;
  }
  HRESULT GetRelationAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override {
    QKTDebugUtil debug("QKTEPdmRelNodeOnPdmRelNode::GetRelationAttr", 0);
    QKT_ASSERT(pusAttrValue != NULL);
    CATUnicodeString usName;
    QKT_CHECK_HR(QKTSchemaUtil::GetRelationAttr(&usName), "QKTSchemaUtil::GetRelationAttr");
    QKTINodeAttributes_var spINodeAttributesOnThis(Component());
    QKT_CHECK_VAR(spINodeAttributesOnThis);
    QKT_CHECK_HR(spINodeAttributesOnThis->GetStringAttributeValue(usName, pusAttrValue, 0, 1),
                 "spINodeAttributesOnThis->GetStringAttributeValue");
    if (pusAttrName) *pusAttrName = usName;
    QKT_RETURN_OK;
  }
  HRESULT GetLeftRelationshipAttr(CATUnicodeString*, CATUnicodeString*) override {
    return NotBuilt("QKTSchemaUtil::GetLeftRelationshipAttr");
  }
  HRESULT GetRightRelationshipAttr(CATUnicodeString*, CATUnicodeString*) override {
    return NotBuilt("QKTSchemaUtil::GetRightRelationshipAttr");
  }
  HRESULT GetLeftRelationClassAttr(CATUnicodeString*, CATUnicodeString*) override {
    return NotBuilt("QKTSchemaUtil::GetLeftRelationClassAttr");
  }
  HRESULT GetRightRelationClassAttr(CATUnicodeString*, CATUnicodeString*) override {
    return NotBuilt("QKTSchemaUtil::GetRightRelationClassAttr");
  }
  HRESULT IsA(const CATUnicodeString&, unsigned char*) override { return NotBuilt("QKTSchemaUtil::GetParentClasses"); }
  HRESULT SetSchemaRelationPtr(QKTSchemaRelation* pSchemaRelation) override {
    QKTDebugUtil debug("QKTEPdmRelNodeOnPdmRelNode::SetSchemaRelationPtr", 0);
    QKT_ASSERT(pSchemaRelation != NULL);
    m_pSchemaRelation = pSchemaRelation;
    QKT_RETURN_OK;
  }
  HRESULT GetSchemaRelationPtr(QKTSchemaRelation** ppSchemaRelation) override {
    QKTDebugUtil debug("QKTEPdmRelNodeOnPdmRelNode::GetSchemaRelationPtr", 0);
    QKT_ASSERT(ppSchemaRelation != NULL);
    QKT_ASSERT(m_pSchemaRelation != NULL);
    *ppSchemaRelation = m_pSchemaRelation;
    QKT_RETURN_OK;
  }
  HRESULT ToXml(CATUnicodeString*, const CATUnicodeString&, const CATUnicodeString&, const unsigned char&) override {
    return NotBuilt("QKTPdmGraphUtil::IsPartNode");
  }

 private:
  static HRESULT NotBuilt(const char* iCall) {
    QKT_CHECK_HR(E_NOTIMPL, iCall);
    QKT_RETURN_OK;
  }
  // The relation keeps its objects as its node relation named after its class.
  HRESULT SetObject(const QKTIPdmObjNode_var& ispIPdmObjNode, int iLeft) {
    QKTDebugUtil debug(iLeft ? "QKTEPdmRelNodeOnPdmRelNode::SetLeftObject" : "QKTEPdmRelNodeOnPdmRelNode::SetRightObject", 0);
    CATUnicodeString usRelationClass;
    QKT_CHECK_HR(GetRelationAttr(&usRelationClass, NULL), "GetRelationAttr");
    QKTINodeRelations_var spINodeRelationsOnThis(Component());
    QKT_CHECK_VAR(spINodeRelationsOnThis);
    CATListValCATBaseUnknown_var Nodes;
    Nodes.Append(ispIPdmObjNode);
    if (iLeft)
      QKT_CHECK_HR(spINodeRelationsOnThis->SetLeftNodeList(usRelationClass, Nodes), "spINodeRelationsOnThis->SetLeftNodeList");
    else
      QKT_CHECK_HR(spINodeRelationsOnThis->SetRightNodeList(usRelationClass, Nodes), "spINodeRelationsOnThis->SetRightNodeList");
    QKT_RETURN_OK;
  }
  HRESULT GetObject(QKTIPdmObjNode_var* pspIPdmObjNode, int iLeft) {
    QKTDebugUtil debug(iLeft ? "QKTEPdmRelNodeOnPdmRelNode::GetLeftObject" : "QKTEPdmRelNodeOnPdmRelNode::GetRightObject", 0);
    QKT_ASSERT(pspIPdmObjNode != NULL);
    CATUnicodeString usRelationClass;
    QKT_CHECK_HR(GetRelationAttr(&usRelationClass, NULL), "GetRelationAttr");
    QKTINodeRelations_var spINodeRelationsOnThis(Component());
    QKT_CHECK_VAR(spINodeRelationsOnThis);
    CATListValCATBaseUnknown_var Nodes;
    if (iLeft) {
      QKT_CHECK_HR(spINodeRelationsOnThis->GetLeftNodeList(usRelationClass, &Nodes, MOST_RECENTLY_UPDATED_NODES),
                   "spINodeRelationsOnThis->GetLeftNodeList");
      QKT_ASSERT(Nodes.Size() == 1);
    } else {
      QKT_CHECK_HR(spINodeRelationsOnThis->GetRightNodeList(usRelationClass, &Nodes, MOST_RECENTLY_UPDATED_NODES),
                   "spINodeRelationsOnThis->GetRightNodeList");
      QKT_ASSERT(Nodes.Size() == 1);
    }
    *pspIPdmObjNode = Nodes[1];
    QKT_CHECK_VAR(*pspIPdmObjNode);
    QKT_RETURN_OK;
  }
  QKTSchemaRelation* m_pSchemaRelation = NULL;  // not owned: the schema lives for the process
};
CATImplementClass(QKTEPdmRelNodeOnPdmRelNode, DataExtension, CATBaseUnknown, QKTPdmRelNode)
CATImplementTIE(QKTIPdmNode, QKTEPdmRelNodeOnPdmRelNode)
CATImplementTIE(QKTIPdmRelNode, QKTEPdmRelNodeOnPdmRelNode)
