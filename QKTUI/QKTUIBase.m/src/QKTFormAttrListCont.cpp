// The form container: build, forwarding to the frame, and the lookups by name and role.
#include "QKTFormAttrListCont.h"

#include <unordered_set>

#include "CATError.h"
#include "QKTDebugUtil.h"
#include "QKTDialogUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFormAttrListFrame.h"
#include "QKTLoginDialog.h"
#include "QKTMessageUtil.h"
#include "QKTOKAYContainer.h"
#include "QKTPromptUtil.h"
#include "QKTSchemaAttribute.h"
#include "QKTUserInterfaceUtil.h"

// Holds the frame of one schema form, builds it, and answers requests about the form's fields.
// Most methods pass the request to the frame; the lookups by role or info text instead filter the
// field list the frame hands out, all through GetSpecialDialogElements. Build has to run first,
// because it creates the frame, and SetPreceedingForm has to come before Build to have an effect
// on it. The frame reports its own end through ForgetFrame, which clears the frame pointer and the
// reference to the OKAY container. The fields returned by the lookups stay the frame's property
// and must not be used after it has gone.
QKTFormAttrListCont::QKTFormAttrListCont(CATDialog* iParent, QKTSchemaForm* ipSchemaForm,
                                         const CATBaseUnknown_var& ispNode)
    : CATDlgContainer(iParent, "Form Attribute List Container", 0),
      m_pSchemaForm(ipSchemaForm),
      m_pFormAttrListFrame(NULL),
      m_pOKAYContainer(NULL),
      m_spIPdmNode(ispNode),
      m_spSelf(std::make_shared<QKTFormAttrListCont*>(this)) {}

QKTFormAttrListCont::~QKTFormAttrListCont() {
  // Later forms that took their values from this one find it gone.
  *m_spSelf = NULL;
  // The cell is cleared before this reference is dropped: a shared_ptr copy held elsewhere keeps
  // the cell alive and would otherwise still give the address of a destroyed object.
  m_spSelf.reset();
  // The frame, a child, goes after this part of the object: it must not call back.
  if (m_pFormAttrListFrame) m_pFormAttrListFrame->SetFrameGoneCallback(NULL, NULL);
  // This gives back the reference taken with AddRef in Build. The frame holds a reference of its
  // own and releases it separately.
  if (m_pOKAYContainer) m_pOKAYContainer->Release();
}

// NULL replaces an earlier link with an empty one. Build reads the link once, when it creates the
// frame, so a later call does not reach a frame that already exists.
void QKTFormAttrListCont::SetPreceedingForm(QKTFormAttrListCont* ipPreceedingForm) {
  m_PreceedingForm = ipPreceedingForm ? ipPreceedingForm->GetFormLink() : QKTPreceedingFormLink();
}

// Called by the frame with the pointer registered in Build, either from the frame's destructor or
// while the frame's Build is still running, when that ended with a QKTMessage. From then on
// BuildFailed returns true and the forwarding methods stop at their frame check.
void QKTFormAttrListCont::ForgetFrame(void* ipThis) {
  QKTFormAttrListCont* pThis = static_cast<QKTFormAttrListCont*>(ipThis);
  pThis->m_pFormAttrListFrame = NULL;
  // The OKAY action takes its values from the frame's fields.
  if (pThis->m_pOKAYContainer) pThis->m_pOKAYContainer->Release();
  // Without the NULL the destructor would release the same reference a second time.
  pThis->m_pOKAYContainer = NULL;
}

