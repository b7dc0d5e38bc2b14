/*
 * Holds what is known in the PDM of the part and the file behind a main product, and works out
 * which actions an update still needs. One of the two Build methods sets the records;
 * NeedsPdmUpdate then weighs them against the live product, ToXml writes them out, and
 * UpdateFromXml takes over the answer. Whether the session uses a part structure steers most
 * decisions: with it the part record leads and the file hangs on it, without it NeedsPdmUpdate
 * looks at the file alone. An object may have no product, as after building from a drawing, and
 * the methods then leave out what depends on one.
 */
#include "QKTMainPsnNodeForSync.h"

#include "CATIDOMElement.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTDesignTable.h"
#include "QKTDesignTableUtil.h"
#include "QKTFailureChecks.h"
#include "QKTILinkToQkt.h"
#include "QKTIPsnNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTStringUtil.h"
#include "QKTTraceUtil.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

namespace {
// The session's default part class, or "-" when the session names none.
CATUnicodeString DefaultPdmPartClass() {
  CATUnicodeString usClass;
  if (FAILED(QKTPdmSessionUtil::GetPdmSessionStringAttrValue(PDMSESSION_STRINGATTR_DEFAULT_PDM_PART_CLASS, &usClass, 1)))
    usClass = "-";
  return usClass;
}
}  // namespace

QKTMainPsnNodeForSync::QKTMainPsnNodeForSync() : QKTCatiaNodeForSync("partPdmNodeForSync", "filePdmNodeForSync") {
  // No Build method has run yet, so this class is only a starting value that they may replace. The
  // call reports failure by throwing, so constructing the object can throw in a session with a
  // part structure.
  if (QKTPdmSessionUtil::UseBomPartStructure()) SetCorrespondingPartPdmClassNameToDefault();
}

QKTMainPsnNodeForSync::QKTMainPsnNodeForSync(const QKTMainPsnNodeForSync& iOther) = default;

// The base class copies what it holds; only the group part number is added here. A new field of
// this class needs its own line, while the defaulted copy constructor includes it without one.
QKTMainPsnNodeForSync& QKTMainPsnNodeForSync::operator=(const QKTMainPsnNodeForSync& iOther) {
  if (this == &iOther) return *this;
  QKTCatiaNodeForSync::operator=(iOther);
  m_usGroupPartNumber = iOther.m_usGroupPartNumber;
  return *this;
}

QKTMainPsnNodeForSync::~QKTMainPsnNodeForSync() = default;

