// Bringing a field's widget and value in line with its data source after the data source's
// server method ran again.
#include "CATDlgCombo.h"
#include "CATDlgEditor.h"
#include "CATDlgRadioButton.h"
#include "CATDlgSelectorList.h"
#include "QKTDataSourceContainer.h"
#include "QKTDebugUtil.h"
#include "QKTDialogUtil.h"
#include "QKTFailureChecks.h"
#include "QKTInvokeMethodContainer.h"
#include "QKTOutArg.h"

namespace {

const CATUnicodeString* MethodType(QKTDataSourceContainer* pSource) {
  if (!pSource->IsInvokeMethod() || pSource->GetInvokeMethod() == NULL) return NULL;
  QKTOutArg* pOut = pSource->GetInvokeMethod()->GetOutArg();
  return pOut ? &pOut->GetType() : NULL;
}
bool Gives(QKTDataSourceContainer* pSource, const char* iType) {
  const CATUnicodeString* pType = MethodType(pSource);
  return pType && *pType == iType;
}

CATListValCATUnicodeString RefreshLines(QKTDialogElementContainer* pField, QKTDataSourceContainer* pSource) {
  CATListValCATUnicodeString RefreshLines;
  if (!pField->GetRequired()) RefreshLines.Append("");
  RefreshLines.Append(pSource->GetValueSetDisplayNames());
  return RefreshLines;
}

// The value of a refilled list's first line: empty when the list starts with the empty line of
// a field that is not required, else the name of the method's first choice.
CATUnicodeString FirstLineValue(QKTDialogElementContainer* pField, QKTDataSourceContainer* pSource) {
  CATListValCATUnicodeString& Names = pSource->GetValueSetNames();
  return !pField->GetRequired() || Names.Size() == 0 ? CATUnicodeString() : Names[1];
}

bool SameTexts(CATDialog* pFrame, const CATListValCATUnicodeString& iTexts) {
  if (pFrame->GetChildCount() != iTexts.Size()) return false;
  for (int c = 0; c < pFrame->GetChildCount(); c++)
    if (pFrame->GetChild(c)->GetDisplayedTitle() != iTexts[c + 1]) return false;
  return true;
}

}  // namespace

HRESULT QKTDialogUtil::ModifyWidgetValues(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::ModifyWidgetValues", 0);
  QKT_ASSERT(pDialogElementContainer != NULL);
  if (pDialogElementContainer->GetDataSourceContainer() == NULL) return S_OK;
  const CATUnicodeString usType = pDialogElementContainer->GetWidgetType();
  if (usType == "SingleLineEditor" || usType == "Date") {
    QKT_CHECK_HR(ModifySingleLineEditor(pDialogElementContainer), "QKTDialogUtil::ModifySingleLineEditor");
  } else if (usType == "MultiLineEditor") {
    QKT_CHECK_HR(ModifyMultiLineEditor(pDialogElementContainer), "QKTDialogUtil::ModifyMultiLineEditor");
  } else if (usType == "ComboBox") {
    QKT_CHECK_HR(ModifyComboBox(pDialogElementContainer), "QKTDialogUtil::ModifyComboBox");
  } else if (usType == "SingleSelectorList") {
    QKT_CHECK_HR(ModifySingleSelectorList(pDialogElementContainer), "QKTDialogUtil::ModifySingleSelectorList");
  } else if (usType == "MultiSelectorList") {
    QKT_CHECK_HR(ModifyMultiSelectorList(pDialogElementContainer), "QKTDialogUtil::ModifyMultiSelectorList");
  } else if (usType == "RadioButtons") {
    QKT_CHECK_HR(ModifyRadioButtons(pDialogElementContainer), "QKTDialogUtil::ModifyRadioButtons");
  } else {
    QKT_RETURN_FAIL;
  }
  return S_OK;
}

HRESULT QKTDialogUtil::ModifySingleLineEditor(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::ModifySingleLineEditor", 0);
  QKT_ASSERT(pDialogElementContainer);
  CATDlgEditor* pEditor = dynamic_cast<CATDlgEditor*>(pDialogElementContainer->GetDialogElement());
  QKT_ASSERT(pEditor != NULL);
  QKTDataSourceContainer* pDataSourceContainer = pDialogElementContainer->GetDataSourceContainer();
  QKT_ASSERT(pDataSourceContainer);
  if (MethodType(pDataSourceContainer)) {
    if (!Gives(pDataSourceContainer, "GenericString")) QKT_RETURN_FAIL;
    pEditor->SetText(pDataSourceContainer->GetSingleValue(), 0);
    pDialogElementContainer->SetValue(pDataSourceContainer->GetSingleValue(), 0);
    return S_OK;
  }
  // The editor's text becomes the value as its reader takes it: an editor that shows a
  // choice's display text keeps the choice's value.
  unsigned char bFilled = 1;
  QKT_CHECK_HR(GetSingleLineEditorAttrValue(pDialogElementContainer, &bFilled), "GetSingleLineEditorAttrValue");
  return S_OK;
}

