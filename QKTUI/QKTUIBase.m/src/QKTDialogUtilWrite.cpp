// Writing the values of field records into their widgets.
#include <vector>

#include "CATDlgCheckButton.h"
#include "CATDlgCombo.h"
#include "CATDlgEditor.h"
#include "CATDlgMultiList.h"
#include "CATDlgRadioButton.h"
#include "CATDlgSelectorList.h"
#include "QKTDataSourceContainer.h"
#include "QKTDataSourceUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDialogUtil.h"
#include "QKTFailureChecks.h"
#include "QKTInvokeMethodContainer.h"
#include "QKTMessageUtil.h"
#include "QKTOutArg.h"
#include "QKTPromptUtil.h"

namespace {

// Position (1-based) of the first value-set name equal to the value, or 0.
int PositionOf(QKTDataSourceContainer* pSource, const CATUnicodeString& iusValue) {
  // The list is counted from 1, which leaves 0 free to mean "not found". The comparison uses the
  // internal names, not the display texts, so a caller must pass the stored value and not what the
  // user sees.
  CATListValCATUnicodeString& Names = pSource->GetValueSetNames();
  for (int i = 1; i <= Names.Size(); i++)
    if (Names[i] == iusValue) return i;
  return 0;
}

// Translates a stored value into the text at the same position of the display list. The result is
// empty when the value is unknown, and also when the display list is shorter: with names a, b and
// the single display text Alpha, "b" has position 2, which is beyond size 1, so an empty string
// comes back.
CATUnicodeString DisplayNameOf(QKTDataSourceContainer* pSource, const CATUnicodeString& iusValue) {
  const int i = PositionOf(pSource, iusValue);
  CATListValCATUnicodeString& DisplayNames = pSource->GetValueSetDisplayNames();
  return (i > 0 && i <= DisplayNames.Size()) ? DisplayNames[i] : CATUnicodeString();
}

// Turns a 1-based list position into a 0-based widget row. An optional field has an empty row 0
// before its choices, so position 3 is row 3 there, but row 2 in a required field. Pass only
// positions of 1 or more: 0 would give -1 for a required field, which is why callers test the
// result of PositionOf first.
int RowOf(QKTDialogElementContainer* pField, int iPosition) {
  return pField->GetRequired() ? iPosition - 1 : iPosition;
}

}  // namespace

