// Reading widgets back into their field records, with the check of required values and dates.
#include <vector>

#include "CATDlgCheckButton.h"
#include "CATDlgCombo.h"
#include "CATDlgEditor.h"
#include "CATDlgMultiList.h"
#include "CATDlgRadioButton.h"
#include "CATDlgSelectorList.h"
#include "QKTDataSourceContainer.h"
#include "QKTDebugUtil.h"
#include "QKTDialogUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTMessageUtil.h"
#include "QKTPromptUtil.h"
#include "QKTSchema.h"
#include "QKTSchemaDateFormat.h"
#include "QKTSchemaUtil.h"

namespace {


// The count is asked for first so that the vector has room for the selection. With nothing
// selected the list is not asked for rows, and the result is empty. Row numbers count from 0.
template <class List>
std::vector<int> SelectedRows(List* pList) {
  std::vector<int> rows(pList->GetSelectCount());
  if (!rows.empty()) pList->GetSelect(rows.data(), static_cast<int>(rows.size()));
  return rows;
}

// Value-set name of row r of a selector list: an optional list starts with the empty row.
bool NameOfRow(QKTDialogElementContainer* pField, QKTDataSourceContainer* pSource, int r, CATUnicodeString& oName) {
  // Names count from 1 and rows from 0. In a required list row 0 is name 1. In an optional list
  // row 0 is the empty row and gives position 0, which the range test refuses, and row 1 is name
  // 1.
  const int iPos = pField->GetRequired() ? r + 1 : r;
  CATListValCATUnicodeString& Names = pSource->GetValueSetNames();
  if (iPos < 1 || iPos > Names.Size()) return false;
  oName = Names[iPos];
  return true;
}

// Compares with the names of the value set, not with the display texts. Locate counts from 1, so 0
// means not found.
bool IsChoice(QKTDataSourceContainer* pSource, const CATUnicodeString& iusValue) {
  return pSource->GetValueSetNames().Locate(iusValue) > 0;
}

// A value the field holds that no choice has cannot be shown by a list or by buttons; the
// writers then leave every row and button off. When the widget still shows none, the value is
// kept as it is: the user did not choose another.
CATUnicodeString KeptValue(QKTDialogElementContainer* pField, QKTDataSourceContainer* pSource) {
  // A value that is a choice comes back as empty: the widget could have shown it, so if nothing is
  // selected the user has taken it away.
  return IsChoice(pSource, pField->GetValue()) ? CATUnicodeString() : pField->GetValue();
}

// The values of a value set that no choice has, which no row or button shows: kept after the
// values chosen.
void AppendKeptValues(QKTDialogElementContainer* pField, QKTDataSourceContainer* pSource,
                      CATListValCATUnicodeString& ioValues) {
  // With the choices A and B and a field holding A and X, checking B alone gives B and X: A was
  // deselected, while X could not be. This reads the field's old values, so it must run before
  // SetValueSet replaces them.
  for (const CATUnicodeString& usValue : pField->GetValueSet())
    if (!IsChoice(pSource, usValue)) ioValues.Append(usValue);
}

// Shows a message whose parameters are already set and releases it, so the caller's pointer must
// not be used afterwards. No message means nothing is shown.
void ShowNow(CATError* pMessage) {
  if (pMessage == NULL) return;
  (void)QKTPromptUtil::PromptQktMessage(pMessage);
  pMessage->Release();
}

}  // namespace

