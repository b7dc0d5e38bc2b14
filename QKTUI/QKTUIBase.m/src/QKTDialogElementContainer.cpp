// The record of one form field: copies, lookups by index, the in-arguments it feeds and the
// values it takes from a preceding form.
#include "QKTDialogElementContainer.h"

#include "CATError.h"
#include "QKTDataSourceContainer.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFormAttrListCont.h"
#include "QKTInArg.h"
#include "QKTInvokeMethodContainer.h"
#include "QKTPromptUtil.h"
#include "QKTSchema.h"
#include "QKTSchemaUtil.h"
#include "QKTStringUtil.h"
#include "QKTUserInterfaceUtil.h"

// Keeps the record of one form field: its value, held as a single value, a value set or a
// name-value list, and the links to the methods it feeds. The links are lists with entries counted
// from 1, where the same index gives a container, its invoke method and the in-argument.
// SetInputArgumentsOfInvokeMethodsPointingTo walks them, hands the value over, refreshes the
// sibling arguments and collects the data sources concerned. A field can also take its value from
// the field of the same name in a preceding form. Of the pointers held, only the data source
// container is reference counted here.
QKTDialogElementContainer::QKTDialogElementContainer()
    : m_bIsSingleValue(0),
      m_bIsValueSet(0),
      m_bIsNameValueList(0),
      m_bPointsToDataSource(0),
      m_bPointsToOKAY(0),
      m_iDialogLinePosition(0),
      m_iVisibleLength(0),
      m_iAllowedLength(0),
      m_bRequired(0),
      m_bDisplayOnly(0),
      m_pParentFrame(NULL),
      m_pDialogElement(NULL),
      m_pDataSourceContainer(NULL) {}

// The lists, the parent frame and the dialog element are copied as pointers, so both records refer
// to the same objects afterwards. The data source pointer starts as NULL and is set in the body,
// where it gets a reference of its own.
QKTDialogElementContainer::QKTDialogElementContainer(const QKTDialogElementContainer& iOther)
    : CATBaseUnknown(iOther),
      m_usWidgetType(iOther.m_usWidgetType),
      m_usMode(iOther.m_usMode),
      m_usName(iOther.m_usName),
      m_usEmbeddedObjAttr(iOther.m_usEmbeddedObjAttr),
      m_usEmbeddedAttribute(iOther.m_usEmbeddedAttribute),
      m_usDisplayName(iOther.m_usDisplayName),
      m_usEntryAllowed(iOther.m_usEntryAllowed),
      m_usDataSourceName(iOther.m_usDataSourceName),
      m_usListOfNamesOfDataSourcesPointedTo(iOther.m_usListOfNamesOfDataSourcesPointedTo),
      m_usListNamesOfDataSourceInvokeMethodsPointedTo(iOther.m_usListNamesOfDataSourceInvokeMethodsPointedTo),
      m_usListOfNamesOfDataSourceInArgsPointedTo(iOther.m_usListOfNamesOfDataSourceInArgsPointedTo),
      m_usListOfNamesOfOKAYInvokeMethodsPointedTo(iOther.m_usListOfNamesOfOKAYInvokeMethodsPointedTo),
      m_usListOfNamesOfOKAYInArgsPointedTo(iOther.m_usListOfNamesOfOKAYInArgsPointedTo),
      m_usValue(iOther.m_usValue),
      m_ValueSet(iOther.m_ValueSet),
      m_NameValueListNames(iOther.m_NameValueListNames),
      m_ColumnTitles(iOther.m_ColumnTitles),
      m_bIsSingleValue(iOther.m_bIsSingleValue),
      m_bIsValueSet(iOther.m_bIsValueSet),
      m_bIsNameValueList(iOther.m_bIsNameValueList),
      m_bPointsToDataSource(iOther.m_bPointsToDataSource),
      m_bPointsToOKAY(iOther.m_bPointsToOKAY),
      m_iDialogLinePosition(iOther.m_iDialogLinePosition),
      m_iVisibleLength(iOther.m_iVisibleLength),
      m_iAllowedLength(iOther.m_iAllowedLength),
      m_bRequired(iOther.m_bRequired),
      m_bDisplayOnly(iOther.m_bDisplayOnly),
      m_pParentFrame(iOther.m_pParentFrame),
      m_pDialogElement(iOther.m_pDialogElement),
      m_pDataSourceContainer(NULL),
      m_ListOfDataSourceContainersPointingTo(iOther.m_ListOfDataSourceContainersPointingTo),
      m_ListOfOKAYContainerPointingTo(iOther.m_ListOfOKAYContainerPointingTo),
      m_ListOfDataSourceInvokeMethodsPointingTo(iOther.m_ListOfDataSourceInvokeMethodsPointingTo),
      m_ListOfDataSourceInArgsPointingTo(iOther.m_ListOfDataSourceInArgsPointingTo),
      m_ListOfOKAYInvokeMethodsPointingTo(iOther.m_ListOfOKAYInvokeMethodsPointingTo),
      m_ListOfOKAYInArgsPointingTo(iOther.m_ListOfOKAYInArgsPointingTo),
      m_PreceedingForm(iOther.m_PreceedingForm) {
  // This works only because the member is still NULL. Had the initializer copied the pointer, the
  // setter would see no change, skip AddRef, and the destructor would later release a reference
  // that was never taken.
  SetDataSourceContainer(iOther.m_pDataSourceContainer);
}

