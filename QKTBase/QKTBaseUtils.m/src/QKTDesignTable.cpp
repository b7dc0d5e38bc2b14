// A design table and the names of its sheet file.
#include "QKTDesignTable.h"

#include "CATError.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTIPdmNode.h"
#include "QKTLoadManager.h"
#include "QKTPdmSessionUtil.h"
#include "QKTXmlWriter.h"

QKTDesignTable::QKTDesignTable() {}

// A null handle is accepted here; IsValid tells the difference, and the methods that need the
// table check the handle themselves.
QKTDesignTable::QKTDesignTable(const CATIDesignTable_var& ispIDesignTable) : m_spIDesignTable(ispIDesignTable) {}

QKTDesignTable::QKTDesignTable(const QKTDesignTable& iOther) : m_spIDesignTable(iOther.m_spIDesignTable) {}

QKTDesignTable& QKTDesignTable::operator=(const QKTDesignTable& iOther) {
  m_spIDesignTable = iOther.m_spIDesignTable;
  return *this;
}

QKTDesignTable::~QKTDesignTable() {}

bool QKTDesignTable::IsValid() const { return !!m_spIDesignTable; }

int QKTDesignTable::operator==(const QKTDesignTable& iOther) const {
  // Objects without a table equal nothing, not even themselves, so an unset entry is never found
  // by an equality search.
  if (!m_spIDesignTable || !iOther.m_spIDesignTable) return 0;
  return m_spIDesignTable == iOther.m_spIDesignTable ? 1 : 0;
}

int QKTDesignTable::operator!=(const QKTDesignTable& iOther) const { return (*this == iOther) ? 0 : 1; }

HRESULT QKTDesignTable::SetCatiaDesignTableObject(const CATIDesignTable_var& ispIDesignTable) {
  QKTDebugUtil debug("QKTDesignTable::SetCatiaDesignTableObject", 0);
  // Stored before it is checked, so a null argument also drops the table held until then.
  m_spIDesignTable = ispIDesignTable;
  QKT_CHECK_VAR(m_spIDesignTable);
  QKT_RETURN_OK;
}

// The path is written to the output before it is compared with "NONE", so after that failure the
// caller's string holds "NONE" and must not be used as a path.
HRESULT QKTDesignTable::GetFilePath(CATUnicodeString* pusFilePath) const {
  QKTDebugUtil debug("QKTDesignTable::GetFilePath", 0);
  QKT_ASSERT(pusFilePath != NULL);
  QKT_CHECK_VAR(m_spIDesignTable);
  CATICkeSheet_var spISheet;
  (void)m_spIDesignTable->GetSheet(spISheet);  // a missing sheet leaves the handle null, checked next
  QKT_CHECK_VAR(spISheet);
  *pusFilePath = spISheet->FilePath();
  // A sheet without a file: the caller tells it by the failure alone.
  if (*pusFilePath == "NONE") QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

HRESULT QKTDesignTable::GetFileName(CATUnicodeString* pusFileName, const bool& bWithExtension) const {
  QKTDebugUtil debug("QKTDesignTable::GetFileName", 0);
  QKT_ASSERT(pusFileName != NULL);
  CATUnicodeString usFilePath;
  QKT_CHECK_HR(GetFilePath(&usFilePath), "GetFilePath");
  QKT_CHECK_HR(QKTFileUtil::GetFileNameFromPathString(usFilePath, pusFileName),
               "QKTFileUtil::GetFileNameFromPathString");
  if (bWithExtension) QKT_RETURN_OK;
  // The next call writes to pusFileName, so its input is taken from a copy rather than from the
  // string being overwritten.
  const CATUnicodeString usFileName = *pusFileName;
  QKT_CHECK_HR(QKTFileUtil::GetFileNameWithoutExtension(usFileName, pusFileName),
               "QKTFileUtil::GetFileNameWithoutExtension");
  QKT_RETURN_OK;
}

// Builds the key under which a design table is known on the PDM side: file name without extension,
// a slash, then the PDM class. A sheet file Screws.xls with class X gives "Screws/X".
// GetCorrespondingPdmObject asks the load manager with this key, and QKTDesignTableUtil matches
// tables to PDM objects by it, so a change of format has to be made on both sides.
HRESULT QKTDesignTable::GetPdmFileObjInfo(CATUnicodeString* pusPdmFileObjInfo) const {
  QKTDebugUtil debug("QKTDesignTable::GetPdmFileObjInfo", 0);
  QKT_ASSERT(pusPdmFileObjInfo != NULL);
  CATUnicodeString usPdmObjName;
  QKT_CHECK_HR(GetFileName(&usPdmObjName, false), "GetFileName");
  CATUnicodeString usPdmClass;
  // An empty class counts as a failure too, because a key ending in a bare slash would identify
  // nothing.
  if (FAILED(QKTPdmSessionUtil::GetCatiaFileClassInfo(QKT_CATIAFILECLASS_DESIGNTABLE, &usPdmClass, NULL, NULL,
                                                      QKT_BOM_TYPE_NONBOM, NULL)) ||
      usPdmClass == "") {
    // The session has no PDM class for design-table files.
    CATError::CATCleanLastError();
    QKT_RETURN_FAIL;
  }
  *pusPdmFileObjInfo = usPdmObjName + "/" + usPdmClass;
  QKT_TRACE("QKTDesignTable::GetPdmFileObjInfo -> [" + *pusPdmFileObjInfo + "]");
  QKT_RETURN_OK;
}

HRESULT QKTDesignTable::CopyToExMap() {
  QKTDebugUtil debug("QKTDesignTable::CopyToExMap", 0);
  QKT_CHECK_VAR(m_spIDesignTable);
  CATUnicodeString usFilePath;
  QKT_CHECK_HR(GetFilePath(&usFilePath), "GetFilePath");
  CATUnicodeString usFileName;
  QKT_CHECK_HR(QKTFileUtil::GetFileNameFromPathString(usFilePath, &usFileName),
               "QKTFileUtil::GetFileNameFromPathString");
  CATUnicodeString usExMapFilePath;
  QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(usFileName, &usExMapFilePath), "QKTFileUtil::CreateExMapFilePath");
  unsigned char bEqual = 0;
  QKT_CHECK_HR(QKTFileUtil::CompareDirPath(usFilePath, usExMapFilePath, &bEqual), "QKTFileUtil::CompareDirPath");
  // If the file already lies in the exchange map, copying would put it onto itself, and the sheet
  // needs no new path.
  if (bEqual) {
    QKT_TRACE("QKTDesignTable::CopyToExMap -> original file path [" + usFilePath +
              "] is already in the exchange map.");
    QKT_RETURN_OK;
  }
  // The copy comes before the sheet is redirected, so a failed copy leaves the sheet pointing at
  // its original file.
  QKT_CHECK_HR(QKTFileUtil::CopyFile(usFilePath, usExMapFilePath), "QKTFileUtil::CopyFile");
  CATICkeSheet_var spISheet;
  (void)m_spIDesignTable->GetSheet(spISheet);  // a missing sheet leaves the handle null, checked next
  QKT_CHECK_VAR(spISheet);
  (void)spISheet->SetFilePath(usExMapFilePath);  // the path is not empty, so the sheet takes it
  QKT_RETURN_OK;
}

