/*
 * Keeps a file name and two lists of object handles under one key, so that a hash table hands out
 * all three from a single entry. The key goes to the base class, which caches its hash and decides
 * equality; the name and the lists take no part in either, so they can change while the entry sits
 * in a table. Handles are appended one at a time and read back together through GetData.
 */
#include "QKTHashTableFileStructureInfoAttribute.h"

#include "QKTFailureChecks.h"

QKTHashTableFileStructureInfoAttribute::QKTHashTableFileStructureInfoAttribute(const CATUnicodeString& iKey)
    : QKTHashTableAttribute(iKey, "QKTHashTableFileStructureInfoAttribute") {}

QKTHashTableFileStructureInfoAttribute::QKTHashTableFileStructureInfoAttribute(const CATUnicodeString& iKey,
                                                                               const CATUnicodeString& iFileName)
    : QKTHashTableAttribute(iKey, "QKTHashTableFileStructureInfoAttribute"), m_usFileName(iFileName) {}

QKTHashTableFileStructureInfoAttribute::QKTHashTableFileStructureInfoAttribute(
    const QKTHashTableFileStructureInfoAttribute& iOther) = default;
QKTHashTableFileStructureInfoAttribute& QKTHashTableFileStructureInfoAttribute::operator=(
    const QKTHashTableFileStructureInfoAttribute& iOther) = default;

// Emptying the lists drops the handles they hold.
QKTHashTableFileStructureInfoAttribute::~QKTHashTableFileStructureInfoAttribute() {
  m_PsnNodes.RemoveAll();
  m_FileRepNodes.RemoveAll();
}

// Handles are kept in call order with no search for an earlier one: the same product added twice
// gives two elements.
void QKTHashTableFileStructureInfoAttribute::AddPsnNode(const CATBaseUnknown_var& ispProduct) {
  QKTDebugUtil debug("QKTHashTableFileStructureInfoAttribute::AddPsnNode", 0);
  m_PsnNodes.Append(ispProduct);
}

void QKTHashTableFileStructureInfoAttribute::AddRepNode(const CATBaseUnknown_var& ispRepNode) {
  QKTDebugUtil debug("QKTHashTableFileStructureInfoAttribute::AddRepNode", 0);
  m_FileRepNodes.Append(ispRepNode);
}

// All three outputs are required. The lists are assigned, not extended, so whatever the caller's
// lists held before is replaced.
HRESULT QKTHashTableFileStructureInfoAttribute::GetData(CATUnicodeString* pusFileName,
                                                        CATListValCATBaseUnknown_var* pPsnNodeList,
                                                        CATListValCATBaseUnknown_var* pRepNodeList) const {
  QKTDebugUtil debug("QKTHashTableFileStructureInfoAttribute::GetData", 0);
  QKT_ASSERT(pusFileName != NULL);
  QKT_ASSERT(pPsnNodeList != NULL);
  QKT_ASSERT(pRepNodeList != NULL);
  *pusFileName = m_usFileName;
  *pPsnNodeList = m_PsnNodes;
  *pRepNodeList = m_FileRepNodes;
  QKT_RETURN_OK;
}

void QKTHashTableFileStructureInfoAttribute::Print() const {
  QKTDebugUtil debug("QKTHashTableFileStructureInfoAttribute::Print", 0);
  // Leaves before the counts are turned into text, so a run without debug output pays nothing for
  // them.
  if (!QKTDebugUtil::GetDebugStatus()) return;
  CATUnicodeString usPsnCount, usRepCount;
  usPsnCount.BuildFromNum(m_PsnNodes.Size());
  usRepCount.BuildFromNum(m_FileRepNodes.Size());
  QKTDebugUtil::OutputString("FileStructureInfo: m_usFileName:[" + m_usFileName + "]" + ", m_PsnNodes.Size():[" +
                             usPsnCount + "]" + ", m_FileRepNodes.Size():[" + usRepCount + "]");
}

unsigned int QKTHashTableFileStructureInfoAttribute::Hash(QKTHashTableFileStructureInfoAttribute* pAttr) {
  return QKTHashTableAttribute::Hash(pAttr);
}

// Gives 0 for equal keys, 1 for different ones and -2 when either pointer is null; two entries
// with different file names but one key are equal.
int QKTHashTableFileStructureInfoAttribute::Compare(QKTHashTableFileStructureInfoAttribute* pAttr1,
                                                    QKTHashTableFileStructureInfoAttribute* pAttr2) {
  return QKTHashTableAttribute::Compare(pAttr1, pAttr2);
}
