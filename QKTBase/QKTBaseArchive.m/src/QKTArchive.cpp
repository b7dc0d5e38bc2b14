/*
 * Works on an archive tree held in memory: a root, parts and non-CATIA entries, with attribute
 * lists hanging below them. One path writes the tree to the debug trace, each node tracing itself
 * before handing on to what it owns. The other collects the file names of the non-CATIA entries,
 * joins them to one of two folders and uses the time stamp manager either to record the files'
 * stamps or to compare them with those recorded earlier. A comparison finds a file unchanged only
 * if a stamp was recorded for the same path before.
 */
#include "QKTArchive.h"

#include "QKTArchiveManager.h"
#include "QKTArchiveNames.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTSchemaUtil.h"

namespace {

CATUnicodeString Quoted(const CATUnicodeString& iText) { return "'" + iText + "'"; }

void DumpAttributes(const QKTArchiveAttributeList& iList) {
  for (const auto& pAttribute : iList) pAttribute->Dump();
}

}  // namespace

// The first attribute with a matching name wins, so later duplicates are ignored. A missing
// attribute and one with an empty value both give an empty text, and a caller cannot tell them
// apart.
CATUnicodeString QKTArchiveAttributeValue(const QKTArchiveAttributeList& iList, const CATUnicodeString& iName) {
  for (const auto& pAttribute : iList)
    if (pAttribute->m_Name == iName) return pAttribute->m_Value;
  return CATUnicodeString();
}

void QKTArchiveAttribute::Dump() const {
  QKTDebugUtil debug("QKTArchiveAttribute::Dump", 0);
  QKT_TRACE("DVZArchiveAttribute " + Quoted(m_Name) + ":" + Quoted(m_Value));
}

void QKTArchiveFeature::Dump() const {
  QKTDebugUtil debug("QKTArchiveFeature::Dump", 0);
  QKT_TRACE("DVZArchiveFeature");
  DumpAttributes(m_Attributes);
}

void QKTArchivePartData::Dump() const {
  QKTDebugUtil debug("QKTArchivePartData::Dump", 0);
  QKT_TRACE("DVZArchivePartData");
  DumpAttributes(m_Attributes);
  QKT_TRACE("DVZArchiveModelInfos");
  DumpAttributes(m_ModelInfos);
  QKT_TRACE("DVZArchiveFeatureList");
  for (const auto& pFeature : m_Features) pFeature->Dump();
}

void QKTArchiveNonCatiaData::Dump() const {
  QKTDebugUtil debug("QKTArchiveNonCatiaData::Dump", 0);
  QKT_TRACE("DVZArchiveNonCatiaData");
  DumpAttributes(m_Attributes);
}

void QKTArchiveChild::Dump() const {
  QKTDebugUtil debug("QKTArchiveChild::Dump", 0);
  QKT_TRACE("DVZArchiveChild " + Quoted(m_ChildId) + " " + Quoted(m_InstanceName) + " " + Quoted(m_Matrix));
}

void QKTArchiveChildren::Dump() const {
  QKTDebugUtil debug("QKTArchiveChildren::Dump", 0);
  QKT_TRACE("DVZArchiveChildren");
  for (const auto& pChild : m_Children) pChild->Dump();
}

void QKTArchiveRoot::Dump() const {
  QKTDebugUtil debug("QKTArchiveRoot::Dump", 0);
  QKT_TRACE("DVZArchiveRoot " + Quoted(m_ParentPartnumber) + " " + Quoted(m_InAssembly));
  // Data and children are both optional here, so each pointer is tested before use.
  if (m_PartData) m_PartData->Dump();
  if (m_Children) m_Children->Dump();
}

void QKTArchivePart::Dump() const {
  QKTDebugUtil debug("QKTArchivePart::Dump", 0);
  QKT_TRACE("DVZArchivePart " + Quoted(m_Id));
  if (m_PartData) m_PartData->Dump();
  if (m_Children) m_Children->Dump();
}

void QKTArchiveNonCatia::Dump() const {
  QKTDebugUtil debug("QKTArchiveNonCatia::Dump", 0);
  QKT_TRACE("DVZArchiveNonCatia " + Quoted(m_Id) + " " + Quoted(m_InExtraDir));
  if (m_NonCatiaData) m_NonCatiaData->Dump();
}

// Empty when the entry has no data or no file name attribute; GetNonCatiaFiles leaves such entries
// out.
CATUnicodeString QKTArchiveNonCatia::FileName() const {
  if (!m_NonCatiaData) return CATUnicodeString();
  return QKTArchiveAttributeValue(m_NonCatiaData->m_Attributes, kArchiveFileNameAttribute);
}