// Stores the value in the field record and then shows it in the widget, choosing the way by widget
// type. It covers only the editors, the combo box and the single check box; the list, radio button
// and multiple check box types end in the failure at the bottom.
HRESULT QKTDialogElementContainer::SetWidgetValueString(const CATUnicodeString& iusValue) {
  QKTDebugUtil debug("QKTDialogElementContainer::SetWidgetValueString", 0);
  QKT_TRACE("Setting value [" + iusValue + "] to widget [" + m_usName + "]([" + m_usDisplayName + "])");
  // The record is changed before the widget is looked at, so it holds the new value even when the
  // method later fails or the combo box cannot show it.
  m_usValue = iusValue;
  if (m_usWidgetType == "SingleLineEditor" || m_usWidgetType == "Date" || m_usWidgetType == "MultiLineEditor") {
    CATDlgEditor* pEditor = dynamic_cast<CATDlgEditor*>(m_pDialogElement);
    QKT_ASSERT(pEditor != NULL);
    pEditor->SetText(iusValue, 0);
    return S_OK;
  }
  if (m_usWidgetType == "ComboBox") {
    CATDlgCombo* pCombo = dynamic_cast<CATDlgCombo*>(m_pDialogElement);
    QKT_ASSERT(pCombo != NULL);
    bool bFoundValueInList = false;
    // Only a plain value set is searched here. With another kind of source, or none, the flag
    // stays false and the value is handled as free text below.
    if (m_pDataSourceContainer && m_pDataSourceContainer->IsValueSet()) {
      CATListValCATUnicodeString Names = m_pDataSourceContainer->GetValueSetNames();
      CATListValCATUnicodeString DisplayNames = m_pDataSourceContainer->GetValueSetDisplayNames();
      // The loop is bounded by the names but also reads the display text at the same index, so the
      // two lists must have equal length.
      QKT_ASSERT(Names.Size() == DisplayNames.Size());
      for (int i = 1; i <= Names.Size(); i++) {
        if (Names[i] != iusValue) continue;
        // The line of this position, not the first line of its text: two choices may share one.
        pCombo->SetSelect(RowOf(this, i), 1);
        QKT_TRACE("QKTDialogElementContainer::SetWidgetValueString (combo box) -> selected display value [" +
                  DisplayNames[i] + "]");
        bFoundValueInList = true;
      }
    }
    // The selected line already shows the choice, so the free text step is left out; SetField
    // would replace the display text with the internal value.
    if (bFoundValueInList) return S_OK;
    QKT_TRACE("QKTDialogElementContainer::SetWidgetValueString (combo box) -> bFoundValueInList == FALSE");
    // Free text goes into the field only where the record allows entry. Otherwise the combo box is
    // left as it was and the call still returns S_OK, so success does not prove that the widget
    // shows the value.
    if (m_usEntryAllowed == "true") {
      QKT_TRACE("QKTDialogElementContainer::SetWidgetValueString (combo box) -> setting value to internal string [" +
                iusValue + "]");
      pCombo->SetField(iusValue);
    } else {
      QKT_TRACE("QKTDialogElementContainer::SetWidgetValueString (combo box) -> internal string value [" + iusValue +
                "] could not be set to widget");
    }
    return S_OK;
  }
  if (m_usWidgetType == "SingleCheckBox") {
    CATDlgCheckButton* pCheckButton = dynamic_cast<CATDlgCheckButton*>(m_pDialogElement);
    QKT_ASSERT(pCheckButton != NULL);
    // Three spellings count for each state and the comparison is exact: "1" checks the box, "0"
    // clears it, while "TRUE" or an empty string leaves the box alone and fails.
    if (iusValue == "+" || iusValue == "1" || iusValue == "true") {
      pCheckButton->SetState(0x40000, 1);
    } else if (iusValue == "-" || iusValue == "0" || iusValue == "false") {
      pCheckButton->SetState(0x80000, 1);
    } else {
      QKT_RETURN_FAIL;
    }
    return S_OK;
  }
  QKT_TRACE("QKTDialogElementContainer::SetWidgetValueString -> unknown widget type \"" + m_usWidgetType + "\" !");
  QKT_RETURN_FAIL;
}

// Shows the value of the record as plain text for fields whose widget is really an editor,
// whatever their widget type says. It returns nothing, so a field of another type or with another
// widget is passed over silently.
void QKTDialogElementContainer::SetDisplayValueFromPreceedingDialog() {
  if (m_usWidgetType != "SingleSelectTable" && m_usWidgetType != "SingleSelectorList" && m_usWidgetType != "ComboBox" &&
      m_usWidgetType != "SingleLineEditor")
    return;
  CATDlgEditor* pEditor = dynamic_cast<CATDlgEditor*>(m_pDialogElement);
  if (pEditor == NULL) return;
  QKTDataSourceContainer* pSource = m_pDataSourceContainer;
  // The null test must come first, because the later branches call the source. With no source, or
  // one that is an invoke method, there is no display text to look up here and the stored value is
  // shown unchanged.
  if (pSource == NULL || pSource->IsInvokeMethod()) {
    pEditor->SetText(m_usValue, 0);
  } else if (pSource->IsSingleValue()) {
    // The text comes from the source here, and m_usValue plays no part.
    pEditor->SetText(pSource->GetSingleValueDisplay(), 0);
  } else if (pSource->IsValueSet() || pSource->IsBooleanValueSet()) {
    // A choice shows its display text (the editor's reader turns it back into the value); a
    // value that no choice holds shows itself, so that it is neither hidden nor lost.
    const int i = PositionOf(pSource, m_usValue);
    // The upper bound guards against a display list shorter than the name list; such a position
    // shows the stored value, like an unknown one.
    if (i > 0 && i <= pSource->GetValueSetDisplayNames().Size())
      pEditor->SetText(pSource->GetValueSetDisplayNames()[i], 0);
    else
      pEditor->SetText(m_usValue, 0);
  }
}

