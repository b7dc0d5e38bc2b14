// User message of the kind information: see QKTMessage.h.
#ifndef QKTInformation_h
#define QKTInformation_h

#include "QKTMessage.h"

// Represents an information message, built from a number, a catalog message id or both, that can
// be copied through its CATError base.
class QKTInformation : public QKTMessage {
  CATDeclareErrorClass(QKTInformation)
 public:
  explicit QKTInformation(unsigned int iId);
  QKTInformation(unsigned int iId, const char* iMsgId, const char* iCatalog);
  QKTInformation(const char* iMsgId, const char* iCatalog);
  QKTInformation(const QKTInformation& iOther);
  QKTInformation& operator=(const QKTInformation& iOther);
  ~QKTInformation() override;

  // Callable through a CATError, so the holder need not know the concrete class.
  CATError* CloneSelf() const override;
  void GetErrorTable(unsigned int* oCount, const CATErrDsc** oTable) const override;
};

#endif
