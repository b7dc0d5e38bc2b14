// The PDM late types: "QKTPdmNode" and the object and relation nodes derived from it. Each late
// type has ONE extension that answers all its PDM interfaces, so the PDM key, the container and
// the schema node are shared by them.
#include <memory>
#include <unordered_set>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNodeCont.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTInfoUtil.h"
#include "QKTENodeAttributesOnNode.h"
#include "QKTENodeRelationsOnNode.h"
#include "QKTLoadManager.h"
#include "QKTNode.h"
#include "QKTNodeBlockPool.h"
#include "QKTNodesToRetrieve.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmNodeNames.h"
#include "QKTPdmNodeState.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaUtil.h"
#include "QKTXmlTree.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

namespace {
}

// Adds no data and no C++ behaviour to QKTNode. It exists as a component type of its own, to which
// PDM extensions can be attached and from which the object and relation nodes derive.
class QKTPdmNode : public QKTNode {
  CATDeclareClass
};
// Naming QKTNode as the base here, and not only in the C++ class, is what makes the extensions
// declared for QKTNode available on PDM nodes too. The two hierarchies have to be kept in step.
CATImplementClass(QKTPdmNode, Implementation, QKTNode, CATNull)

// The object and relation nodes ("QKTPdmObjNode", "QKTPdmRelNode") follow their extensions, below:
// each node holds the room for them.

// ---- "QKTPdmNode" ------------------------------------------------------------------------------

class QKTEPdmNodeOnPdmNode : public QKTPdmNodeExtension<QKTIPdmNode> {
  CATDeclareClass
};
// A data extension is created once for a node and lives as long as the node, so state set through
// one interface handle is still there when the node is queried again.
CATImplementClass(QKTEPdmNodeOnPdmNode, DataExtension, CATBaseUnknown, QKTPdmNode)
CATImplementTIE(QKTIPdmNode, QKTEPdmNodeOnPdmNode)

// ---- "QKTPdmObjNode" ---------------------------------------------------------------------------