// The callback is registered before the frame's Build, since that call can already report the
// frame as gone; this is why the frame pointer is tested again afterwards. A CATError is shown
// here and not passed on, so a caller learns the outcome from BuildFailed.
void QKTFormAttrListCont::Build() {
  QKTDebugUtil debug("QKTFormAttrListCont::Build", 0);
  CATTry {
    QKT_ASSERT_THROW(m_pSchemaForm != NULL);
    m_pFormAttrListFrame = new QKTFormAttrListFrame(this, m_pSchemaForm, CATBaseUnknown_var(m_spIPdmNode));
    m_pFormAttrListFrame->SetFrameGoneCallback(&ForgetFrame, this);
    if (!m_PreceedingForm.expired()) m_pFormAttrListFrame->SetPreceedingForm(m_PreceedingForm);
    m_pFormAttrListFrame->Build();
    if (m_pFormAttrListFrame && QKTLoginDialog::GetLoginOk()) {
      QKTOKAYContainer* pOKAY = m_pFormAttrListFrame->GetOKAYContainer();
      if (pOKAY) {
        // AddRef comes before the Release of the old pointer, so the object survives even if both
        // pointers are the same.
        pOKAY->AddRef();
        if (m_pOKAYContainer) m_pOKAYContainer->Release();
        m_pOKAYContainer = pOKAY;
      }
      // The server methods run only after the frame's Build, because they follow the links that it
      // wires. InvokeDependendMethods catches its own CATError, so a failing server method is
      // shown to the user but does not mark the build as failed.
      InvokeDependendMethods();
    }
  }
  CATCatch(CATError, pError) {
    QKT_SHOW_FAILURE(pError);
    m_bBuildFailed = true;
  }
  CATEndTry;
  // Runs after a failed build as well, since the catch above has ended the error.
  SetRectDimensions(1, 1, -1, -1);
}

// The frame catches its errors itself, so its flag has to be asked for in addition to the one set
// here. A missing frame also counts as failed, which makes the result true before Build has run.
bool QKTFormAttrListCont::BuildFailed() const {
  return m_bBuildFailed || !m_pFormAttrListFrame || m_pFormAttrListFrame->BuildFailed();
}

// The frame pointer is NULL before Build and again after ForgetFrame, so a method that uses the
// pointer directly has to test it first with this macro.
#define QKT_NEED_FRAME QKT_ASSERT(m_pFormAttrListFrame)

HRESULT QKTFormAttrListCont::SetDialogAttributeValueSet(const CATUnicodeString& iusAttrName,
                                                        const CATListValCATUnicodeString& iValues) {
  QKTDebugUtil debug("QKTFormAttrListCont::SetDialogAttributeValueSet", 0);
  QKT_NEED_FRAME;
  QKT_CHECK_HR(m_pFormAttrListFrame->SetDialogAttributeValueSet(iusAttrName, iValues),
               "m_pFormAttrListFrame->SetDialogAttributeValueSet");
  return S_OK;
}

HRESULT QKTFormAttrListCont::SetDialogAttributeValues(const CATListValCATUnicodeString& AttrNames,
                                                      const CATListValCATUnicodeString& AttrValues) {
  QKTDebugUtil debug("QKTFormAttrListCont::SetDialogAttributeValues", 0);
  QKT_NEED_FRAME;
  QKT_CHECK_HR(m_pFormAttrListFrame->SetDialogAttributeValues(AttrNames, AttrValues),
               "m_pFormAttrListFrame->SetDialogAttributeValues");
  return S_OK;
}

HRESULT QKTFormAttrListCont::SetDialogAttributeValues(const CATListPtrQKTDialogElementContainer& iList) {
  QKTDebugUtil debug("QKTFormAttrListCont::SetDialogAttributeValues", 0);
  QKT_NEED_FRAME;
  QKT_CHECK_HR(m_pFormAttrListFrame->SetDialogAttributeValues(iList), "m_pFormAttrListFrame->SetDialogAttributeValues");
  return S_OK;
}

HRESULT QKTFormAttrListCont::GetDialogAttributeValues(CATListValCATUnicodeString* pAttrNames,
                                                      CATListValCATUnicodeString* pAttrValues) {
  QKTDebugUtil debug("QKTFormAttrListCont::GetDialogAttributeValues", 0);
  QKT_NEED_FRAME;
  QKT_CHECK_HR(m_pFormAttrListFrame->GetDialogAttributeValues(pAttrNames, pAttrValues),
               "m_pFormAttrListFrame->GetDialogAttributeValues");
  return S_OK;
}

