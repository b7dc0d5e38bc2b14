/*
 * Holds one message text with its severity, which the constructor derives from the server's type
 * name; the copies, comparisons, getter and trace output then work on that stored result.
 */
#include "QKTPdmMessage.h"

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"

// An unknown type name is not kept: m_usType is overwritten, so Print shows the invalid marker
// instead of the text received.
QKTPdmMessage::QKTPdmMessage(const CATUnicodeString& iusMessage, const CATUnicodeString& iusType)
    : m_usMessage(iusMessage), m_Type(QKT_PDM_MESSAGE_TYPE_INVALID), m_usType(iusType) {
  // The server's names are compared exactly: "warning" is not a warning.
  if (iusType == "INFORMATION")
    m_Type = QKT_PDM_MESSAGE_TYPE_INFORMATION;
  else if (iusType == "WARNING")
    m_Type = QKT_PDM_MESSAGE_TYPE_WARNING;
  else if (iusType == "ERROR")
    m_Type = QKT_PDM_MESSAGE_TYPE_ERROR;
  else
    m_usType = "QKT_PDM_MESSAGE_TYPE_INVALID";
}

QKTPdmMessage::QKTPdmMessage(const QKTPdmMessage& iOther) = default;

QKTPdmMessage& QKTPdmMessage::operator=(const QKTPdmMessage& iOther) = default;

QKTPdmMessage::~QKTPdmMessage() = default;

// m_usType can be left out because the constructor ties it to m_Type.
int QKTPdmMessage::operator==(const QKTPdmMessage& iOther) const {
  return (m_Type == iOther.m_Type && m_usMessage == iOther.m_usMessage) ? 1 : 0;
}

int QKTPdmMessage::operator!=(const QKTPdmMessage& iOther) const { return (*this == iOther) ? 0 : 1; }

HRESULT QKTPdmMessage::GetMessage(CATUnicodeString* pusMessage, QKTPdmMessageType* pType) const {
  QKTDebugUtil debug("QKTPdmMessage::GetMessage", 0);
  QKT_ASSERT(pusMessage != NULL);
  *pusMessage = m_usMessage;
  // The type is optional, the text is not.
  if (pType) *pType = m_Type;
  QKT_RETURN_OK;
}

void QKTPdmMessage::Print() const {
  QKTDebugUtil debug("QKTPdmMessage::Print", 0);
  QKT_TRACE("PDM message (" + m_usType + "):[" + m_usMessage + "]");
}
