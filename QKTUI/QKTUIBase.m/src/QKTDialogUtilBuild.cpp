// Building the elements of a schema form: frames, fields with their widgets, and the fields
// taken over from a preceding form.
#include <memory>

#include "CATDlgFrame.h"
#include "QKTDebugUtil.h"
#include "QKTDialogUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFormAttrListFrame.h"
#include "QKTSchemaDataSourcePointer.h"
#include "QKTSchemaFormAttr.h"
#include "QKTSchemaFormAttributesFromPreceedingForm.h"
#include "QKTSchemaFormElement.h"
#include "QKTSchemaFormFrame.h"
#include "QKTSchemaInArgPointer.h"
#include "QKTSchemaInvokeMethodPointer.h"
#include "QKTSchemaOKAYPointer.h"
#include "QKTSchemaUtil.h"

namespace {

// The configuration a form attribute gives its field; the mode is the caller's.
void Configure(QKTDialogElementContainer* pField, QKTSchemaFormAttr* pFormAttribute, const CATUnicodeString& iusMode,
               CATDlgFrame* pParentFrame, int iLine) {
  // The caller's mode is taken as it stands, because Build may have replaced the attribute's own
  // mode with "output" before calling.
  pField->SetMode(iusMode);
  pField->SetName(pFormAttribute->GetName());
  pField->SetEmbeddedObjAttr(pFormAttribute->GetEmbeddedObjAttr());
  pField->SetEmbeddedAttribute(pFormAttribute->GetEmbeddedAttr());
  const CATUnicodeString& usKey = pFormAttribute->GetDisplayName();
  // The display name is a key into the schema's message texts. An attribute without one is
  // labelled with its plain name.
  CATUnicodeString usLabel = usKey == "" ? pFormAttribute->GetName() : QKTSchemaUtil::GetCurrentSchemaNlsString(usKey);
  // The blank becomes part of the stored display name, so "Rev" is kept as "Rev ".
  // GetDateEditorAttrValue strips it again before it puts the name into a message.
  usLabel += " ";
  pField->SetDisplayName(usLabel);
  pField->SetEntryAllowed(pFormAttribute->GetEntryAllowed());
  // Both lengths start at 0 so that the field gets defined numbers whatever the call writes.
  int iVisible = 0, iAllowed = 0;
  pFormAttribute->GetVisibleAndAllowedLength(&iVisible, &iAllowed);
  pField->SetVisibleAndAllowedLength(iVisible, iAllowed);
  pField->SetRequired(pFormAttribute->IsRequired() ? 1 : 0);
  pField->SetDisplayOnly(pFormAttribute->IsDisplayOnly() ? 1 : 0);
  pField->SetDialogLinePosition(iLine);
  pField->SetParentFrame(pParentFrame);
}

// The names of the in-arguments the attribute's value goes to.
HRESULT RecordPointers(QKTDialogElementContainer* pField, QKTSchemaFormAttr* pFormAttribute) {
  // An attribute that feeds no method leaves the record without pointer names, and that counts as
  // success.
  if (!pFormAttribute->IsInputForMethod()) return S_OK;
  // Pointers are counted from 1. One round appends the data source, its invoke method and the
  // in-argument of the same pointer, so the three sets of names grow in step and must be appended
  // together.
  for (int i = 1; i <= pFormAttribute->GetSchemaDataSourcePointerCount(); i++) {
    QKTSchemaDataSourcePointer* pSchemaDataSourcePointer = NULL;
    (void)pFormAttribute->GetSchemaDataSourcePointer(i, &pSchemaDataSourcePointer);
    // The result of the getter is dropped, so this check on the pointer, which was set to NULL
    // beforehand, is what notices a pointer that could not be had.
    QKT_ASSERT(pSchemaDataSourcePointer != NULL);
    pField->AppendNameOfDataSourcePointedTo(pSchemaDataSourcePointer->GetName());
    pField->SetPointsToDataSource();
    QKTSchemaInvokeMethodPointer* pSchemaInvokeMethodPointer = pSchemaDataSourcePointer->GetInvokeMethodPointer();
    QKT_ASSERT(pSchemaInvokeMethodPointer != NULL);
    pField->AppendNameOfDataSourceInvokeMethodPointedTo(pSchemaInvokeMethodPointer->GetName());
    QKTSchemaInArgPointer* pSchemaInArgPointer = pSchemaInvokeMethodPointer->GetInArgPointer();
    QKT_ASSERT(pSchemaInArgPointer != NULL);
    pField->AppendNameOfDataSourceInArgPointedTo(pSchemaInArgPointer->GetName());
  }
  // The same walk for the OKAY pointers, which carry an invoke method and its in-argument but no
  // data source name. An attribute may have pointers of both kinds, so this loop runs after the
  // first one and not instead of it.
  for (int i = 1; i <= pFormAttribute->GetSchemaOKAYPointerCount(); i++) {
    QKTSchemaOKAYPointer* pSchemaOKAYPointer = NULL;
    (void)pFormAttribute->GetSchemaOKAYPointer(i, &pSchemaOKAYPointer);
    QKT_ASSERT(pSchemaOKAYPointer != NULL);
    pField->SetPointsToOKAY();
    QKTSchemaInvokeMethodPointer* pSchemaInvokeMethodPointer = pSchemaOKAYPointer->GetSchemaInvokeMethodPointer();
    QKT_ASSERT(pSchemaInvokeMethodPointer != NULL);
    pField->AppendNameOfOKAYInvokeMethodPointedTo(pSchemaInvokeMethodPointer->GetName());
    QKTSchemaInArgPointer* pSchemaInArgPointer = pSchemaInvokeMethodPointer->GetInArgPointer();
    QKT_ASSERT(pSchemaInArgPointer != NULL);
    pField->AppendNameOfOKAYInArgPointedTo(pSchemaInArgPointer->GetName());
  }
  return S_OK;
}

// Adds one schema element to pParentFrame at row ioLineCounter and appends a record for each field
// made to the list. A frame calls this function again for its elements; an attribute gives one
// field; a preceding-form element gives one field for each of its attributes. The counter is moved
// past the rows used, so the caller can pass the same variable for the next element.
HRESULT Build(QKTSchemaFormElement* pFormElement, CATDlgFrame* pParentFrame, int& ioLineCounter,
              CATListPtrQKTDialogElementContainer* pListOfDialogElements, const QKTIPdmNode_var& ispIPdmNode,
              bool ibRelogin) {
  QKT_ASSERT(pListOfDialogElements != NULL);
  QKT_ASSERT(pFormElement != NULL);
  if (pFormElement->IsFrame()) {
    QKTSchemaFormFrame* pSchemaFormFrame = NULL;
    QKT_CHECK_HR(pFormElement->GetFrameElement(&pSchemaFormFrame), "pFormElement->GetFrameElement");
    QKT_ASSERT(pSchemaFormFrame != NULL);
    const CATUnicodeString usTitle = QKTSchemaUtil::GetCurrentSchemaNlsString(pSchemaFormFrame->GetDisplayName());
    CATDlgFrame* pFrame = new CATDlgFrame(pParentFrame, CATString(usTitle.ConvertToChar()), 1);
    // The frame takes a single row of its parent however many fields it holds. With the counter at
    // 2 and three fields inside, the frame sits on row 2, the parent goes on at row 3, and the
    // fields take rows 0 to 2 of the frame's own grid.
    pFrame->SetGridConstraints(ioLineCounter, 0, 1, 1, 30);
    ioLineCounter++;
    int iInnerLine = 0;
    for (int i = 1; i <= pSchemaFormFrame->GetFormElementCount(); i++) {
      QKTSchemaFormElement* pFrameElement = NULL;
      QKT_CHECK_HR(pSchemaFormFrame->GetFormElementPtr(i, &pFrameElement), "pSchemaFormFrame->GetFormElementPtr");
      QKT_ASSERT(pFrameElement != NULL);
      // The list and the relogin flag are handed down unchanged, so fields of nested frames land
      // in the same flat list in schema order. The node is not handed down: outside a relogin, a
      // field inside a frame keeps the mode the schema gives it.
      const HRESULT hr =
          Build(pFrameElement, pFrame, iInnerLine, pListOfDialogElements, QKTIPdmNode_var(), ibRelogin);
      // Both branches make the same check; they differ in the name reported for the failing step.
      if (ibRelogin) {
        QKT_CHECK_HR(hr, "BuildDialogElementForRelogin");
      } else {
        QKT_CHECK_HR(hr, "BuildDialogElement");
      }
    }
    return S_OK;
  }
  if (pFormElement->IsAttribute() || pFormElement->IsQktAttribute()) {
    QKTSchemaFormAttr* pFormAttribute = NULL;
    QKT_CHECK_HR(pFormElement->GetAttributeElement(&pFormAttribute), "pFormElement->GetAttributeElement");
    QKT_ASSERT(pFormAttribute != NULL);
    // The record is held by the unique_ptr until it is appended, so leaving the function early
    // because of a failed step deletes it and the list never holds a half-built field.
    std::unique_ptr<QKTDialogElementContainer> pField(new QKTDialogElementContainer());
    pField->SetWidgetType(pFormAttribute->GetWidgetType());
    CATUnicodeString usMode = pFormAttribute->GetMode();
    // In a relogin, any field but QKTLoginPassword is turned to "output", whatever its schema
    // mode. Otherwise it is the presence of a node that turns the field to "output"; without a
    // node the schema mode stays.
    if (ibRelogin ? pFormAttribute->GetName() != "QKTLoginPassword" : !!ispIPdmNode) usMode = "output";
    Configure(pField.get(), pFormAttribute, usMode, pParentFrame, ioLineCounter);
    pField->SetDataSourceName(pFormAttribute->GetDataSourceName());
    // The pointer names are recorded before the widget is made, because CreateAndPositionWidget
    // gets its knowledge of the field from this record.
    QKT_CHECK_HR(RecordPointers(pField.get(), pFormAttribute), "RecordPointers");
    QKT_CHECK_HR(QKTDialogUtil::CreateAndPositionWidget(pField.get(), ibRelogin ? QKTIPdmNode_var() : ispIPdmNode),
                 "CreateAndPositionWidget");
    // The list takes over the bare pointer here. Nothing after this line may fail or delete the
    // record through pField, which is now empty.
    pListOfDialogElements->Append(pField.release());
    // The row is used up once the widget stands; a failed field does not move the counter.
    ioLineCounter++;
    return S_OK;
  }
  if (pFormElement->IsFromPreceedingForm()) {
    QKTSchemaFormAttributesFromPreceedingForm* pFrmPrcdngForm = NULL;
    QKT_CHECK_HR(pFormElement->GetFromPreceedingFormElement(&pFrmPrcdngForm),
                 "pFormElement->GetFromPreceedingFormElement");
    QKT_ASSERT(pFrmPrcdngForm != NULL);
    // One schema element can fill several rows here: three attributes starting at row 4 take rows
    // 4, 5 and 6 and leave the counter at 7.
    for (int i = 1; i <= pFrmPrcdngForm->GetFormAttributeCount(); i++) {
      QKTSchemaFormAttr* pPreceedingFormAttr = NULL;
      QKT_CHECK_HR(pFrmPrcdngForm->GetFormAttributePtr(i, &pPreceedingFormAttr), "pFrmPrcdngForm->GetFormAttributePtr");
      QKT_ASSERT(pPreceedingFormAttr != NULL);
      std::unique_ptr<QKTDialogElementContainer> pField(new QKTDialogElementContainer());
      // The widget type is fixed here and not read from the attribute, so GetAllAttributes later
      // reads these fields with GetSingleLineEditorAttrValue.
      pField->SetWidgetType("SingleLineEditor");
      Configure(pField.get(), pPreceedingFormAttr, pPreceedingFormAttr->GetMode(), pParentFrame, ioLineCounter);
      QKT_ASSERT(pParentFrame);
      // Inside a schema frame, or in a frame that shows no form, there is no preceding form:
      // the fields are built empty.
      QKTFormAttrListFrame* pFormAttrListFrame = dynamic_cast<QKTFormAttrListFrame*>(pParentFrame);
      if (pFormAttrListFrame) pField->SetPreceedingForm(pFormAttrListFrame->GetPreceedingForm());
      // This call has no argument and works from the record, so the preceding form has to be set
      // before it.
      pField->SetValueFromPreceedingDialog();
      QKT_CHECK_HR(RecordPointers(pField.get(), pPreceedingFormAttr), "RecordPointers");
      QKT_CHECK_HR(QKTDialogUtil::CreateAndPositionWidget(pField.get(), QKTIPdmNode_var()), "CreateAndPositionWidget");
      // This waits until the widget has been created. The editor may then show a display text
      // while the record holds the value behind it, a difference that GetSingleLineEditorAttrValue
      // takes care to keep.
      pField->SetDisplayValueFromPreceedingDialog();
      pListOfDialogElements->Append(pField.release());
      ioLineCounter++;
    }
    return S_OK;
  }
  // An element of none of these kinds adds no field, uses no row and is no error.
  return S_OK;
}

}  // namespace

