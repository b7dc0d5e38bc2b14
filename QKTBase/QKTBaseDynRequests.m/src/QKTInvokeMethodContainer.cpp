// One server method call and its arguments.
#include "QKTInvokeMethodContainer.h"

#include <new>
#include <vector>

#include "QKTCommUtil.h"
#include "QKTDataSourceContainer.h"
#include "QKTDataSourceUtil.h"
#include "QKTChangeGate.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTICommunicationServices.h"
#include "QKTInArg.h"
#include "QKTOutArg.h"

CATImplementClass(QKTInArg, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(QKTOutArg, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(QKTInvokeMethodContainer, Implementation, CATBaseUnknown, CATNull)

// ---- QKTInArg ---------------------------------------------------------------------------------

QKTInArg::QKTInArg() : m_pDataSourceContainer(NULL), m_pDialogElementAsValueOrigin(NULL) {}

QKTInArg::~QKTInArg() {
  if (m_pDataSourceContainer) m_pDataSourceContainer->Release();
  m_pDataSourceContainer = NULL;
}

void QKTInArg::SetDataSourcePtr(QKTDataSourceContainer* ipDataSourceContainer) {
  if (ipDataSourceContainer == m_pDataSourceContainer) return;
  if (m_pDataSourceContainer) m_pDataSourceContainer->Release();
  m_pDataSourceContainer = ipDataSourceContainer;
}

// ---- QKTOutArg --------------------------------------------------------------------------------

QKTOutArg::QKTOutArg() {}
QKTOutArg::~QKTOutArg() {}

// ---- QKTInvokeMethodContainer -----------------------------------------------------------------

QKTInvokeMethodContainer::QKTInvokeMethodContainer() : m_pOutArg(NULL), m_bWasInvoked(false) {}

QKTInvokeMethodContainer::~QKTInvokeMethodContainer() {
  for (int i = 1; i <= m_InArgs.Size(); ++i)
    if (m_InArgs[i]) m_InArgs[i]->Release();
  m_InArgs.RemoveAll();
  if (m_pOutArg) m_pOutArg->Release();
  m_pOutArg = NULL;
}

void QKTInvokeMethodContainer::SetInArgs(const CATListValCATUnicodeString& iNames,
                                         const CATListValCATUnicodeString& iTypes,
                                         const CATListValCATUnicodeString& iValues,
                                         const CATListValCATUnicodeString& iDataSourceNames) {
  QKTDebugUtil debug("QKTInvokeMethodContainer::SetInArgs", 0);
  // The lists are parallel to the names; a shorter list gives empty texts rather than reading
  // past its end.
  auto At = [](const CATListValCATUnicodeString& iList, int i) {
    return i <= iList.Size() ? iList[i] : CATUnicodeString();
  };
  for (int i = 1; i <= iNames.Size(); ++i) {
    QKTInArg* pInArg = new QKTInArg();
    pInArg->SetName(iNames[i]);
    pInArg->SetType(At(iTypes, i));
    pInArg->SetValue(At(iValues, i));
    pInArg->SetDataSource(At(iDataSourceNames, i));
    m_InArgs.Append(pInArg);
  }
}

void QKTInvokeMethodContainer::SetOutArg(const CATUnicodeString& iusName, const CATUnicodeString& iusType) {
  QKTDebugUtil debug("QKTInvokeMethodContainer::SetOutArg", 0);
  QKTOutArg* pOutArg = new QKTOutArg();
  pOutArg->SetName(iusName);
  pOutArg->SetType(iusType);
  if (m_pOutArg) m_pOutArg->Release();
  m_pOutArg = pOutArg;
}

HRESULT QKTInvokeMethodContainer::Invoke() {
  QKTDebugUtil debug("QKTInvokeMethodContainer::Invoke", 0);
  m_bWasInvoked = true;
  // Nothing to call: a plain failure, and nothing is sent.
  if (m_usName == "") QKT_RETURN_FAIL;

  // The arguments as they stand when the call starts.
  const std::vector<QKTInArg*> InArgs(m_InArgs.begin(), m_InArgs.end());
  for (QKTInArg* pInArg : InArgs) {
    QKT_ASSERT(pInArg != NULL);
    if (pInArg->GetDataSource() == "") continue;

    // A nested method that the resolution has just called already holds its answer; it is
    // called again only by later invocations, which reuse the resolved container.
    bool bJustResolved = false;
    if (pInArg->GetDataSourcePtr() == NULL) {
      QKTDataSourceContainer* pInArgDataSourceContainer = NULL;
      // A failed resolution leaves no container, which the precondition below reports.
      (void)QKTDataSourceUtil::GetDataSourceInformation(pInArg->GetDataSource(), &pInArgDataSourceContainer,
                                                        CATUnicodeString(), NULL, false);
      QKT_ASSERT(pInArgDataSourceContainer != NULL);
      pInArg->SetDataSourcePtr(pInArgDataSourceContainer);
      bJustResolved = true;
    }
    QKTDataSourceContainer* pContainer = pInArg->GetDataSourcePtr();

    if (pContainer->IsSingleValue()) {
      const CATUnicodeString usTestString("GenericString");
      const CATUnicodeString& usArgumentType = pInArg->GetType();
      QKT_ASSERT(usTestString == usArgumentType);
      const CATUnicodeString usSingleValue = pContainer->GetSingleValue();
      pInArg->SetValue(usSingleValue);
      QKT_ASSERT(usSingleValue != "");
    } else if (pContainer->IsValueSet()) {
      const CATUnicodeString usArgumentType("GenericSimpleList");
      QKT_ASSERT(pInArg->GetType() == usArgumentType);
      const CATListValCATUnicodeString& usListOfValues = pContainer->GetValueSetNames();
      QKT_ASSERT(usListOfValues.Size() > 0);
      pInArg->SetValueSet(usListOfValues);
    } else if (pContainer->IsBooleanValueSet()) {
      const CATUnicodeString usArgumentType("GenericSimpleList");
      QKT_ASSERT(pInArg->GetType() == usArgumentType);
      const CATListValCATUnicodeString& usListOfBooleanValues = pContainer->GetBooleanValues();
      QKT_ASSERT(usListOfBooleanValues.Size() > 0);
      pInArg->SetValueSet(usListOfBooleanValues);
    } else if (pContainer->IsNameValueSet()) {
      // A name-value set cannot feed a method argument.
      QKT_RETURN_FAIL;
    } else if (pContainer->IsInvokeMethod()) {
      QKTInvokeMethodContainer* pInvokeMethod = pContainer->GetInvokeMethod();
      QKT_ASSERT(pInvokeMethod != NULL);
      if (!(bJustResolved && pInvokeMethod->GetWasInvoked()))
        QKT_CHECK_HR(pInvokeMethod->Invoke(), "pInvokeMethod->Invoke");
      QKTOutArg* pNestedOutArg = pInvokeMethod->GetOutArg();
      QKT_ASSERT(pNestedOutArg != NULL);
      if (pInArg->GetType() == "GenericSimpleList")
        pInArg->SetValueSet(pNestedOutArg->GetValueSet());
      else if (pInArg->GetType() == "GenericString")
        pInArg->SetValue(pNestedOutArg->GetValue());
      else
        QKT_RETURN_FAIL;  // an argument type that takes no method result
    }
    // Context copy, table and other kinds leave the argument's own value in place.
  }
  QKT_CHECK_HR(DoRequest(), "DoRequest");
  QKT_RETURN_OK;
}

HRESULT QKTInvokeMethodContainer::DoRequest() {
  QKTDebugUtil debug("QKTInvokeMethodContainer::doInvoke", 0);
  QKTICommunicationServices_var spICommunicationServices;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServices), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServices);
  // A method of the site's fills a form's fields or carries out its OK with the values the user
  // sees in the form: it names no item the session loaded, there is nothing to read.
  QKTChangeGate::ReadMade read({"dynamicInvoke"});
  QKT_CHECK_HR(spICommunicationServices->DoInvoke(this), "spICommunicationServices->DoInvoke");
  QKT_RETURN_OK;
}
