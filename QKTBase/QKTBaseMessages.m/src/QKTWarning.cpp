/*
 * Implements the warning kind of QKTMessage, whose constructors, copy and assignment hand their
 * work to the base class. CloneSelf goes through the copy constructor and gives null when memory
 * runs out.
 */
#include "QKTWarning.h"

#include <new>

CATImplementErrorClass(QKTWarning, QKTMessage)

namespace {
// The class's own error table: no entries.
const CATErrDsc kQKTWarningErrorTable[1] = {{0, nullptr}};
}  // namespace

QKTWarning::QKTWarning(unsigned int iId) : QKTMessage(iId) {}
QKTWarning::QKTWarning(unsigned int iId, const char* iMsgId, const char* iCatalog) : QKTMessage(iId, iMsgId, iCatalog) {}
QKTWarning::QKTWarning(const char* iMsgId, const char* iCatalog) : QKTMessage(iMsgId, iCatalog) {}
QKTWarning::QKTWarning(const QKTWarning& iOther) : QKTMessage(iOther) {}
QKTWarning& QKTWarning::operator=(const QKTWarning& iOther) {
  QKTMessage::operator=(iOther);
  return *this;
}
QKTWarning::~QKTWarning() = default;

CATError* QKTWarning::CloneSelf() const { return new (std::nothrow) QKTWarning(*this); }

// Either output may be null and is then skipped. The reported count is 0, so the array's one
// element is not an entry.
void QKTWarning::GetErrorTable(unsigned int* oCount, const CATErrDsc** oTable) const {
  if (oCount) *oCount = 0;
  if (oTable) *oTable = kQKTWarningErrorTable;
}