// The ordinary build: a valid ispIPdmNode turns the attribute fields placed directly in
// pParentFrame to "output" and is passed on to their widgets.
HRESULT QKTDialogUtil::BuildDialogElement(QKTSchemaFormElement* pFormElement, CATDlgFrame* pParentFrame,
                                          int& ioLineCounter, CATListPtrQKTDialogElementContainer* pListOfDialogElements,
                                          const QKTIPdmNode_var& ispIPdmNode) {
  QKTDebugUtil debug("QKTDialogUtil::BuildDialogElement", 0);
  return Build(pFormElement, pParentFrame, ioLineCounter, pListOfDialogElements, ispIPdmNode, false);
}

// The build for a repeated login: no node is involved, and the fields shown are the same ones,
// with the password field alone keeping its schema mode.
HRESULT QKTDialogUtil::BuildDialogElementForRelogin(QKTSchemaFormElement* pFormElement, CATDlgFrame* pParentFrame,
                                                    int& ioLineCounter,
                                                    CATListPtrQKTDialogElementContainer* pListOfDialogElements) {
  QKTDebugUtil debug("QKTDialogUtil::BuildDialogElementForRelogin", 0);
  return Build(pFormElement, pParentFrame, ioLineCounter, pListOfDialogElements, QKTIPdmNode_var(), true);
}