// InvokeDependendMethods and ReinvokeDependendMethods call this with the full field list after the
// server methods have run, so the fields those methods filled are among the ones saved.
HRESULT QKTFormAttrListCont::SaveOriginalDialogValues(const CATListPtrQKTDialogElementContainer& iList) {
  QKTDebugUtil debug("QKTFormAttrListCont::SaveOriginalDialogValues", 0);
  QKT_NEED_FRAME;
  QKT_CHECK_HR(m_pFormAttrListFrame->SaveOriginalDialogValues(iList), "m_pFormAttrListFrame->SaveOriginalDialogValues");
  return S_OK;
}

HRESULT QKTFormAttrListCont::SaveOriginalDialogValuesOf(const CATListPtrQKTDialogElementContainer& iFields) {
  QKTDebugUtil debug("QKTFormAttrListCont::SaveOriginalDialogValuesOf", 0);
  QKT_NEED_FRAME;
  QKT_CHECK_HR(m_pFormAttrListFrame->SaveOriginalDialogValuesOf(iFields),
               "m_pFormAttrListFrame->SaveOriginalDialogValuesOf");
  return S_OK;
}

// Returns the frame's fields minus the modified ones, in form order: with fields A, B, C and B
// modified, the result is A, C.
HRESULT QKTFormAttrListCont::GetUneditedDialogElements(CATListPtrQKTDialogElementContainer* pUnedited,
                                                       unsigned char* pbRequiredAttrsFilled) {
  QKTDebugUtil debug("QKTFormAttrListCont::GetUneditedDialogElements", 0);
  QKT_ASSERT(pUnedited != NULL && pbRequiredAttrsFilled != NULL);
  QKT_NEED_FRAME;
  // Emptied up front so that the early return below leaves no entries from an earlier call.
  pUnedited->RemoveAll();
  CATListPtrQKTDialogElementContainer Elements, Edited;
  QKT_CHECK_HR(m_pFormAttrListFrame->GetModifiedDialogElements(&Edited, pbRequiredAttrsFilled),
               "m_pFormAttrListFrame->GetModifiedDialogElements");
  // Missing required values are reported as success with an empty list. The caller must read the
  // flag before taking the empty list to mean that every field was edited.
  if (!*pbRequiredAttrsFilled) return S_OK;
  QKT_CHECK_HR(m_pFormAttrListFrame->GetListOfDialogElements(Elements), "m_pFormAttrListFrame->GetListOfDialogElements");
  // Fields are matched by address, not by name, so two fields with the same name are told apart.
  std::unordered_set<const QKTDialogElementContainer*> EditedFields;
  for (QKTDialogElementContainer* pField : Edited) EditedFields.insert(pField);
  for (QKTDialogElementContainer* pField : Elements)
    if (pField != NULL && !EditedFields.count(pField)) pUnedited->Append(pField);
  return S_OK;
}

// Works in two steps: GetAllAttributes goes over the fields, then the frame saves their values as
// the original ones. The order matters, because the second step is meant to see the outcome of the
// first.
HRESULT QKTFormAttrListCont::KeepShownValuesAsOriginal(const CATListPtrQKTDialogElementContainer& iFields) {
  QKTDebugUtil debug("QKTFormAttrListCont::KeepShownValuesAsOriginal", 0);
  QKT_NEED_FRAME;
  CATListPtrQKTDialogElementContainer Shown;
  for (QKTDialogElementContainer* pField : iFields) {
    QKT_ASSERT(pField != NULL);
    // Date fields are kept out of the GetAllAttributes call only; the save below takes the
    // complete iFields, dates included.
    if (pField->GetWidgetType() != "Date") Shown.Append(pField);
  }
  // The call needs somewhere to put this flag, but its value is not read here.
  unsigned char bRequiredAttrsFilled = TRUE;
  QKT_CHECK_HR(QKTDialogUtil::GetAllAttributes(&Shown, &bRequiredAttrsFilled, NULL), "QKTDialogUtil::GetAllAttributes");
  QKT_CHECK_HR(m_pFormAttrListFrame->SaveOriginalDialogValuesOf(iFields),
               "m_pFormAttrListFrame->SaveOriginalDialogValuesOf");
  return S_OK;
}