void QKTArchive::Dump() const {
  QKTDebugUtil debug("QKTArchive::Dump", 0);
  // With debugging off, stop before the whole tree is walked and its trace texts are built.
  if (!QKTDebugUtil::GetDebugStatus()) return;
  QKT_TRACE("DVZArchive");
  if (m_Root) m_Root->Dump();
  for (const auto& pPart : m_Parts) pPart->Dump();
  for (const auto& pNonCatia : m_NonCatia) pNonCatia->Dump();
}

// Appends to pNames without clearing it, and keeps duplicates. The entries are walked from last to
// first: with a, b, c stored and only b outside the extra folder, true yields c, a and false
// yields b.
void QKTArchive::GetNonCatiaFiles(bool iInExtraDir, std::vector<CATUnicodeString>* pNames) const {
  for (auto it = m_NonCatia.rbegin(); it != m_NonCatia.rend(); ++it) {
    if ((*it)->InExtraDir() != iInExtraDir) continue;
    const CATUnicodeString usName = (*it)->FileName();
    if (usName != "") pNames->push_back(usName);
  }
}

namespace {

// The folder of each kind of non-CATIA file: the manager's folder for those marked "1", the
// exchange map for the others. Names come from a structure file, so they are joined through
// the one checked join; a name that fails it gives an empty path.
CATUnicodeString NonCatiaPath(const CATUnicodeString& iusDir, const CATUnicodeString& iusName) {
  CATUnicodeString usPath;
  // An empty folder is caught first, so the join never runs without a base folder. The error is
  // cleared because the empty path already tells the caller.
  if (iusDir == "" || FAILED(QKTFileUtil::JoinExternalFileName(iusDir, iusName, &usPath))) {
    CATError::CATCleanLastError();
    return CATUnicodeString();
  }
  return usPath;
}

}  // namespace

// Returns 0 only when every named file has a readable stamp equal to the recorded one; any doubt
// gives 1. Both folders must be known, even if no entry uses one of them. With both known and no
// named files, the result is 0.
unsigned char QKTArchive::GetNonCatiaChanged() const {
  QKTDebugUtil debug("QKTArchive::GetNonCatiaChanged", 0);
  const CATUnicodeString usExtraDir = QKTArchiveManager::Get().GetExtraDir();
  CATUnicodeString usExMap;
  if (FAILED(QKTSchemaUtil::GetExMapPath(&usExMap)) || usExMap == "" || usExtraDir == "") {
    CATError::CATCleanLastError();
    QKT_TRACE("QKTSchemaUtil::GetExMapPath failed");
    return 1;
  }
  // Pass 0 takes the names for the extra folder, pass 1 those for the exchange map. The flag given
  // to GetNonCatiaFiles and the folder chosen below must stay in step.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<CATUnicodeString> names;
    GetNonCatiaFiles(pass == 0, &names);
    for (const CATUnicodeString& usName : names) {
      const CATUnicodeString usPath = NonCatiaPath(pass == 0 ? usExtraDir : usExMap, usName);
      if (usPath == "") return 1;
      const CATUnicodeString usRecorded = QKTTimeStampManager::Get().GetTimeStamp(usPath);
      // A file that was never recorded counts as changed.
      if (usRecorded == "") return 1;
      CATUnicodeString usNow;
      if (FAILED(QKTTimeStampManager::ReadStamp(usPath, &usNow)) || usNow == "") {
        QKT_TRACE("QKTArchive::GetNonCatiaChanged: cannot read the time of " + usPath);
        return 1;
      }
      // Stamps are compared for equality, not order, so a file replaced by an older copy counts as
      // changed too.
      if (usNow != usRecorded) return 1;
    }
  }
  return 0;
}

// Uses the same passes and path building as GetNonCatiaChanged, so that the recorded paths match
// those looked up there.
HRESULT QKTArchive::SetTimeStampForNonCatiaFiles() const {
  QKTDebugUtil debug("QKTArchive::SetTimeStampForNonCatiaFiles", 0);
  CATUnicodeString usExMap;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMap), "QKTSchemaUtil::GetExMapPath");
  const CATUnicodeString usExtraDir = QKTArchiveManager::Get().GetExtraDir();
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<CATUnicodeString> names;
    GetNonCatiaFiles(pass == 0, &names);
    for (const CATUnicodeString& usName : names) {
      const CATUnicodeString usPath = NonCatiaPath(pass == 0 ? usExtraDir : usExMap, usName);
      // A name without a usable path is skipped and the rest are still recorded;
      // GetNonCatiaChanged answers 1 for such a name.
      if (usPath != "") QKTTimeStampManager::Get().Update(usPath);
    }
  }
  QKT_RETURN_OK;
}
