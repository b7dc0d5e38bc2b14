/*
 * Defines the base of QKTError and QKTInformation, a CATError that also carries an information
 * text and a cause. Both travel with the object through copying, assignment and cloning. A new
 * field therefore has to be added to the copy constructor and to the assignment operator as well.
 */
#include "QKTMessage.h"

#include <new>

CATImplementErrorClass(QKTMessage, CATError)

namespace {
// The class's own error table: no entries.
const CATErrDsc kQKTMessageErrorTable[1] = {{0, nullptr}};
}  // namespace

QKTMessage::QKTMessage(unsigned int iId) : CATError(iId) {}
QKTMessage::QKTMessage(unsigned int iId, const char* iMsgId, const char* iCatalog) : CATError(iId, iMsgId, iCatalog) {}
QKTMessage::QKTMessage(const char* iMsgId, const char* iCatalog) : CATError(iMsgId, iCatalog) {}
QKTMessage::QKTMessage(const QKTMessage& iOther)
    : CATError(iOther), m_usInformation(iOther.m_usInformation), m_Cause(iOther.m_Cause) {}
QKTMessage& QKTMessage::operator=(const QKTMessage& iOther) {
  if (this != &iOther) {
    CATError::operator=(iOther);
    m_usInformation = iOther.m_usInformation;
    m_Cause = iOther.m_Cause;
  }
  return *this;
}
QKTMessage::~QKTMessage() = default;

CATError* QKTMessage::CloneSelf() const { return new (std::nothrow) QKTMessage(*this); }

void QKTMessage::GetErrorTable(unsigned int* oCount, const CATErrDsc** oTable) const {
  if (oCount) *oCount = 0;
  if (oTable) *oTable = kQKTMessageErrorTable;
}

HRESULT QKTMessage::SetInformation(const CATUnicodeString& iInformation) {
  m_usInformation = iInformation;
  return CATError::GetReturn(1, NULL, NULL, __FILE__, __LINE__);
}

// A null output pointer is accepted: nothing is copied, and the result is the same as after a
// copy.
HRESULT QKTMessage::GetInformation(CATUnicodeString* oInformation) const {
  if (oInformation) *oInformation = m_usInformation;
  return CATError::GetReturn(1, NULL, NULL, __FILE__, __LINE__);
}