HRESULT QKTFormAttrListCont::UpdateDialogAttributeValues() {
  QKTDebugUtil debug("QKTFormAttrListCont::UpdateDialogAttributeValues", 0);
  QKT_NEED_FRAME;
  QKT_CHECK_HR(m_pFormAttrListFrame->UpdateDialogAttributeValues(), "m_pFormAttrListFrame->UpdateDialogAttributeValues");
  return S_OK;
}

// Replaces the contents of oList with a copy of the frame's list. A form without fields is no
// failure, so callers test the size themselves.
HRESULT QKTFormAttrListCont::GetListOfDialogElements(CATListPtrQKTDialogElementContainer& oList) {
  QKTDebugUtil debug("QKTFormAttrListCont::GetListOfDialogElements", 0);
  QKT_NEED_FRAME;
  if (FAILED(m_pFormAttrListFrame->GetListOfDialogElements(oList)))
    QKT_RETURN_ERROR(QKTMessageUtil::NoDialogAttributesDefinedWarning());
  return S_OK;
}

HRESULT QKTFormAttrListCont::GetAllDialogAttributes(CATListPtrQKTDialogElementContainer* pListOfDialogElements,
                                                    unsigned char* pbRequiredAttrsFilled,
                                                    CATUnicodeString* pusMissingAttrName) {
  QKTDebugUtil debug("QKTFormAttrListCont::GetAllDialogAttributes", 0);
  QKT_NEED_FRAME;
  QKT_CHECK_HR(m_pFormAttrListFrame->GetAllDialogAttributes(pListOfDialogElements, pbRequiredAttrsFilled,
                                                            pusMissingAttrName),
               "m_pFormAttrListFrame->GetAllDialogAttributes");
  return S_OK;
}

HRESULT QKTFormAttrListCont::GetModifiedDialogElements(CATListPtrQKTDialogElementContainer* pListOfModifiedDialogElements,
                                                       unsigned char* pbRequiredAttrsFilled) {
  QKTDebugUtil debug("QKTFormAttrListCont::GetModifiedDialogElements", 0);
  QKT_NEED_FRAME;
  QKT_CHECK_HR(m_pFormAttrListFrame->GetModifiedDialogElements(pListOfModifiedDialogElements, pbRequiredAttrsFilled),
               "m_pFormAttrListFrame->GetModifiedDialogElements");
  return S_OK;
}

// ReinvokeDependendMethods uses this as its gate: without a modification no server method is run
// again.
HRESULT QKTFormAttrListCont::DialogIsModified(unsigned char* pbIsModified, unsigned char* pbRequiredAttrsFilled) {
  QKTDebugUtil debug("QKTFormAttrListCont::DialogIsModified", 0);
  QKT_NEED_FRAME;
  QKT_CHECK_HR(m_pFormAttrListFrame->DialogIsModified(pbIsModified, pbRequiredAttrsFilled),
               "m_pFormAttrListFrame->DialogIsModified");
  return S_OK;
}

// The lookup goes by name alone, through the frame's name index; when several fields share a name,
// the first in form order is returned. If no field matches, the call fails and the output pointer
// keeps its former value.
HRESULT QKTFormAttrListCont::GetSingleValueDialogElementPtr(const CATUnicodeString& iusAttrName,
                                                            QKTDialogElementContainer** ppDialogElementContainer) {
  QKTDebugUtil debug("QKTFormAttrListCont::GetSingleValueDialogElementPtr", 0);
  QKT_ASSERT(ppDialogElementContainer != NULL);
  QKT_NEED_FRAME;
  QKTDialogElementContainer* pFound = m_pFormAttrListFrame->FindByName(iusAttrName);
  if (pFound == NULL) QKT_RETURN_FAIL;
  *ppDialogElementContainer = pFound;
  return S_OK;
}