// Settles the part first and the file second. RelatedFileKeys holds the keys of the files already
// related to the part; it decides whether an existing file still has to be related.
HRESULT QKTMainPsnNodeForSync::BuildFromMainPsnNode(const CATIProduct_var& spIProductOnMainPsnNode,
                                                    const CATListValCATUnicodeString& RelatedFileKeys) {
  QKTDebugUtil debug("QKTMainPsnNodeForSync::BuildFromMainPsnNode", 0);
  QKT_CHECK_VAR(spIProductOnMainPsnNode);
  // Stored before the next call, which takes no argument and so depends on the members.
  m_spIProduct = spIProductOnMainPsnNode;
  QKT_CHECK_HR(BuildPartPdmNodeFromSyncFromPsnNode(), "BuildPartPdmNodeFromSyncFromPsnNode");
  if (QKTPdmSessionUtil::UseBomPartStructure() && m_PartPdmNodeForSync.GetPdmStatus() == QKT_PDM_STATUS_NOT_IN_PDM) {
    // With a bill of material the main product stands for a part: one the session has not linked
    // is made new of a part class. The product's type may be the class of its CATIA file (that of
    // a product known only by its file object): a part of that class would tell the PDM that the
    // file object is the part, which it would then relate to itself.
    CATListValCATUnicodeString PartClassNames;
    QKT_CHECK_HR(QKTSchemaUtil::GetPartClassNames(&PartClassNames), "QKTSchemaUtil::GetPartClassNames");
    // Locate gives a position from 1 upwards when the class is found, so 0 or less means that it
    // is no part class. A class that is in the list is kept, even if it is not the default one.
    if (PartClassNames.Locate(m_PartPdmNodeForSync.GetPdmClassString()) <= 0) {
      CATUnicodeString usDefaultClass;
      QKT_CHECK_HR(GetDefaultPartPdmClassName(&usDefaultClass), "GetDefaultPartPdmClassName");
      // Keeps the status NOT_IN_PDM and changes only the class the part will be created with.
      QKT_CHECK_HR(SetCorrespondingPartPdmClassName(usDefaultClass), "SetCorrespondingPartPdmClassName");
    }
  }
  QKTILinkToQkt_var spILinkToQktOnPsnNode(m_spIProduct);
  QKT_CHECK_VAR(spILinkToQktOnPsnNode);
  unsigned char bFileExists = 0;
  QKTIPdmNode_var spIPdmNodeOnFile;
  QKT_CHECK_HR(spILinkToQktOnPsnNode->CatiaFilePdmNodeExists(&bFileExists, &spIPdmNodeOnFile),
               "spILinkToQktOnPsnNode->CatiaFilePdmNodeExists");
  QKTIPsnNode_var spIPsnNode(m_spIProduct);
  QKT_CHECK_VAR(spIPsnNode);
  CATUnicodeString usFileType;
  QKT_CHECK_HR(spIPsnNode->GetPsnNodeType(&usFileType, NULL), "spIPsnNode->GetPsnNodeType");
  // Matters for a CATPart alone, where the document class may depend on whether the part belongs
  // to the bill of material. For other file types it stays 0 and the BOM type is not asked for.
  unsigned char bBomPart = 0;
  if (usFileType == usCATPART) {
    QKTBomType BomType = QKT_BOM_TYPE_INVALID;
    QKT_CHECK_HR(spIPsnNode->GetPdmBomInfo(&BomType), "spIPsnNode->GetPdmBomInfo");
    // Anything other than QKT_BOM_TYPE_BOM, the invalid start value included, counts as outside
    // the bill of material.
    bBomPart = BomType == QKT_BOM_TYPE_BOM ? 1 : 0;
  }
  CATUnicodeString usDocClass;
  QKT_CHECK_HR(QKTPdmSessionUtil::CatDocTypeCatToPdm(usFileType, &usDocClass, bBomPart),
               "QKTPdmSessionUtil::CatDocTypeCatToPdm");
  // Both the flag and a usable node are required; if either is lacking, the file is treated as not
  // yet in the PDM.
  if (bFileExists && !!spIPdmNodeOnFile) {
    unsigned char bRelated = 0;
    QKT_CHECK_HR(m_FilePdmNodeForSync.PdmNodeKeyIsInList(spIPdmNodeOnFile, RelatedFileKeys, &bRelated),
                 "m_FilePdmNodeForSync.PdmNodeKeyIsInList");
    // The info text is more than a label: NeedsPdmUpdate compares it with "NOT_RELATED_TO_PART" to
    // decide whether a relation has to be made, so the spelling must agree in both places.
    QKT_CHECK_HR(m_FilePdmNodeForSync.SetStatus(QKT_PDM_STATUS_EXISTING, usDocClass,
                                                bRelated ? "RELATED_TO_PART" : "NOT_RELATED_TO_PART", spIPdmNodeOnFile),
                 "m_FilePdmNodeForSync.SetStatus");
  } else {
    QKT_CHECK_HR(m_FilePdmNodeForSync.SetStatus(QKT_PDM_STATUS_NOT_IN_PDM, usDocClass, "", NULL_var),
                 "m_FilePdmNodeForSync.SetStatus");
  }
  QKT_RETURN_OK;
}

