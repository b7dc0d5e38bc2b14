// Relation classes and switches of the PDM session, read afresh from the session attributes.
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTMessageUtil.h"
#include "QKTPdmSessionUtil.h"

// Turns text attributes of the PDM session into on/off answers, relation class names and modes.
// The switches go through ReadSwitch: it returns the default when the attribute cannot be read,
// iValueWhenEqual when the text equals the literal, and the opposite for other text, so with
// "false", 0 and a default of 1 the text "no" still gives 1. UseBomPartStructure steers the
// relation methods: in BOM mode the structure class is the part-to-part one, otherwise the
// file-to-file one. The name lists are filled through GetPdmRelationType, and the default getters
// take the first entry of such a list.
unsigned char QKTPdmSessionUtil::ReadSwitch(const char* iAttrName, const unsigned char& bReportIfNotSet,
                                            unsigned char iDefault, const char* iLiteral,
                                            unsigned char iValueWhenEqual) {
  CATUnicodeString usValue;
  if (FAILED(GetPdmSessionStringAttributeInternal(iAttrName, &usValue, bReportIfNotSet))) return iDefault;
  return usValue == iLiteral ? iValueWhenEqual : (iValueWhenEqual ? 0 : 1);
}

// On unless the attribute reads exactly "false", so a session without the attribute is in BOM
// mode. The relation class methods below branch on this answer: another default would move those
// sessions to the other relation class.
unsigned char QKTPdmSessionUtil::UseBomPartStructure() {
  QKTDebugUtil debug("QKTPdmSessionUtil::UseBomPartStructure", 0);
  return ReadSwitch("UseBomPartStructure", 0, 1, "false", 0);
}

// Off unless the attribute reads exactly "true": a missing attribute or a text such as "1" gives
// 0.
unsigned char QKTPdmSessionUtil::NonBomFilesAllowed() {
  QKTDebugUtil debug("QKTPdmSessionUtil::NonBomFilesAllowed", 0);
  return ReadSwitch("NonBomFilesAllowed", 0, 0, "true", 1);
}

unsigned char QKTPdmSessionUtil::UserIsStandardPartAdmin() {
  QKTDebugUtil debug("QKTPdmSessionUtil::UserIsStandardPartAdmin", 0);
  return ReadSwitch("UserIsStandardPartAdmin", 0, 0, "true", 1);
}

unsigned char QKTPdmSessionUtil::ShowCreateDialogsDuringUpdate() {
  QKTDebugUtil debug("QKTPdmSessionUtil::ShowCreateDialogsDuringUpdate", 0);
  return ReadSwitch("showCreateDialogsDuringUpdate", 0, 0, "true", 1);
}

// Allowed unless the attribute reads "false". Unlike the switches above, it passes 1 for
// bReportIfNotSet, but a missing attribute still yields the default, here 1.
unsigned char QKTPdmSessionUtil::IsDeleteAllowed() {
  QKTDebugUtil debug("QKTPdmSessionUtil::IsDeleteAllowed", 0);
  return ReadSwitch("deleteAllowed", 1, 1, "false", 0);
}

unsigned char QKTPdmSessionUtil::IsFcsEnabled() {
  QKTDebugUtil debug("QKTPdmSessionUtil::IsFcsEnabled", 0);
  return ReadSwitch("isFcsEnabled", 1, 0, "true", 1);
}

unsigned char QKTPdmSessionUtil::UpdatePdmFileDataBeforeDownload() {
  QKTDebugUtil debug("QKTPdmSessionUtil::UpdatePdmFileDataBeforeDownload", 0);
  return ReadSwitch("UpdatePdmFileDataBeforeDownload", 1, 1, "false", 0);
}

// A switch that cannot be read counts as off and the method still returns OK, so the caller has to
// look at *pbUseDesignTables and not at the HRESULT alone. pusRelType may be null; with design
// tables off it is left as it was.
HRESULT QKTPdmSessionUtil::GetDesignTableInformation(unsigned char* pbUseDesignTables, CATUnicodeString* pusRelType) {
  QKTDebugUtil debug("QKTPdmSessionUtil::GetDesignTableInformation", 0);
  QKT_ASSERT(pbUseDesignTables != NULL);
  CATUnicodeString usUse;
  const HRESULT hr = GetPdmSessionStringAttributeInternal("UseDesignTables", &usUse, 1);
  *pbUseDesignTables = SUCCEEDED(hr) && usUse == "true" ? 1 : 0;
  if (*pbUseDesignTables && pusRelType) {
    QKT_CHECK_HR(GetPdmSessionStringAttributeInternal("CatiaDesignTableRelType", pusRelType, 0),
                 "GetPdmSessionStringAttributeInternal");
    QKT_ASSERT(*pusRelType != "");
  }
  QKT_RETURN_OK;
}

