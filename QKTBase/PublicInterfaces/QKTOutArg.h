// The result argument of a server method call.
#ifndef QKTOutArg_h
#define QKTOutArg_h

#include "CATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"

// Keeps a name, a type, a single value, a list of values and a file name as independent fields. No
// setter checks its input or touches another field, so the code that fills the object must keep
// them consistent.
class QKTOutArg : public CATBaseUnknown {
  CATDeclareClass
 public:
  QKTOutArg();
  QKTOutArg(const QKTOutArg&) = delete;
  QKTOutArg& operator=(const QKTOutArg&) = delete;
  ~QKTOutArg() override;

  void SetName(const CATUnicodeString& ius) { m_usName = ius; }
  // Like the other getters, returns the member itself: writing through the reference changes this
  // object, and the reference must not outlive it.
  CATUnicodeString& GetName() { return m_usName; }
  void SetType(const CATUnicodeString& ius) { m_usType = ius; }
  CATUnicodeString& GetType() { return m_usType; }
  void SetValue(const CATUnicodeString& ius) { m_usValue = ius; }
  CATUnicodeString& GetValue() { return m_usValue; }
  // The exchange-map file holding result objects (this host process's "QKTInvokeResponse-<pid>.xml"),
  // or empty.
  void SetFileForResultObjects(const CATUnicodeString& ius) { m_usFileForResultObjects = ius; }
  CATUnicodeString& GetFileForResultObjects() { return m_usFileForResultObjects; }
  // Replaces the whole list and leaves the single value as it was.
  void SetValueSet(const CATListValCATUnicodeString& iList) { m_ValueSet = iList; }
  CATListValCATUnicodeString& GetValueSet() { return m_ValueSet; }

 private:
  CATUnicodeString m_usName;
  CATUnicodeString m_usType;
  CATUnicodeString m_usValue;
  CATUnicodeString m_usFileForResultObjects;
  CATListValCATUnicodeString m_ValueSet;
};

#endif