HRESULT QKTDialogUtil::SetSingleLineEditorAttrValue(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::SetSingleLineEditorAttrValue", 0);
  QKT_ASSERT(pDialogElementContainer);
  CATDlgEditor* pDialogEditor = dynamic_cast<CATDlgEditor*>(pDialogElementContainer->GetDialogElement());
  QKT_ASSERT(pDialogEditor != NULL);
  pDialogEditor->SetText(pDialogElementContainer->GetValue(), 1);
  // The text is read back to detect a widget that did not take the value unchanged. A difference
  // is only traced: the call still succeeds and the record keeps its own value.
  if (pDialogEditor->GetText() != pDialogElementContainer->GetValue())
    QKT_TRACE("QKTDialogUtil::SetSingleLineEditorAttrValue -> different !");
  return S_OK;
}

// Writes the value set of the field into the editor, one entry per line, in list order.
HRESULT QKTDialogUtil::SetMultiLineEditorAttrValues(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::SetMultiLineEditorAttrValues", 0);
  QKT_ASSERT(pDialogElementContainer);
  CATDlgEditor* pDialogEditor = dynamic_cast<CATDlgEditor*>(pDialogElementContainer->GetDialogElement());
  QKT_ASSERT(pDialogEditor != NULL);
  // The loop below adds lines at the end, so without this step a second call would put the values
  // after the old ones.
  pDialogEditor->ClearLine(-1);
  CATListValCATUnicodeString& Values = pDialogElementContainer->GetValueSet();
  // A required field without values brings up a warning but is not a failure: the editor stays
  // empty, the loop has nothing to add and S_OK is returned.
  if (Values.Size() == 0 && pDialogElementContainer->GetRequired()) {
    CATError* pWarning = QKTMessageUtil::RequiredAttributeNotSetWarning(pDialogElementContainer->GetName());
    if (pWarning) {
      (void)QKTPromptUtil::PromptQktMessage(pWarning);
      // This method owns the warning it obtained and releases it only after the prompt has used
      // it.
      pWarning->Release();
    }
  }
  for (const CATUnicodeString& usLine : Values) pDialogEditor->SetLine(usLine, -1);
  return S_OK;
}

// Selects the row of the stored value and then writes the value into the field of the combo box.
// It does not fill in the lines, so the choices must already be there in the order of the source's
// names.
HRESULT QKTDialogUtil::SetComboBoxAttrValue(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::SetComboBoxAttrValue", 0);
  QKT_ASSERT(pDialogElementContainer);
  CATDlgCombo* pDialogComboBox = dynamic_cast<CATDlgCombo*>(pDialogElementContainer->GetDialogElement());
  QKT_ASSERT(pDialogComboBox != NULL);
  QKTDataSourceContainer* pDataSourceContainer = pDialogElementContainer->GetDataSourceContainer();
  QKT_ASSERT(pDataSourceContainer != NULL);
  // Three kinds of source can offer choices: a value set, a boolean value set, and an invoke
  // method whose out argument is a GenericSimpleList. The others fail before the widget is
  // touched. The null tests run from left to right, so a missing method or argument fails too.
  if (pDataSourceContainer->IsInvokeMethod()) {
    QKTInvokeMethodContainer* pMethod = pDataSourceContainer->GetInvokeMethod();
    if (!pMethod || !pMethod->GetOutArg() || pMethod->GetOutArg()->GetType() != "GenericSimpleList") QKT_RETURN_FAIL;
  } else if (!pDataSourceContainer->IsValueSet() && !pDataSourceContainer->IsBooleanValueSet()) {
    QKT_RETURN_FAIL;
  }
  const CATUnicodeString& usValue = pDialogElementContainer->GetValue();
  const int iPosition = PositionOf(pDataSourceContainer, usValue);
  // An optional field with the value at position 2 selects row 2, a required one row 1. An unknown
  // value selects row 0, which is only a passing state: SetField has to come after SetSelect, so
  // that the field ends up with the value and not with the text of the selected line.
  pDialogComboBox->SetSelect(iPosition > 0 ? RowOf(pDialogElementContainer, iPosition) : 0, 1);
  // The field shows the value itself, also one that no choice holds: the reader gives it back
  // as it is, so a form read without a change sends no other value. (Showing the first choice
  // instead would hand it to the next read as if the user had chosen it.)
  pDialogComboBox->SetField(usValue);
  return S_OK;
}

