// The state of QKTPdmSessionUtil: the login information, the session information node and the
// two session attribute tables (whole values, values split at "|").
#ifndef QKTPdmSessionUtilState_h
#define QKTPdmSessionUtilState_h

#include <memory>
#include <string>

#include "QKTHashTableStringAttribute.h"
#include "QKTHashTableStringListAttribute.h"
#include "QKTPdmSessionUtil.h"

// Deletes a table with every entry it holds; works on the table directly, without trace
// scopes, since it also runs when the library unloads.
template <class Table, class Entry>
struct QKTSessionTableDeleter {
  void operator()(Table* pTable) const {
    if (!pTable) return;
    while (Entry* pEntry = pTable->Next(NULL)) {
      pTable->Remove(pEntry);
      delete pEntry;
    }
    delete pTable;
  }
};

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
  std::unique_ptr<CATHashTabQKTHashTableStringAttribute,
                  QKTSessionTableDeleter<CATHashTabQKTHashTableStringAttribute, QKTHashTableStringAttribute>>
      m_PdmSessionAttributesStringHashTable;
  std::unique_ptr<CATHashTabQKTHashTableStringListAttribute,
                  QKTSessionTableDeleter<CATHashTabQKTHashTableStringListAttribute, QKTHashTableStringListAttribute>>
      m_PdmSessionAttributesStringListHashTable;
};

QKTPdmSessionState& QKTSessionState();

#endif