// Stores the editor's text as the value, unless that text is the display text of the value already
// held. A required field is reported unfilled when its text is empty.
HRESULT QKTDialogUtil::GetSingleLineEditorAttrValue(QKTDialogElementContainer* pDialogElementContainer,
                                                    unsigned char* pbRequiredAttrsFilled) {
  QKTDebugUtil debug("QKTDialogUtil::GetSingleLineEditorAttrValue", 0);
  QKT_ASSERT(pDialogElementContainer != NULL);
  QKT_ASSERT(pbRequiredAttrsFilled != NULL);
  CATDlgEditor* pDialogEditor = dynamic_cast<CATDlgEditor*>(pDialogElementContainer->GetDialogElement());
  QKT_ASSERT(pDialogEditor != NULL);
  const CATUnicodeString usText = pDialogEditor->GetText();
  // An editor that shows the display text of its value's choice (a field taken from a
  // preceding form, whose choices came with it) still holds the value itself.
  QKTDataSourceContainer* pSource = pDialogElementContainer->GetDataSourceContainer();
  bool bShowsChoice = false;
  // Boolean value sets have names and display texts too, so they are treated in the same way.
  if (pSource && (pSource->IsValueSet() || pSource->IsBooleanValueSet())) {
    CATListValCATUnicodeString& Names = pSource->GetValueSetNames();
    CATListValCATUnicodeString& DisplayNames = pSource->GetValueSetDisplayNames();
    for (int i = 1; i <= Names.Size() && i <= DisplayNames.Size() && !bShowsChoice; i++)
      bShowsChoice = Names[i] == pDialogElementContainer->GetValue() && DisplayNames[i] == usText;
  }
  // With the name "R1" shown as "Released", a field holding "R1" whose editor reads "Released"
  // keeps "R1". Storing the text would put the display text in place of the value. Any other text
  // is stored as typed.
  if (!bShowsChoice) pDialogElementContainer->SetValue(usText, 0);
  *pbRequiredAttrsFilled = (pDialogElementContainer->GetRequired() && usText == "") ? 0 : 1;
  return S_OK;
}

// Turns each editor line back into a value and replaces the field's value set with the result, in
// line order.
HRESULT QKTDialogUtil::GetMultiLineEditorAttrValues(QKTDialogElementContainer* pDialogElementContainer,
                                                    unsigned char* pbRequiredAttrsFilled) {
  QKTDebugUtil debug("QKTDialogUtil::GetMultiLineEditorAttrValues", 0);
  QKT_ASSERT(pDialogElementContainer != NULL);
  QKT_ASSERT(pbRequiredAttrsFilled != NULL);
  CATDlgEditor* pDialogEditor = dynamic_cast<CATDlgEditor*>(pDialogElementContainer->GetDialogElement());
  QKT_ASSERT(pDialogEditor != NULL);
  // The lines of a field whose data source has choices show the choices' display texts; the
  // field holds their names. A line that is no display text (or is a name) stays as it is.
  QKTDataSourceContainer* pSource = pDialogElementContainer->GetDataSourceContainer();
  // A display text is turned into its name by position, which makes sense only if both lists have
  // the same length. Otherwise the lines are taken as they are.
  const bool bChoices = pSource && pSource->GetValueSetNames().Size() > 0 &&
                        pSource->GetValueSetNames().Size() == pSource->GetValueSetDisplayNames().Size();
  CATListValCATUnicodeString Lines;
  // Editor lines count from 0, unlike the value lists.
  for (int i = 0; i < pDialogEditor->GetLineCount(); i++) {
    CATUnicodeString usLine;
    pDialogEditor->GetLine(usLine, i);
    // A line that is itself a name is left alone, even if the same word is also the display text
    // of another choice.
    if (bChoices && !IsChoice(pSource, usLine)) {
      CATListValCATUnicodeString& Names = pSource->GetValueSetNames();
      const int iAt = pSource->GetValueSetDisplayNames().Locate(usLine);
      // If two choices share a display text, the one Locate finds gives the name.
      if (iAt > 0 && iAt <= Names.Size()) usLine = Names[iAt];
    }
    Lines.Append(usLine);
  }
  pDialogElementContainer->SetValueSet(Lines, 0);
  *pbRequiredAttrsFilled = (pDialogElementContainer->GetRequired() && Lines.Size() == 0) ? 0 : 1;
  return S_OK;
}