// Sets only the part record and leaves the product and the file record as they are. A linked part
// is recorded as EXISTING with its own class; otherwise the session's default class is used, not
// the one GetDefaultPartPdmClassName picks from the schema.
HRESULT QKTMainPsnNodeForSync::BuildFromCatDrwNode(const CATIEditor_var& spIEditorOnCatDrw) {
  QKTDebugUtil debug("QKTMainPsnNodeForSync::BuildFromCatDrwNode", 0);
  QKTIPdmNode_var spIPdmNodeOnPart;
  if (SUCCEEDED(g_QKTLoadManager.GetPartFromDrwNode(spIEditorOnCatDrw, &spIPdmNodeOnPart)) && !!spIPdmNodeOnPart) {
    CATUnicodeString usClass;
    QKT_CHECK_HR(spIPdmNodeOnPart->GetClassName(&usClass), "spIPdmNodeOnPart->GetClassName");
    QKT_CHECK_HR(m_PartPdmNodeForSync.SetStatus(QKT_PDM_STATUS_EXISTING, usClass, "", spIPdmNodeOnPart),
                 "m_PartPdmNodeForSync.SetStatus");
    QKT_RETURN_OK;
  }
  // No linked part, for whatever reason: the part is to be created.
  QKT_CHECK_HR(m_PartPdmNodeForSync.SetStatus(QKT_PDM_STATUS_NOT_IN_PDM, DefaultPdmPartClass(), "", NULL_var),
               "m_PartPdmNodeForSync.SetStatus");
  QKT_RETURN_OK;
}

// Chooses by file type and takes the first class of the fitting list, so the order in the schema
// matters. If the classes with sub-parts are A and B and the one without is C, a CATProduct gets A
// and a CATPart gets C; any other type gets the first of all part classes.
HRESULT QKTMainPsnNodeForSync::GetDefaultPartPdmClassName(CATUnicodeString* pusDefaultPartPdmClassName) const {
  QKT_ASSERT(pusDefaultPartPdmClassName != NULL);
  CATUnicodeString usFileType;
  QKT_CHECK_HR(GetCatiaFileType(&usFileType), "GetCatiaFileType");
  CATListValCATUnicodeString AllClassNames, ClassNamesWithSubParts, ClassNamesWithoutSubParts;
  QKT_CHECK_HR(QKTSchemaUtil::GetPartClassNames(&AllClassNames, &ClassNamesWithSubParts, &ClassNamesWithoutSubParts),
               "QKTSchemaUtil::GetPartClassNames");
  if (usFileType == usCATPRODUCT) {
    // The lists count from 1, so one entry must be present before element 1 is read; the two other
    // branches check the same for their lists.
    QKT_ASSERT(ClassNamesWithSubParts.Size() >= 1);
    *pusDefaultPartPdmClassName = ClassNamesWithSubParts[1];
  } else if (usFileType == usCATPART) {
    QKT_ASSERT(ClassNamesWithoutSubParts.Size() >= 1);
    *pusDefaultPartPdmClassName = ClassNamesWithoutSubParts[1];
  } else {
    QKT_ASSERT(AllClassNames.Size() >= 1);
    *pusDefaultPartPdmClassName = AllClassNames[1];
  }
  QKT_RETURN_OK;
}

// Raises failures as exceptions instead of returning them, because the constructor that calls it
// has no return value to hand them on.
HRESULT QKTMainPsnNodeForSync::SetCorrespondingPartPdmClassNameToDefault() {
  CATUnicodeString usClass;
  QKT_CHECK_HR_THROW(GetDefaultPartPdmClassName(&usClass), "GetDefaultPartPdmClassName");
  QKT_CHECK_HR_THROW(SetCorrespondingPartPdmClassName(usClass), "SetCorrespondingPartPdmClassName");
  QKT_RETURN_OK;
}

// Changes more than the class: the status becomes NOT_IN_PDM and the node is dropped. Used on a
// part that exists, it would turn that part into one to be created, so BuildFromMainPsnNode checks
// the status first.
HRESULT QKTMainPsnNodeForSync::SetCorrespondingPartPdmClassName(const CATUnicodeString& usPartPdmClassName) {
  QKT_ASSERT(usPartPdmClassName != "");
  QKT_CHECK_HR(m_PartPdmNodeForSync.SetStatus(QKT_PDM_STATUS_NOT_IN_PDM, usPartPdmClassName, "", NULL_var),
               "m_PartPdmNodeForSync.SetStatus");
  QKT_RETURN_OK;
}

HRESULT QKTMainPsnNodeForSync::GetCorrespondingPartPdmClassName(CATUnicodeString* pusPartPdmClassName) const {
  QKT_ASSERT(pusPartPdmClassName != NULL);
  *pusPartPdmClassName = m_PartPdmNodeForSync.GetPdmClassString();
  QKT_RETURN_OK;
}

