// Schema answers that depend on the PDM session or on PDM nodes: node types to offer, the
// default file-to-file relation, object classes by action and PDM setting filter, the
// filtered-models tree and main CATIA file class of a part.
#include "CATListOfCATUnicodeString.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmObjNode.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPdmTree.h"
#include "QKTSchema.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaRelationship.h"
#include "QKTSchemaUtil.h"

// Fills four parallel lists: entry i of the display names, header ids and icons belongs to the
// type at entry i of the internal names. The internal names are collected first, and the other
// three lists are then derived from them in the same order, so a type added to the first list
// needs an answer from all three lookups below.
HRESULT QKTSchemaUtil::GetPdmNodeTypeClasses(const unsigned char& bActive,
                                             CATListValCATUnicodeString* pInternalClassNames,
                                             CATListValCATUnicodeString* pCorrespondingDisplayClassNames,
                                             CATListValCATUnicodeString* pCorrespondingCommandHeaderIdStrings,
                                             CATListValCATUnicodeString* pCorrespondingIconStrings,
                                             unsigned char bAllTypes) {
  QKTDebugUtil debug("QKTSchemaUtil::GetPdmNodeTypeClasses", 0);
  QKT_ASSERT(pInternalClassNames != NULL);
  QKT_ASSERT(pCorrespondingDisplayClassNames != NULL);
  QKT_ASSERT(pCorrespondingCommandHeaderIdStrings != NULL);
  QKT_ASSERT(pCorrespondingIconStrings != NULL);
  pInternalClassNames->RemoveAll();
  pCorrespondingDisplayClassNames->RemoveAll();
  pCorrespondingCommandHeaderIdStrings->RemoveAll();
  pCorrespondingIconStrings->RemoveAll();

  // Without bAllTypes exactly one of the two blocks runs, chosen by the part structure of the
  // session. With bAllTypes both run, and the part classes then come before the file types.
  const unsigned char bBom = QKTPdmSessionUtil::UseBomPartStructure();
  if (bBom || bAllTypes) {
    CATListValCATUnicodeString PartClassNames;
    QKT_CHECK_HR(GetPartClassNames(&PartClassNames), "GetPartClassNames");
    pInternalClassNames->Append(PartClassNames);
    // In a BOM structure file types are offered beside the part classes only when the session
    // allows files outside the BOM. CATPRODUCT is not among them here; the second block adds it.
    if (QKTPdmSessionUtil::NonBomFilesAllowed()) {
      for (const CATUnicodeString* pType : {&usCATPART, &usCGR, &usV4MODEL, &usDVZARCHIVE})
        pInternalClassNames->Append(*pType);
    }
  }
  if (!bBom || bAllTypes) {
    for (const CATUnicodeString* pType : {&usCATPRODUCT, &usCATPART, &usCGR, &usV4MODEL, &usDVZARCHIVE})
      pInternalClassNames->Append(*pType);
  }
  // CATIA lists count from 1. Each pass appends exactly one entry to each of the three derived
  // lists, which keeps the positions aligned with the internal names.
  for (int i = 1; i <= pInternalClassNames->Size(); ++i) {
    const CATUnicodeString usType = (*pInternalClassNames)[i];
    CATUnicodeString usText;
    QKT_CHECK_HR(GetPdmNodeTypeNlsString(bActive, usType, &usText, 1), "GetPdmNodeTypeNlsString");
    pCorrespondingDisplayClassNames->Append(usText);
    CATUnicodeString usHeaderId;
    QKT_CHECK_HR(GetPdmNodeTypeCommandHeaderIdString(bActive, usType, &usHeaderId),
                 "GetPdmNodeTypeCommandHeaderIdString");
    pCorrespondingCommandHeaderIdStrings->Append(usHeaderId);
    CATUnicodeString usIcon;
    QKT_CHECK_HR(GetPdmNodeTypeIconString(usType, &usIcon), "GetPdmNodeTypeIconString");
    pCorrespondingIconStrings->Append(usIcon);
  }
  QKT_RETURN_OK;
}