// The CATBaseUnknown part is not assigned; only the field's own members change.
QKTDialogElementContainer& QKTDialogElementContainer::operator=(const QKTDialogElementContainer& iOther) {
  if (this == &iOther) return *this;
  // The temporary holds its own reference to the source's container, so that container outlives
  // everything done below. If both records share a container with count 2, the count goes to 3
  // here, to 4 in the setter, to 3 with the release of pOwn and back to 2 when the temporary ends.
  QKTDialogElementContainer copy(iOther);
  QKTDataSourceContainer* pOwn = m_pDataSourceContainer;
  // Clearing the member without a release keeps the setter below from dropping the old container
  // halfway through; pOwn carries that reference to the end.
  m_pDataSourceContainer = NULL;
  m_usWidgetType = copy.m_usWidgetType;
  m_usMode = copy.m_usMode;
  m_usName = copy.m_usName;
  m_usEmbeddedObjAttr = copy.m_usEmbeddedObjAttr;
  m_usEmbeddedAttribute = copy.m_usEmbeddedAttribute;
  m_usDisplayName = copy.m_usDisplayName;
  m_usEntryAllowed = copy.m_usEntryAllowed;
  m_usDataSourceName = copy.m_usDataSourceName;
  m_usListOfNamesOfDataSourcesPointedTo = copy.m_usListOfNamesOfDataSourcesPointedTo;
  m_usListNamesOfDataSourceInvokeMethodsPointedTo = copy.m_usListNamesOfDataSourceInvokeMethodsPointedTo;
  m_usListOfNamesOfDataSourceInArgsPointedTo = copy.m_usListOfNamesOfDataSourceInArgsPointedTo;
  m_usListOfNamesOfOKAYInvokeMethodsPointedTo = copy.m_usListOfNamesOfOKAYInvokeMethodsPointedTo;
  m_usListOfNamesOfOKAYInArgsPointedTo = copy.m_usListOfNamesOfOKAYInArgsPointedTo;
  m_usValue = copy.m_usValue;
  m_ValueSet = copy.m_ValueSet;
  m_NameValueListNames = copy.m_NameValueListNames;
  m_ColumnTitles = copy.m_ColumnTitles;
  m_bIsSingleValue = copy.m_bIsSingleValue;
  m_bIsValueSet = copy.m_bIsValueSet;
  m_bIsNameValueList = copy.m_bIsNameValueList;
  m_bPointsToDataSource = copy.m_bPointsToDataSource;
  m_bPointsToOKAY = copy.m_bPointsToOKAY;
  m_iDialogLinePosition = copy.m_iDialogLinePosition;
  m_iVisibleLength = copy.m_iVisibleLength;
  m_iAllowedLength = copy.m_iAllowedLength;
  m_bRequired = copy.m_bRequired;
  m_bDisplayOnly = copy.m_bDisplayOnly;
  m_pParentFrame = copy.m_pParentFrame;
  m_pDialogElement = copy.m_pDialogElement;
  SetDataSourceContainer(copy.m_pDataSourceContainer);
  m_ListOfDataSourceContainersPointingTo = copy.m_ListOfDataSourceContainersPointingTo;
  m_ListOfOKAYContainerPointingTo = copy.m_ListOfOKAYContainerPointingTo;
  m_ListOfDataSourceInvokeMethodsPointingTo = copy.m_ListOfDataSourceInvokeMethodsPointingTo;
  m_ListOfDataSourceInArgsPointingTo = copy.m_ListOfDataSourceInArgsPointingTo;
  m_ListOfOKAYInvokeMethodsPointingTo = copy.m_ListOfOKAYInvokeMethodsPointingTo;
  m_ListOfOKAYInArgsPointingTo = copy.m_ListOfOKAYInArgsPointingTo;
  m_PreceedingForm = copy.m_PreceedingForm;
  // The release comes last because it may destroy the old container, and by then this record is
  // completely in its new state.
  if (pOwn) pOwn->Release();
  return *this;
}

