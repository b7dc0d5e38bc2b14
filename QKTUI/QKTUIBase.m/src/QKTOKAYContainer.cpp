// The OKAY action of a form and its construction from the schema's OKAY element.
#include "QKTOKAYContainer.h"

#include "CATIDOMDocument.h"
#include "QKTDataSourceContainer.h"
#include "QKTDebugUtil.h"
#include "QKTDialogElementContainer.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTInArg.h"
#include "QKTInvokeMethodContainer.h"
#include "QKTOKAYUtil.h"
#include "QKTOutArg.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSchemaDataSource.h"
#include "QKTSchemaFormElement.h"
#include "QKTSchemaFormOKAY.h"
#include "QKTSchemaInArg.h"
#include "QKTSchemaInvokeMethod.h"
#include "QKTSchemaNextForm.h"
#include "QKTSchemaOutArg.h"
#include "QKTSchemaUtil.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTXmlUtil.h"

QKTOKAYContainer::QKTOKAYContainer() : m_pInvokeMethodContainer(NULL) {}

// The container holds one reference to its invoke container and gives it back here.
QKTOKAYContainer::~QKTOKAYContainer() {
  if (m_pInvokeMethodContainer) m_pInvokeMethodContainer->Release();
  m_pInvokeMethodContainer = NULL;
}

// Takes over the caller's reference: there is no AddRef, so the caller must not release the
// pointer afterwards. Setting the same pointer again returns early, because the Release below
// could otherwise destroy the very object that is to be kept.
void QKTOKAYContainer::SetInvokeMethodContainer(QKTInvokeMethodContainer* ipInvokeMethodContainer) {
  if (m_pInvokeMethodContainer == ipInvokeMethodContainer) return;
  if (m_pInvokeMethodContainer) m_pInvokeMethodContainer->Release();
  m_pInvokeMethodContainer = ipInvokeMethodContainer;
}

// Carries the current field values into the arguments, invokes the method and, if it returns
// objects, shows the result file in a window. The arguments are refreshed on each call, so a
// repeated OKAY sends what the fields hold at that time.
HRESULT QKTOKAYContainer::OKAY() {
  QKTDebugUtil debug("QKTOKAYContainer::OKAY", 0);
  if (m_pInvokeMethodContainer == NULL) QKT_RETURN_FAIL;
  const CATListPtrQKTInArg& InArgs = m_pInvokeMethodContainer->GetInArgs();
  for (int i = 1; i <= InArgs.Size(); i++) {
    QKTInArg* pChkInArg = InArgs[i];
    QKT_ASSERT(pChkInArg);
    QKTDialogElementContainer* pOrigin =
        static_cast<QKTDialogElementContainer*>(pChkInArg->GetDialogElementAsValueOrigin());
    // An argument that does not come from a field keeps the value it already has.
    if (pOrigin == NULL) continue;
    if (pOrigin->IsSingleValue()) {
      pChkInArg->SetValue(pOrigin->GetValue());
    } else if (pOrigin->IsValueSet()) {
      pChkInArg->SetValueSet(pOrigin->GetValueSet());
    } else {
      // Only single values and value sets can be passed on. A field of another kind, such as a
      // name-value list, is reported as a failure.
      QKT_CHECK_HR(E_FAIL, "wrong type for DialogElementContainer");
    }
  }
  // The result is kept because it is also the return value when there is nothing to show; a
  // success code other than S_OK thus reaches the caller.
  const HRESULT hrInvoke = m_pInvokeMethodContainer->Invoke();
  QKT_CHECK_HR(hrInvoke, "m_pInvokeMethodContainer->Invoke()");
  QKTOutArg* pOutArg = m_pInvokeMethodContainer->GetOutArg();
  if (pOutArg == NULL) return hrInvoke;
  // Only these two types come with a result file to load; for others the call is complete here.
  if (pOutArg->GetType() != usOBJECT_LIST && pOutArg->GetType() != usOBJECT) return hrInvoke;

  // The result file is named by the server: it must be a plain name inside the exchange map.
  CATUnicodeString usExMap, usPath;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMap), "QKTSchemaUtil::GetExMapPath");
  QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(usExMap, pOutArg->GetFileForResultObjects(), &usPath),
               "QKTFileUtil::JoinExternalFileName");
  CATIDOMDocument_var spDocument;
  QKT_CHECK_HR(QKTXmlUtil::GetDomDocument(usPath, &spDocument), "GetDocumentInExchangeMap");
  unsigned char bUpdateTrees = 1, bFlag2 = 1, bFlag3 = 0, bNewWindow = 0;
  const HRESULT hrShow =
      QKTUserInterfaceUtil::ShowResultInWindow(spDocument, bUpdateTrees, bFlag2, bFlag3, bNewWindow, NULL, NULL, NULL);
  QKT_CHECK_HR(hrShow, "QKTUserInterfaceUtil::ShowResultInWindow");
  return hrShow;
}