// Works in two steps: the session names the relation class, then the schema is searched for that
// name. The schema therefore has to define the class that the session names as its default.
HRESULT QKTSchemaUtil::GetDefaultFileToFileSchemaRelationPtr(QKTSchemaRelation** ppSchemaRelation) {
  QKTDebugUtil debug("QKTSchemaUtil::GetDefaultFileToFileSchemaRelationPtr", 0);
  QKT_ASSERT(ppSchemaRelation != NULL);
  CATUnicodeString usRelationName;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetDefaultFileToFileRelationClassName(&usRelationName),
               "QKTPdmSessionUtil::GetDefaultFileToFileRelationClassName");
  QKT_CHECK_HR(GetSchemaRelationPtr(usRelationName, ppSchemaRelation), "GetSchemaRelationPtr");
  QKT_RETURN_OK;
}

HRESULT QKTSchemaUtil::GetDefaultFileToFileRelationInfo(CATUnicodeString* pusRelationName,
                                                        CATUnicodeString* pusLeftToRightRelationshipName) {
  QKTDebugUtil debug("QKTSchemaUtil::GetDefaultFileToFileRelationInfo", 0);
  QKT_ASSERT(pusRelationName != NULL);
  QKT_ASSERT(pusLeftToRightRelationshipName != NULL);
  QKTSchemaRelation* pSchemaRelation = NULL;
  QKT_CHECK_HR(GetDefaultFileToFileSchemaRelationPtr(&pSchemaRelation), "GetDefaultFileToFileSchemaRelationPtr");
  QKT_ASSERT(pSchemaRelation != NULL);
  *pusRelationName = pSchemaRelation->GetName();
  // The relation name is already written when this is asked for, so a relation without a
  // left-to-right relationship leaves the first output set and the second untouched.
  QKTSchemaRelationship* pLeftToRight = pSchemaRelation->GetLeftToRightRelationshipPtr();
  QKT_ASSERT(pLeftToRight != NULL);
  *pusLeftToRightRelationshipName = pLeftToRight->GetName();
  QKT_RETURN_OK;
}

// Collects, in schema order, the types that support the action and are not ruled out by their PDM
// setting filter. A filter rules a type out only when the session has the attribute with a
// different value. With a filter of MODE / A, a session value A keeps the type, B drops it, and a
// session without MODE keeps it.
HRESULT QKTSchemaUtil::GetSchemaObjectsHavingAction(const CATUnicodeString& usAction,
                                                    CATListPtrQKTSchemaObject* pSchemaObjects) {
  QKTDebugUtil debug("QKTSchemaUtil::GetSchemaObjectsHavingAction", 0);
  QKT_ASSERT(usAction != "");
  QKT_ASSERT(pSchemaObjects != NULL);
  pSchemaObjects->RemoveAll();
  QKTSchema* pSchema = NULL;
  QKT_CHECK_HR(GetCurrentSchemaPtr(&pSchema), "GetCurrentSchemaPtr");
  QKT_ASSERT(pSchema != NULL);
  for (int i = 1; i <= pSchema->GetObjectCount(); ++i) {
    QKTSchemaObject* pSchemaObject = NULL;
    // One unreadable schema entry is traced and passed over, so the remaining types are still
    // examined and the method can succeed.
    if (FAILED(pSchema->GetObjectPtr(i, &pSchemaObject)) || !pSchemaObject) {
      CATUnicodeString usIndex;
      usIndex.BuildFromNum(i);
      QKT_TRACE("QKTSchemaUtil::GetSchemaObjectsHavingAction -> pSchemaObject->GetObjectPtr (" + usIndex + ") FAILED");
      continue;
    }
    CATUnicodeString usSettingName;
    CATUnicodeString usSettingValue;
    // A filter that cannot be read is no filter.
    if (FAILED(pSchemaObject->GetPdmSettingFilter(&usSettingName, &usSettingValue))) usSettingName = "";
    if (usSettingName != "") {
      const CATUnicodeString usTrace = "QKTSchemaUtil::GetSchemaObjectsHavingAction -> type definition <" +
                                       pSchemaObject->GetName() + "> has PDM setting filter <" + usSettingName +
                                       "> / <" + usSettingValue + "> : ";
      CATUnicodeString usSessionValue;
      // An attribute that the session does not have counts as no objection: the type goes on to
      // the action test below.
      if (FAILED(QKTPdmSessionUtil::GetPdmSessionStringAttribute(usSettingName, &usSessionValue, 0))) {
        QKT_TRACE(usTrace + "attribute not set in current session.");
      } else if (usSessionValue != usSettingValue) {
        QKT_TRACE(usTrace + " attribute set in current session:<" + usSessionValue + "> -> ignoring type.");
        // Only this outcome of the filter drops the type; the other two fall through to IsAction.
        continue;
      } else {
        QKT_TRACE(usTrace + " attribute set in current session:<" + usSessionValue + "> -> using type.");
      }
    }
    // The filter alone does not qualify a type. Both conditions must hold, and a type without a
    // filter is judged by its action only.
    if (pSchemaObject->IsAction(usAction)) pSchemaObjects->Append(pSchemaObject);
  }
  QKT_RETURN_OK;
}