// Works out the value behind the text in the combo's field. The tests run from the most certain to
// the least: the unlisted value already held, the selected line, a text that is itself a name, and
// last a search among the display texts.
HRESULT QKTDialogUtil::GetComboBoxAttrValue(QKTDialogElementContainer* pDialogElementContainer,
                                            unsigned char* pbRequiredAttrsFilled) {
  QKTDebugUtil debug("QKTDialogUtil::GetComboBoxAttrValue", 0);
  QKT_ASSERT(pDialogElementContainer != NULL);
  QKT_ASSERT(pbRequiredAttrsFilled != NULL);
  CATDlgCombo* pDialogComboBox = dynamic_cast<CATDlgCombo*>(pDialogElementContainer->GetDialogElement());
  QKT_ASSERT(pDialogComboBox != NULL);
  const CATUnicodeString usField = pDialogComboBox->GetField();
  CATUnicodeString usValue;
  // An empty field gives an empty value and needs no data source.
  if (usField != "") {
    QKTDataSourceContainer* pDataSourceContainer = pDialogElementContainer->GetDataSourceContainer();
    QKT_ASSERT(pDataSourceContainer);
    CATListValCATUnicodeString& DisplayNames = pDataSourceContainer->GetValueSetDisplayNames();
    CATListValCATUnicodeString& Names = pDataSourceContainer->GetValueSetNames();
    const int lenDisplayNames = DisplayNames.Size(), lenNames = Names.Size();
    // Names and display texts are used by the same position below, so their counts have to agree.
    QKT_ASSERT(lenDisplayNames == lenNames);
    // This is the result when none of the branches below finds a choice: the text as typed.
    usValue = usField;
    // The line chosen gives its own value, also when another line shows the same text. A field
    // that shows a value itself (as the writer puts it) is that value; any other text is
    // looked up among the display texts and else stays as typed.
    const int iSelected = pDialogComboBox->GetSelect();
    const int iPosition = iSelected < 0 ? 0 : pDialogElementContainer->GetRequired() ? iSelected + 1 : iSelected;
    CATUnicodeString usLine;
    if (usField == pDialogElementContainer->GetValue() && !IsChoice(pDataSourceContainer, usField)) {
      // The value the field holds that no choice has, shown as it is by the writer: it stays,
      // also when it reads like another choice's display text.
      usValue = usField;
    } else if (iPosition >= 1 && iPosition <= lenNames && pDialogComboBox->GetLine(usLine, iSelected) && usLine == usField &&
        DisplayNames[iPosition] == usField) {
      usValue = Names[iPosition];
    } else if (!IsChoice(pDataSourceContainer, usField)) {
      // No selected line vouches for the text here, so the first choice with this display text
      // wins.
      for (int i = 1; i <= lenDisplayNames; i++)
        if (DisplayNames[i] == usField) {
          usValue = Names[i];
          break;
        }
    }
  }
  pDialogElementContainer->SetValue(usValue, 0);
  *pbRequiredAttrsFilled = 1;
  return S_OK;
}