// The counterpart for a part that has meanwhile become known: it is marked EXISTING with the class
// its node reports, whatever class was set before. NeedsPdmUpdate then no longer asks for its
// creation.
HRESULT QKTMainPsnNodeForSync::UpdatePartPdmNodeStatus(const QKTIPdmNode_var& spIPdmNodeOnPart) {
  QKT_CHECK_VAR(spIPdmNodeOnPart);
  CATUnicodeString usClass;
  QKT_CHECK_HR(spIPdmNodeOnPart->GetClassName(&usClass), "spIPdmNodeOnPart->GetClassName");
  QKT_CHECK_HR(m_PartPdmNodeForSync.SetStatus(QKT_PDM_STATUS_EXISTING, usClass, "", spIPdmNodeOnPart),
               "m_PartPdmNodeForSync.SetStatus");
  QKT_RETURN_OK;
}

// Compares the current children with those recorded, as part relations when bBom is set and as
// structure relations otherwise. The flag is only ever raised, so the caller must set it to 0
// beforehand. Texts are appended to what the list already holds.
HRESULT QKTMainPsnNodeForSync::CheckForChildStructureChanges(const QKTIPsnNode_var& spIPsnNode,
                                                             const unsigned char& bBom,
                                                             unsigned char* pbStructureChangesExist,
                                                             CATListValCATUnicodeString* pActionTexts) const {
  QKT_CHECK_VAR(spIPsnNode);
  QKT_ASSERT(pbStructureChangesExist != NULL);
  CATListValCATUnicodeString Additional, Missing;
  QKT_CHECK_HR(spIPsnNode->CheckCurrentChildInstanceInfoLists(&Additional, &Missing, bBom),
               "spIPsnNode->CheckCurrentChildInstanceInfoLists");
  // A child too many and a child too few both count, so replacing one child by another is noticed
  // although the number stays the same.
  if (Additional.Size() > 0 || Missing.Size() > 0) *pbStructureChangesExist = 1;
  if (pActionTexts) {
    const char* const add = bBom ? "AddSubPartPdmRelation (" : "AddSubStructurePdmRelation (";
    const char* const remove = bBom ? "RemoveSubPartPdmRelation (" : "RemoveSubStructurePdmRelation (";
    // With bBom set and an additional child "X", the text reads "AddSubPartPdmRelation (X)"; with
    // bBom 0 it is "AddSubStructurePdmRelation (X)".
    for (int i = 1; i <= Additional.Size(); ++i) pActionTexts->Append(add + Additional[i] + ")");
    for (int i = 1; i <= Missing.Size(); ++i) pActionTexts->Append(remove + Missing[i] + ")");
  }
  QKT_RETURN_OK;
}

// Without a product the group part number stands in, so the action texts can be formed in either
// case.
CATUnicodeString QKTMainPsnNodeForSync::ActionPartNumber() const {
  return !!m_spIProduct ? m_spIProduct->GetPartNumber() : m_usGroupPartNumber;
}