class QKTEPdmObjNodeOnPdmObjNode : public QKTPdmNodeExtension<QKTIPdmNode, QKTIPdmObjNode>,
                                   public QKTPooled<QKTEPdmObjNodeOnPdmObjNode> {
  CATDeclareClass

 public:
  // Goes through a typed local because the address of a QKTSchemaObject pointer cannot be passed
  // where the address of a QKTSchemaNode pointer is expected; the assignment then does the upcast.
  // The output is written only after success, and it can be null for the default root node, as
  // GetSchemaObjectPtr allows.
  HRESULT SchemaNodeOf(QKTSchemaNode** ppSchemaNode) override {
    QKTSchemaObject* pSchemaObject = NULL;
    QKT_CHECK_HR(GetSchemaObjectPtr(&pSchemaObject), "GetSchemaObjectPtr");
    *ppSchemaNode = pSchemaObject;
    QKT_RETURN_OK;
  }
  // The interface entry adds the debug scope and the null check of the output pointer.
  // SchemaNodeOf has neither, so whoever calls that directly must pass a valid pointer.
  HRESULT GetSchemaNodePtr(QKTSchemaNode** ppSchemaNode) override {
    QKTDebugUtil debug("QKTEPdmObjNodeOnPdmObjNode::GetSchemaNodePtr", 0);
    QKT_ASSERT(ppSchemaNode != NULL);
    QKT_CHECK_HR(SchemaNodeOf(ppSchemaNode), "GetSchemaObjectPtr");
    QKT_RETURN_OK;
  }
  // The object answers with its schema object whatever schema node it is given: the node given
  // is checked, and kept nowhere.
  HRESULT SetSchemaNodePtr(QKTSchemaNode* pSchemaNode) override {
    QKTDebugUtil debug("QKTEPdmObjNodeOnPdmObjNode::SetSchemaNodePtr", 0);
    QKT_ASSERT(pSchemaNode != NULL);
    QKT_RETURN_OK;
  }

  HRESULT IsPdmRootNode(unsigned char* pbIsPdmRootNode) override;
  HRESULT GetRightNodes(const CATUnicodeString& iusRelationName, CATListValCATBaseUnknown_var* pPdmObjs,
                        CATListValCATBaseUnknown_var* pPdmRels, const QKTNodesToRetrieve& NodesToRetrieve,
                        const unsigned char& ibWithDerivedRelations, const CATListValCATUnicodeString& iListOfClassNames,
                        const unsigned char& ibOnlyNewestQktVersion) override {
    // The first argument selects the side: 1 follows right relations, and GetLeftNodes passes 0.
    // Both share GetNodes, so a change there acts on both directions.
    return GetNodes(1, iusRelationName, pPdmObjs, pPdmRels, NodesToRetrieve, ibWithDerivedRelations,
                    iListOfClassNames, ibOnlyNewestQktVersion);
  }
  HRESULT GetLeftNodes(const CATUnicodeString& iusRelationName, CATListValCATBaseUnknown_var* pPdmObjs,
                       CATListValCATBaseUnknown_var* pPdmRels, const QKTNodesToRetrieve& NodesToRetrieve,
                       const unsigned char& ibWithDerivedRelations, const CATListValCATUnicodeString& iListOfClassNames,
                       const unsigned char& ibOnlyNewestQktVersion) override {
    return GetNodes(0, iusRelationName, pPdmObjs, pPdmRels, NodesToRetrieve, ibWithDerivedRelations,
                    iListOfClassNames, ibOnlyNewestQktVersion);
  }
  HRESULT ToXml(CATUnicodeString* pusPdmObjectXmlString, const CATUnicodeString& iusInnerXml,
                const CATUnicodeString& iusTagAttributes, const unsigned char& ibWithRightRelations) override;
  HRESULT RemoveAllAdjacentPdmRelNodes(const unsigned char& ibRemoveRepNodesOnly,
                                       const unsigned char& ibReportRemovedRepNodes) override;
  HRESULT RetrieveAdjacentRelationNodes(CATListValCATBaseUnknown_var* pAdjacentRelationNodes, int iDirection) override;

  HRESULT GetClassAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override {
    QKTDebugUtil debug("QKTEPdmObjNodeOnPdmObjNode::GetClassAttr", 0);
    QKT_ASSERT(pusAttrValue != NULL);
    // Name and value are kept for the life of the extension, so a class attribute changed after
    // the first successful call is not seen here. An empty string means "not read yet": after a
    // failed call the part already found stays and the next call goes on from there, while a value
    // that really is empty is read again on every call.
    if (!m_pClassAttr) m_pClassAttr = std::make_unique<ClassAttr>();
    ClassAttr& Kept = *m_pClassAttr;
    if (Kept.usName == "") QKT_CHECK_HR(QKTSchemaUtil::GetClassAttr(&Kept.usName), "QKTSchemaUtil::GetClassAttr");
    // The name is handed out before the value is looked for, so a caller can receive the name even
    // when the call then fails. A null pusAttrName means that the name is not wanted.
    if (pusAttrName) *pusAttrName = Kept.usName;
    if (Kept.usValue == "") {
      CATUnicodeString usKey;
      QKT_CHECK_HR(GetNodeKey(&usKey), "spINodeAttributesOnThis->GetKey");
      // The default root node answers with its own key as its class, so neither the base class
      // lookup nor the attribute is consulted for it.
      if (usKey == kPdmNodeDefaultRootNode) {
        Kept.usValue = kPdmNodeDefaultRootNode;
      } else {
        // The relevant base class the server names wins over the class attribute.
        QKTIPdmNode_var spIPdmNodeOnThis(Component());
        QKT_CHECK_VAR(spIPdmNodeOnThis);
        CATUnicodeString usBaseClass;
        // A failure here is not an error of this call; it only means that the class attribute
        // decides. For example, with base class B found and attribute value C the answer is B, and
        // with no base class found it is C.
        if (SUCCEEDED(QKTInfoUtil::GetRelevantBaseClassFromPdm(spIPdmNodeOnThis, &usBaseClass))) {
          Kept.usValue = usBaseClass;
        } else {
          QKTINodeAttributes_var spINodeAttributesOnThis(Component());
          QKT_CHECK_VAR(spINodeAttributesOnThis);
          QKT_CHECK_HR(spINodeAttributesOnThis->GetStringAttributeValue(Kept.usName, &Kept.usValue, 0, 1),
                       "spINodeAttributesOnThis->GetStringAttributeValue");
        }
      }
    }
    *pusAttrValue = Kept.usValue;
    QKT_RETURN_OK;
  }
  HRESULT SetSchemaObjectPtr(QKTSchemaObject* pSchemaObject) override {
    QKTDebugUtil debug("QKTEPdmObjNodeOnPdmObjNode::SetSchemaObjectPtr", 0);
    QKT_ASSERT(pSchemaObject != NULL);
    m_pSchemaNode = pSchemaObject;
    QKT_RETURN_OK;
  }
  // The default root node is the one node that may lack a schema object: for it the call succeeds
  // and hands out null, so callers that can meet the root must test the pointer. For any other key
  // a missing schema object fails the call. The downcast relies on m_pSchemaNode holding a
  // QKTSchemaObject: SetSchemaObjectPtr stores one, and SetSchemaNodePtr stores nothing, so a
  // general schema node cannot slip in through it.
  HRESULT GetSchemaObjectPtr(QKTSchemaObject** ppSchemaObject) override {
    QKTDebugUtil debug("QKTEPdmObjNodeOnPdmObjNode::GetSchemaObjectPtr", 0);
    QKT_ASSERT(ppSchemaObject != NULL);
    CATUnicodeString usKey;
    QKT_CHECK_HR(GetNodeKey(&usKey), "spINodeAttributesOnThis->GetKey");
    // The schema object is kept as the state's schema node; the broken precondition is reported
    // under the schema object's name.
    if (usKey != kPdmNodeDefaultRootNode && m_pSchemaNode == NULL)
      return QKTReturnAssertionFailed("m_pSchemaObject != NULL", __LINE__, __FILE__);
    *ppSchemaObject = static_cast<QKTSchemaObject*>(m_pSchemaNode);
    QKT_RETURN_OK;
  }

 private:
  // The object's relation nodes of one relation name on one side (iRight 1: right) and the
  // objects they lead to, parallel, filtered by node selection, object class and version.
  HRESULT GetNodesWithoutParentClasses(int iRight, const CATUnicodeString& iusRelationName,
                                       CATListValCATBaseUnknown_var* pPdmRels, CATListValCATBaseUnknown_var* pPdmObjs,
                                       const QKTNodesToRetrieve& NodesToRetrieve,
                                       const CATListValCATUnicodeString& iListOfClassNames,
                                       const unsigned char& ibOnlyNewestQktVersion);
  HRESULT GetNodes(int iRight, const CATUnicodeString& iusRelationName, CATListValCATBaseUnknown_var* pPdmObjs,
                   CATListValCATBaseUnknown_var* pPdmRels, const QKTNodesToRetrieve& NodesToRetrieve,
                   const unsigned char& ibWithDerivedRelations, const CATListValCATUnicodeString& iListOfClassNames,
                   const unsigned char& ibOnlyNewestQktVersion);
  // The class attribute's name and value, read when first asked for and then kept (made then:
  // most nodes of a graph are never asked).
  struct ClassAttr {
    CATUnicodeString usName;
    CATUnicodeString usValue;
  };
  std::unique_ptr<ClassAttr> m_pClassAttr;
};
CATImplementClass(QKTEPdmObjNodeOnPdmObjNode, DataExtension, CATBaseUnknown, QKTPdmObjNode)
CATImplementTIE(QKTIPdmNode, QKTEPdmObjNodeOnPdmObjNode)
CATImplementTIE(QKTIPdmObjNode, QKTEPdmObjNodeOnPdmObjNode)

// ---- Navigation of an object node -------------------------------------------------------------

HRESULT QKTEPdmObjNodeOnPdmObjNode::IsPdmRootNode(unsigned char* pbIsPdmRootNode) {
  // Answers in two steps: no left relation at all makes a root, and so does having left relations
  // of which none leads to a current node. The result therefore depends on the current action and
  // should not be kept across actions. The output is set to 0 first, so a failure after that
  // leaves "not a root".
  QKTDebugUtil debug("QKTEPdmObjNodeOnPdmObjNode::IsPdmRootNode", 0);
  QKT_ASSERT(pbIsPdmRootNode != NULL);
  *pbIsPdmRootNode = 0;
  QKTINodeRelations_var spINodeRelationsOnThis(Component());
  QKT_CHECK_VAR(spINodeRelationsOnThis);
  int iCount = 0;
  QKT_CHECK_HR(spINodeRelationsOnThis->GetLeftRelationsCount(&iCount, 0), "spINodeRelationsOnThis->GetLeftRelationsCount");
  // The count alone settles the case of a node without left relations and saves building a node
  // list. A count of 2, say, proves nothing yet, because both relations may be untouched by the
  // current action; then the list below decides.
  if (iCount == 0) {
    *pbIsPdmRootNode = 1;
    QKT_RETURN_OK;
  }
  // Left relations that the current action did not touch do not make the object a child.
  CATListValCATBaseUnknown_var LeftNodes;
  QKT_CHECK_HR(spINodeRelationsOnThis->GetAllLeftRelations(&LeftNodes, 1, ONLY_CURRENT_NODES),
               "spINodeRelationsOnThis->GetAllLeftRelations");
  if (LeftNodes.Size() == 0) *pbIsPdmRootNode = 1;
  QKT_RETURN_OK;
}

