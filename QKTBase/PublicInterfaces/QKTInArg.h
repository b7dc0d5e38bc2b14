// One input argument of a server method call: a value, a list value, or the data source that
// supplies it.
#ifndef QKTInArg_h
#define QKTInArg_h

#include "CATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"

class QKTDataSourceContainer;

class QKTInArg : public CATBaseUnknown {
  CATDeclareClass
 public:
  QKTInArg();
  QKTInArg(const QKTInArg&) = delete;
  QKTInArg& operator=(const QKTInArg&) = delete;
  // Releases the data-source container.
  ~QKTInArg() override;

  void SetName(const CATUnicodeString& ius) { m_usName = ius; }
  CATUnicodeString& GetName() { return m_usName; }
  void SetType(const CATUnicodeString& ius) { m_usType = ius; }
  CATUnicodeString& GetType() { return m_usType; }
  void SetValue(const CATUnicodeString& ius) { m_usValue = ius; }
  CATUnicodeString& GetValue() { return m_usValue; }
  // The name of the schema data source that supplies the value.
  void SetDataSource(const CATUnicodeString& ius) { m_usDataSource = ius; }
  CATUnicodeString& GetDataSource() { return m_usDataSource; }
  void SetValueSet(const CATListValCATUnicodeString& iList) { m_ValueSet = iList; }
  CATListValCATUnicodeString& GetValueSet() { return m_ValueSet; }
  // The resolved data source; the argument takes over the caller's reference.
  void SetDataSourcePtr(QKTDataSourceContainer* ipDataSourceContainer);
  QKTDataSourceContainer* GetDataSourcePtr() { return m_pDataSourceContainer; }
  // The form field whose value is copied into this argument; never dereferenced here.
  void SetDialogElementAsValueOrigin(void* ipDialogElement) { m_pDialogElementAsValueOrigin = ipDialogElement; }
  void* GetDialogElementAsValueOrigin() { return m_pDialogElementAsValueOrigin; }

 private:
  CATUnicodeString m_usName;
  CATUnicodeString m_usType;
  CATUnicodeString m_usValue;
  CATUnicodeString m_usDataSource;
  CATListValCATUnicodeString m_ValueSet;
  QKTDataSourceContainer* m_pDataSourceContainer;
  void* m_pDialogElementAsValueOrigin;
};

CATLISTP_DECLARE(QKTInArg)

#endif