// An attribute without info text never matches. When no expected text is given, any info text
// matches; otherwise the two must be equal. So for the info text "A", the expected text "A" gives
// 1 and "B" gives 0.
unsigned char QKTFormAttrListCont::FoundExpectedQktInfoAttrString(const CATUnicodeString& iusExpected,
                                                                  QKTSchemaAttribute* pAttribute) {
  const CATUnicodeString& usInfo = pAttribute->GetQktAttrInfoString();
  if (usInfo == "") return 0;
  return (iusExpected == "" || iusExpected == usInfo) ? 1 : 0;
}

// Selects fields by the role of their schema attribute and returns them in form order. The
// expected info text matters for QKTSpecialAttrInfoText alone; the other types ignore it.
HRESULT QKTFormAttrListCont::GetSpecialDialogElements(const QKTSpecialAttrType& iType, unsigned char ibSingleValueOnly,
                                                      CATListPtrQKTDialogElementContainer* pListOfDialogElements,
                                                      const CATUnicodeString& iusExpectedQktInfoAttrString) {
  QKTDebugUtil debug("QKTFormAttrListCont::GetSpecialDialogElements", 0);
  QKT_ASSERT(pListOfDialogElements != NULL);
  pListOfDialogElements->RemoveAll();
  CATListPtrQKTDialogElementContainer Elements;
  // The list is fetched through this class's own method, which also does the frame check that is
  // not repeated here.
  QKT_CHECK_HR(GetListOfDialogElements(Elements), "GetListOfDialogElements");
  for (QKTDialogElementContainer* pDialogElementContainer : Elements) {
    QKT_ASSERT(pDialogElementContainer != NULL);
    // Tested before the schema attribute is looked up, so a field that is skipped here cannot make
    // the call fail.
    if (ibSingleValueOnly && !pDialogElementContainer->IsSingleValue()) continue;
    QKTSchemaAttribute* pAttribute = NULL;
    QKT_CHECK_HR(pDialogElementContainer->GetCorrespondingSchemaAttributePtr(&pAttribute),
                 "pDialogElementContainer->GetCorrespondingSchemaAttributePtr");
    // Stays false for an unknown type. Such a call writes one trace line per field examined and
    // still returns S_OK, with an empty list.
    bool bSelected = false;
    switch (iType) {
      case QKTSpecialAttrPartNumber: bSelected = pAttribute->GetIsPartNumber(); break;
      case QKTSpecialAttrFileName: bSelected = pAttribute->GetIsFileName(); break;
      case QKTSpecialAttrAutoName: bSelected = pAttribute->GetAutoName(); break;
      case QKTSpecialAttrDerived: bSelected = pAttribute->GetIsDerived(); break;
      case QKTSpecialAttrInfoText:
        bSelected = FoundExpectedQktInfoAttrString(iusExpectedQktInfoAttrString, pAttribute);
        break;
      default: {
        CATUnicodeString usType;
        usType.BuildFromNum(static_cast<int>(iType));
        QKT_TRACE("QKTFormAttrListCont::GetSpecialDialogElements -> invalid AttrType [" + usType + "] !");
      }
    }
    if (bSelected) pListOfDialogElements->Append(pDialogElementContainer);
  }
  return S_OK;
}