// Collects in two hops: from this object to its relation nodes, and from each of those, on the
// same side and under the same name, to the object at its far end. Entry i of pPdmRels belongs to
// entry i of pPdmObjs, and every later step has to keep them parallel. The caller must pass empty
// lists, since objects are appended to whatever pPdmObjs holds. On failure the lists can be left
// partly filled.
HRESULT QKTEPdmObjNodeOnPdmObjNode::GetNodesWithoutParentClasses(
    int iRight, const CATUnicodeString& iusRelationName, CATListValCATBaseUnknown_var* pPdmRels,
    CATListValCATBaseUnknown_var* pPdmObjs, const QKTNodesToRetrieve& NodesToRetrieve,
    const CATListValCATUnicodeString& iListOfClassNames, const unsigned char& ibOnlyNewestQktVersion) {
  const char* pScope = iRight ? "QKTEPdmObjNodeOnPdmObjNode::GetRightNodesWithoutParentClasses"
                              : "QKTEPdmObjNodeOnPdmObjNode::GetLeftNodesWithoutParentClasses";
  QKTDebugUtil debug(pScope, 0);
  QKT_ASSERT(pPdmRels != NULL);
  QKT_ASSERT(pPdmObjs != NULL);
  QKTINodeRelations_var spINodeRelationsOnThis(Component());
  QKT_CHECK_VAR(spINodeRelationsOnThis);
  if (iRight)
    QKT_CHECK_HR(spINodeRelationsOnThis->GetRightNodeList(iusRelationName, pPdmRels, NodesToRetrieve),
                 "spINodeRelationsOnThis->GetRightNodeList");
  else
    QKT_CHECK_HR(spINodeRelationsOnThis->GetLeftNodeList(iusRelationName, pPdmRels, NodesToRetrieve),
                 "spINodeRelationsOnThis->GetLeftNodeList");

  // Each relation node leads on, under the same name, to exactly one object.
  for (int i = 1; i <= pPdmRels->Size(); ++i) {
    // The selection given by the caller applies to this second hop as well. With relation nodes r1
    // and r2 leading to o1 and o2, the lists end as [r1, r2] and [o1, o2].
    QKTINodeRelations_var spINodeRelationsOnRel((*pPdmRels)[i]);
    QKT_CHECK_VAR(spINodeRelationsOnRel);
    CATListValCATBaseUnknown_var ListOfPdmObjs;
    if (iRight)
      QKT_CHECK_HR(spINodeRelationsOnRel->GetRightNodeList(iusRelationName, &ListOfPdmObjs, NodesToRetrieve),
                   "spINodeRelationsOnRel->GetRightNodeList");
    else
      QKT_CHECK_HR(spINodeRelationsOnRel->GetLeftNodeList(iusRelationName, &ListOfPdmObjs, NodesToRetrieve),
                   "spINodeRelationsOnRel->GetLeftNodeList");
    // Zero objects are refused as well as two or more, because either would break the pairing by
    // position. One such relation node fails the whole call; it is not skipped. This includes a
    // relation node that passes the selection while the object behind it does not.
    if (ListOfPdmObjs.Size() != 1) {
      CATUnicodeString usCount;
      usCount.BuildFromNum(ListOfPdmObjs.Size());
      QKT_TRACE(CATUnicodeString(pScope) + " -> usRelationName:[" + iusRelationName +
                "], ListOfPdmObjs.Size():" + usCount);
      for (int j = 1; j <= iListOfClassNames.Size(); ++j) QKT_TRACE("  " + iListOfClassNames[j]);
      QKT_RETURN_FAIL;
    }
    pPdmObjs->Append(ListOfPdmObjs[1]);
  }
  // Holds because the loop appends one object for each relation node, provided pPdmObjs was empty
  // on entry.
  QKT_ASSERT(pPdmObjs->Size() == pPdmRels->Size());

  // An empty list of class names means no class filter, not "no class matches". The comparison is
  // by exact name, so an object of a derived class is dropped unless its own class value is
  // listed.
  if (iListOfClassNames.Size() > 0) {
    // From the last position to the first, so that removing keeps the positions still to visit.
    for (int i = pPdmObjs->Size(); i >= 1; --i) {
      // For objects [a, b, c] with classes [X, Y, X] and the filter [X], position 3 stays,
      // position 2 is removed from both lists, and position 1 is still the right entry to test
      // next.
      QKTIPdmObjNode_var spIPdmObjNode((*pPdmObjs)[i]);
      QKT_CHECK_VAR(spIPdmObjNode);
      CATUnicodeString usClass;
      QKT_CHECK_HR(spIPdmObjNode->GetClassAttr(&usClass, NULL), "spIPdmObjNode->GetClassAttr");
      if (iListOfClassNames.Locate(usClass) <= 0) {
        pPdmObjs->RemovePosition(i);
        pPdmRels->RemovePosition(i);
      }
    }
  }

  // Per file object only the nodes of its newest version, the relation list cut alike. The
  // filter removes nothing when it fails; its failure is only traced.
  if (ibOnlyNewestQktVersion) {
    // Runs after the class filter, so the newest version is chosen among the objects of the wanted
    // classes only. Swapping the two steps could let a newest node of an unwanted class push out
    // an older one that the caller asked for.
    const HRESULT hrFilter = QKTPdmGraphUtil::FilterForNewestQktVersion(pPdmObjs, pPdmRels);
    if (FAILED(hrFilter)) {
      QKT_CHECK_HR_TRACE(hrFilter, "QKTPdmGraphUtil::FilterForNewestQktVersion");
      QKT_TRACE(CATUnicodeString(pScope) + " -> QKTPdmGraphUtil::FilterForNewestQktVersion !");
    }
  }
  QKT_RETURN_OK;
}