// Translates the state of the box into the name that the value set pairs with "true" or "false".
HRESULT QKTDialogUtil::GetSingleCheckBoxAttrValue(QKTDialogElementContainer* pDialogElementContainer,
                                                  unsigned char* pbRequiredAttrsFilled) {
  QKTDebugUtil debug("QKTDialogUtil::GetSingleCheckBoxAttrValue", 0);
  QKT_ASSERT(pDialogElementContainer != NULL);
  QKT_ASSERT(pbRequiredAttrsFilled != NULL);
  CATDlgCheckButton* pDialogCheckBox = dynamic_cast<CATDlgCheckButton*>(pDialogElementContainer->GetDialogElement());
  QKT_ASSERT(pDialogCheckBox != NULL);
  QKTDataSourceContainer* pDataSourceContainer = pDialogElementContainer->GetDataSourceContainer();
  QKT_ASSERT(pDataSourceContainer != NULL);
  const bool bChecked = pDialogCheckBox->GetState() == 0x40000;
  // The boolean values of the data source are compared as text, so the state is put into the same
  // words.
  const char* pState = bChecked ? "true" : "false";
  CATListValCATUnicodeString& Booleans = pDataSourceContainer->GetBooleanValues();
  CATListValCATUnicodeString& Names = pDataSourceContainer->GetValueSetNames();
  CATUnicodeString usValue;
  // The two lists belong together by position. With the boolean values "true" and "false" and the
  // names "Y" and "N", a checked box gives "Y". If no boolean value matches, the value stays
  // empty.
  for (int i = 1; i <= Booleans.Size() && i <= Names.Size(); i++)
    if (Booleans[i] == pState) {
      usValue = Names[i];
      break;
    }
  // The writer shows a value that no choice has as unchecked; unchecked, the box keeps it.
  if (!bChecked && !IsChoice(pDataSourceContainer, pDialogElementContainer->GetValue()))
    usValue = pDialogElementContainer->GetValue();
  // The kept value was read from the field just before, so this must be the last step.
  pDialogElementContainer->SetValue(usValue, 0);
  *pbRequiredAttrsFilled = 1;
  return S_OK;
}

// Collects the names of the checked boxes in the order of the frame's children, then adds the
// values that no box stands for.
HRESULT QKTDialogUtil::GetCheckBoxesAttrValues(QKTDialogElementContainer* pDialogElementContainer,
                                               unsigned char* pbRequiredAttrsFilled) {
  QKTDebugUtil debug("QKTDialogUtil::GetCheckBoxesAttrValues", 0);
  QKT_ASSERT(pDialogElementContainer != NULL);
  QKT_ASSERT(pbRequiredAttrsFilled != NULL);
  CATDialog* pFrame = pDialogElementContainer->GetDialogElement();
  QKT_ASSERT(pFrame != NULL);
  QKTDataSourceContainer* pDataSourceContainer = pDialogElementContainer->GetDataSourceContainer();
  QKT_ASSERT(pDataSourceContainer != NULL);
  CATListValCATUnicodeString& Names = pDataSourceContainer->GetValueSetNames();
  CATListValCATUnicodeString Values;
  for (int c = 0; c < pFrame->GetChildCount(); c++) {
    CATDlgCheckButton* pCheckBox = dynamic_cast<CATDlgCheckButton*>(pFrame->GetChild(c));
    // A box is matched to its name by its place in the frame, so any other kind of child would
    // shift the names and is refused.
    QKT_ASSERT(pCheckBox);
    // Child 0 stands for name 1. A box beyond the end of the names is passed over.
    if (pCheckBox->GetState() == 0x40000 && c + 1 <= Names.Size()) Values.Append(Names[c + 1]);
  }
  // Without this, reading the form and writing it back would drop the values that no box could
  // show.
  AppendKeptValues(pDialogElementContainer, pDataSourceContainer, Values);
  pDialogElementContainer->SetValueSet(Values, 0);
  *pbRequiredAttrsFilled = 1;
  return S_OK;
}

HRESULT QKTDialogUtil::GetRadioButtonsAttrValue(QKTDialogElementContainer* pDialogElementContainer,
                                                unsigned char* pbRequiredAttrsFilled) {
  QKTDebugUtil debug("QKTDialogUtil::GetRadioButtonsAttrValue", 0);
  QKT_ASSERT(pDialogElementContainer != NULL);
  QKT_ASSERT(pbRequiredAttrsFilled != NULL);
  CATDialog* pFrame = pDialogElementContainer->GetDialogElement();
  QKT_ASSERT(pFrame != NULL);
  QKTDataSourceContainer* pDataSourceContainer = pDialogElementContainer->GetDataSourceContainer();
  QKT_ASSERT(pDataSourceContainer != NULL);
  CATListValCATUnicodeString& Names = pDataSourceContainer->GetValueSetNames();
  // The kept value is the starting point, and a button that is on replaces it. If no button is on,
  // the field keeps a value no choice has, or becomes empty if its value was one of the choices.
  CATUnicodeString usValue = KeptValue(pDialogElementContainer, pDataSourceContainer);
  for (int c = 0; c < pFrame->GetChildCount(); c++) {
    CATDlgRadioButton* pButton = dynamic_cast<CATDlgRadioButton*>(pFrame->GetChild(c));
    // A child that is no radio button is passed over but still counted, so the third child stands
    // for the third name in either case.
    if (pButton && pButton->GetState() == 0x40000 && c + 1 <= Names.Size()) {
      usValue = Names[c + 1];
      // One value is wanted, so the first button that is on ends the search.
      break;
    }
  }
  pDialogElementContainer->SetValue(usValue, 0);
  *pbRequiredAttrsFilled = 1;
  return S_OK;
}

