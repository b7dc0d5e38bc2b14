// One result of the external client file transceiver: the key of the file's PDM node, the file
// name, the result ("OK" when the file was transferred) and the transceiver's message.
// Records are equal when the id is not empty and both ids are equal (case counts); the other
// fields play no part, and a record with an empty id equals no record, itself included.
#ifndef QKTCftResultMessage_h
#define QKTCftResultMessage_h

#include "CATCollec.h"
#include "CATUnicodeString.h"

class QKTCftResultMessage {
 public:
  QKTCftResultMessage() = default;
  QKTCftResultMessage(const QKTCftResultMessage& iOther) = default;
  QKTCftResultMessage& operator=(const QKTCftResultMessage& iOther) = default;
  ~QKTCftResultMessage() = default;

  int operator==(const QKTCftResultMessage& iOther) const;
  int operator!=(const QKTCftResultMessage& iOther) const;

  CATUnicodeString m_usId;
  CATUnicodeString m_usFileName;
  CATUnicodeString m_usResult;
  CATUnicodeString m_usMessage;
};

CATLISTV_DECLARE(QKTCftResultMessage)

#endif