// Looks up the stored value among the source's names and reads the boolean at the same position.
// With names yes, no and booleans true, false, the value "yes" has position 1 and checks the box.
// A value not in the list, or one without a boolean beside it, clears it. The fixed spellings of
// SetWidgetValueString do not apply here.
HRESULT QKTDialogUtil::SetSingleCheckBoxAttrValue(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::SetSingleCheckBoxAttrValue", 0);
  QKT_ASSERT(pDialogElementContainer);
  CATDlgCheckButton* pDialogCheckBox = dynamic_cast<CATDlgCheckButton*>(pDialogElementContainer->GetDialogElement());
  QKT_ASSERT(pDialogCheckBox != NULL);
  QKTDataSourceContainer* pDataSourceContainer = pDialogElementContainer->GetDataSourceContainer();
  QKT_ASSERT(pDataSourceContainer != NULL);
  const int i = PositionOf(pDataSourceContainer, pDialogElementContainer->GetValue());
  CATListValCATUnicodeString& Booleans = pDataSourceContainer->GetBooleanValues();
  const bool bChecked = i > 0 && i <= Booleans.Size() && Booleans[i] == "true";
  pDialogCheckBox->SetState(bChecked ? 0x40000 : 0x80000, 1);
  return S_OK;
}

// Links values to boxes through text: the stored value is translated to its display text, which is
// compared with the name of each child widget. The boxes must therefore be named after the display
// texts of the source.
HRESULT QKTDialogUtil::SetCheckBoxesAttrValues(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::SetCheckBoxesAttrValues", 0);
  QKT_ASSERT(pDialogElementContainer);
  CATDialog* pFrame = pDialogElementContainer->GetDialogElement();
  QKT_ASSERT(pFrame != NULL);
  QKTDataSourceContainer* pDataSourceContainer = pDialogElementContainer->GetDataSourceContainer();
  QKT_ASSERT(pDataSourceContainer != NULL);
  CATListValCATUnicodeString& Values = pDialogElementContainer->GetValueSet();
  // Children are counted from 0, the value list from 1. The frame is expected to hold nothing but
  // check buttons, unlike the radio button frame, where other children are skipped.
  for (int c = 0; c < pFrame->GetChildCount(); c++) {
    CATDlgCheckButton* pCheckBox = dynamic_cast<CATDlgCheckButton*>(pFrame->GetChild(c));
    QKT_ASSERT(pCheckBox);
    bool bChecked = false;
    for (int k = 1; k <= Values.Size() && !bChecked; k++)
      bChecked = DisplayNameOf(pDataSourceContainer, Values[k]) == pCheckBox->GetName().CastToCharPtr();
    // Both outcomes are written, so a box ticked earlier is cleared when its value is no longer in
    // the set.
    pCheckBox->SetState(bChecked ? 0x40000 : 0x80000, 1);
  }
  return S_OK;
}

// Finds the button named after the display text of the stored value and switches it on. The
// display text does not depend on the button, so it is worked out once before the loop.
HRESULT QKTDialogUtil::SetRadioButtonsAttrValue(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::SetRadioButtonsAttrValue", 0);
  QKT_ASSERT(pDialogElementContainer);
  CATDialog* pFrame = pDialogElementContainer->GetDialogElement();
  QKT_ASSERT(pFrame != NULL);
  QKTDataSourceContainer* pDataSourceContainer = pDialogElementContainer->GetDataSourceContainer();
  QKT_ASSERT(pDataSourceContainer != NULL);
  const CATUnicodeString usDisplay = DisplayNameOf(pDataSourceContainer, pDialogElementContainer->GetValue());
  for (int c = 0; c < pFrame->GetChildCount(); c++) {
    CATDlgRadioButton* pButton = dynamic_cast<CATDlgRadioButton*>(pFrame->GetChild(c));
    // DisplayNameOf answers an unknown value with an empty string; the test for it keeps such a
    // value from matching a button whose name is empty.
    if (pButton && usDisplay != "" && usDisplay == pButton->GetName().CastToCharPtr()) {
      pButton->SetState(0x40000, 1);
      return S_OK;
    }
  }
  // A value that no choice holds switches every button off: a button left on would be read as
  // the user's choice; with none on, the reader keeps the value.
  for (int c = 0; c < pFrame->GetChildCount(); c++) {
    CATDlgRadioButton* pButton = dynamic_cast<CATDlgRadioButton*>(pFrame->GetChild(c));
    // Only a button that is on gets a new state; the others are left untouched.
    if (pButton && pButton->GetState() == 0x40000) pButton->SetState(0x80000, 1);
  }
  return S_OK;
}