// Takes the name of the first selected row. A list without a selection falls back on KeptValue.
HRESULT QKTDialogUtil::GetSingleSelectorListAttrValue(QKTDialogElementContainer* pDialogElementContainer,
                                                      unsigned char* pbRequiredAttrsFilled) {
  QKTDebugUtil debug("QKTDialogUtil::GetSingleSelectorListAttrValue", 0);
  QKT_ASSERT(pDialogElementContainer != NULL);
  QKT_ASSERT(pbRequiredAttrsFilled != NULL);
  CATDlgSelectorList* pSingleSelectorList =
      dynamic_cast<CATDlgSelectorList*>(pDialogElementContainer->GetDialogElement());
  QKT_ASSERT(pSingleSelectorList != NULL);
  QKTDataSourceContainer* pDataSourceContainer = pDialogElementContainer->GetDataSourceContainer();
  QKT_ASSERT(pDataSourceContainer != NULL);
  const std::vector<int> rows = SelectedRows(pSingleSelectorList);
  CATUnicodeString usValue;
  // Choosing the empty row and choosing nothing are different things. The empty row is a
  // selection: NameOfRow finds no name, and the value becomes empty even if the field held an
  // unlisted one. With no row selected such a value is kept.
  if (!rows.empty())
    (void)NameOfRow(pDialogElementContainer, pDataSourceContainer, rows[0], usValue);
  else
    usValue = KeptValue(pDialogElementContainer, pDataSourceContainer);
  pDialogElementContainer->SetValue(usValue, 0);
  *pbRequiredAttrsFilled = 1;
  return S_OK;
}

// Collects the names of the selected rows in the order the list reports them, followed by the
// field's values that no row shows.
HRESULT QKTDialogUtil::GetMultiSelectorListAttrValues(QKTDialogElementContainer* pDialogElementContainer,
                                                      unsigned char* pbRequiredAttrsFilled) {
  QKTDebugUtil debug("QKTDialogUtil::GetMultiSelectorListAttrValues", 0);
  QKT_ASSERT(pDialogElementContainer != NULL);
  QKT_ASSERT(pbRequiredAttrsFilled != NULL);
  CATDlgSelectorList* pMultiSelectorList =
      dynamic_cast<CATDlgSelectorList*>(pDialogElementContainer->GetDialogElement());
  QKT_ASSERT(pMultiSelectorList != NULL);
  QKTDataSourceContainer* pDataSourceContainer = pDialogElementContainer->GetDataSourceContainer();
  QKT_ASSERT(pDataSourceContainer != NULL);
  CATListValCATUnicodeString Values;
  for (int r : SelectedRows(pMultiSelectorList)) {
    CATUnicodeString usName;
    // The empty row of an optional list has no name and is left out: selected rows 0 and 2 give
    // name 2 alone.
    if (NameOfRow(pDialogElementContainer, pDataSourceContainer, r, usName)) Values.Append(usName);
  }
  // This has to come before SetValueSet, as it reads the values that call replaces.
  AppendKeptValues(pDialogElementContainer, pDataSourceContainer, Values);
  pDialogElementContainer->SetValueSet(Values, 0);
  *pbRequiredAttrsFilled = 1;
  return S_OK;
}