// Setting NULL gives back the one counted reference and does nothing if there is none. The
// destructor releases no other pointer.
QKTDialogElementContainer::~QKTDialogElementContainer() { SetDataSourceContainer(NULL); }

// The record takes a reference of its own, and the caller keeps whatever reference it had. Every
// change of the member that should adjust the counts has to go through here.
void QKTDialogElementContainer::SetDataSourceContainer(QKTDataSourceContainer* ip) {
  if (ip == m_pDataSourceContainer) return;
  // AddRef comes before Release, since dropping the old container could otherwise destroy the last
  // holder of the new one.
  if (ip) ip->AddRef();
  if (m_pDataSourceContainer) m_pDataSourceContainer->Release();
  m_pDataSourceContainer = ip;
}

// Identity is the name alone: two records with different values or from different forms are equal
// if their names match.
int QKTDialogElementContainer::operator==(const QKTDialogElementContainer& iOther) const {
  return m_usName == iOther.m_usName ? 1 : 0;
}

// This has to stay the exact opposite of operator==, so a change to one needs the same change in
// the other.
int QKTDialogElementContainer::operator!=(const QKTDialogElementContainer& iOther) const {
  return m_usName == iOther.m_usName ? 0 : 1;
}

// The form is held through a weak link to a cell that contains its pointer. The result is NULL
// once the cell is gone or if it contains NULL. The lock ends on return, so the plain pointer does
// not keep the form alive; fetch it anew for each use and do not store it.
QKTFormAttrListCont* QKTDialogElementContainer::GetPreceedingForm() const {
  std::shared_ptr<QKTFormAttrListCont*> spForm = m_PreceedingForm.lock();
  return spForm ? *spForm : NULL;
}

namespace {

// The lookup of entry Index of a list: out stays null (or empty) when the index is beyond the
// list; an empty entry is reported after it was copied.
template <class List, class Out, class Empty>
HRESULT LookUp(const List& iList, int Index, Out* opOut, const Out& iEmpty, Empty iIsEmpty, const char* iIndexCheck,
               const char* iEntryCheck, int iLine) {
  *opOut = iEmpty;
  // Entries count from 1. With three entries, 1 to 3 pass while 0 and 4 fail and leave the empty
  // value in the output. The message names only the upper bound even when the index was too low.
  if (Index < 1 || Index > iList.Size()) return QKTReturnAssertionFailed(iIndexCheck, iLine, __FILE__);
  *opOut = iList[Index];
  // Because of this test S_OK also promises a usable entry, so a caller that checked the result
  // has a pointer that is not NULL or a text that is not empty.
  if (iIsEmpty(*opOut)) return QKTReturnAssertionFailed(iEntryCheck, iLine, __FILE__);
  return S_OK;
}

// The two emptiness tests are passed to LookUp by address, which lets one lookup serve both
// pointer lists and name lists.
template <class T>
bool IsNull(T* ip) {
  return ip == NULL;
}
bool IsEmptyText(const CATUnicodeString& ius) { return ius == ""; }

}  // namespace

