/*
 * Defines the message kind that, like a warning, keeps the failed-call check from printing its
 * failure line; it holds no data of its own and leaves copying to QKTMessage.
 */
#include "QKTInformation.h"

#include <new>

CATImplementErrorClass(QKTInformation, QKTMessage)

namespace {
// The class's own error table: no entries.
const CATErrDsc kQKTInformationErrorTable[1] = {{0, nullptr}};
}  // namespace

QKTInformation::QKTInformation(unsigned int iId) : QKTMessage(iId) {}
QKTInformation::QKTInformation(unsigned int iId, const char* iMsgId, const char* iCatalog) : QKTMessage(iId, iMsgId, iCatalog) {}
QKTInformation::QKTInformation(const char* iMsgId, const char* iCatalog) : QKTMessage(iMsgId, iCatalog) {}
QKTInformation::QKTInformation(const QKTInformation& iOther) : QKTMessage(iOther) {}
QKTInformation& QKTInformation::operator=(const QKTInformation& iOther) {
  QKTMessage::operator=(iOther);
  return *this;
}
QKTInformation::~QKTInformation() = default;

// Without this override a clone would come out as a plain QKTMessage and lose the kind that the
// check asks for.
CATError* QKTInformation::CloneSelf() const { return new (std::nothrow) QKTInformation(*this); }

void QKTInformation::GetErrorTable(unsigned int* oCount, const CATErrDsc** oTable) const {
  if (oCount) *oCount = 0;
  if (oTable) *oTable = kQKTInformationErrorTable;
}