HRESULT QKTDialogUtil::SetSingleSelectorListAttrValue(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::SetSingleSelectorListAttrValue", 0);
  QKT_ASSERT(pDialogElementContainer);
  CATDlgSelectorList* pSingleSelectorList =
      dynamic_cast<CATDlgSelectorList*>(pDialogElementContainer->GetDialogElement());
  QKT_ASSERT(pSingleSelectorList != NULL);
  QKTDataSourceContainer* pDataSourceContainer = pDialogElementContainer->GetDataSourceContainer();
  QKT_ASSERT(pDataSourceContainer != NULL);
  // The old selection goes first, because the early return below relies on it to leave the list
  // with no row selected.
  pSingleSelectorList->ClearSelect();
  const CATUnicodeString& usValue = pDialogElementContainer->GetValue();
  const int i = PositionOf(pDataSourceContainer, usValue);
  // A value that no choice holds selects no row (the empty row only for the empty value of an
  // optional list): the reader keeps such a value as it is.
  if (i == 0 && (usValue != "" || pDialogElementContainer->GetRequired())) return S_OK;
  // For an optional list with choices a, b: "b" has position 2 and selects row 2, the empty value
  // selects the empty row 0, and "x" has already returned above. In a required list "b" selects
  // row 1.
  const int iRow = i > 0 ? RowOf(pDialogElementContainer, i) : 0;
  pSingleSelectorList->SetSelect(&iRow, 1, 1);
  return S_OK;
}

// Selects the rows of the stored values in one call. For choices a, b, c and values a, c the rows
// are 0 and 2 in a required list, and 1 and 3 in an optional one, where row 0 is the empty row.
HRESULT QKTDialogUtil::SetMultiSelectorListAttrValues(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::SetMultiSelectorListAttrValues", 0);
  QKT_ASSERT(pDialogElementContainer);
  CATDlgSelectorList* pMultiSelectorList =
      dynamic_cast<CATDlgSelectorList*>(pDialogElementContainer->GetDialogElement());
  QKT_ASSERT(pMultiSelectorList != NULL);
  QKTDataSourceContainer* pDataSourceContainer = pDialogElementContainer->GetDataSourceContainer();
  QKT_ASSERT(pDataSourceContainer != NULL);
  pMultiSelectorList->ClearSelect();
  CATListValCATUnicodeString& Values = pDialogElementContainer->GetValueSet();
  if (Values.Size() == 0) return S_OK;
  // The values that no choice holds select no row; the reader keeps them.
  std::vector<int> rows;
  for (const CATUnicodeString& usValue : Values) {
    const int i = PositionOf(pDataSourceContainer, usValue);
    if (i > 0) rows.push_back(RowOf(pDialogElementContainer, i));
  }
  // If none of the values was found, the selection stays cleared and no empty array is handed to
  // the widget.
  if (!rows.empty()) pMultiSelectorList->SetSelect(rows.data(), static_cast<int>(rows.size()), 1);
  return S_OK;
}

