// The services around a schema-driven form: its values as request parameters, the checks of
// its single values, prefilling an element from a PDM node, whether it needs a refresh button,
// and the two remembered dialogs.
#include <new>
#include <vector>

#include "QKTAttributeValuesContainer.h"
#include "QKTDataSourceContainer.h"
#include "QKTDebugUtil.h"
#include "QKTDialogElementContainer.h"
#include "QKTFailureChecks.h"
#include "QKTFormAttrListCont.h"
#include "QKTINodeAttributes.h"
#include "QKTMessageUtil.h"
#include "QKTNodeAttributeClasses.h"
#include "QKTProcessStateRegistration.h"
#include "QKTPromptUtil.h"
#include "QKTSchema.h"
#include "QKTSchemaAttribute.h"
#include "QKTSchemaUtil.h"
#include "QKTStringUtil.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTWarning.h"

namespace {

// Implements the form services that read, check and prefill dialog elements, and keeps two dialog
// pointers for the process. Three of the functions are reached through hooks, which a static
// initialiser fills at load; GetAttributeValueFromPdmNode and the dialog accessors are called
// directly. The work follows the kind of an element: single value, value set, or name and value
// list. Collecting turns elements into value containers, checking looks at single values only, and
// prefilling goes the other way, from a PDM node into the element.
QKTUpdateParamsDialog* s_pUpdateParamsDialog = NULL;
QKTQueryDialog* s_pQueryDialog = NULL;

// Clears the pointers without deleting the dialogs, as they are not owned here. A further
// remembered dialog has to be cleared here too, since this is the function handed to the
// registration.
void ResetRememberedDialogs() {
  s_pUpdateParamsDialog = NULL;
  s_pQueryDialog = NULL;
}
const QKTProcessStateRegistration s_ResetRememberedDialogs(&ResetRememberedDialogs);

// Shows a user message at once in its box (the caller goes on).
void ShowUserMessage(CATError* pError) {
  if (pError == NULL) return;  // the message could not be made; its factory traced why
  CATErrorPoolAdopt(pError);   // nobody keeps it after the box
  QKTPromptUtil::ShowCaughtError(pError, __FILE__, __LINE__);
}

// Fills two parallel lists: name n belongs to container n. Entries are appended to what the
// caller's lists already hold. When a required attribute is missing the result is still a success,
// so the caller must look at *pbRequiredAttrsFilled as well; the lists then stay as they were.
HRESULT AllDialogContainerAttributes(QKTFormAttrListCont* pFormAttrListCont, CATListValCATUnicodeString* pAttrNameList,
                                     CATListPtrQKTAttributeValuesContainer* pAttrValueList,
                                     unsigned char* pbRequiredAttrsFilled,
                                     CATListPtrQKTDialogElementContainer* pListOfDialogElements,
                                     CATUnicodeString* pusMissingAttrName) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::GetAllDialogContainerAttributes", 0);
  QKT_ASSERT(pFormAttrListCont != NULL);
  QKT_ASSERT(pAttrNameList != NULL);
  QKT_ASSERT(pAttrValueList != NULL);
  QKT_ASSERT(pbRequiredAttrsFilled != NULL);
  CATListPtrQKTDialogElementContainer Elements;
  // A local string stands in when the caller passes no pointer, so the form is always given a
  // valid one. The caller's text goes in as the starting value.
  CATUnicodeString usMissing = pusMissingAttrName ? *pusMissingAttrName : CATUnicodeString();
  HRESULT hr = pFormAttrListCont->GetAllDialogAttributes(&Elements, pbRequiredAttrsFilled, &usMissing);
  QKT_CHECK_HR(hr, "pFormAttrListCont->GetAllDialogAttributes");
  if (pusMissingAttrName) *pusMissingAttrName = usMissing;
  if (*pbRequiredAttrsFilled) {
    // These lists count from 1, so the loop runs up to and including Size().
    for (int i = 1; i <= Elements.Size(); i++) {
      QKTDialogElementContainer* pDialogElement = Elements[i];
      QKT_ASSERT(pDialogElement);
      QKTAttributeValuesContainer* pAttributeValueContainer = NULL;
      if (pDialogElement->IsSingleValue()) {
        QKTDataSourceContainer* pDataSource = pDialogElement->GetDataSourceContainer();
        // An element without a data source counts as not boolean.
        const unsigned char bIsBoolean = pDataSource != NULL && pDataSource->IsBooleanValueSet() ? TRUE : FALSE;
        pAttributeValueContainer = new QKTAttributeValuesContainer();
        pAttributeValueContainer->SetIsSingleAttributeValue(TRUE, bIsBoolean);
        (void)pAttributeValueContainer->SetAttributeValue(pDialogElement->GetValue());  // always succeeds
      } else if (pDialogElement->IsValueSet()) {
        pAttributeValueContainer = new QKTAttributeValuesContainer();
        pAttributeValueContainer->SetIsAttributeValueSet(TRUE);
        (void)pAttributeValueContainer->SetAttributeValueSet(pDialogElement->GetValueSet());  // always succeeds
      } else if (pDialogElement->IsNameValueList()) {
        pAttributeValueContainer = new QKTAttributeValuesContainer();
        // This kind fills both sets of the container, the names and the values, and the two belong
        // together by position.
        pAttributeValueContainer->SetIsAttributeNameValueSet(TRUE);
        (void)pAttributeValueContainer->SetAttributeNameSet(pDialogElement->GetNameValueListNames());
        (void)pAttributeValueContainer->SetAttributeValueSet(pDialogElement->GetNameValueListValues());
      } else {
        continue;  // an element of no kind carries no value
      }
      // The caller owns the containers once they are in its list.
      pAttrNameList->Append(pDialogElement->GetName());
      pAttrValueList->Append(pAttributeValueContainer);
      // The container is already in the caller's list, so a failure here does not lose it. The
      // caller then holds the entries made so far and has to release them, and
      // *pListOfDialogElements is not yet set.
      hr = pAttributeValueContainer->SetEmbeddedInformation(pDialogElement->GetEmbeddedObjAttr(),
                                                            pDialogElement->GetEmbeddedAttribute());
      if (FAILED(hr))
        return QKTReturnFailedCall(hr, "pAttributeValueContainer->SetEmbeddedInformation", __LINE__, __FILE__);
    }
  }
  // Reached also when a required attribute is missing, so the caller gets the elements in that
  // case too.
  if (pListOfDialogElements) *pListOfDialogElements = Elements;
  QKT_RETURN_OK;
}

