/*
 * Defines the message class for errors, which adds no data to QKTMessage: construction, copying
 * and assignment are forwarded to it, while cloning and an error table reported with count 0 are
 * its own.
 */
#include "QKTError.h"

#include <new>

CATImplementErrorClass(QKTError, QKTMessage)

namespace {
// The class's own error table: no entries.
const CATErrDsc kQKTErrorErrorTable[1] = {{0, nullptr}};
}  // namespace

QKTError::QKTError(unsigned int iId) : QKTMessage(iId) {}
QKTError::QKTError(unsigned int iId, const char* iMsgId, const char* iCatalog) : QKTMessage(iId, iMsgId, iCatalog) {}
QKTError::QKTError(const char* iMsgId, const char* iCatalog) : QKTMessage(iMsgId, iCatalog) {}
QKTError::QKTError(const QKTError& iOther) : QKTMessage(iOther) {}
QKTError& QKTError::operator=(const QKTError& iOther) {
  QKTMessage::operator=(iOther);
  return *this;
}
QKTError::~QKTError() = default;

// The allocation does not throw, so the result is null when memory runs out.
CATError* QKTError::CloneSelf() const { return new (std::nothrow) QKTError(*this); }

void QKTError::GetErrorTable(unsigned int* oCount, const CATErrDsc** oTable) const {
  if (oCount) *oCount = 0;
  if (oTable) *oTable = kQKTErrorErrorTable;
}
