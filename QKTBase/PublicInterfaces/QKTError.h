// User message of the kind error: see QKTMessage.h.
#ifndef QKTError_h
#define QKTError_h

#include "QKTMessage.h"

// Gives user errors a class of their own, whose CloneSelf and GetErrorTable overrides also answer
// calls made through a base pointer.
class QKTError : public QKTMessage {
  CATDeclareErrorClass(QKTError)
 public:
  // Explicit, so that a bare number is never converted silently into an error.
  explicit QKTError(unsigned int iId);
  QKTError(unsigned int iId, const char* iMsgId, const char* iCatalog);
  QKTError(const char* iMsgId, const char* iCatalog);
  QKTError(const QKTError& iOther);
  QKTError& operator=(const QKTError& iOther);
  ~QKTError() override;

  CATError* CloneSelf() const override;
  void GetErrorTable(unsigned int* oCount, const CATErrDsc** oTable) const override;
};

#endif