// Runs in stages: products marked to be ignored leave at once, then the part is checked if the
// session has a part structure, and then the file if bCheckAll is set. Without a part structure,
// bCheckAll 0 therefore reports no need. The flags are reset at the start, but pActionTexts is
// only appended to, so a caller wanting just these texts passes an empty list.
HRESULT QKTMainPsnNodeForSync::NeedsPdmUpdate(const unsigned char& bCheckAll, unsigned char* pbNeedsPdmUpdate,
                                              CATListValCATUnicodeString* pActionTexts, unsigned char* pbIgnored,
                                              unsigned char* pbNewObject) const {
  QKTDebugUtil debug("QKTMainPsnNodeForSync::NeedsPdmUpdate", 0);
  QKT_ASSERT(pbNeedsPdmUpdate != NULL);
  *pbNeedsPdmUpdate = 0;
  if (pbIgnored) *pbIgnored = 0;
  if (pbNewObject) *pbNewObject = 0;
  // Lets the checks below report their texts without asking each time whether the caller wants
  // them.
  auto Text = [&](const CATUnicodeString& usText) {
    if (pActionTexts) pActionTexts->Append(usText);
  };

  if (!!m_spIProduct) {
    unsigned char bIgnore = 0;
    // A failed query is traced and does not end the check, so an unanswered question does not by
    // itself block the update.
    QKT_CHECK_HR_TRACE(g_QKTLoadManager.GetIgnoreAtUpdateRef(m_spIProduct, &bIgnore, 0),
                       "g_QKTLoadManager.GetIgnoreAtUpdateRef");
    // The mark on the reference settles the matter for its instances; the instance is asked only
    // when the reference carries none.
    if (!bIgnore) {
      bIgnore = 0;
      QKT_CHECK_HR_TRACE(g_QKTLoadManager.GetIgnoreAtUpdateInst(m_spIProduct, &bIgnore),
                         "g_QKTLoadManager.GetIgnoreAtUpdateInst");
    }
    if (bIgnore) {
      if (pbIgnored) *pbIgnored = 1;
      // The need stays 0 and no text is given, even when the part or file is missing in the PDM.
      // pbIgnored lets the caller tell this from a product that is up to date.
      QKT_RETURN_OK;
    }
  }
  // Stays empty when there is no product, which skips the comparisons of children below.
  QKTIPsnNode_var spIPsnNode(m_spIProduct);
  const bool bBomMode = QKTPdmSessionUtil::UseBomPartStructure() != 0;
  if (bBomMode) {
    if (m_PartPdmNodeForSync.GetPdmStatus() == QKT_PDM_STATUS_NOT_IN_PDM) {
      *pbNeedsPdmUpdate = 1;
      Text("CreatePdmObject (" + m_PartPdmNodeForSync.GetPdmClassString() + ")");
      if (pbNewObject) *pbNewObject = 1;
    }
    if (!!spIPsnNode) {
      unsigned char bChanges = 0;
      QKT_CHECK_HR(CheckForChildStructureChanges(spIPsnNode, 1, &bChanges, pActionTexts),
                   "CheckForChildStructureChanges");
      // Only raised, never assigned from bChanges, so unchanged children cannot cancel the need
      // found for the part.
      if (bChanges) *pbNeedsPdmUpdate = 1;
    }
  }
  if (!bCheckAll) QKT_RETURN_OK;

  const CATUnicodeString usFileClass = m_FilePdmNodeForSync.GetPdmClassString();
  // With a part structure the file needs one action at most: creating it includes relating it to
  // the part, and only an existing file can need the relation alone.
  if (bBomMode) {
    if (m_FilePdmNodeForSync.GetPdmStatus() == QKT_PDM_STATUS_NOT_IN_PDM) {
      *pbNeedsPdmUpdate = 1;
      Text("CreatePdmFileObjectAndRelateToPart (" + usFileClass + ")/(" + ActionPartNumber() + ")");
      if (pbNewObject) *pbNewObject = 1;
    } else if (m_FilePdmNodeForSync.GetPdmInfoString() == "NOT_RELATED_TO_PART") {
      *pbNeedsPdmUpdate = 1;
      Text("RelatePdmFileObjectToPart (" + m_FilePdmNodeForSync.GetPdmNodeDescriptionString() + ")");
    }
    // Ends here, so the structure of the file, its design tables and new versions are examined
    // only in sessions without a part structure.
    QKT_RETURN_OK;
  }

  if (m_FilePdmNodeForSync.GetPdmStatus() == QKT_PDM_STATUS_NOT_IN_PDM) {
    *pbNeedsPdmUpdate = 1;
    Text("CreatePdmFileObject (" + usFileClass + ")/(" + ActionPartNumber() + ")");
    if (pbNewObject) *pbNewObject = 1;
  }
  if (!!spIPsnNode) {
    unsigned char bChanges = 0;
    // The 0 selects the structure relations, since there are no parts to relate in this mode.
    QKT_CHECK_HR(CheckForChildStructureChanges(spIPsnNode, 0, &bChanges, pActionTexts),
                 "CheckForChildStructureChanges");
    if (bChanges) *pbNeedsPdmUpdate = 1;
  }
  if (!!m_spIProduct) {
    CATListValQKTDesignTable NewTables, NewlyRelatedTables;
    CATListValCATBaseUnknown_var NewlyRelatedObjs, SurplusRels;
    // Asks the product anew instead of relying on earlier results. The dirty and untouched tables
    // are passed as NULL because only new, newly related and deleted ones call for an update here.
    // With 2 new tables and 1 surplus relation, two texts result: "2 new design tables exist." and
    // "1 design tables have been deleted."
    QKT_CHECK_HR(QKTDesignTableUtil::GetDesignTableInformation(m_spIProduct, NULL, NULL, &NewTables, &NewlyRelatedTables,
                                                               &NewlyRelatedObjs, &SurplusRels, NULL, NULL,
                                                               "QKTMainPsnNodeForSync::NeedsPdmUpdate"),
                 "QKTDesignTableUtil::GetDesignTableInformation");
    if (NewTables.Size() > 0) {
      *pbNeedsPdmUpdate = 1;
      Text(QKTStringUtil::IntText(NewTables.Size()) + " new design tables exist.");
    }
    if (NewlyRelatedTables.Size() > 0) {
      *pbNeedsPdmUpdate = 1;
      Text(QKTStringUtil::IntText(NewlyRelatedTables.Size()) + " newly related design tables exist.");
    }
    if (SurplusRels.Size() > 0) {
      *pbNeedsPdmUpdate = 1;
      Text(QKTStringUtil::IntText(SurplusRels.Size()) + " design tables have been deleted.");
    }
    QKTIPsnNode_var spIPsnNodeOnMainNode(m_spIProduct);
    QKT_CHECK_VAR(spIPsnNodeOnMainNode);
    unsigned char bDirty = 0;
    QKT_CHECK_HR(spIPsnNodeOnMainNode->DocumentIsDirty(&bDirty, NULL), "spIPsnNodeOnMainNode->DocumentIsDirty");
    // A changed document alone is not enough; the file record must also say that a new version is
    // needed.
    if (bDirty && m_FilePdmNodeForSync.CreateNewVersionNeeded()) {
      *pbNeedsPdmUpdate = 1;
      Text("CreateNewVersion of PdmFileObject (" + usFileClass + ")/(" + ActionPartNumber() + ") (main/parent node)");
    }
  }
  QKT_RETURN_OK;
}

