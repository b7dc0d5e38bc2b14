// The system's own error objects: QKTMessage and its kinds QKTError, QKTWarning and
// QKTInformation. Code tells them apart with IsAKindOf("QKTError"), ("QKTWarning"),
// ("QKTInformation"), and ("QKTMessage") for any of them.
#ifndef QKTMessage_h
#define QKTMessage_h

#include "CATError.h"
#include "CATUnicodeString.h"

class QKTMessage : public CATError {
  CATDeclareErrorClass(QKTMessage)
 public:
  explicit QKTMessage(unsigned int iId);
  QKTMessage(unsigned int iId, const char* iMsgId, const char* iCatalog);
  // The numeric id is the number that ends the message id.
  QKTMessage(const char* iMsgId, const char* iCatalog);
  QKTMessage(const QKTMessage& iOther);
  QKTMessage& operator=(const QKTMessage& iOther);
  ~QKTMessage() override;

  CATError* CloneSelf() const override;
  void GetErrorTable(unsigned int* oCount, const CATErrDsc** oTable) const override;

  // A text the message carries beside its words ("SESSION_TIMEOUT" on the time-out information);
  // empty unless set. Code chooses its path by the cause below, not by this text. Both always
  // succeed.
  HRESULT SetInformation(const CATUnicodeString& iInformation);
  HRESULT GetInformation(CATUnicodeString* oInformation) const;
  // What caused the message, for code that chooses a path by it (never by the message's id or
  // text, which may be reworded or shared). Copied with the message.
  enum Cause {
    kCauseNotSaid = 0,
    kCausePdmRefused = 1,          // a request the PDM refused with a fault of its own
    kCauseAnswerLost = 2,          // a request whose answer was lost: the PDM may have carried it out
    kCauseSessionExpired = 3,      // the PDM session expired: the user logs in again
    kCauseCancelledByUser = 4,     // the user cancelled the load or the update
    kCauseMaxExpansionLevel = 5,   // an expansion stopped at the schema's maximum level
    kCauseUpdateNotCompleted = 6,  // the update's general error: the messages before it tell why
    kCauseFileDataRefused = 7,     // the PDM answered the file data of an update with an error message
    kCauseFilesNotDownloaded = 8   // files of the PDM were not downloaded (their list its parameter)
  };
  void SetCause(Cause iCause) { m_Cause = iCause; }
  Cause GetCause() const { return m_Cause; }

 private:
  CATUnicodeString m_usInformation;
  Cause m_Cause = kCauseNotSaid;
};

#endif