// Fails when no single-value field has the role, and then leaves *pValue unchanged. If several
// have it, the first in form order wins.
HRESULT QKTFormAttrListCont::GetSpecialDialogElementValue(const QKTSpecialAttrType& iType, CATUnicodeString* pValue) {
  QKTDebugUtil debug("QKTFormAttrListCont::GetSpecialDialogElementValue", 0);
  QKT_ASSERT(pValue != NULL);
  CATListPtrQKTDialogElementContainer Found;
  QKT_CHECK_HR(GetSpecialDialogElements(iType, 1, &Found, ""), "GetSpecialDialogElements");
  if (Found.Size() == 0) QKT_RETURN_FAIL;
  // Several matches are traced but are not an error: with the values "P1" and "P2" the trace gives
  // a count of 2 and the result is "P1". The list counts from 1, so Found[1] is the first match.
  if (Found.Size() > 1) {
    CATUnicodeString usType, usCount;
    usType.BuildFromNum(static_cast<int>(iType));
    usCount.BuildFromNum(Found.Size());
    QKT_TRACE("QKTFormAttrListCont::GetSpecialDialogElementValue('" + usType +
              "') -> warning: ListOfSingleValueDialogElements.Size() " + usCount + "> 1");
  }
  *pValue = Found[1]->GetValue();
  return S_OK;
}

// Finding no match is a success with an empty list here, unlike in
// GetQktAttrInfoDialogElementValue, which fails in that case. Empty field values are appended too,
// so there is one entry per matching field.
HRESULT QKTFormAttrListCont::GetQktAttrInfoDialogElementValues(const CATUnicodeString& iusQktInfo,
                                                               CATListValCATUnicodeString* pAttributeValues) {
  QKTDebugUtil debug("QKTFormAttrListCont::GetQktAttrInfoDialogElementValues", 0);
  QKT_ASSERT(pAttributeValues != NULL);
  pAttributeValues->RemoveAll();
  CATListPtrQKTDialogElementContainer Found;
  QKT_CHECK_HR(GetSpecialDialogElements(QKTSpecialAttrInfoText, 1, &Found, iusQktInfo), "GetSpecialDialogElements");
  for (QKTDialogElementContainer* pField : Found) pAttributeValues->Append(pField->GetValue());
  return S_OK;
}

// Takes the first value in form order and traces a warning if there are more. With no match it
// fails and leaves *pAttributeValue as it was.
HRESULT QKTFormAttrListCont::GetQktAttrInfoDialogElementValue(const CATUnicodeString& iusQktInfo,
                                                              CATUnicodeString* pAttributeValue) {
  QKTDebugUtil debug("QKTFormAttrListCont::GetQktAttrInfoDialogElementValue", 0);
  QKT_ASSERT(pAttributeValue != NULL);
  CATListValCATUnicodeString Values;
  QKT_CHECK_HR(GetQktAttrInfoDialogElementValues(iusQktInfo, &Values), "GetQktAttrInfoDialogElementValues");
  if (Values.Size() == 0) QKT_RETURN_FAIL;
  if (Values.Size() > 1) {
    CATUnicodeString usCount;
    usCount.BuildFromNum(Values.Size());
    QKT_TRACE("QKTFormAttrListCont::GetQktAttrInfoDialogElementValue ('" + iusQktInfo +
              "') -> warning: AttributeValues.Size() == " + usCount + " > 1");
  }
  *pAttributeValue = Values[1];
  return S_OK;
}

// Errors leave this method in two ways: a failed list request or a NULL field is thrown, while a
// failed combo box update is returned as an HRESULT. A caller has to handle both.
HRESULT QKTFormAttrListCont::UpdateDataSourceValues() {
  QKTDebugUtil debug("QKTFormAttrListCont::UpdateDataSourceValues", 0);
  CATListPtrQKTDialogElementContainer Elements;
  QKT_CHECK_HR_THROW(GetListOfDialogElements(Elements), "GetListOfDialogElements");
  for (QKTDialogElementContainer* pDialogElementContainer : Elements) {
    QKT_ASSERT_THROW(pDialogElementContainer);
    // The first failure ends the loop, so fields earlier in the form are already updated while
    // later ones keep their old values.
    QKT_CHECK_HR(QKTDialogUtil::UpdateComboBoxValuesFromDataSource(pDialogElementContainer),
                 "QKTDialogUtil::UpdateComboBoxValuesFromDataSource");
  }
  return S_OK;
}