// The longest file name, in bytes, that the file systems of the clients hold.
constexpr size_t kLongestFileName = 255;

// Goes through the elements in order and stops at the first bad value, so the user sees one
// message per call. A bad value is no failure of the call: the result is OK and *pbPassedAllChecks
// is FALSE. For each single value the control characters come first, then the allowed length, and
// for file names the invalid characters and the length in bytes.
HRESULT AttributeValuesCheck(QKTFormAttrListCont* pFormAttrListCont, unsigned char* pbPassedAllChecks) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::CheckAttributeValues", 0);
  QKT_ASSERT(pFormAttrListCont);
  QKT_ASSERT(pbPassedAllChecks != NULL);
  *pbPassedAllChecks = TRUE;
  QKTSchema* pSchema = NULL;
  HRESULT hr = QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema);
  QKT_CHECK_HR(hr, "QKTSchemaUtil::GetCurrentSchemaPtr");
  QKT_ASSERT(pSchema != NULL);
  CATListPtrQKTDialogElementContainer Elements;
  hr = pFormAttrListCont->GetListOfDialogElements(Elements);
  QKT_CHECK_HR(hr, "pFormAttrListCont->GetListOfDialogElements");
  for (int i = 1; i <= Elements.Size(); i++) {
    QKTDialogElementContainer* pDialogElement = Elements[i];
    QKT_ASSERT(pDialogElement);
    if (!pDialogElement->IsSingleValue()) continue;  // lists are not checked
    const CATUnicodeString& usValue = pDialogElement->GetValue();
    // A control character would make the request, and a document the value reaches, unreadable.
    const CATUnicodeString usControl = QKTStringUtil::FirstControlCharacter(usValue);
    if (usControl != "") {
      // The allocation may give NULL. Then no box appears, but the value is refused all the same,
      // because the flag is set outside the pointer test.
      CATError* pControl = new (std::nothrow) QKTWarning("QKTUserInterfaceUtil.ControlCharacterInField_1956", "QKTUserMessages");
      if (pControl) pControl->SetNLSParameters(std::vector<CATUnicodeString>{pDialogElement->GetDisplayName(), usControl});
      ShowUserMessage(pControl);
      *pbPassedAllChecks = FALSE;
      QKT_RETURN_OK;
    }
    const int ValueStringLength = usValue.GetLengthInChar();
    const int AllowedLength = pDialogElement->GetAllowedLength();
    // An allowed length of 0 or less means no limit. The limit itself is still accepted: with 20
    // allowed, 20 characters pass and 21 are refused. This counts characters, unlike the file name
    // limit further down, which counts bytes.
    if (AllowedLength > 0 && ValueStringLength > AllowedLength) {
      // The line is only put together when debugging is on.
      if (QKTDebugUtil::GetDebugStatus()) {
        CATUnicodeString usLength, usAllowed;
        usLength.BuildFromNum(ValueStringLength);
        usAllowed.BuildFromNum(AllowedLength);
        const CATUnicodeString usLine = "QKTUserInterfaceUtil::CheckAttributeValues -> ValueStringLength (" + usLength +
                                        ") > AllowedLength (" + usAllowed + ") !";
        QKTDebugUtil::OutputString(usLine);
      }
      ShowUserMessage(QKTMessageUtil::AttributeValueTooLong(
          pDialogElement->GetDisplayName().Strip(CATUnicodeString::CATStripModeTrailing), usValue, AllowedLength));
      *pbPassedAllChecks = FALSE;
      QKT_RETURN_OK;
    }
    QKTSchemaAttribute* pAttribute = NULL;
    // The result is not checked right away, because a name unknown here may still be found by the
    // second lookup.
    hr = pSchema->GetAttributePtr(pDialogElement->GetName(), &pAttribute);
    // A field of the add-in's own attributes (qktFormAttribute) is defined among those.
    QKTSchemaAttribute* pQktAttribute = NULL;
    if ((FAILED(hr) || pAttribute == NULL) &&
        SUCCEEDED(pSchema->GetQktAttributePtr(pDialogElement->GetName(), &pQktAttribute)) && pQktAttribute != NULL) {
      pAttribute = pQktAttribute;
      // The failure of the first lookup is overwritten, otherwise the test below would still
      // return it although an attribute was found.
      hr = S_OK;
    }
    // An element known to neither lookup is an error of the call, not a bad value. The flag is
    // still TRUE at this point, so callers must test the result before they trust the flag.
    if (FAILED(hr) || pAttribute == NULL)
      return QKTReturnFailedCall(FAILED(hr) ? hr : E_FAIL, "pSchemata->GetAttributePtr", __LINE__, __FILE__);
    // The remaining tests apply only to attributes the schema marks as file names.
    if (!pAttribute->GetIsFileName()) continue;
    unsigned char bContainsInvalidCharacters = FALSE;
    hr = QKTStringUtil::CheckForInvalidCharacters(usValue, &bContainsInvalidCharacters);
    if (FAILED(hr)) {
      QKT_CHECK_HR_TRACE(hr, "QKTStringUtil::CheckForInvalidCharacters");
      continue;  // the value counts as valid
    }
    if (bContainsInvalidCharacters) {
      ShowUserMessage(
          QKTMessageUtil::AttributeContainsInvalidCharactersWarning(pDialogElement->GetDisplayName(), usValue));
      *pbPassedAllChecks = FALSE;
      QKT_RETURN_OK;
    }
    // A file name longer than a file system holds could reach the PDM, but no client could ever
    // store the file under it.
    const size_t bytes = usValue.StdString().size();
    // Bytes and characters differ for text outside ASCII: 128 characters of two bytes each make
    // 256 bytes and are refused, while 255 ASCII characters pass.
    if (bytes > kLongestFileName) {
      CATError* pLong = new (std::nothrow) QKTWarning("QKTUserInterfaceUtil.FileNameTooLong_1957", "QKTUserMessages");
      CATUnicodeString usBytes, usLongest;
      usBytes.BuildFromNum(static_cast<int>(bytes));
      usLongest.BuildFromNum(static_cast<int>(kLongestFileName));
      if (pLong) pLong->SetNLSParameters(std::vector<CATUnicodeString>{pDialogElement->GetDisplayName(), usBytes, usLongest});
      ShowUserMessage(pLong);
      *pbPassedAllChecks = FALSE;
      QKT_RETURN_OK;
    }
  }
  QKT_RETURN_OK;
}