// Writes one element with its attributes first, then the dialog part, the CATIA properties and the
// PDM records. On failure the string is left with an unfinished element, so the caller should not
// use it.
HRESULT QKTMainPsnNodeForSync::ToXml(CATUnicodeString* pusXmlString) const {
  QKTDebugUtil debug("QKTMainPsnNodeForSync::ToXml", 0);
  QKT_ASSERT(pusXmlString != NULL);
  QKTXmlWriter xml(*pusXmlString);
  xml.Markup("<mainPsnNodeForSync isBom=\"");
  // Without a product there is no BOM type to ask for, and "true" is written.
  const char* pIsBom = "true";
  if (!!m_spIProduct) {
    QKTIPsnNode_var spIPsnNode(m_spIProduct);
    QKT_CHECK_VAR(spIPsnNode);
    QKTBomType BomType = QKT_BOM_TYPE_INVALID;
    QKT_CHECK_HR(spIPsnNode->GetPdmBomInfo(&BomType), "spIPsnNode->GetPdmBomInfo");
    if (BomType == QKT_BOM_TYPE_BOM) {
      pIsBom = "true";
    } else if (BomType == QKT_BOM_TYPE_NONBOM) {
      pIsBom = "false";
    } else {
      QKT_TRACE("QKTMainPsnNodeForSync::ToXml -> invalid value for 'BomType':'" + QKTStringUtil::IntText(static_cast<int>(BomType)) + "'");
      // A type that is neither BOM nor NONBOM has no value to write, so the method gives up
      // instead of guessing.
      QKT_RETURN_FAIL;
    }
  }
  xml.Markup(pIsBom);
  xml.Markup("\" ");
  if (!!m_spIProduct) {
    unsigned char bStandardPart = 0;
    // Optional information: a failure is traced and the attribute left out. It has to be written
    // before the " >" below, while the start tag is still open.
    const HRESULT hr = QKTPsnTreeUtil::ContainsStandardPartUserDefPropAttribute(m_spIProduct, &bStandardPart);
    QKT_CHECK_HR_TRACE(hr, "QKTPsnTreeUtil::ContainsStandardPartUserDefPropAttribute");
    if (SUCCEEDED(hr) && bStandardPart) xml.Markup("isStandardPart=\"true\" ");
  }
  xml.Markup(" >");
  if (!m_usDialogXmlString.IsNull()) xml.Fragment(m_usDialogXmlString);
  if (!!m_spIProduct)
    QKT_CHECK_HR(QKTXmlUtil::CatiaPropertiesToXml(m_spIProduct, pusXmlString, "psnNode"),
                 "QKTXmlUtil::CatiaPropertiesToXml");
  QKT_CHECK_HR(m_PartPdmNodeForSync.ToXml(pusXmlString), "m_PartPdmNodeForSync.ToXml");
  // The file record is written only with a product, so an answer to a drawing's part cannot count
  // on finding one.
  if (!!m_spIProduct) QKT_CHECK_HR(m_FilePdmNodeForSync.ToXml(pusXmlString), "m_FilePdmNodeForSync.ToXml");
  xml.Markup("</mainPsnNodeForSync>");
  QKT_RETURN_OK;
}