// Picks the session attribute that holds the PDM name of the relation class, then reads it:
// QKT_PDM_REL_CLASS_MODEL_LINK leads to "CatiaModelLinkRelType". A new relation class needs its
// own case here; without one the default branch traces its number and fails, leaving
// *pusPdmRelType as it was.
HRESULT QKTPdmSessionUtil::GetPdmRelationType(const QKTPdmRelClass& PdmRelClass, CATUnicodeString* pusPdmRelType) {
  QKTDebugUtil debug("QKTPdmSessionUtil::GetPdmRelationType", 0);
  QKT_ASSERT(PdmRelClass != QKT_PDM_REL_CLASS_INVALID);
  QKT_ASSERT(pusPdmRelType != NULL);
  const char* pName = NULL;
  switch (PdmRelClass) {
    case QKT_PDM_REL_CLASS_DOC_STRUCT: pName = "CatiaDocStructRelType"; break;
    case QKT_PDM_REL_CLASS_DOC_TO_DRW: pName = "CatiaDocToDrwRelType"; break;
    case QKT_PDM_REL_CLASS_MODEL_LINK: pName = "CatiaModelLinkRelType"; break;
    case QKT_PDM_REL_CLASS_DRW_TO_2DFILE: pName = "CatiaDrwTo2DFileRelType"; break;
    case QKT_PDM_REL_CLASS_BOM_PART_STRUCT: pName = "BomPartStructRelType"; break;
    default: {
      CATUnicodeString usValue;
      usValue.BuildFromNum(static_cast<int>(PdmRelClass));
      QKT_TRACE("QKTPdmSessionUtil::GetPdmRelationType -> type <" + usValue + "> not supported !");
      QKT_RETURN_FAIL;
    }
  }
  QKT_CHECK_HR(GetPdmSessionStringAttributeInternal(pName, pusPdmRelType, 1), "GetPdmSessionStringAttributeInternal");
  QKT_RETURN_OK;
}

// Appends to the caller's list without clearing it. Outside BOM mode it adds nothing and still
// returns OK, so the caller has to check the size before taking an entry.
HRESULT QKTPdmSessionUtil::GetPartToPartRelationClassNames(CATListValCATUnicodeString* pClassNames) {
  QKTDebugUtil debug("QKTPdmSessionUtil::GetPartToPartRelationClassNames", 0);
  QKT_ASSERT(pClassNames != NULL);
  if (!UseBomPartStructure()) {
    QKT_TRACE("Warning: QKTPdmSessionUtil::GetPartToPartRelationClassNames called in Non-BOM mode.");
    QKT_RETURN_OK;
  }
  CATUnicodeString usClass;
  QKT_CHECK_HR(GetPdmRelationType(QKT_PDM_REL_CLASS_BOM_PART_STRUCT, &usClass), "GetPdmRelationType");
  pClassNames->Append(usClass);
  QKT_RETURN_OK;
}

// The counterpart for Non-BOM mode: here BOM mode is the case that adds nothing and returns OK.
HRESULT QKTPdmSessionUtil::GetFileToFileRelationClassNames(CATListValCATUnicodeString* pClassNames) {
  QKTDebugUtil debug("QKTPdmSessionUtil::GetFileToFileRelationClassNames", 0);
  QKT_ASSERT(pClassNames != NULL);
  if (UseBomPartStructure()) {
    QKT_TRACE("Warning: QKTPdmSessionUtil::GetFileToFileRelationClassNames called in BOM mode.");
    QKT_RETURN_OK;
  }
  CATUnicodeString usClass;
  QKT_CHECK_HR(GetPdmRelationType(QKT_PDM_REL_CLASS_DOC_STRUCT, &usClass), "GetPdmRelationType");
  pClassNames->Append(usClass);
  QKT_RETURN_OK;
}

HRESULT QKTPdmSessionUtil::GetStructureRelationClassNames(CATListValCATUnicodeString* pClassNames) {
  QKTDebugUtil debug("QKTPdmSessionUtil::GetStructureRelationClassNames", 0);
  QKT_ASSERT(pClassNames != NULL);
  // The mode is chosen here although both callees test it again: calling the wrong one would only
  // trace a warning and leave the list without a class.
  if (UseBomPartStructure()) {
    QKT_CHECK_HR(GetPartToPartRelationClassNames(pClassNames), "GetPartToPartRelationClassNames");
  } else {
    QKT_CHECK_HR(GetFileToFileRelationClassNames(pClassNames), "GetFileToFileRelationClassNames");
  }
  QKT_RETURN_OK;
}