HRESULT QKTDialogUtil::ModifyMultiLineEditor(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::ModifyMultiLineEditor", 0);
  QKT_ASSERT(pDialogElementContainer);
  CATDlgEditor* pEditor = dynamic_cast<CATDlgEditor*>(pDialogElementContainer->GetDialogElement());
  QKT_ASSERT(pEditor != NULL);
  QKTDataSourceContainer* pDataSourceContainer = pDialogElementContainer->GetDataSourceContainer();
  QKT_ASSERT(pDataSourceContainer != NULL);
  if (Gives(pDataSourceContainer, "GenericString")) {
    pEditor->SetLine(pDataSourceContainer->GetSingleValue(), -1);
    pEditor->SetVisibleTextHeight(2);
    pDialogElementContainer->SetValue(pDataSourceContainer->GetSingleValue(), 0);
  } else if (Gives(pDataSourceContainer, "GenericSimpleList")) {
    CATListValCATUnicodeString Names = pDataSourceContainer->GetValueSetDisplayNames();
    // Every old line goes (the host moves later lines up), then the new lines come in order.
    pEditor->ClearLine(-1);
    for (int i = 1; i <= Names.Size(); i++) pEditor->SetLine(Names[i], -1);
    // The lines show the display texts; the field holds the names.
    pDialogElementContainer->SetValueSet(pDataSourceContainer->GetValueSetNames(), 0);
  } else if (MethodType(pDataSourceContainer)) {
    QKT_RETURN_FAIL;
  } else {
    CATListValCATUnicodeString RefreshLines;
    for (int i = 0; i < pEditor->GetLineCount(); i++) {
      CATUnicodeString usLine;
      pEditor->GetLine(usLine, i);
      RefreshLines.Append(usLine);
    }
    pDialogElementContainer->SetValueSet(RefreshLines, 0);
  }
  return S_OK;
}

HRESULT QKTDialogUtil::ModifyComboBox(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::ModifyComboBox", 0);
  QKT_ASSERT(pDialogElementContainer);
  QKTDataSourceContainer* pDataSourceContainer = pDialogElementContainer->GetDataSourceContainer();
  QKT_ASSERT(pDataSourceContainer != NULL);
  if (Gives(pDataSourceContainer, "GenericSimpleList")) {
    CATDlgCombo* pCombo = dynamic_cast<CATDlgCombo*>(pDialogElementContainer->GetDialogElement());
    QKT_ASSERT(pCombo != NULL);
    CATListValCATUnicodeString Entries = RefreshLines(pDialogElementContainer, pDataSourceContainer);
    pCombo->ClearLine();
    for (int i = 0; i < Entries.Size(); i++) pCombo->SetLine(Entries[i + 1], i, 64);
    // As after the build: the first line chosen, the field holding the name it stands for.
    if (Entries.Size() > 0) {
      pCombo->SetSelect(0, 0);
      pDialogElementContainer->SetValue(FirstLineValue(pDialogElementContainer, pDataSourceContainer), 0);
    }
    return S_OK;
  }
  if (!MethodType(pDataSourceContainer) && (pDataSourceContainer->IsValueSet() || pDataSourceContainer->IsBooleanValueSet()))
    return S_OK;
  QKT_RETURN_FAIL;
}

