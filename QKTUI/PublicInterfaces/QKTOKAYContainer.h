// The OKAY action of a form: the prepared server call that runs when the user confirms the
// form, and the name of the form that follows.
#ifndef QKTOKAYContainer_h
#define QKTOKAYContainer_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

class QKTInvokeMethodContainer;

class QKTOKAYContainer : public CATBaseUnknown {
 public:
  QKTOKAYContainer();
  QKTOKAYContainer(const QKTOKAYContainer&) = delete;
  QKTOKAYContainer& operator=(const QKTOKAYContainer&) = delete;
  // Releases the server call, which the container alone holds.
  ~QKTOKAYContainer() override;

  // Takes over the caller's reference (a previous call is released).
  void SetInvokeMethodContainer(QKTInvokeMethodContainer* ipInvokeMethodContainer);
  QKTInvokeMethodContainer* GetInvokeMethodContainer() { return m_pInvokeMethodContainer; }
  void SetNextFormName(CATUnicodeString iusNextFormName) { m_usNextFormName = iusNextFormName; }
  CATUnicodeString& GetNextFormName() { return m_usNextFormName; }

  // Copies the value of each field that feeds an in-argument, calls the method and shows the
  // PDM objects it returns.
  HRESULT OKAY();

 private:
  QKTInvokeMethodContainer* m_pInvokeMethodContainer;
  CATUnicodeString m_usNextFormName;
};

#endif