// Asks the schema type of the part node for its tree of filtered models. The node must be a part
// node.
HRESULT QKTSchemaUtil::GetFilteredModelsForPartInfoForPartNode(const QKTIPdmObjNode_var& spIPdmObjNode,
                                                               QKTPdmTree** ppPdmTree) {
  QKTDebugUtil debug("QKTSchemaUtil::GetFilteredModelsForPartInfoForPartNode", 0);
  QKT_ASSERT(ppPdmTree != NULL);
  // The caller must hand in a pointer set to NULL. The check after the call can then tell a tree
  // that was really delivered from an old value.
  QKT_ASSERT(*ppPdmTree == NULL);
  unsigned char bIsPartNode = 0;
  QKT_CHECK_HR(QKTPdmGraphUtil::IsPartNode(spIPdmObjNode, &bIsPartNode), "QKTPdmGraphUtil::IsPartNode");
  QKT_ASSERT(bIsPartNode);
  // The tree hangs on the schema type and not on the node, so the node is first resolved to its
  // type and then passed along with the request.
  QKTSchemaObject* pSchemaObject = NULL;
  QKT_CHECK_HR(spIPdmObjNode->GetSchemaObjectPtr(&pSchemaObject), "spIPdmObjNode->GetSchemaObjectPtr");
  QKT_ASSERT(pSchemaObject != NULL);
  QKT_CHECK_HR(pSchemaObject->GetFilteredModelsForPartPdmTreePtr(ppPdmTree, spIPdmObjNode),
               "pSchemaObject->GetFilteredModelsForPartPdmTreePtr");
  QKT_ASSERT(*ppPdmTree != NULL);
  QKT_RETURN_OK;
}

// Goes from the part node to its filtered-models tree, looks up the part's class there, and
// translates the PDM file class found into the CATIA document type. QKTSyncUtil::RepairBrokenLink
// appends the result to a part number as a file extension, so it has to be the CATIA name and not
// the PDM one.
HRESULT QKTSchemaUtil::GetMainCatiaFileClassForPart(const QKTIPdmObjNode_var& spIPdmObjNode,
                                                    CATUnicodeString* pusMainCatiaFileClass) {
  QKTDebugUtil debug("QKTSchemaUtil::GetMainCatiaFileClassForPart", 0);
  QKT_CHECK_VAR(spIPdmObjNode);
  QKT_ASSERT(pusMainCatiaFileClass != NULL);
  QKTPdmTree* pPdmTree = NULL;
  QKT_CHECK_HR(GetFilteredModelsForPartInfoForPartNode(spIPdmObjNode, &pPdmTree),
               "GetFilteredModelsForPartInfoForPartNode");
  // The tree is searched by the class of this part, so two parts of different classes can have
  // different main file classes.
  CATUnicodeString usPartClass;
  QKT_CHECK_HR(spIPdmObjNode->GetClassAttr(&usPartClass, NULL), "spIPdmObjNode->GetClassAttr");
  CATUnicodeString usPdmFileClass;
  QKT_CHECK_HR(pPdmTree->GetMainCatiaFileClassForPartClass(usPartClass, &usPdmFileClass),
               "pPdmTree->GetMainCatiaFileClassForPartClass");
  // The tree answers in PDM class names; without this translation the caller would get a name that
  // only the PDM knows.
  QKT_CHECK_HR(QKTPdmSessionUtil::CatDocTypePdmToCat(usPdmFileClass, pusMainCatiaFileClass, NULL),
               "QKTPdmSessionUtil::CatDocTypePdmToCat");
  QKT_RETURN_OK;
}