// In a session with a part structure the part record is required, while the file record may be
// absent. pusCatiaFileToUpload is read as well as written: it changes if it names the part number
// that is replaced here.
HRESULT QKTMainPsnNodeForSync::UpdateFromXml(const CATIDOMElement_var& spIDOMElement,
                                             CATUnicodeString* pusCatiaFileToUpload) {
  QKTDebugUtil debug("QKTMainPsnNodeForSync::UpdateFromXml", 0);
  QKT_CHECK_VAR(spIDOMElement);
  QKT_ASSERT(pusCatiaFileToUpload != NULL);
  if (QKTPdmSessionUtil::UseBomPartStructure()) {
    CATIDOMElement_var spIDOMElementOnPart;
    const HRESULT hrPart =
        QKTXmlUtil::GetSingleChildElement(spIDOMElement, "partPdmNodeForSync", &spIDOMElementOnPart, 0);
    // Has to come before the general check below. A failure without a CATError means that the
    // number of records is wrong and gets its own message; one with a CATError is passed on
    // unchanged.
    if (FAILED(hrPart) && CATError::CATGetLastError(hrPart) == NULL) {
      // The answer holds no record of the product's part, or several: which PDM part the product
      // stands for is not known, so nothing of the answer is taken. The user reads which product.
      return AnswerWithoutRecord("QKTMainPsnNodeForSync.AnswerWithoutPartRecord_2722", m_PartPdmNodeForSync);
    }
    QKT_CHECK_HR(hrPart, "QKTXmlUtil::GetSingleChildElement");
    QKT_CHECK_HR(m_PartPdmNodeForSync.UpdateFromXml(spIDOMElementOnPart), "m_PartPdmNodeForSync.UpdateFromXml");
    // A part still to be created has no number in the PDM to compare with, so the product keeps
    // its own.
    if (m_PartPdmNodeForSync.PdmNodeExists()) {
      QKTIPdmNode_var spIPdmNodeOnPart;
      QKT_CHECK_HR(m_PartPdmNodeForSync.GetPdmNode(&spIPdmNodeOnPart), "m_PartPdmNodeForSync.GetPdmNode");
      CATUnicodeString usCatiaPartNumberFromPdmPart;
      QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNodeOnPart, &usCatiaPartNumberFromPdmPart, 0, 1),
                   "QKTInfoUtil::GetCatiaPartNumberFromPdm");
      if (!!m_spIProduct) {
        QKTILinkToQkt_var spILinkToQktOnMainPsnNode(m_spIProduct);
        QKT_CHECK_VAR(spILinkToQktOnMainPsnNode);
        CATUnicodeString usCatiaPartNumberFromPsnNode;
        QKT_CHECK_HR(spILinkToQktOnMainPsnNode->GetCatiaPartNumberForLink(&usCatiaPartNumberFromPsnNode, 0),
                     "spILinkToQktOnMainPsnNode->GetCatiaPartNumberForLink");
        // The PDM decides: when the numbers differ, the product takes over the number of the PDM
        // part.
        if (usCatiaPartNumberFromPsnNode != usCatiaPartNumberFromPdmPart) {
          QKT_TRACE("QKTMainPsnNodeForSync::UpdateFromXml -> usCatiaPartNumberFromPsnNode:[" +
                    usCatiaPartNumberFromPsnNode + "], usCatiaPartNumberFromPdmPart:[" + usCatiaPartNumberFromPdmPart +
                    "] -> setting the PDM part number to the PSN node");
          // The number is kept in two places, the link and the reference product, and both are set
          // so that they agree.
          QKT_CHECK_HR(spILinkToQktOnMainPsnNode->SetCatiaPartNumberForLink(usCatiaPartNumberFromPdmPart),
                       "spILinkToQktOnMainPsnNode->SetCatiaPartNumberForLink");
          CATIProduct_var spIProductOnReference;
          // The part number belongs to the reference that the instances share, so it is set there
          // and not on the instance.
          QKT_CHECK_HR(QKTPsnTreeUtil::GetReferencePsnNode(m_spIProduct, &spIProductOnReference, 1, 1),
                       "QKTPsnTreeUtil::GetReferencePsnNode");
          QKT_CHECK_VAR(spIProductOnReference);
          QKT_CHECK_HR(spIProductOnReference->SetPartNumber(usCatiaPartNumberFromPdmPart),
                       "spIProductOnReference->SetPartNumber");
          // Compares with the number read before the change. If "P1" was to be uploaded and the
          // PDM says "P2", the upload now names "P2"; the name of another file stays as it is.
          if (*pusCatiaFileToUpload == usCatiaPartNumberFromPsnNode) *pusCatiaFileToUpload = usCatiaPartNumberFromPdmPart;
        }
      }
    }
  }
  CATIDOMElement_var spIDOMElementOnFile;
  // A missing file record is accepted and leaves the present state, but one that is there and
  // cannot be read is an error.
  if (SUCCEEDED(QKTXmlUtil::GetSingleChildElement(spIDOMElement, "mainFilePdmNodeForSync", &spIDOMElementOnFile, 0)) &&
      !!spIDOMElementOnFile)
    QKT_CHECK_HR(m_FilePdmNodeForSync.UpdateFromXml(spIDOMElementOnFile), "m_FilePdmNodeForSync.UpdateFromXml");
  QKT_RETURN_OK;
}