// Defines one getter for a list of pointers. The cast gives NULL the exact type of the output,
// without which the template could not deduce a single type for both parameters. __LINE__ expands
// where the macro is used, so a report leads to the getter concerned and not to LookUp.
#define QKT_LOOKUP_PTR(Name, List, Type, Out)                                                                    \
  HRESULT QKTDialogElementContainer::Name(int Index, Type** Out) {                                             \
    QKTDebugUtil debug("QKTDialogElementContainer::" #Name, 0);                                                \
    QKT_ASSERT(Out != NULL);                                                                                   \
    return LookUp(List, Index, Out, static_cast<Type*>(NULL), &IsNull<Type>, "Index <= " #List ".Size()",        \
                  "*" #Out " != NULL", __LINE__);                                                              \
  }

// The variant for names takes its output by reference and needs no NULL test. An empty name counts
// as a failure, just as a NULL pointer does in the other variant.
#define QKT_LOOKUP_NAME(Name, List, Out)                                                                         \
  HRESULT QKTDialogElementContainer::Name(int Index, CATUnicodeString& Out) {                                  \
    QKTDebugUtil debug("QKTDialogElementContainer::" #Name, 0);                                                \
    return LookUp(List, Index, &Out, CATUnicodeString(), &IsEmptyText, "Index <= " #List ".Size()",             \
                  #Out " != \"\"", __LINE__);                                                                  \
  }

// The pointer getters and the name getters read separate lists, so success for an index in one
// does not imply success for the same index in the other.
QKT_LOOKUP_PTR(GetDataSourceContainerPointingTo, m_ListOfDataSourceContainersPointingTo, QKTDataSourceContainer,
               ppDataSourceContainerPointingTo)
QKT_LOOKUP_PTR(GetDataSourceInvokeMethodPointingTo, m_ListOfDataSourceInvokeMethodsPointingTo, QKTInvokeMethodContainer,
               ppDataSourceInvokeMethodPointingTo)
QKT_LOOKUP_PTR(GetDataSourceInArgPointingTo, m_ListOfDataSourceInArgsPointingTo, QKTInArg, ppDataSourceInArgPointingTo)
QKT_LOOKUP_PTR(GetOKAYContainerPointingTo, m_ListOfOKAYContainerPointingTo, QKTOKAYContainer, ppOKAYContainerPointingTo)
QKT_LOOKUP_PTR(GetOKAYInvokeMethodPointingTo, m_ListOfOKAYInvokeMethodsPointingTo, QKTInvokeMethodContainer,
               ppOKAYInvokeMethodPointingTo)
QKT_LOOKUP_PTR(GetOKAYInArgPointingTo, m_ListOfOKAYInArgsPointingTo, QKTInArg, ppOKAYInArgPointingTo)
QKT_LOOKUP_NAME(GetNameOfDataSourcePointedTo, m_usListOfNamesOfDataSourcesPointedTo, usNameOfDataSourcePointedTo)
QKT_LOOKUP_NAME(GetNameOfDataSourceInvokeMethodPointedTo, m_usListNamesOfDataSourceInvokeMethodsPointedTo,
                usNameOfDataSourceInvokeMethodPointedTo)
QKT_LOOKUP_NAME(GetNameOfDataSourceInArgPointedTo, m_usListOfNamesOfDataSourceInArgsPointedTo,
                usNameOfDataSourceInArgPointedTo)
QKT_LOOKUP_NAME(GetNameOfOKAYInvokeMethodPointedTo, m_usListOfNamesOfOKAYInvokeMethodsPointedTo,
                usNameOfOKAYInvokeMethodPointedTo)
QKT_LOOKUP_NAME(GetNameOfOKAYInArgPointedTo, m_usListOfNamesOfOKAYInArgsPointedTo, usNameOfOKAYInArgPointedTo)

HRESULT QKTDialogElementContainer::SetValue(const CATUnicodeString& iusValue, unsigned char toWidget) {
  // The record is changed before the widget is written. If the widget call fails, the error is
  // returned but the new value stays in the record.
  m_usValue = iusValue;
  if (toWidget) QKT_CHECK_HR(SetWidgetValueString(iusValue), "SetWidgetValueString");
  return S_OK;
}

HRESULT QKTDialogElementContainer::SetValueSet(const CATListValCATUnicodeString& iValues, unsigned char toWidget) {
  // As in SetValue, the record already has the new values if one of the widget steps fails.
  m_ValueSet = iValues;
  if (toWidget) {
    CATUnicodeString usJoined;
    // The widget gets one string with a line per value, so A, B and C arrive as three lines, while
    // the record keeps them as separate entries.
    QKT_CHECK_HR(QKTStringUtil::ConvertListToString(iValues, "\n", &usJoined, '\0', '\0'),
                 "QKTStringUtil::ConvertListToString");
    QKT_CHECK_HR(SetWidgetValueString(usJoined), "SetWidgetValueString");
  }
  return S_OK;
}

HRESULT QKTDialogElementContainer::GetCorrespondingSchemaAttributePtr(QKTSchemaAttribute** ppSchemaAttribute) {
  // A field of the add-in's own attributes (qktFormAttribute) is defined among those.
  QKTSchema* pSchema = NULL;
  // The short-circuit fixes the order: the general lookup first, then the current schema's own
  // attributes. Only if both fail is the general lookup repeated with 1 as its last argument, and
  // the result of that call decides what the method returns.
  if (FAILED(QKTSchemaUtil::GetAttributePtr(m_usName, ppSchemaAttribute, 0)) &&
      (FAILED(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema)) || pSchema == NULL ||
       FAILED(pSchema->GetQktAttributePtr(m_usName, ppSchemaAttribute))))
    QKT_CHECK_HR(QKTSchemaUtil::GetAttributePtr(m_usName, ppSchemaAttribute, 1), "QKTSchemaUtil::GetAttributePtr");
  return S_OK;
}

void QKTDialogElementContainer::SetValueFromPreceedingDialog() {
  QKTFormAttrListCont* pForm = GetPreceedingForm();
  if (pForm == NULL) {
    QKT_TRACE("m_pPreceedingDialog == NULL");
    return;
  }
  CATListPtrQKTDialogElementContainer Elements;
  // A form whose frame is gone hands out no elements, and nothing is taken over.
  (void)pForm->GetListOfDialogElements(Elements);
  // The loop does not stop at the first match. If several fields have this name, a later one
  // overwrites what an earlier one gave.
  for (QKTDialogElementContainer* pOther : Elements) {
    if (pOther == NULL || pOther->m_usName != m_usName) continue;
    // A field without a data source leaves the present one in place instead of clearing it. The
    // setter adds a reference, so both records hold the container independently.
    if (pOther->m_pDataSourceContainer != NULL) SetDataSourceContainer(pOther->m_pDataSourceContainer);
    // The kind of the other field decides which members are taken over; the kind flags of this
    // record stay as they are. Only the record changes here, the widget is not written.
    if (pOther->IsSingleValue()) {
      m_usValue = pOther->m_usValue;
    } else if (pOther->IsValueSet()) {
      m_ValueSet = pOther->m_ValueSet;
    } else if (pOther->IsNameValueList()) {
      // A name-value list is spread over two members, so both have to be taken over together.
      m_NameValueListNames = pOther->m_NameValueListNames;
      m_ValueSet = pOther->m_ValueSet;
    }
  }
}

namespace {

// Gives the field's value to the in-argument by the field's value kind; a field that holds no
// single value and no value set gives none.
bool GiveValue(QKTDialogElementContainer* pField, QKTInArg* pInArg) {
  // The single value is tested first and wins if both flags are set.
  if (pField->IsSingleValue()) {
    pInArg->SetValue(pField->GetValue());
    return true;
  }
  if (pField->IsValueSet()) {
    pInArg->SetValueSet(pField->GetValueSet());
    return true;
  }
  // Callers turn this into a thrown error, so a field that is only a name-value list cannot feed
  // an in-argument.
  return false;
}

// The caller passes its own line, so that the error names the place where the value was refused
// and not this helper.
void ThrowWrongType(int iLine) { QKTThrowFailedCall(E_FAIL, "wrong type for DialogElementContainer", iLine, __FILE__); }

// The other in-arguments of a method take the values of their own fields.
void RefreshOtherInArgs(QKTInvokeMethodContainer* pInvMthCont, QKTInArg* pIA, bool ibOKAY) {
  const CATListPtrQKTInArg& InArgs = pInvMthCont->GetInArgs();
  // A sole argument is the one the caller has just filled, so there is nothing else to refresh.
  if (InArgs.Size() <= 1) return;
  for (int k = 1; k <= InArgs.Size(); k++) {
    QKTInArg* pChkInArg = InArgs[k];
    // A NULL entry is an error for an OKAY method, whereas for a data source method the next line
    // just skips it.
    if (ibOKAY) QKT_ASSERT_THROW(pChkInArg);
    if (pChkInArg == NULL || pChkInArg == pIA) continue;
    // The cast is unchecked: it relies on the stored value origin being a
    // QKTDialogElementContainer.
    QKTDialogElementContainer* pOrigin =
        static_cast<QKTDialogElementContainer*>(pChkInArg->GetDialogElementAsValueOrigin());
    // An argument that no field feeds keeps the value it has.
    if (pOrigin == NULL) continue;
    if (!GiveValue(pOrigin, pChkInArg)) ThrowWrongType(__LINE__);
  }
}

}  // namespace

// Errors do not reach the caller: they are shown, and the walk ends there. A failure in the data
// source part therefore also skips the OKAY part, while arguments already set and containers
// already appended stay as they are.
void QKTDialogElementContainer::SetInputArgumentsOfInvokeMethodsPointingTo(
    CATListPtrQKTDataSourceContainer* pListOfInvokeDataSourcesToRefresh) {
  QKTDebugUtil debug("QKTDialogElementContainer::SetInputArgumentsOfInvokeMethodsPointingTo", 0);
  CATTry {
    QKT_ASSERT_THROW(pListOfInvokeDataSourcesToRefresh);
    if (m_bPointsToDataSource) {
      // Each index up to this count needs an entry in all three data source lists; a missing one
      // ends the walk with an error.
      const int n = GetNumberOfDataSourcesPointedTo();
      for (int i = 1; i <= n; i++) {
        QKTDataSourceContainer* pDatSrcCont = NULL;
        QKT_CHECK_HR_THROW(GetDataSourceContainerPointingTo(i, &pDatSrcCont), "GetDataSourceContainerPointingTo");
        QKT_ASSERT_THROW(pDatSrcCont != NULL);
        QKTInvokeMethodContainer* pInvMthCont = NULL;
        QKT_CHECK_HR_THROW(GetDataSourceInvokeMethodPointingTo(i, &pInvMthCont), "GetDataSourceInvokeMethodPointingTo");
        QKT_ASSERT_THROW(pInvMthCont != NULL);
        QKTInArg* pIA = NULL;
        QKT_CHECK_HR_THROW(GetDataSourceInArgPointingTo(i, &pIA), "GetDataSourceInArgPointingTo");
        QKT_ASSERT_THROW(pIA != NULL);
        // The container is appended once per link and without a search, so a field that feeds two
        // arguments of one data source lists it twice. Entries the caller already had are kept.
        pListOfInvokeDataSourcesToRefresh->Append(pDatSrcCont);
        if (!GiveValue(this, pIA)) ThrowWrongType(__LINE__);
        // Take a method with arguments a, b and c where this field feeds b: b was set just above,
        // and a and c now get the current values of their own fields.
        RefreshOtherInArgs(pInvMthCont, pIA, false);
      }
    }
    if (m_bPointsToOKAY) {
      // The OKAY links follow the same pattern with their own three lists, but add nothing to the
      // list of data sources to refresh.
      const int m = GetNumberOfInvokeMethodPointers();
      for (int i = 1; i <= m; i++) {
        QKTOKAYContainer* pOKCont = NULL;
        QKT_CHECK_HR_THROW(GetOKAYContainerPointingTo(i, &pOKCont), "GetOKAYContainerPointingTo");
        QKT_ASSERT_THROW(pOKCont != NULL);
        QKTInvokeMethodContainer* pInvMthCont = NULL;
        QKT_CHECK_HR_THROW(GetOKAYInvokeMethodPointingTo(i, &pInvMthCont), "GetOKAYInvokeMethodPointingTo");
        QKT_ASSERT_THROW(pInvMthCont != NULL);
        QKTInArg* pIA = NULL;
        QKT_CHECK_HR_THROW(GetOKAYInArgPointingTo(i, &pIA), "GetOKAYInArgPointingTo");
        QKT_ASSERT_THROW(pIA != NULL);
        if (!GiveValue(this, pIA)) ThrowWrongType(__LINE__);
        RefreshOtherInArgs(pInvMthCont, pIA, true);
      }
    }
  }
  // The error is displayed and consumed here, so the caller gets no sign that the list or the
  // arguments may be incomplete.
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}