// Tells whether at least one element points to a data source. A missing form gives FALSE and OK,
// not an error.
HRESULT RefreshButtonFlag(QKTFormAttrListCont* pFormAttrListCont, unsigned char* pbFlag) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::GetRefreshButtonFlag", 0);
  QKT_ASSERT(pbFlag != NULL);
  *pbFlag = FALSE;
  if (pFormAttrListCont == NULL) QKT_RETURN_OK;
  CATListPtrQKTDialogElementContainer Elements;
  HRESULT hr = pFormAttrListCont->GetListOfDialogElements(Elements);
  if (FAILED(hr)) {
    QKT_CHECK_HR_TRACE(hr, "pFormAttrListCont->GetListOfDialogElements");
    QKT_RETURN_OK;  // a form whose elements cannot be listed needs no refresh button
  }
  for (int i = 1; i <= Elements.Size(); i++)
    if (Elements[i] != NULL && Elements[i]->PointsToDataSource()) {
      *pbFlag = TRUE;
      // One such element settles the answer, so the rest need no look.
      break;
    }
  QKT_RETURN_OK;
}

// The forms reach these services through their hooks; they are filled here when the library
// loads, unless somebody filled them first.
const bool s_bHooksFilled = QKTUserInterfaceUtil::FillHooks([](QKTUserInterfaceHooks& ioHooks) {
  // Each hook is tested on its own, so one filled earlier stays while the others are still set.
  // GetSelectedRepNode and ShowResultInWindow are not filled here and give E_FAIL until some other
  // code sets them.
  if (ioHooks.GetAllDialogContainerAttributes == nullptr)
    ioHooks.GetAllDialogContainerAttributes = &AllDialogContainerAttributes;
  if (ioHooks.CheckAttributeValues == nullptr) ioHooks.CheckAttributeValues = &AttributeValuesCheck;
  if (ioHooks.GetRefreshButtonFlag == nullptr) ioHooks.GetRefreshButtonFlag = &RefreshButtonFlag;
});

}  // namespace

