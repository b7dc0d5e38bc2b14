// User message of the kind warning: see QKTMessage.h.
#ifndef QKTWarning_h
#define QKTWarning_h

#include "QKTMessage.h"

// Adds no fields to QKTMessage; its own run-time error class and the overrides are what set a
// warning apart.
class QKTWarning : public QKTMessage {
  CATDeclareErrorClass(QKTWarning)
 public:
  explicit QKTWarning(unsigned int iId);
  QKTWarning(unsigned int iId, const char* iMsgId, const char* iCatalog);
  QKTWarning(const char* iMsgId, const char* iCatalog);
  QKTWarning(const QKTWarning& iOther);
  QKTWarning& operator=(const QKTWarning& iOther);
  ~QKTWarning() override;

  // Needed per class: a clone made by an inherited version would not be a QKTWarning.
  CATError* CloneSelf() const override;
  void GetErrorTable(unsigned int* oCount, const CATErrDsc** oTable) const override;
};

#endif
