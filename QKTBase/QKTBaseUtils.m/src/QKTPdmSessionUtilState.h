// The state of QKTPdmSessionUtil: the login information, the session information node and the
// two session attribute tables (whole values, values split at "|").
#ifndef QKTPdmSessionUtilState_h
#define QKTPdmSessionUtilState_h

#include <memory>
#include <string>

#include "QKTHashTableStringAttribute.h"
#include "QKTHashTableStringListAttribute.h"
#include "QKTOwnedHashTable.h"
#include "QKTPdmSessionUtil.h"

struct QKTPdmSessionState {
  QKTPdmSessionState();
  ~QKTPdmSessionState();
  QKTPdmSessionState(const QKTPdmSessionState&) = delete;
  QKTPdmSessionState& operator=(const QKTPdmSessionState&) = delete;

  // Zeroes the password's bytes and empties it.
  void ClearPassword();

  CATUnicodeString s_usSessionUser;
  // Held as bytes of our own so that they can be zeroed; never traced.
  std::string s_SessionPassword;
  CATUnicodeString s_usSessionLoginAttributeXmlString;
  CATUnicodeString s_usSessionPdmSystem;
  CATUnicodeString s_usSessionLanguageId;

  QKTINodeAttributes_var s_spINodeAttributesOnPdmSessionInfoNode;
  QKTOwnedHashTable<CATHashTabQKTHashTableStringAttribute, QKTHashTableStringAttribute>
      m_PdmSessionAttributesStringHashTable;
  QKTOwnedHashTable<CATHashTabQKTHashTableStringListAttribute, QKTHashTableStringListAttribute>
      m_PdmSessionAttributesStringListHashTable;
};

QKTPdmSessionState& QKTSessionState();

#endif