// Copies an attribute of the PDM node into the dialog element. An element naming an embedded
// object attribute takes its value through QKTSchemaUtil, any other through the node's own
// attributes under the element's name. In both cases the kind of the element decides which getter
// and setter form a pair, so a new kind needs a branch in both halves.
HRESULT QKTUserInterfaceUtil::GetAttributeValueFromPdmNode(QKTDialogElementContainer* pDialogElementContainer,
                                                           const QKTIPdmNode_var& ispIPdmNode,
                                                           const unsigned char& ibOnlyIfDefined) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::GetAttributeValueFromPdmNode", 0);
  QKT_ASSERT(pDialogElementContainer != NULL);
  // Asks the node for its attribute interface; the check below catches a node that is null or does
  // not offer it.
  QKTINodeAttributes_var spINodeAttributesOnPdmNode(ispIPdmNode);
  QKT_CHECK_VAR(spINodeAttributesOnPdmNode);
  const CATUnicodeString usFormAttrName = pDialogElementContainer->GetName();
  QKT_ASSERT(usFormAttrName != "");
  const CATUnicodeString usEmbeddedObjAttr = pDialogElementContainer->GetEmbeddedObjAttr();
  const CATUnicodeString usEmbeddedAttribute = pDialogElementContainer->GetEmbeddedAttribute();
  HRESULT hr = S_OK;
  if (usEmbeddedObjAttr != "") {
    // The object attribute alone does not name a value; the attribute inside it is needed as well.
    QKT_ASSERT(usEmbeddedAttribute != "");
    if (pDialogElementContainer->IsSingleValue()) {
      CATUnicodeString usValue;
      // ibOnlyIfDefined is passed on here, while the direct path further down makes that test
      // itself.
      hr = QKTSchemaUtil::GetEmbeddedStringAttributeValue(ispIPdmNode, usEmbeddedObjAttr, usEmbeddedAttribute,
                                                          ibOnlyIfDefined, &usValue);
      QKT_CHECK_HR(hr, "QKTSchemaUtil::GetEmbeddedStringAttributeValue");
      QKT_CHECK_HR(pDialogElementContainer->SetValue(usValue, FALSE), "pDialogElementContainer->SetValue");
    } else if (pDialogElementContainer->IsValueSet()) {
      CATListValCATUnicodeString Values;
      hr = QKTSchemaUtil::GetEmbeddedSimpleListValues(ispIPdmNode, usEmbeddedObjAttr, usEmbeddedAttribute,
                                                      ibOnlyIfDefined, &Values);
      QKT_CHECK_HR(hr, "QKTSchemaUtil::GetEmbeddedSimpleListValues");
      QKT_CHECK_HR(pDialogElementContainer->SetValueSet(Values, FALSE), "pDialogElementContainer->SetValueSet");
    } else if (pDialogElementContainer->IsNameValueList()) {
      CATListValCATUnicodeString Names, Values;
      hr = QKTSchemaUtil::GetEmbeddedNameValueListElements(ispIPdmNode, usEmbeddedObjAttr, usEmbeddedAttribute,
                                                           ibOnlyIfDefined, &Names, &Values);
      QKT_CHECK_HR(hr, "QKTSchemaUtil::GetEmbeddedNameValueListElements");
      // Names and values are read in one call and set one after the other; both have to be set, or
      // the element would mix new names with old values.
      pDialogElementContainer->SetNameValueListNames(Names);
      pDialogElementContainer->SetNameValueListValues(Values);
    } else {
      QKT_RETURN_FAIL;  // an element of no kind takes no value
    }
    // The embedded case ends here; the element's own name is not looked up on the node.
    QKT_RETURN_OK;
  }
  if (ibOnlyIfDefined) {
    unsigned char bIsDefined = FALSE;
    hr = spINodeAttributesOnPdmNode->AttributeIsDefined(usFormAttrName, &bIsDefined);
    QKT_CHECK_HR(hr, "AttributeIsDefined");
    // An undefined attribute leaves the element's present value untouched and counts as success.
    if (!bIsDefined) QKT_RETURN_OK;
  }
  if (pDialogElementContainer->IsSingleValue()) {
    // A text field shows a data source's value by its display text when the schema asks for
    // that; a field of choices holds the value itself, as it shows its choices' texts itself
    // and would not find the value behind a display text.
    const CATUnicodeString& usType = pDialogElementContainer->GetWidgetType();
    // "SingleLineEditor" and "Date" ask for the display text; every other widget type gets the
    // stored value.
    const unsigned char bDisplayText = (usType == "SingleLineEditor" || usType == "Date") ? TRUE : FALSE;
    CATUnicodeString usValue;
    hr = spINodeAttributesOnPdmNode->GetStringAttributeValue(usFormAttrName, &usValue, FALSE, bDisplayText);
    QKT_CHECK_HR(hr, "spINodeAttributesOnPdmNode->GetStringAttributeValue");
    QKT_CHECK_HR(pDialogElementContainer->SetValue(usValue, FALSE), "pDialogElementContainer->SetValue");
  } else if (pDialogElementContainer->IsValueSet()) {
    QKTSimpleListAttr* pValueSetAttr = NULL;
    hr = spINodeAttributesOnPdmNode->GetSimpleListAttributePtr(usFormAttrName, &pValueSetAttr);
    QKT_CHECK_HR(hr, "spINodeAttributesOnPdmNode->GetSimpleListAttributePtr");
    QKT_ASSERT(pValueSetAttr != NULL);
    CATListValCATUnicodeString Values;
    // The values are copied into a local list first, so the element is changed only after the read
    // has succeeded.
    QKT_CHECK_HR(pValueSetAttr->GetValues(&Values), "pValueSetAttr->GetValues");
    QKT_CHECK_HR(pDialogElementContainer->SetValueSet(Values, FALSE), "pDialogElementContainer->SetValueSet");
  } else if (pDialogElementContainer->IsNameValueList()) {
    QKTNameValueListAttr* pNameValueListAttr = NULL;
    hr = spINodeAttributesOnPdmNode->GetNameValueListAttributePtr(usFormAttrName, &pNameValueListAttr);
    QKT_CHECK_HR(hr, "spINodeAttributesOnPdmNode->GetNameValueListAttributePtr");
    QKT_ASSERT(pNameValueListAttr != NULL);
    CATListValCATUnicodeString Names, Values;
    QKT_CHECK_HR(pNameValueListAttr->GetNamesAndValues(&Names, &Values), "pNameValueListAttr->GetNamesAndValues");
    pDialogElementContainer->SetNameValueListNames(Names);
    pDialogElementContainer->SetNameValueListValues(Values);
  } else {
    QKT_RETURN_FAIL;  // an element of no kind takes no value
  }
  QKT_RETURN_OK;
}

// Stores the bare pointer without taking ownership. It has to be set to NULL before the dialog is
// destroyed, since the getter hands out whatever is stored.
void QKTUserInterfaceUtil::SetUpdateParamsDialogPtr(QKTUpdateParamsDialog* ipDialog) { s_pUpdateParamsDialog = ipDialog; }

// Gives NULL when no dialog is remembered, so callers must test the pointer; a null oppDialog is
// ignored.
void QKTUserInterfaceUtil::GetUpdateParamsDialog(QKTUpdateParamsDialog** oppDialog) {
  if (oppDialog) *oppDialog = s_pUpdateParamsDialog;
}

// The same rule holds here, and it matters beyond the forms: UpdateAllQktWindows fetches this
// pointer and calls the dialog whenever it is not NULL.
void QKTUserInterfaceUtil::SetQueryDialog(QKTQueryDialog* ipDialog) { s_pQueryDialog = ipDialog; }

void QKTUserInterfaceUtil::GetQueryDialog(QKTQueryDialog** oppDialog) {
  if (oppDialog) *oppDialog = s_pQueryDialog;
}