// Works in two ways. In "select" mode the rows come from the data source and only the selection is
// set; in the other modes the field's own name and value pairs become the rows. Names and values
// are parallel lists, and entry k of both makes one pair.
HRESULT QKTDialogUtil::SetNameValueListAttrValues(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::SetNameValueListAttrValues", 0);
  QKT_ASSERT(pDialogElementContainer);
  CATDlgMultiList* pMultiList = dynamic_cast<CATDlgMultiList*>(pDialogElementContainer->GetDialogElement());
  QKT_ASSERT(pMultiList != NULL);
  pMultiList->ClearSelect();
  CATListValCATUnicodeString& Names = pDialogElementContainer->GetNameValueListNames();
  CATListValCATUnicodeString& Values = pDialogElementContainer->GetValueSet();
  // The loops run over the names and read the values at the same index, so unequal lengths are
  // refused here. The selection has already been cleared by then.
  if (Names.Size() != Values.Size()) QKT_RETURN_FAIL;
  if (pDialogElementContainer->GetMode() == "select") {
    QKTDataSourceContainer* pDataSourceContainer = pDialogElementContainer->GetDataSourceContainer();
    QKT_ASSERT(pDataSourceContainer != NULL);
    CATListValCATUnicodeString& SourceNames = pDataSourceContainer->GetNameValueSetNames();
    CATListValCATUnicodeString& SourceValues = pDataSourceContainer->GetNameValueSetValues();
    if (SourceNames.Size() != SourceValues.Size()) QKT_RETURN_FAIL;
    // A field without pairs is valid in this mode and leaves the list with no selection.
    if (Names.Size() == 0) return S_OK;
    std::vector<int> rows;
    int iLast = 0;
    for (int k = 1; k <= Names.Size(); k++) {
      // A source row matches only if both name and value agree, so (a, 1) and (a, 2) stay
      // different choices: the pair (a, 2) is found at j = 2 and gives row 1. The row is simply j
      // - 1, without RowOf, so no empty first row is allowed for even when the field is optional.
      for (int j = 1; j <= SourceNames.Size(); j++)
        if (SourceNames[j] == Names[k] && SourceValues[j] == Values[k]) {
          iLast = j - 1;
          break;
        }
      rows.push_back(iLast);
    }
    pMultiList->SetSelect(rows.data(), static_cast<int>(rows.size()), 1);
    return S_OK;
  }
  // The list shows the field's pairs and nothing else: rows written before go first.
  pMultiList->ClearLine(-1);
  // Row -1 adds at the end of a column. Each pass adds one item to column 0 and one to column 1,
  // which keeps a name and its value on the same row.
  for (int k = 1; k <= Names.Size(); k++) {
    pMultiList->SetColumnItem(0, Names[k], -1, 0x40);
    pMultiList->SetColumnItem(1, Values[k], -1, 0x40);
  }
  // The height follows the content with two lines to spare: three pairs give 5 visible lines, an
  // empty list gives 2.
  pMultiList->SetVisibleLineCount(Names.Size() + 2);
  return S_OK;
}