// In "select" mode the pairs come from the data source, picked by the selected rows. In other
// modes the rows of the table are themselves the content, and they are read whether selected or
// not.
HRESULT QKTDialogUtil::GetNameValueListAttrValues(QKTDialogElementContainer* pDialogElementContainer,
                                                  unsigned char* pbRequiredAttrsFilled) {
  QKTDebugUtil debug("QKTDialogUtil::GetNameValueListAttrValues", 0);
  QKT_ASSERT(pDialogElementContainer != NULL);
  QKT_ASSERT(pbRequiredAttrsFilled != NULL);
  CATDlgMultiList* pMultiList = dynamic_cast<CATDlgMultiList*>(pDialogElementContainer->GetDialogElement());
  QKT_ASSERT(pMultiList != NULL);
  CATListValCATUnicodeString Names, Values;
  if (pDialogElementContainer->GetMode() == "select") {
    QKTDataSourceContainer* pDataSourceContainer = pDialogElementContainer->GetDataSourceContainer();
    QKT_ASSERT(pDataSourceContainer != NULL);
    CATListValCATUnicodeString& SourceNames = pDataSourceContainer->GetNameValueSetNames();
    CATListValCATUnicodeString& SourceValues = pDataSourceContainer->GetNameValueSetValues();
    for (int r : SelectedRows(pMultiList)) {
      // Row r is entry r + 1 of both lists. A row that either list does not reach is skipped, so a
      // name is not stored without its value.
      if (r + 1 > SourceNames.Size() || r + 1 > SourceValues.Size()) continue;
      Names.Append(SourceNames[r + 1]);
      Values.Append(SourceValues[r + 1]);
    }
  } else {
    const int iRows = pMultiList->GetLineCount();
    // A required table without rows is reported before anything is stored, so the field keeps the
    // pairs it had.
    if (pDialogElementContainer->GetRequired() && iRows == 0) {
      *pbRequiredAttrsFilled = 0;
      return S_OK;
    }
    for (int r = 0; r < iRows; r++) {
      CATUnicodeString usName, usValue;
      // Column 0 holds the name and column 1 the value of the same row.
      pMultiList->GetColumnItem(0, usName, r);
      pMultiList->GetColumnItem(1, usValue, r);
      Names.Append(usName);
      Values.Append(usValue);
    }
  }
  // Names and values were appended in pairs, so both lists have the same length and entry i of one
  // belongs to entry i of the other. They have to be stored together.
  pDialogElementContainer->SetNameValueListNames(Names);
  pDialogElementContainer->SetNameValueListValues(Values);
  *pbRequiredAttrsFilled = 1;
  return S_OK;
}

