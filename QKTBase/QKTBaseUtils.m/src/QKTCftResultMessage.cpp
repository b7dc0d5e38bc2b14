// Results of the client file transceiver and the grouping of embedded-object attributes.
#include "QKTCftResultMessage.h"

#include "QKTDebugUtil.h"
#include "QKTEmbObjInfo.h"
#include "QKTFailureChecks.h"

int QKTCftResultMessage::operator==(const QKTCftResultMessage& iOther) const {
  // A message without an id equals nothing, not even itself, so two unfilled results are not
  // mistaken for the same one. As operator!= is the negation, it gives 1 in that case.
  return (m_usId != "" && m_usId == iOther.m_usId) ? 1 : 0;
}

int QKTCftResultMessage::operator!=(const QKTCftResultMessage& iOther) const { return operator==(iOther) ? 0 : 1; }

int QKTEmbObjInfo::operator==(const QKTEmbObjInfo& iOther) const {
  // Only the name decides and the attributes are ignored. AddInfo depends on this: it searches
  // with an object that carries nothing but a name.
  return (m_usEmbObjName != "" && m_usEmbObjName == iOther.m_usEmbObjName) ? 1 : 0;
}

int QKTEmbObjInfo::operator!=(const QKTEmbObjInfo& iOther) const { return operator==(iOther) ? 0 : 1; }

void QKTEmbObjInfo::Print() const {
  // Leaves before the loop, so no texts are built while tracing is off.
  if (!QKTDebugUtil::GetDebugStatus()) return;
  CATUnicodeString usCount;
  usCount.BuildFromNum(m_ListOfEmbObjAttrs.Size());
  QKTDebugUtil::OutputString(m_usEmbObjName + ":" + usCount);
  for (int i = 1; i <= m_ListOfEmbObjAttrs.Size(); ++i) {
    CATUnicodeString usPosition;
    usPosition.BuildFromNum(i);
    QKTDebugUtil::OutputString(usPosition + ".:" + m_ListOfEmbObjAttrs[i]);
  }
}

HRESULT QKTEmbObjInfoList::AddInfo(const CATUnicodeString& iusEmbObjName, const CATUnicodeString& iusEmbObjAttr) {
  QKTDebugUtil debug("QKTEmbObjInfoList::AddInfo", 0);
  QKTEmbObjInfo Wanted;
  Wanted.SetEmbObjName(iusEmbObjName);
  // Groups attributes by object name. Adding (A, x), (B, y) and (A, z) gives two entries: A with x
  // and z, then B with y. An empty name matches no entry, so each call with one appends an entry
  // of its own.
  const int Position = m_ListOfEmbObjInfos.Locate(Wanted);
  if (Position != 0) {
    m_ListOfEmbObjInfos[Position].AppendEmbObjAttr(iusEmbObjAttr);
  } else {
    // The search object itself becomes the new entry, so its first attribute has to be set before
    // it is appended.
    Wanted.AppendEmbObjAttr(iusEmbObjAttr);
    m_ListOfEmbObjInfos.Append(Wanted);
  }
  QKT_RETURN_OK;
}

HRESULT QKTEmbObjInfoList::GetInfoList(CATListValQKTEmbObjInfo* pInfoList) const {
  QKTDebugUtil debug("QKTEmbObjInfoList::GetInfoList", 0);
  QKT_ASSERT(pInfoList != NULL);
  *pInfoList = m_ListOfEmbObjInfos;
  QKT_RETURN_OK;
}

void QKTEmbObjInfoList::Print() const {
  if (!QKTDebugUtil::GetDebugStatus()) return;
  QKTDebugUtil::OutputString("QKTEmbObjInfoList::Print");
  for (int i = 1; i <= m_ListOfEmbObjInfos.Size(); ++i) {
    CATUnicodeString usPosition;
    usPosition.BuildFromNum(i);
    QKTDebugUtil::OutputString("i:" + usPosition);
    m_ListOfEmbObjInfos[i].Print();
  }
  QKTDebugUtil::OutputString("");
  QKTDebugUtil::OutputString("");
}