// Builds an OKAY container from the schema of a form. A form without an OKAY element is no error:
// the result is S_OK with a NULL container, so the caller must test the pointer. Otherwise the
// caller receives a reference of its own and has to release it.
HRESULT QKTOKAYUtil::GetOKAYInformation(QKTSchemaFormElement* pSchemaFormElement, QKTOKAYContainer** ppOKAYContainer) {
  QKTDebugUtil debug("QKTOKAYUtil::GetOKAYInformation", 0);
  QKT_ASSERT(pSchemaFormElement);
  QKT_ASSERT(ppOKAYContainer);
  if (!pSchemaFormElement->IsOKAY()) {
    *ppOKAYContainer = NULL;
    return S_OK;
  }
  // Both containers go with the handles unless they are handed out at the end.
  CATBaseUnknown_var spOKAYHolder;
  QKTOKAYContainer* pOKAYContainer = new QKTOKAYContainer();
  spOKAYHolder = pOKAYContainer;
  // Gives up the reference from new, so that the holder alone keeps the object and an early return
  // destroys it. The count goes from 1 to 2 with the holder and back to 1 here; the AddRef at the
  // end makes it 2, and 1 is left for the caller when the holder goes.
  pOKAYContainer->Release();

  QKTSchemaFormOKAY* pOKAY = NULL;
  QKT_CHECK_HR(pSchemaFormElement->GetOKAYElement(&pOKAY), "SchemaFormElement->GetOKAYElement");
  QKT_ASSERT(pOKAY != NULL);
  QKTSchemaInvokeMethod* pInvokeMethod = pOKAY->GetInvokeMethodPtr();
  QKT_ASSERT(pInvokeMethod != NULL);

  QKTInvokeMethodContainer* pCall = new QKTInvokeMethodContainer();
  // Hands the reference from new to the OKAY container at once, so pCall needs no Release of its
  // own on any path below.
  pOKAYContainer->SetInvokeMethodContainer(pCall);
  pCall->SetName(pInvokeMethod->GetName());
  pCall->SetClass(pInvokeMethod->GetClass());
  // Four parallel lists with one entry per argument in each; SetInArgs receives them together.
  CATListValCATUnicodeString Names, Types, Values, DataSources;
  for (int i = 1; i <= pInvokeMethod->GetInArgsCount(); i++) {
    QKTSchemaInArg* pInArg = NULL;
    // Only the argument itself is looked at.
    (void)pInvokeMethod->GetInArgPtr(i, &pInArg);
    QKT_ASSERT(pInArg != NULL);
    Names.Append(pInArg->GetName());
    Types.Append(pInArg->GetType());
    // An argument has either a fixed value or a data source, and the other list gets an empty
    // string to stay aligned. A first argument with value 5 and a second from source F give Values
    // 5, "" and DataSources "", F.
    if (pInArg->HasValue()) {
      Values.Append(pInArg->GetValue());
      DataSources.Append("");
    } else {
      Values.Append("");
      QKTSchemaDataSource* pDataSource = pInArg->GetDataSourcePtr();
      QKT_ASSERT(pDataSource != NULL);
      DataSources.Append(pDataSource->GetName());
    }
  }
  pCall->SetInArgs(Names, Types, Values, DataSources);
  QKTSchemaOutArg* pOutArg = static_cast<QKTSchemaOutArg*>(pInvokeMethod->GetOutArgPtr());
  // The output argument is optional, as is the next form below; without them the container is left
  // as it was created.
  if (pOutArg) pCall->SetOutArg(pOutArg->GetName(), pOutArg->GetType());
  if (pOKAY->GetNextFormPtr()) pOKAYContainer->SetNextFormName(pOKAY->GetNextFormPtr()->GetNameOfNextForm());
  pOKAYContainer->AddRef();
  *ppOKAYContainer = pOKAYContainer;
  return S_OK;
}
