// One message that the PDM server sends along with a response: its text, its kind and the
// kind as the server named it ("INFORMATION", "WARNING", "ERROR"; any other name makes an
// invalid message whose type text is "QKT_PDM_MESSAGE_TYPE_INVALID").
#ifndef QKTPdmMessage_h
#define QKTPdmMessage_h

#include "CATCollec.h"
#include "CATDataType.h"
#include "CATUnicodeString.h"

enum QKTPdmMessageType {
  QKT_PDM_MESSAGE_TYPE_INVALID = 0,
  QKT_PDM_MESSAGE_TYPE_INFORMATION = 1,
  QKT_PDM_MESSAGE_TYPE_WARNING = 2,
  QKT_PDM_MESSAGE_TYPE_ERROR = 3
};

class QKTPdmMessage {
 public:
  QKTPdmMessage(const CATUnicodeString& iusMessage, const CATUnicodeString& iusType);
  QKTPdmMessage(const QKTPdmMessage& iOther);
  QKTPdmMessage& operator=(const QKTPdmMessage& iOther);
  ~QKTPdmMessage();

  // 1 when kind and text are equal (the type text is not compared), else 0.
  int operator==(const QKTPdmMessage& iOther) const;
  int operator!=(const QKTPdmMessage& iOther) const;

  // The text, and the kind when pType is given.
  HRESULT GetMessage(CATUnicodeString* pusMessage, QKTPdmMessageType* pType) const;
  const CATUnicodeString& GetTypeString() const { return m_usType; }
  // One trace line: "PDM message (<type text>):[<text>]".
  void Print() const;

 private:
  CATUnicodeString m_usMessage;
  QKTPdmMessageType m_Type;
  CATUnicodeString m_usType;
};

CATLISTV_DECLARE(QKTPdmMessage)

#endif