HRESULT QKTDialogUtil::ModifySingleSelectorList(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::ModifySingleSelectorList", 0);
  QKT_ASSERT(pDialogElementContainer);
  QKTDataSourceContainer* pDataSourceContainer = pDialogElementContainer->GetDataSourceContainer();
  QKT_ASSERT(pDataSourceContainer != NULL);
  if (Gives(pDataSourceContainer, "GenericSimpleList")) {
    CATDlgSelectorList* pList = dynamic_cast<CATDlgSelectorList*>(pDialogElementContainer->GetDialogElement());
    QKT_ASSERT(pList != NULL);
    CATListValCATUnicodeString Entries = RefreshLines(pDialogElementContainer, pDataSourceContainer);
    // The list shows exactly the method's new choices, the first line chosen as after the build.
    pList->ClearLine(-1);
    for (int i = 0; i < Entries.Size(); i++) pList->SetLine(Entries[i + 1], i, 64);
    if (Entries.Size() > 0) {
      const int iFirst = 0;
      pList->SetSelect(&iFirst, 1, 0);
    }
    // The field holds what the list now shows, so the methods it feeds get that value, not the
    // one it held before the refill.
    pDialogElementContainer->SetValue(FirstLineValue(pDialogElementContainer, pDataSourceContainer), 0);
    return S_OK;
  }
  if (!MethodType(pDataSourceContainer) && (pDataSourceContainer->IsValueSet() || pDataSourceContainer->IsBooleanValueSet()))
    return S_OK;
  QKT_RETURN_FAIL;
}

HRESULT QKTDialogUtil::ModifyMultiSelectorList(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::ModifyMultiSelectorList", 0);
  QKT_ASSERT(pDialogElementContainer);
  QKTDataSourceContainer* pDataSourceContainer = pDialogElementContainer->GetDataSourceContainer();
  if (pDataSourceContainer == NULL) QKT_RETURN_FAIL;
  if (Gives(pDataSourceContainer, "GenericSimpleList")) {
    CATDlgSelectorList* pList = dynamic_cast<CATDlgSelectorList*>(pDialogElementContainer->GetDialogElement());
    QKT_ASSERT(pList != NULL);
    CATListValCATUnicodeString Entries = RefreshLines(pDialogElementContainer, pDataSourceContainer);
    // The old lines go, the new ones come: a list never keeps choices the method no longer gives.
    pList->ClearLine(-1);
    for (int i = 0; i < Entries.Size(); i++) pList->SetLine(Entries[i + 1], i, 64);
    return S_OK;
  }
  if (!MethodType(pDataSourceContainer) && pDataSourceContainer->IsValueSet()) return S_OK;
  QKT_RETURN_FAIL;
}

HRESULT QKTDialogUtil::ModifyRadioButtons(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::ModifyRadioButtons", 0);
  QKT_ASSERT(pDialogElementContainer);
  CATDialog* pRadioButtonFrame = pDialogElementContainer->GetDialogElement();
  QKT_ASSERT(pRadioButtonFrame != NULL);
  QKTDataSourceContainer* pDataSourceContainer = pDialogElementContainer->GetDataSourceContainer();
  QKT_ASSERT(pDataSourceContainer != NULL);
  CATListValCATUnicodeString& DisplayNames = pDataSourceContainer->GetValueSetDisplayNames();
  CATListValCATUnicodeString& Names = pDataSourceContainer->GetValueSetNames();
  if (Gives(pDataSourceContainer, "GenericSimpleList") && !SameTexts(pRadioButtonFrame, DisplayNames)) {
    // The method gave other choices: the buttons are made anew, one per choice, the first one
    // switched on as after the build, and the field holds its value.
    const bool bOutput = pDialogElementContainer->GetMode() == "output";
    while (pRadioButtonFrame->GetChildCount() > 0) CATDialog::Destroy(pRadioButtonFrame->GetChild(0));
    for (int n = 1; n <= DisplayNames.Size(); n++) {
      CATDlgRadioButton* pButton = new CATDlgRadioButton(pRadioButtonFrame, CATString(DisplayNames[n].ConvertToChar()), 0);
      pButton->SetGridConstraints(n, 0, 1, 1, 30);
      if (bOutput) pButton->SetSensitivity(16);
      if (n == 1) pButton->SetState(0x40000, 0);
    }
    pDialogElementContainer->SetValue(Names.Size() > 0 ? Names[1] : CATUnicodeString(), 0);
    return S_OK;
  }
  if (DisplayNames.Size() != pRadioButtonFrame->GetChildCount()) QKT_RETURN_FAIL;
  // The button switched on gives the value of its choice, as reading the buttons does, not the
  // text it shows.
  for (int c = 0; c < pRadioButtonFrame->GetChildCount(); c++) {
    CATDlgRadioButton* pButton = dynamic_cast<CATDlgRadioButton*>(pRadioButtonFrame->GetChild(c));
    QKT_ASSERT(pButton);
    if (pButton->GetState() == 0x40000) {
      pDialogElementContainer->SetValue(c + 1 <= Names.Size() ? Names[c + 1] : DisplayNames[c + 1], 0);
      return S_OK;
    }
  }
  QKT_RETURN_FAIL;
}