HRESULT QKTDesignTable::GetCorrespondingPdmObject(QKTIPdmNode_var* pspIPdmNode) const {
  QKTDebugUtil debug("QKTDesignTable::GetCorrespondingPdmObject", 0);
  QKT_ASSERT(pspIPdmNode != NULL);
  CATUnicodeString usPdmFileObjInfo;
  QKT_CHECK_HR(GetPdmFileObjInfo(&usPdmFileObjInfo), "GetPdmFileObjInfo");
  // A successful call that delivers no node is turned into a failure, so after success the caller
  // can use the handle without testing it.
  if (FAILED(g_QKTLoadManager.GetPdmFileForPdmObjName(usPdmFileObjInfo, pspIPdmNode, 0)) || !*pspIPdmNode) {
    QKT_RETURN_FAIL;
  }
  QKT_RETURN_OK;
}

HRESULT QKTDesignTable::GetInfo(CATUnicodeString* pusPdmObjName, CATUnicodeString* pusFileName) const {
  QKTDebugUtil debug("QKTDesignTable::GetInfo", 0);
  QKT_ASSERT(pusPdmObjName != NULL);
  QKT_ASSERT(pusFileName != NULL);
  // A missing table is no failure here: both names become "-", so ToXml and ToString still have
  // something to show. A table whose file name cannot be read does fail.
  if (!m_spIDesignTable) {
    *pusPdmObjName = "-";
    *pusFileName = "-";
    QKT_RETURN_OK;
  }
  // The PDM object name is the file name without its extension, hence the two calls that differ
  // only in the flag.
  QKT_CHECK_HR(GetFileName(pusPdmObjName, false), "GetFileName");
  QKT_CHECK_HR(GetFileName(pusFileName, true), "GetFileName");
  QKT_RETURN_OK;
}

HRESULT QKTDesignTable::ToXml(CATUnicodeString* pusXmlString) const {
  QKTDebugUtil debug("QKTDesignTable::ToXml", 0);
  QKT_ASSERT(pusXmlString != NULL);
  CATUnicodeString usPdmObjName, usFileName;
  QKT_CHECK_HR(GetInfo(&usPdmObjName, &usFileName), "GetInfo");
  // Sheet file names are the user's: the writer escapes them.
  QKTXmlWriter xml(*pusXmlString);
  xml.Start("catiaDesignTable", {{"pdmObjName", usPdmObjName}, {"fileName", usFileName}}).End("catiaDesignTable");
  QKT_RETURN_OK;
}

CATUnicodeString QKTDesignTable::ToString() const {
  QKTDebugUtil debug("QKTDesignTable::ToString", 0);
  CATUnicodeString usPdmObjName, usFileName;
  // The result is a text, so a failure can only be traced, and names that were not filled by then
  // stay empty in it. An object without a table gives "Design Table: '-' / '-'".
  const HRESULT hr = GetInfo(&usPdmObjName, &usFileName);
  QKT_CHECK_HR_TRACE(hr, "GetInfo");
  return "Design Table: '" + usPdmObjName + "' / '" + usFileName + "'";
}