HRESULT QKTPdmSessionUtil::GetDefaultPartToPartRelationClassName(CATUnicodeString* pusDefaultPartStrucRelName) {
  QKTDebugUtil debug("QKTPdmSessionUtil::GetDefaultPartToPartRelationClassName", 0);
  QKT_ASSERT(pusDefaultPartStrucRelName != NULL);
  CATListValCATUnicodeString ClassNames;
  QKT_CHECK_HR(GetPartToPartRelationClassNames(&ClassNames), "GetPartToPartRelationClassNames");
  // In Non-BOM mode the call above succeeds with an empty list, so this check guards the read of
  // entry 1. CATIA lists count from 1, so that is the first entry.
  QKT_ASSERT(ClassNames.Size() > 0);
  *pusDefaultPartStrucRelName = ClassNames[1];
  QKT_RETURN_OK;
}

HRESULT QKTPdmSessionUtil::GetDefaultFileToFileRelationClassName(CATUnicodeString* pusDefaultFileStrucRelName) {
  QKTDebugUtil debug("QKTPdmSessionUtil::GetDefaultFileToFileRelationClassName", 0);
  QKT_ASSERT(pusDefaultFileStrucRelName != NULL);
  CATListValCATUnicodeString ClassNames;
  QKT_CHECK_HR(GetFileToFileRelationClassNames(&ClassNames), "GetFileToFileRelationClassNames");
  QKT_ASSERT(ClassNames.Size() > 0);
  *pusDefaultFileStrucRelName = ClassNames[1];
  QKT_RETURN_OK;
}

// Has a name to give in either mode, because the list comes from the method that picks the
// relation by mode; the two default getters above each find one in a single mode.
HRESULT QKTPdmSessionUtil::GetDefaultStructureRelationClassName(CATUnicodeString* pusDefaultStrucRelName) {
  QKTDebugUtil debug("QKTPdmSessionUtil::GetDefaultStructureRelationClassName", 0);
  QKT_ASSERT(pusDefaultStrucRelName != NULL);
  CATListValCATUnicodeString ClassNames;
  QKT_CHECK_HR(GetStructureRelationClassNames(&ClassNames), "GetStructureRelationClassNames");
  QKT_ASSERT(ClassNames.Size() > 0);
  *pusDefaultStrucRelName = ClassNames[1];
  QKT_RETURN_OK;
}

HRESULT QKTPdmSessionUtil::GetCatiaDocumentDataModel(CATUnicodeString* pusCatiaDocumentDataModel) {
  QKTDebugUtil debug("QKTPdmSessionUtil::GetCatiaDocumentDataModel", 0);
  QKT_ASSERT(pusCatiaDocumentDataModel != NULL);
  QKT_CHECK_HR(GetPdmSessionStringAttributeInternal("catiaDocumentDataModel", pusCatiaDocumentDataModel, 1),
               "GetPdmSessionStringAttributeInternal");
  QKT_RETURN_OK;
}

// The data model is read first because "JX4" settles the mode alone, and VersionObjectCheckInMode
// is then not read. With "QKT" the attribute must be "CommonDocument" or "MqlCheckIn"; another
// text gives an error that names the setting and its value, and *pusMode is not written.
HRESULT QKTPdmSessionUtil::GetVersionObjectCheckInMode(CATUnicodeString* pusMode) {
  QKTDebugUtil debug("QKTPdmSessionUtil::GetVersionObjectCheckInMode", 0);
  QKT_ASSERT(pusMode != NULL);
  CATUnicodeString usDataModel;
  QKT_CHECK_HR(GetCatiaDocumentDataModel(&usDataModel), "GetCatiaDocumentDataModel");
  QKT_ASSERT((usDataModel == "QKT") || (usDataModel == "JX4"));
  if (usDataModel == "JX4") {
    *pusMode = "JX4";
    QKT_RETURN_OK;
  }
  CATUnicodeString usValue;
  QKT_CHECK_HR(GetPdmSessionStringAttributeInternal("VersionObjectCheckInMode", &usValue, 1),
               "GetPdmSessionStringAttributeInternal");
  if (usValue == "CommonDocument" || usValue == "MqlCheckIn") {
    *pusMode = usValue;
    QKT_RETURN_OK;
  }
  QKT_TRACE("QKTPdmSessionUtil::GetVersionObjectCheckInMode -> attribute value \"" + usValue + "\" is not valid !");
  QKT_RETURN_ERROR(QKTMessageUtil::SettingValueNotValidError("VersionObjectCheckInMode", usValue));
}

// Returns the text itself and not an HRESULT, so a failed read reaches the caller only as the
// trace and the returned text.
CATUnicodeString QKTPdmSessionUtil::GetCurrentAutonameRule() {
  QKTDebugUtil debug("QKTPdmSessionUtil::GetCurrentAutonameRule", 0);
  CATUnicodeString usRule;
  if (FAILED(GetPdmSessionStringAttributeInternal("qktAutonameRule", &usRule, 1))) {
    QKT_TRACE("QKTPdmSessionUtil::GetCurrentAutonameRule -> qktAutonameRule is not set, returning an empty text");
    return "";
  }
  return usRule;
}