// Checks a typed date against the date format of the login language and stores it if it passes. A
// refused date is shown to the user, clears the flag and leaves the field's old value in place;
// the method still returns S_OK. A failure result is left for a format that cannot be had or used.
HRESULT QKTDialogUtil::GetDateEditorAttrValue(QKTDialogElementContainer* pDialogElementContainer,
                                              unsigned char* pbRequiredAttrsFilled) {
  QKTDebugUtil debug("QKTDialogUtil::GetDateEditorAttrValue", 0);
  QKT_ASSERT(pDialogElementContainer != NULL);
  QKT_ASSERT(pbRequiredAttrsFilled != NULL);
  CATDlgEditor* pDialogEditor = dynamic_cast<CATDlgEditor*>(pDialogElementContainer->GetDialogElement());
  QKT_ASSERT(pDialogEditor != NULL);
  const CATUnicodeString usText = pDialogEditor->GetText();
  *pbRequiredAttrsFilled = (pDialogElementContainer->GetRequired() && usText == "") ? 0 : 1;
  // An empty text and "*" are stored without a format check. An empty text in a required field has
  // already cleared the flag above.
  if (usText == "" || usText == "*") {
    pDialogElementContainer->SetValue(usText, 0);
    return S_OK;
  }
  // The text the field holds already (a date as the PDM sent it, or one checked before) stays
  // as it is: only what the user typed is held to the login language's format.
  if (usText == pDialogElementContainer->GetValue()) return S_OK;
  CATUnicodeString usDateFormat;
  // The language gives the name of a format, and the current schema gives the format of that name;
  // each step needs the result of the one before.
  QKT_CHECK_HR(QKTGlobVarsUtil::GetLanguageDateFormat(&usDateFormat), "QKTGlobVarsUtil::GetLanguageDateFormat");
  QKT_ASSERT(usDateFormat != "");
  QKTSchema* pSchema = NULL;
  QKT_CHECK_HR(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema), "QKTSchemaUtil::GetCurrentSchemaPtr");
  QKT_ASSERT(pSchema != NULL);
  QKTSchemaDateFormat* pSchemaDateFormat = NULL;
  QKT_CHECK_HR(pSchema->GetDateFormatPtr(usDateFormat, &pSchemaDateFormat), "pSchema->GetDateFormatPtr");
  QKT_ASSERT(pSchemaDateFormat != NULL);
  const int iCount = pSchemaDateFormat->GetValuesCount();
  // The steps below rest on three values: GetDateFormatLengthAndDisplay counts two separators, and
  // CheckDate keeps three parts. Another count is a fault of the schema and not of the user, so it
  // ends in a failure and not in a cleared flag.
  if (iCount != 3) {
    ShowNow(QKTMessageUtil::DateFormatValueCountWrong());
    QKT_RETURN_FAIL;
  }
  const CATUnicodeString usSeparator = pSchemaDateFormat->GetSeparator();
  int iTotalLength = 0;
  CATUnicodeString usDisplay;
  // The length is needed for the first test below and the display form for the message that tells
  // the user what to type.
  QKT_CHECK_HR(GetDateFormatLengthAndDisplay(&iCount, pSchemaDateFormat, iTotalLength, usDisplay),
               "GetDateFormatLengthAndDisplay");
  // A cheap test before the parts are looked at. For "YYYY-MM-DD" the length is 10, so "2024-2-3"
  // with its 8 characters is refused without calling CheckDate.
  bool bFits = usText.GetLengthInChar() == iTotalLength && usText.SearchSubString(usSeparator) >= 0;
  // A refusal names the field and the date as typed beside the form the date is written in.
  CATUnicodeString usField = pDialogElementContainer->GetDisplayName().Strip(CATUnicodeString::CATStripModeBoth);
  if (usField == "") usField = pDialogElementContainer->GetName();  // a field shown without a name
  // The flag serves as the valid mark of CheckDate. It is 1 at this point, as that method needs,
  // because an empty text has already returned. A date such as "2024-02-30" fits the format but
  // comes back with the flag cleared, its message already shown.
  if (bFits) bFits = SUCCEEDED(CheckDate(&iCount, pSchemaDateFormat, usText, &iTotalLength, usSeparator,
                                         pbRequiredAttrsFilled, usField));
  if (!bFits) {
    CATError* pWrong = QKTMessageUtil::WrongDateFormat(usDisplay);
    // These three parameters replace what the message held, so the display form has to be given
    // again along with the field and the typed text.
    if (pWrong) pWrong->SetNLSParameters(std::vector<CATUnicodeString>{usDisplay, usField, usText});
    ShowNow(pWrong);
    *pbRequiredAttrsFilled = 0;
    // Success is returned so that GetAllAttributes goes on and reads the remaining fields.
    return S_OK;
  }
  // A date that failed the calendar check is not stored. Its text therefore still differs from the
  // value, and the next reading checks it again and does not take it for an accepted one.
  if (*pbRequiredAttrsFilled) pDialogElementContainer->SetValue(usText, 0);
  return S_OK;
}

