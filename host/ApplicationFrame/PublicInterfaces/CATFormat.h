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
  // True once a document type bound the format as its native clipboard format.
  bool IsNative() const { return m_native; }

  CATFormat(const CATFormat&) = delete;
  CATFormat& operator=(const CATFormat&) = delete;
  ~CATFormat() = default;

 private:
  explicit CATFormat(const CATString& iName) : m_name(iName) {}
  friend void SpecBindNativeFormat(const char* iFormatName);
  CATString m_name;
  bool m_native = false;
};

// Registers the format of the name (when new) as a native clipboard format: the objects of a
// document type copy and paste themselves in it. Binding again changes nothing; a null or
// empty name is ignored.
void SpecBindNativeFormat(const char* iFormatName);

CATLISTP_DECLARE(CATFormat)

#endif
