// One call of a server method: method name and class, the in-arguments in order and at most
// one out-argument. Invoke fills the arguments that come from data sources and hands the
// container to the communication component, which writes the answer into the out-argument.
#ifndef QKTInvokeMethodContainer_h
#define QKTInvokeMethodContainer_h

#include "CATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTInArg.h"

class QKTOutArg;

class QKTInvokeMethodContainer : public CATBaseUnknown {
  CATDeclareClass
 public:
  QKTInvokeMethodContainer();
  QKTInvokeMethodContainer(const QKTInvokeMethodContainer&) = delete;
  QKTInvokeMethodContainer& operator=(const QKTInvokeMethodContainer&) = delete;
  // Releases the arguments, which the container alone holds.
  ~QKTInvokeMethodContainer() override;

  void SetName(const CATUnicodeString& iusName) { m_usName = iusName; }
  const CATUnicodeString& GetName() const { return m_usName; }
  void SetClass(const CATUnicodeString& iusClass) { m_usClass = iusClass; }
  const CATUnicodeString& GetClass() const { return m_usClass; }

  // Appends one in-argument per entry of the names list; the other lists are parallel to it.
  void SetInArgs(const CATListValCATUnicodeString& iNames, const CATListValCATUnicodeString& iTypes,
                 const CATListValCATUnicodeString& iValues, const CATListValCATUnicodeString& iDataSourceNames);
  // Creates the out-argument (a previous one is released).
  void SetOutArg(const CATUnicodeString& iusName, const CATUnicodeString& iusType);

  const CATListPtrQKTInArg& GetInArgs() const { return m_InArgs; }
  QKTOutArg* GetOutArg() const { return m_pOutArg; }
  bool GetWasInvoked() const { return m_bWasInvoked; }

  // Fills the in-arguments from their data sources and calls the method.
  HRESULT Invoke();

 private:
  HRESULT DoRequest();

  CATUnicodeString m_usName;
  CATUnicodeString m_usClass;
  CATListPtrQKTInArg m_InArgs;
  QKTOutArg* m_pOutArg;
  bool m_bWasInvoked;
};

#endif