// Passes NULL for the base class's third output, since only the part and the file are offered
// here.
HRESULT QKTMainPsnNodeForSync::GetPdmNodesForSync(QKTPdmNodeForSync** ppPartPdmNodeForSync,
                                                  QKTPdmNodeForSync** ppFilePdmNodeForSync) {
  return QKTCatiaNodeForSync::GetPdmNodesForSync(ppPartPdmNodeForSync, ppFilePdmNodeForSync, NULL);
}

// Returns success at once when debug output is off. Otherwise it can fail, because printing the
// product's information is checked like any other call.
HRESULT QKTMainPsnNodeForSync::Print() const {
  if (!QKTDebugUtil::GetDebugStatus()) QKT_RETURN_OK;
  QKTDebugUtil::OutputString("QKTMainPsnNodeForSync::Print");
  QKTDebugUtil::OutputString("-> m_spIProduct:");
  if (!!m_spIProduct) {
    QKTIPsnNode_var spIPsnNode(m_spIProduct);
    QKT_CHECK_HR(QKTTraceUtil::PrintPsnNodeInformation(spIPsnNode, 0, 0), "QKTTraceUtil::PrintPsnNodeInformation");
  }
  QKTDebugUtil::OutputString("-> m_PartPdmNodeForSync:" + m_PartPdmNodeForSync.ToString());
  QKTDebugUtil::OutputString("-> m_FilePdmNodeForSync:" + m_FilePdmNodeForSync.ToString());
  QKT_RETURN_OK;
}