// Reads the widgets back into their records, choosing the reader by widget type. An unfilled field
// does not stop the loop, so the later fields are still read and their messages shown; an error
// from a reader is checked at once. The caller gets one flag for the whole form and, if it wants,
// the name of the first field that was unfilled or refused.
HRESULT QKTDialogUtil::GetAllAttributes(CATListPtrQKTDialogElementContainer* pListOfDialogElements,
                                        unsigned char* pbRequiredAttrsFilled, CATUnicodeString* pusMissingAttrName) {
  QKTDebugUtil debug("QKTDialogUtil::GetAllAttributes", 0);
  QKT_ASSERT(pListOfDialogElements);
  unsigned char bAllFilled = 1;
  for (QKTDialogElementContainer* pDialogElementContainer : *pListOfDialogElements) {
    QKT_ASSERT(pDialogElementContainer);
    const CATUnicodeString usType = pDialogElementContainer->GetWidgetType();
    // Reset for each field, so the result of one field cannot pass for that of the next.
    unsigned char bFilled = 0;
    if (usType == "SingleLineEditor") {
      QKT_CHECK_HR(GetSingleLineEditorAttrValue(pDialogElementContainer, &bFilled), "GetSingleLineEditorAttrValue");
    } else if (usType == "Date") {
      QKT_CHECK_HR(GetDateEditorAttrValue(pDialogElementContainer, &bFilled), "QKTDialogUtil::GetDateEditorAttrValue");
    } else if (usType == "MultiLineEditor") {
      QKT_CHECK_HR(GetMultiLineEditorAttrValues(pDialogElementContainer, &bFilled),
                   "QKTDialogUtil::GetMultiLineEditorAttrValues");
    } else if (usType == "ComboBox") {
      QKT_CHECK_HR(GetComboBoxAttrValue(pDialogElementContainer, &bFilled), "QKTDialogUtil::GetComboBoxAttrValue");
    } else if (usType == "SingleCheckBox") {
      QKT_CHECK_HR(GetSingleCheckBoxAttrValue(pDialogElementContainer, &bFilled),
                   "QKTDialogUtil::GetSingleCheckBoxAttrValue");
    } else if (usType == "CheckBoxes") {
      QKT_CHECK_HR(GetCheckBoxesAttrValues(pDialogElementContainer, &bFilled), "QKTDialogUtil::GetCheckBoxesAttrValues");
    } else if (usType == "RadioButtons") {
      QKT_CHECK_HR(GetRadioButtonsAttrValue(pDialogElementContainer, &bFilled),
                   "QKTDialogUtil::GetRadioButtonsAttrValue");
    } else if (usType == "SingleSelectorList") {
      QKT_CHECK_HR(GetSingleSelectorListAttrValue(pDialogElementContainer, &bFilled),
                   "QKTDialogUtil::GetSingleSelectorListAttrValue");
    } else if (usType == "MultiSelectorList") {
      QKT_CHECK_HR(GetMultiSelectorListAttrValues(pDialogElementContainer, &bFilled),
                   "QKTDialogUtil::GetMultiSelectorListAttrValues");
    } else if (usType == "NameValueList") {
      QKT_CHECK_HR(GetNameValueListAttrValues(pDialogElementContainer, &bFilled),
                   "QKTDialogUtil::GetNameValueListAttrValues");
    } else {
      // A type without a reader has no say in the result. Going on to the test below would count
      // the field as unfilled, since its flag is still 0.
      continue;
    }
    if (!bFilled) {
      bAllFilled = 0;
      // The name is written while the caller's text is empty, so the first field wins. The caller
      // must pass in an empty text; one left over from an earlier call would stay. The display
      // name includes the blank that Configure appends.
      if (pusMissingAttrName && *pusMissingAttrName == "") *pusMissingAttrName = pDialogElementContainer->GetDisplayName();
    }
  }
  // The flag is written once, after the last field. The pointer may be NULL if the caller has no
  // use for it.
  if (pbRequiredAttrsFilled) *pbRequiredAttrsFilled = bAllFilled;
  return S_OK;
}
