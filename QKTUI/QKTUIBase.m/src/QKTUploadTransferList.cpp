// The files of one upload and the design tables it sends.
#include "QKTUploadTransferList.h"

#include "CATMsgCatalog.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"

// Collects what one upload sends and checks it on the way in. Append tests a file's values and its
// exchange map path before storing anything, and a refused file goes through AddFailed into
// separate lists of names and reasons. The five transfer lists are parallel: position n in each
// belongs to the same file. QKTUploadDesignTables pairs file names with PDM objects and sets
// contradictory pairs apart. The constructor ends a non-empty directory with '/', which the prefix
// test in IsInExMap relies on.
QKTUploadTransferList::QKTUploadTransferList(const CATUnicodeString& iusExMapPath)
    : m_ExMapDir(iusExMapPath.ConvertToChar()) {
  if (!m_ExMapDir.empty() && m_ExMapDir.back() != '/') m_ExMapDir += '/';
}

void QKTUploadTransferList::Reserve(int iFileCount) {
  CATListValCATUnicodeString* Lists[] = {&m_PdmKeys, &m_FileNames, &m_ExMapFilePaths, &m_CreateNewVersions, &m_NewVersions};
  for (CATListValCATUnicodeString* pList : Lists) {
    // The size asked for is at least the current count, and the old entries are copied over before
    // the move, so a call on filled lists loses nothing.
    CATListValCATUnicodeString Reserved(iFileCount > pList->Size() ? iFileCount : pList->Size());
    Reserved.Append(*pList);
    *pList = std::move(Reserved);
  }
}

bool QKTUploadTransferList::IsTransferableValue(const CATUnicodeString& iusValue) {
  // The whole text, a NUL inside it included.
  const std::string value(iusValue.ConvertToChar(), static_cast<size_t>(iusValue.GetLengthInByte()));
  // The explicit length 4 makes the NUL one of the searched characters; without it the literal
  // would end before it. "a|b" is refused, an empty value passes.
  return value.find_first_of(std::string("|\r\n\0", 4)) == std::string::npos;
}

bool QKTUploadTransferList::IsInExMap(const CATUnicodeString& iusPath) const {
  // An empty directory or a bare "/" accepts no path at all.
  if (m_ExMapDir.size() < 2) return false;
  const std::string path = iusPath.ConvertToChar();
  if (path.compare(0, m_ExMapDir.size(), m_ExMapDir) != 0) return false;
  const std::string name = path.substr(m_ExMapDir.size());
  // Only a file directly in the directory counts: with "/tmp/ex/", "/tmp/ex/a.xml" passes, while
  // "/tmp/ex/sub/a.xml" and "/tmp/ex/.." do not.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// A refusal returns S_FALSE, which SUCCEEDED() accepts, so callers must compare with S_OK.
// iusFileName serves only the failure report; the list m_FileNames receives iusInfo.
HRESULT QKTUploadTransferList::Append(const CATUnicodeString& iusPdmKey, const CATUnicodeString& iusInfo,
                                      const CATUnicodeString& iusExMapFilePath,
                                      const CATUnicodeString& iusCreateNewVersion,
                                      const CATUnicodeString& iusNewVersion, const CATUnicodeString& iusFileName) {
  const CATUnicodeString* Values[] = {&iusPdmKey, &iusInfo, &iusExMapFilePath, &iusCreateNewVersion, &iusNewVersion};
  for (const CATUnicodeString* pValue : Values) {
    if (!IsTransferableValue(*pValue)) {
      AddFailed(iusFileName, CATMsgCatalog::BuildMessage("QKTUpdatePdmMgr", "Transfer.UnsafeValue", nullptr, 0, ""));
      return S_FALSE;
    }
  }
  if (!IsInExMap(iusExMapFilePath)) {
    AddFailed(iusFileName, CATMsgCatalog::BuildMessage("QKTUpdatePdmMgr", "Transfer.OutsideExMap", nullptr, 0, ""));
    return S_FALSE;
  }
  // Nothing is appended before both checks have passed, or the lists would differ in length.
  m_PdmKeys.Append(iusPdmKey);
  m_FileNames.Append(iusInfo);
  m_ExMapFilePaths.Append(iusExMapFilePath);
  m_CreateNewVersions.Append(iusCreateNewVersion);
  m_NewVersions.Append(iusNewVersion);
  return S_OK;
}

void QKTUploadTransferList::AddFailed(const CATUnicodeString& iusFileName, const CATUnicodeString& iusReason) {
  QKT_TRACE("QKTUploadTransferList -> not sent: [" + iusFileName + "] " + iusReason);
  m_FailedFileNames.Append(iusFileName);
  m_FailureTexts.Append(iusReason);
}

void QKTUploadDesignTables::Add(const CATUnicodeString& iusFileName, const CATUnicodeString& iusPdmObjectName) {
  const std::string key = iusFileName.ConvertToChar();
  const auto object = m_FileNameByObject.emplace(iusPdmObjectName.ConvertToChar(), key);
  // The first file name seen for an object stays in the map; a later, different one only raises
  // this flag.
  if (!object.second && object.first->second != key) m_bObjectWithTwoFileNames = true;
  auto found = m_ByFileName.find(key);
  if (found == m_ByFileName.end()) {
    // An index is kept, not a pointer, because push_back may move the entries.
    m_ByFileName.emplace(key, m_Entries.size());
    Entry entry;
    entry.m_usFileName = iusFileName;
    entry.m_usPdmObjectName = iusPdmObjectName;
    m_Entries.push_back(entry);
    return;
  }
  Entry& entry = m_Entries[found->second];
  // Only the first contradiction is recorded: objects A, B, C for one file name leave A and B in
  // the entry.
  if (entry.m_usPdmObjectName != iusPdmObjectName && !entry.m_bConflict) {
    entry.m_bConflict = true;
    entry.m_usOtherObject = iusPdmObjectName;
  }
}

void QKTUploadDesignTables::GetPairs(CATListValCATUnicodeString* pFileNames,
                                     CATListValCATUnicodeString* pPdmObjectNames) const {
  for (const Entry& entry : m_Entries) {
    // Neither object of a contradictory entry is handed out; GetConflicts reports both instead.
    if (entry.m_bConflict) continue;
    pFileNames->Append(entry.m_usFileName);
    pPdmObjectNames->Append(entry.m_usPdmObjectName);
  }
}

const std::vector<QKTUploadDesignTables::Conflict> QKTUploadDesignTables::GetConflicts() const {
  std::vector<Conflict> conflicts;
  for (const Entry& entry : m_Entries)
    if (entry.m_bConflict) conflicts.push_back({entry.m_usFileName, entry.m_usPdmObjectName, entry.m_usOtherObject});
  return conflicts;
}