// Common body of GetRightNodes and GetLeftNodes. Without derived relations it collects the one
// relation name given. With them it finds the relation kinds on that side that are, or derive
// from, the given class and collects each under its own name. pPdmObjs is required and pPdmRels
// may be null.
HRESULT QKTEPdmObjNodeOnPdmObjNode::GetNodes(int iRight, const CATUnicodeString& iusRelationName,
                                             CATListValCATBaseUnknown_var* pPdmObjs,
                                             CATListValCATBaseUnknown_var* pPdmRels,
                                             const QKTNodesToRetrieve& NodesToRetrieve,
                                             const unsigned char& ibWithDerivedRelations,
                                             const CATListValCATUnicodeString& iListOfClassNames,
                                             const unsigned char& ibOnlyNewestQktVersion) {
  QKTDebugUtil debug(iRight ? "QKTEPdmObjNodeOnPdmObjNode::GetRightNodes" : "QKTEPdmObjNodeOnPdmObjNode::GetLeftNodes",
                     0);
  QKT_ASSERT(pPdmObjs != NULL);
  const char* pWithoutText =
      iRight ? "GetRightNodesWithoutParentClasses" : "GetLeftNodesWithoutParentClasses";
  // Both outputs are cleared before anything can fail, so old content is never mixed with new, and
  // the helper gets the empty lists that its pairing depends on.
  pPdmObjs->RemoveAll();
  if (pPdmRels) pPdmRels->RemoveAll();
  // The helper needs a relation list even when the caller wants none, since the objects are
  // reached through it and filtered along with it. The local list then takes that place.
  CATListValCATBaseUnknown_var LocalRels;
  CATListValCATBaseUnknown_var* pRels = pPdmRels ? pPdmRels : &LocalRels;

  if (!ibWithDerivedRelations) {
    QKT_CHECK_HR(GetNodesWithoutParentClasses(iRight, iusRelationName, pRels, pPdmObjs, NodesToRetrieve,
                                              iListOfClassNames, ibOnlyNewestQktVersion),
                 pWithoutText);
    QKT_RETURN_OK;
  }

  // Every relation kind of the object whose class is the given one or derives from it.
  QKTINodeRelations_var spINodeRelationsOnThis(Component());
  QKT_CHECK_VAR(spINodeRelationsOnThis);
  // One relation node stands for its whole kind: it is asked only for its class, and the nodes of
  // that kind are then collected by name. This saves a class test on every relation node of the
  // object.
  CATListValCATBaseUnknown_var FirstRelNodes;
  if (iRight)
    QKT_CHECK_HR(spINodeRelationsOnThis->GetFirstNodeOfEachRightPdmRelation(&FirstRelNodes),
                 "spINodeRelationsOnThis->GetFirstNodeOfEachRightPdmRelation");
  else
    QKT_CHECK_HR(spINodeRelationsOnThis->GetFirstNodeOfEachLeftPdmRelation(&FirstRelNodes),
                 "spINodeRelationsOnThis->GetFirstNodeOfEachLeftPdmRelation");
  // Results are gathered here and copied out at the end, so a failure at a later kind leaves the
  // caller with empty lists and not with part of the answer. The direct path above, which fills
  // the caller's lists as it goes, does not give this.
  CATListValCATBaseUnknown_var CollectedRels, CollectedObjs;
  for (int i = 1; i <= FirstRelNodes.Size(); ++i) {
    QKTIPdmRelNode_var spIPdmRelNode(FirstRelNodes[i]);
    QKT_CHECK_VAR(spIPdmRelNode);
    unsigned char bIsA = 0;
    QKT_CHECK_HR(spIPdmRelNode->IsA(iusRelationName, &bIsA), "spIPdmRelNode->IsA");
    // Suppose the object has relations of classes A, B and C, where B derives from A. Asked for A,
    // the loop collects the nodes of A and of B and passes over C. Asked for B, it collects those
    // of B only.
    if (!bIsA) continue;
    CATUnicodeString usRelationName;
    QKT_CHECK_HR(spIPdmRelNode->GetRelationAttr(&usRelationName, NULL), "spIPdmRelNode->GetRelationAttr");
    CATListValCATBaseUnknown_var Rels, Objs;
    QKT_CHECK_HR(GetNodesWithoutParentClasses(iRight, usRelationName, &Rels, &Objs, NodesToRetrieve,
                                              iListOfClassNames, ibOnlyNewestQktVersion),
                 pWithoutText);
    // Relations and objects are appended in the same round, so the collected lists stay parallel
    // across the kinds: two pairs of one kind followed by one of the next give positions 1 to 3 in
    // both lists.
    CollectedRels.Append(Rels);
    CollectedObjs.Append(Objs);
  }
  *pRels = CollectedRels;
  *pPdmObjs = CollectedObjs;
  QKT_RETURN_OK;
}

// The object's element of a request: its identifying attributes, the caller's inner XML, its
// node type and, for a part asked with its right relations, those relations (each without its
// left object, so the writing stops there). Nothing is appended unless the whole element is.
HRESULT QKTEPdmObjNodeOnPdmObjNode::ToXml(CATUnicodeString* pusPdmObjectXmlString, const CATUnicodeString& iusInnerXml,
                                          const CATUnicodeString& iusTagAttributes,
                                          const unsigned char& ibWithRightRelations) {
  QKTDebugUtil debug("QKTEPdmObjNodeOnPdmObjNode::ToXml", 0);
  QKT_ASSERT(pusPdmObjectXmlString != NULL);
  QKTIPdmObjNode_var spIPdmObjNodeOnThis(Component());
  QKT_CHECK_VAR(spIPdmObjNodeOnThis);
  // The part test is made even when no right relations are asked for, so a failure of the test
  // fails the element in either case. For an object that is not a part the request for right
  // relations is passed over without an error.
  unsigned char bIsPart = 0;
  QKT_CHECK_HR(QKTPdmGraphUtil::IsPartNode(spIPdmObjNodeOnThis, &bIsPart), "QKTPdmGraphUtil::IsPartNode");

  CATUnicodeString usInnerXml;
  // The writer and the relations' ToXml calls below add to this same string, so the order of the
  // calls is the order of the XML. Moving a relation's call outside the two Markup calls would put
  // its element outside the enclosing tag.
  QKTXmlWriter Writer(usInnerXml);
  Writer.Fragment(iusInnerXml).AttrElement("NodeType", "OBJECT");
  if (ibWithRightRelations && bIsPart) {
    Writer.Markup("<rightRelations>");
    CATListValCATBaseUnknown_var RightRelations;
    // Direction 1 takes the right side only. The list includes relations of derived classes and
    // names each relation node once, so no relation is written twice into the request.
    QKT_CHECK_HR(RetrieveAdjacentRelationNodes(&RightRelations, 1), "RetrieveAdjacentRelationNodes");
    for (int i = 1; i <= RightRelations.Size(); ++i) {
      QKTIPdmRelNode_var spIPdmRelNodeOnRightRelation(RightRelations[i]);
      QKT_CHECK_VAR(spIPdmRelNodeOnRightRelation);
      // The last argument 0 is what ends the recursion. A relation asked with 1 writes its left
      // object, that object writes its right relations, and these are asked with 0 and go no
      // further.
      QKT_CHECK_HR(spIPdmRelNodeOnRightRelation->ToXml(&usInnerXml, "", "", 0), "spIPdmRelNodeOnRightRelation->ToXml");
    }
    Writer.Markup("</rightRelations>");
  }
  // The caller's string is first handed on here, after all relations have been written to the
  // local text. A relation that fails earlier thus leaves the caller's request as it was.
  QKT_CHECK_HR(PdmNodeToXml(pusPdmObjectXmlString, usInnerXml, iusTagAttributes, "o"), "QKTEPdmNodeOnPdmNode::ToXml");
  QKT_RETURN_OK;
}

