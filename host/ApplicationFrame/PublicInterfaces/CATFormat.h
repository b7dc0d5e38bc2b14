// Clipboard formats: named formats of the host's registry. A format is registered once per
// name and lives as long as the process; every request for the same name gives the same object.
#ifndef CATFormat_h
#define CATFormat_h

#include "CATCollec.h"
#include "CATString.h"

class CATFormat {
 public:
  // The format registered under the name, registered now when it is new; null for an empty name.
  static CATFormat* GetRegisteredFormat(const CATString& iName);
  // The format registered under the name, null when there is none (nothing is registered).
  static CATFormat* FindRegisteredFormat(const CATString& iName);

  const CATString& GetName() const { return m_name; }

  CATFormat(const CATFormat&) = delete;
  CATFormat& operator=(const CATFormat&) = delete;
  ~CATFormat() = default;

 private:
  explicit CATFormat(const CATString& iName) : m_name(iName) {}
  CATString m_name;
};

CATLISTP_DECLARE(CATFormat)

#endif