// Goes through the field records from last to first and passes each to the writer for its widget
// type. A new widget type needs a branch here, because an unlisted one makes the call fail.
HRESULT QKTDialogUtil::SetAttributesValues(const CATListPtrQKTDialogElementContainer& iListOfDialogElements) {
  QKTDebugUtil debug("QKTDialogUtil::SetAttributesValues", 0);
  for (int i = iListOfDialogElements.Size(); i >= 1; i--) {
    QKTDialogElementContainer* pDialogElementContainer = iListOfDialogElements[i];
    QKT_ASSERT(pDialogElementContainer);
    const CATUnicodeString usType = pDialogElementContainer->GetWidgetType();
    QKT_ASSERT(usType != "");
    if (usType == "SingleLineEditor" || usType == "Date") {
      QKT_CHECK_HR(SetSingleLineEditorAttrValue(pDialogElementContainer), "QKTDialogUtil::SetSingleLineEditorAttrValue");
    } else if (usType == "MultiLineEditor") {
      QKT_CHECK_HR(SetMultiLineEditorAttrValues(pDialogElementContainer), "QKTDialogUtil::SetMultiLineEditorAttrValues");
    } else if (usType == "ComboBox") {
      QKT_CHECK_HR(SetComboBoxAttrValue(pDialogElementContainer), "QKTDialogUtil::SetComboBoxAttrValue");
    } else if (usType == "SingleCheckBox") {
      QKT_CHECK_HR(SetSingleCheckBoxAttrValue(pDialogElementContainer), "QKTDialogUtil::SetSingleCheckBoxAttrValue");
    } else if (usType == "CheckBoxes") {
      QKT_CHECK_HR(SetCheckBoxesAttrValues(pDialogElementContainer), "QKTDialogUtil::SetCheckBoxesAttrValues");
    } else if (usType == "RadioButtons") {
      QKT_CHECK_HR(SetRadioButtonsAttrValue(pDialogElementContainer), "QKTDialogUtil::SetRadioButtonsAttrValue");
    } else if (usType == "SingleSelectorList") {
      QKT_CHECK_HR(SetSingleSelectorListAttrValue(pDialogElementContainer),
                   "QKTDialogUtil::SetSingleSelectorListAttrValue");
    } else if (usType == "MultiSelectorList") {
      QKT_CHECK_HR(SetMultiSelectorListAttrValues(pDialogElementContainer),
                   "QKTDialogUtil::SetMultiSelectorListAttrValues");
    } else if (usType == "NameValueList") {
      QKT_CHECK_HR(SetNameValueListAttrValues(pDialogElementContainer), "QKTDialogUtil::SetNameValueListAttrValues");
    } else if (usType == "SingleSelectTable" || usType == "MultiSelectTable" || usType == "Icon" ||
               usType == "HorizontalLineSeparator" || usType == "VerticalLineSeparator" ||
               usType == "HorizontalSpaceSeparator" || usType == "VerticalSpaceSeparator") {
      // Nothing is written for these types, and their presence in the list is not an error.
      continue;
    } else {
      QKT_RETURN_FAIL;
    }
  }
  return S_OK;
}

// Fetches the field's data source again and refills the combo box lines from it, but only for a
// source reported as RecentlyUsedValues. It replaces the choices only; the stored value is not
// written here.
HRESULT QKTDialogUtil::UpdateComboBoxValuesFromDataSource(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::UpdateComboBoxValuesFromDataSource", 0);
  QKT_ASSERT(pDialogElementContainer);
  if (pDialogElementContainer->GetDataSourceName() == "") return S_OK;
  QKTDataSourceContainer* pDataSourceContainer = NULL;
  CATUnicodeString usAdditional;
  const HRESULT hr = QKTDataSourceUtil::GetDataSourceInformation(pDialogElementContainer->GetDataSourceName(),
                                                                 &pDataSourceContainer,
                                                                 pDialogElementContainer->GetName(), &usAdditional, false);
  // The refresh is optional: a failed lookup, like a missing container below, is traced and
  // answered with S_OK, and the combo box keeps its present lines.
  if (FAILED(hr)) {
    QKT_TRACE("QKTDialogUtil::UpdateComboBoxValuesFromDataSource -> QKTDataSourceUtil::GetDataSourceInformation !");
    return S_OK;
  }
  if (pDataSourceContainer == NULL) {
    QKT_TRACE("QKTDialogUtil::UpdateComboBoxValuesFromDataSource -> pDataSourceContainer == NULL !");
    return S_OK;
  }
  // The result of the cast is tested in the condition below and not asserted, so that a field with
  // another widget still reaches the Release at the end.
  CATDlgCombo* pCombo = dynamic_cast<CATDlgCombo*>(pDialogElementContainer->GetDialogElement());
  if (usAdditional == "RecentlyUsedValues" && pDataSourceContainer->IsValueSet() &&
      pDialogElementContainer->GetWidgetType() == "ComboBox" && pCombo) {
    pCombo->ClearLine();
    int iLine = 0;
    // The empty line takes index 0 in an optional field and moves the choices to 1, 2 and so on;
    // in a required field they start at 0. RowOf counts on exactly this layout, so the two must
    // change together.
    if (!pDialogElementContainer->GetRequired()) pCombo->SetLine("", iLine++, 0x40);
    for (const CATUnicodeString& usName : pDataSourceContainer->GetValueSetDisplayNames())
      pCombo->SetLine(usName, iLine++, 0x40);
  }
  // The container from the lookup is released here whether or not the lines were refilled. A
  // return added between the null test and this line would have to release it as well.
  pDataSourceContainer->Release();
  return S_OK;
}