// Takes 0 for left, 1 for right and 2 for both sides. Any other direction matches no side and
// gives an empty list with success. The output is cleared first, and a failure partway leaves the
// nodes found up to then.
HRESULT QKTEPdmObjNodeOnPdmObjNode::RetrieveAdjacentRelationNodes(CATListValCATBaseUnknown_var* pAdjacentRelationNodes,
                                                                  int iDirection) {
  QKTDebugUtil debug("QKTEPdmObjNodeOnPdmObjNode::RetrieveAdjacentRelationNodes", 0);
  QKT_ASSERT(pAdjacentRelationNodes != NULL);
  pAdjacentRelationNodes->RemoveAll();
  QKTINodeRelations_var spINodeRelationsOnThis(Component());
  QKT_CHECK_VAR(spINodeRelationsOnThis);
  // Left empty on purpose: an empty class list switches the class filter of GetRightNodes and
  // GetLeftNodes off, so relations to objects of every class are returned.
  const CATListValCATUnicodeString AllClasses;
  // A relation node whose class derives from another relation class on the same side is found
  // under both names; it is listed once, where it is first found, so that no caller removes or
  // writes it twice.
  std::unordered_set<const CATBaseUnknown*> Listed;
  // Left side first (direction 0 or 2), then the right side (1 or 2).
  for (int iRight = 0; iRight <= 1; ++iRight) {
    // With direction 0 only the first round runs, with 1 only the second, and with 2 both. The set
    // of listed nodes is shared by the two rounds, so a relation node met on both sides is also
    // listed once.
    if (iDirection != 2 && iDirection != iRight) continue;
    CATListValCATUnicodeString Names;
    if (iRight)
      QKT_CHECK_HR(spINodeRelationsOnThis->GetRightRelationNames(&Names, 1), "spINodeRelationsOnThis->GetRightRelationNames");
    else
      QKT_CHECK_HR(spINodeRelationsOnThis->GetLeftRelationNames(&Names, 1), "spINodeRelationsOnThis->GetLeftRelationNames");
    for (int i = 1; i <= Names.Size(); ++i) {
      CATListValCATBaseUnknown_var Objs, Rels;
      if (iRight)
        QKT_CHECK_HR(GetRightNodes(Names[i], &Objs, &Rels, MOST_RECENTLY_UPDATED_NODES, 1, AllClasses, 0),
                     "GetRightNodes");
      else
        QKT_CHECK_HR(GetLeftNodes(Names[i], &Objs, &Rels, MOST_RECENTLY_UPDATED_NODES, 1, AllClasses, 0),
                     "GetLeftNodes");
      // If relation B derives from A, name A yields [a1, b1] and name B yields [b1]; the second b1
      // is refused by the set and the result is [a1, b1]. The identity is the address of the
      // implementation, not of an interface handle. The bare pointers in the set stay valid
      // because the output list holds a handle on each node entered.
      for (int j = 1; j <= Rels.Size(); ++j)
        if (Listed.insert(Rels[j].Impl()).second) pAdjacentRelationNodes->Append(Rels[j]);
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTEPdmObjNodeOnPdmObjNode::RemoveAllAdjacentPdmRelNodes(const unsigned char& ibRemoveRepNodesOnly,
                                                                 const unsigned char& ibReportRemovedRepNodes) {
  QKTDebugUtil debug("QKTEPdmObjNodeOnPdmObjNode::RemoveAllAdjacentPdmRelNodes", 0);
  // The relation nodes are gathered into a list of handles before any is removed. Removal changes
  // the graph being read, so finding the nodes and removing them must remain separate passes.
  CATListValCATBaseUnknown_var RelNodes;
  QKT_CHECK_HR(RetrieveAdjacentRelationNodes(&RelNodes, 2), "RetrieveAdjacentRelationNodes");
  // An object without relations has nothing to remove and needs no PDM graph.
  if (RelNodes.Size() == 0) QKT_RETURN_OK;
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  // The instance infos of the relations leave the object's record of child instances together.
  QKTLoadManager::InstanceInfoRemovals Removals(g_QKTLoadManager);
  for (int i = 1; i <= RelNodes.Size(); ++i) {
    QKTIPdmNode_var spIPdmNodeOnRelNode(RelNodes[i]);
    QKT_CHECK_VAR(spIPdmNodeOnRelNode);
    CATIDOMDocument_var spIDOMDocumentOnResponse;
    // The first failure ends the loop: relation nodes already removed stay removed and the rest
    // stay in the graph, so callers cannot take this as all or nothing. Both flags are passed on
    // unchanged, and the response document is not used further.
    QKT_CHECK_HR(spIPdmNodeCont->RemoveNodeFromPdmGraph(&spIPdmNodeOnRelNode, 0, ibRemoveRepNodesOnly,
                                                        ibReportRemovedRepNodes, &spIDOMDocumentOnResponse),
                 "spIPdmNodeCont->RemoveNodeFromPdmGraph");
  }
  QKT_RETURN_OK;
}

// ---- "QKTPdmRelNode" ---------------------------------------------------------------------------

class QKTEPdmRelNodeOnPdmRelNode : public QKTPdmNodeExtension<QKTIPdmNode, QKTIPdmRelNode>,
                                   public QKTPooled<QKTEPdmRelNodeOnPdmRelNode> {
  CATDeclareClass

 public:
  using QKTIPdmRelNode::IsA;

  // As for an object, a typed local bridges the two pointer types. A relation has no exempt root
  // case, so success here means a schema node that is not null.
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
  // As for an object: the relation answers with its schema relation.
  HRESULT SetSchemaNodePtr(QKTSchemaNode* pSchemaNode) override {
    QKTDebugUtil debug("QKTEPdmRelNodeOnPdmRelNode::SetSchemaNodePtr", 0);
    QKT_ASSERT(pSchemaNode != NULL);
    QKT_RETURN_OK;
  }

  HRESULT SetLeftObject(const QKTIPdmObjNode_var& sp) override { return SetObject(sp, 1); }
  HRESULT SetRightObject(const QKTIPdmObjNode_var& sp) override { return SetObject(sp, 0); }
  HRESULT GetLeftObject(QKTIPdmObjNode_var* p) override { return GetObject(p, 1); }
  HRESULT GetRightObject(QKTIPdmObjNode_var* p) override { return GetObject(p, 0); }
  // Reads the left key first and then the right one, each through the object at that end. If the
  // right end fails, the left key has already been written, so neither output should be used after
  // a failure.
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
  // The value read here is more than a label: SetObject and GetObject use it as the name under
  // which the two ends are stored. The class attribute must be in place before an end is set, and
  // changing it later would make the ends stored under the old name unreachable from here.
  HRESULT GetRelationAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override {
    QKTDebugUtil debug("QKTEPdmRelNodeOnPdmRelNode::GetRelationAttr", 0);
    QKT_CHECK_HR(GetNamedAttr(&QKTSchemaUtil::GetRelationAttr, "QKTSchemaUtil::GetRelationAttr", pusAttrValue,
                              pusAttrName),
                 "GetRelationAttr");
    QKT_RETURN_OK;
  }
  HRESULT GetLeftRelationshipAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override {
    QKTDebugUtil debug("QKTEPdmRelNodeOnPdmRelNode::GetLeftRelationshipAttr", 0);
    QKT_CHECK_HR(GetNamedAttr(&QKTSchemaUtil::GetLeftRelationshipAttr, "QKTSchemaUtil::GetLeftRelationshipAttr",
                              pusAttrValue, pusAttrName),
                 "GetLeftRelationshipAttr");
    QKT_RETURN_OK;
  }
  HRESULT GetRightRelationshipAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override {
    QKTDebugUtil debug("QKTEPdmRelNodeOnPdmRelNode::GetRightRelationshipAttr", 0);
    QKT_CHECK_HR(GetNamedAttr(&QKTSchemaUtil::GetRightRelationshipAttr, "QKTSchemaUtil::GetRightRelationshipAttr",
                              pusAttrValue, pusAttrName),
                 "GetRightRelationshipAttr");
    QKT_RETURN_OK;
  }
  HRESULT GetLeftRelationClassAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override {
    QKTDebugUtil debug("QKTEPdmRelNodeOnPdmRelNode::GetLeftRelationClassAttr", 0);
    QKT_CHECK_HR(GetNamedAttr(&QKTSchemaUtil::GetLeftRelationClassAttribute,
                              "QKTSchemaUtil::GetLeftRelationClassAttribute", pusAttrValue, pusAttrName),
                 "GetLeftRelationClassAttr");
    QKT_RETURN_OK;
  }
  HRESULT GetRightRelationClassAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override {
    QKTDebugUtil debug("QKTEPdmRelNodeOnPdmRelNode::GetRightRelationClassAttr", 0);
    QKT_CHECK_HR(GetNamedAttr(&QKTSchemaUtil::GetRightRelationClassAttribute,
                              "QKTSchemaUtil::GetRightRelationClassAttribute", pusAttrValue, pusAttrName),
                 "GetRightRelationClassAttr");
    QKT_RETURN_OK;
  }
  // Tells whether the relation's class is the given one or derives from it. GetNodes depends on
  // this to pick the relation kinds for a request with derived relations.
  HRESULT IsA(const CATUnicodeString& iusClassName, unsigned char* pbIsA) override;
  // The classes the relation's class derives from, as the server lists them in the relation's
  // element; read once and kept.
  HRESULT GetParentClasses(CATListValCATUnicodeString* pParentClasses);
  HRESULT SetSchemaRelationPtr(QKTSchemaRelation* pSchemaRelation) override {
    QKTDebugUtil debug("QKTEPdmRelNodeOnPdmRelNode::SetSchemaRelationPtr", 0);
    QKT_ASSERT(pSchemaRelation != NULL);
    m_pSchemaNode = pSchemaRelation;
    QKT_RETURN_OK;
  }
  // No node is exempt from the check, unlike for an object, so the schema relation has to be set
  // before the first query. The cast relies on SetSchemaRelationPtr being the setter that stores
  // the pointer, while SetSchemaNodePtr only checks its argument.
  HRESULT GetSchemaRelationPtr(QKTSchemaRelation** ppSchemaRelation) override {
    QKTDebugUtil debug("QKTEPdmRelNodeOnPdmRelNode::GetSchemaRelationPtr", 0);
    QKT_ASSERT(ppSchemaRelation != NULL);
    // Kept as the state's schema node, reported under the schema relation's name.
    if (m_pSchemaNode == NULL) return QKTReturnAssertionFailed("m_pSchemaRelation != NULL", __LINE__, __FILE__);
    *ppSchemaRelation = static_cast<QKTSchemaRelation*>(m_pSchemaNode);
    QKT_RETURN_OK;
  }
  HRESULT ToXml(CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml,
                const CATUnicodeString& iusTagAttributes, const unsigned char& ibWithLeftObject) override;

 private:
  // The string attribute whose name the schema setting gives: the name out is written before
  // the value is read.
  HRESULT GetNamedAttr(HRESULT (*iSchemaCall)(CATUnicodeString*), const char* iCallText,
                       CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) {
    // Shared by the five attribute getters above, which differ in the schema call that supplies
    // the attribute name. This is also where their value pointer is checked, since they pass it on
    // untested.
    QKT_ASSERT(pusAttrValue != NULL);
    CATUnicodeString usName;
    QKT_CHECK_HR(iSchemaCall(&usName), iCallText);
    if (pusAttrName) *pusAttrName = usName;
    QKTINodeAttributes_var spINodeAttributesOnThis(Component());
    QKT_CHECK_VAR(spINodeAttributesOnThis);
    // The value is read into a local first, so a failing read leaves the caller's value as it was,
    // even though the name may already have been handed out.
    CATUnicodeString usValue;
    QKT_CHECK_HR(spINodeAttributesOnThis->GetStringAttributeValue(usName, &usValue, 0, 1),
                 "spINodeAttributesOnThis->GetStringAttributeValue");
    *pusAttrValue = usValue;
    QKT_RETURN_OK;
  }
  // The relation keeps its objects as its node relation named after its class.
  HRESULT SetObject(const QKTIPdmObjNode_var& ispIPdmObjNode, int iLeft) {
    // Stores one end as a list of exactly one node, the form that GetObject demands when it reads
    // the end back. Node relations are kept symmetric, so the object also gets this relation node
    // on its opposite side; that is how an object finds its relation nodes by the same name.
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
  // Reads one end back under the relation's class name. An end that was never set, or one with
  // several nodes, fails the call, so a caller that gets success has exactly one object.
  HRESULT GetObject(QKTIPdmObjNode_var* pspIPdmObjNode, int iLeft) {
    QKTDebugUtil debug(iLeft ? "QKTEPdmRelNodeOnPdmRelNode::GetLeftObject" : "QKTEPdmRelNodeOnPdmRelNode::GetRightObject", 0);
    QKT_ASSERT(pspIPdmObjNode != NULL);
    CATUnicodeString usRelationClass;
    QKT_CHECK_HR(GetRelationAttr(&usRelationClass, NULL), "GetRelationAttr");
    QKTINodeRelations_var spINodeRelationsOnThis(Component());
    QKT_CHECK_VAR(spINodeRelationsOnThis);
    CATListValCATBaseUnknown_var LeftNodes, RightNodes;
    if (iLeft) {
      QKT_CHECK_HR(spINodeRelationsOnThis->GetLeftNodeList(usRelationClass, &LeftNodes, MOST_RECENTLY_UPDATED_NODES),
                   "spINodeRelationsOnThis->GetLeftNodeList");
      // The check has to come before the element is read: list positions start at 1, and an empty
      // list has no position 1.
      QKT_ASSERT(LeftNodes.Size() == 1);
    } else {
      QKT_CHECK_HR(spINodeRelationsOnThis->GetRightNodeList(usRelationClass, &RightNodes, MOST_RECENTLY_UPDATED_NODES),
                   "spINodeRelationsOnThis->GetRightNodeList");
      QKT_ASSERT(RightNodes.Size() == 1);
    }
    *pspIPdmObjNode = iLeft ? LeftNodes[1] : RightNodes[1];
    // The assignment asks the stored node for the object interface. A node that does not support
    // it gives a null handle, which is caught here and not passed to the caller.
    QKT_CHECK_VAR(*pspIPdmObjNode);
    QKT_RETURN_OK;
  }
  // The parent classes once read (null before).
  std::unique_ptr<CATListValCATUnicodeString> m_pParentClasses;
};
CATImplementClass(QKTEPdmRelNodeOnPdmRelNode, DataExtension, CATBaseUnknown, QKTPdmRelNode)
CATImplementTIE(QKTIPdmNode, QKTEPdmRelNodeOnPdmRelNode)
CATImplementTIE(QKTIPdmRelNode, QKTEPdmRelNodeOnPdmRelNode)

// ---- The object and relation nodes ---------------------------------------------------------------

// A graph holds many nodes, each queried for its attributes, relations and PDM extensions: the
// node holds the room for them, so that a node is one block from its pool, extensions included.
// The description extension, asked of few nodes, takes its own pool when it is.
template <class PdmExtension>
class QKTPdmNodeWithRoom : public QKTPdmNode {
 public:
  // Hands the address of the node's own storage to the base, so that extensions created later can
  // be placed in it. This has to happen before the first interface query creates one.
  QKTPdmNodeWithRoom() { CATSetExtensionRoom(m_Room.bytes, sizeof m_Room.bytes); }
  // The extensions are destroyed in the destructor body because they can live inside m_Room.
  // Members go once the body has ended and base classes after them, so leaving this to the base
  // would touch extensions whose storage is already gone.
  ~QKTPdmNodeWithRoom() override { CATDestroyExtensions(); }
  // A node hands out the address of its own room, and the extensions built there belong to that
  // one node, so a node can be neither copied nor assigned.
  QKTPdmNodeWithRoom(const QKTPdmNodeWithRoom&) = delete;
  QKTPdmNodeWithRoom& operator=(const QKTPdmNodeWithRoom&) = delete;

 private:
  // The room is sized from these extension types, so they must be complete here; this is why the
  // node classes come after their extensions. An extension class that replaces one of them on the
  // node has to be entered here as well to share the block.
  CATExtensionRoom<QKTENodeAttributesOnNode, QKTENodeRelationsOnNode, PdmExtension> m_Room;
};

class QKTPdmObjNode : public QKTPdmNodeWithRoom<QKTEPdmObjNodeOnPdmObjNode>, public QKTPooled<QKTPdmObjNode> {
  CATDeclareClass
};
// The component base is named as QKTPdmNode although the C++ base is the template in between. The
// template only supplies storage and is not declared as a component type.
CATImplementClass(QKTPdmObjNode, Implementation, QKTPdmNode, CATNull)

class QKTPdmRelNode : public QKTPdmNodeWithRoom<QKTEPdmRelNodeOnPdmRelNode>, public QKTPooled<QKTPdmRelNode> {
  CATDeclareClass
};
CATImplementClass(QKTPdmRelNode, Implementation, QKTPdmNode, CATNull)

// ---- Request XML of a relation node -------------------------------------------------------------

// The relation's element of a request: its identifying attributes (class, key, both ends), the
// caller's inner XML, its node type and, when asked and the left object is a part, that object
// with its right relations. The left object is needed in every case. Nothing is appended unless
// the whole element is.
HRESULT QKTEPdmRelNodeOnPdmRelNode::ToXml(CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml,
                                          const CATUnicodeString& iusTagAttributes,
                                          const unsigned char& ibWithLeftObject) {
  QKTDebugUtil debug("QKTEPdmRelNodeOnPdmRelNode::ToXml", 0);
  QKT_ASSERT(pusXmlString != NULL);
  QKTIPdmRelNode_var spIPdmRelNodeOnThis(Component());
  QKT_CHECK_VAR(spIPdmRelNodeOnThis);
  QKTIPdmObjNode_var spIPdmObjNodeOnLeftObject;
  // Fetched before anything is written and whatever ibWithLeftObject says, so a relation without
  // exactly one left object produces no element at all.
  QKT_CHECK_HR(spIPdmRelNodeOnThis->GetLeftObject(&spIPdmObjNodeOnLeftObject), "spIPdmRelNodeOnThis->GetLeftObject");
  unsigned char bLeftIsPart = 0;
  QKT_CHECK_HR(QKTPdmGraphUtil::IsPartNode(spIPdmObjNodeOnLeftObject, &bLeftIsPart), "QKTPdmGraphUtil::IsPartNode");

  CATUnicodeString usInnerXml;
  QKTXmlWriter Writer(usInnerXml);
  Writer.Fragment(iusInnerXml).AttrElement("NodeType", "RELATION");
  if (ibWithLeftObject && bLeftIsPart) {
    CATUnicodeString usLeftObjectXml;
    // Passing 1 asks the left object for its right relations, and this relation can be among them.
    // For r1 from p1 to p2, with r2 also leaving p1, r1 holds p1, which holds r1 and r2, and both
    // inner relations come without their left object.
    QKT_CHECK_HR(spIPdmObjNodeOnLeftObject->ToXml(&usLeftObjectXml, "", "", 1), "spIPdmObjNodeOnLeftObject->ToXml");
    Writer.Markup("<leftObject>").Fragment(usLeftObjectXml).Markup("</leftObject>");
  }
  // As for an object, the caller's string is handed over only once the inner text is complete, so
  // an error in the left object adds nothing to the request.
  QKT_CHECK_HR(PdmNodeToXml(pusXmlString, usInnerXml, iusTagAttributes, "r"), "QKTEPdmNodeOnPdmNode::ToXml");
  QKT_RETURN_OK;
}

// ---- Class test of a relation node -------------------------------------------------------------

HRESULT QKTEPdmRelNodeOnPdmRelNode::IsA(const CATUnicodeString& iusClassName, unsigned char* pbIsA) {
  QKTDebugUtil debug("QKTEPdmRelNodeOnPdmRelNode::IsA", 0);
  QKT_ASSERT(pbIsA != NULL);
  CATUnicodeString usRelationClass;
  QKT_CHECK_HR(GetRelationAttr(&usRelationClass, NULL), "GetRelationAttr");
  // The relation's own class is compared first, so the common exact match needs no look at the XML
  // element and succeeds even when that element lists no parent classes.
  if (usRelationClass == iusClassName) {
    *pbIsA = 1;
    QKT_RETURN_OK;
  }
  // With parent classes [P, Q], asking for P finds position 1 and gives 1, and asking for R gives
  // 0. A relation without a parent list ends with an empty list here and so answers 0, not an
  // error.
  CATListValCATUnicodeString ParentClasses;
  QKT_CHECK_HR(GetParentClasses(&ParentClasses), "GetParentClasses");
  *pbIsA = ParentClasses.Locate(iusClassName) > 0 ? 1 : 0;
  QKT_RETURN_OK;
}

// Looks in three places in turn: the list kept from an earlier call, the attribute extension's own
// XML tree, and the DOM element. The caller always gets a copy, so changing it does not alter the
// kept list.
HRESULT QKTEPdmRelNodeOnPdmRelNode::GetParentClasses(CATListValCATUnicodeString* pParentClasses) {
  QKTDebugUtil debug("QKTEPdmRelNodeOnPdmRelNode::GetParentClasses", 0);
  QKT_ASSERT(pParentClasses != NULL);
  pParentClasses->RemoveAll();
  if (m_pParentClasses) {
    *pParentClasses = *m_pParentClasses;
    QKT_RETURN_OK;
  }
  QKTINodeAttributes_var spINodeAttributesOnThis(Component());
  QKT_CHECK_VAR(spINodeAttributesOnThis);
  // A node that keeps its element as a tree is read there, unless it handed out its element:
  // then that element, built from the tree, holds whatever its holder added.
  const QKTENodeAttributesOnNode* pTreeOwner =
      dynamic_cast<const QKTENodeAttributesOnNode*>(static_cast<QKTINodeAttributes*>(spINodeAttributesOnThis));
  // Stays null in two cases: the attributes come from another implementation, or the tree's owner
  // has not handed out its element. The second case is read from the tree; in the first the
  // element is requested through the interface further down.
  CATIDOMElement_var spIDOMElementOnThis;
  if (pTreeOwner) spIDOMElementOnThis = pTreeOwner->GetHandedOutXmlElement();
  if (pTreeOwner && !spIDOMElementOnThis) {
    const QKTXmlTree* pXml = pTreeOwner->GetXmlTree();
    QKT_CHECK_VAR(pXml);
    // Both names are built once, on the first call that gets here, and shared by all relation
    // nodes, so reading the tree of each further node does not build them again.
    static const QKTXmlName s_ParentClasses = QKTXmlNameOf("parentClasses");
    static const QKTXmlName s_Class = QKTXmlNameOf("class");
    const std::vector<QKTXmlTree::Id> Lists = pXml->ChildElements(QKTXmlTree::kRoot, s_ParentClasses);
    const int ChildXmlNodeSize = static_cast<int>(Lists.size());
    // One relation may carry at most one list. Two or more are refused, since taking the first
    // would silently ignore the classes in the others.
    QKT_ASSERT(ChildXmlNodeSize <= 1);
    // No list in the element yet: nothing is kept, the next call looks again.
    if (ChildXmlNodeSize == 0) QKT_RETURN_OK;
    std::vector<QKTXmlTree::Id> Classes;
    pXml->Descendants(Lists[0], s_Class, &Classes);
    CATListValCATUnicodeString ParentClasses;
    for (const QKTXmlTree::Id Class : Classes) {
      std::string usClass;
      pXml->GetCharData(Class, &usClass);
      // A class element without text is left out, so the kept list has no empty name that a
      // question for an empty class name could match.
      if (!usClass.empty()) ParentClasses.Append(CATUnicodeString(usClass));
    }
    // A list element without any class is kept too, as an empty list, and is not read again. That
    // differs from the missing list element above, where the next call has to look again because
    // the list may still arrive.
    m_pParentClasses = std::make_unique<CATListValCATUnicodeString>(ParentClasses);
    *pParentClasses = *m_pParentClasses;
    QKT_RETURN_OK;
  }
  // Only a node whose attributes are of another implementation still needs its element here. An
  // element handed out earlier is used as it is, so additions made by its holder are taken into
  // account.
  if (!spIDOMElementOnThis)
    QKT_CHECK_HR(spINodeAttributesOnThis->GetXmlElement(&spIDOMElementOnThis), "spINodeAttributesOnThis->GetXmlElement");
  QKT_CHECK_VAR(spIDOMElementOnThis);
  CATListValCATBaseUnknown_var ChildXmlNodes;
  QKT_CHECK_HR(QKTXmlUtil::GetElements(spIDOMElementOnThis, "parentClasses", "", "", &ChildXmlNodes),
               "QKTXmlUtil::GetElements");
  const int ChildXmlNodeSize = ChildXmlNodes.Size();
  QKT_ASSERT(ChildXmlNodeSize <= 1);
  // No list in the element yet: nothing is kept, the next call looks again.
  if (ChildXmlNodeSize == 0) QKT_RETURN_OK;
  CATIDOMElement_var spIDOMElementOnParentClassesTag(ChildXmlNodes[1]);
  QKT_CHECK_VAR(spIDOMElementOnParentClassesTag);
  CATListValCATUnicodeString ParentClasses;
  QKT_CHECK_HR(QKTXmlUtil::GetRecurringElementCharData(spIDOMElementOnParentClassesTag, "class", &ParentClasses),
               "QKTXmlUtil::GetRecurringElementCharData");
  // Stored only after the class names were read successfully, so a failed read leaves nothing
  // behind that a later call would take for the answer.
  m_pParentClasses = std::make_unique<CATListValCATUnicodeString>(ParentClasses);
  *pParentClasses = *m_pParentClasses;
  QKT_RETURN_OK;
}
