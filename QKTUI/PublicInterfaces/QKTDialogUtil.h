// The form machinery's static services: building a form's elements from the schema, the widget
// factory, refreshing widgets from their data sources, reading and writing widget values, and
// dates.
//
// Widget types (the schema form attribute's "widgetType"): "SingleLineEditor", "Date",
// "MultiLineEditor", "ComboBox", "SingleCheckBox", "CheckBoxes", "RadioButtons",
// "SingleSelectorList", "MultiSelectorList", "NameValueList", the four separators
// "HorizontalLineSeparator", "VerticalLineSeparator", "HorizontalSpaceSeparator",
// "VerticalSpaceSeparator", and "SingleSelectTable", "MultiSelectTable" and "Icon", which get no
// widget. Modes: "update" (edited), "select" and "output" (shown).
#ifndef QKTDialogUtil_h
#define QKTDialogUtil_h

#include "CATDataType.h"
#include "CATUnicodeString.h"
#include "QKTDialogElementContainer.h"
#include "QKTIPdmNode.h"

class CATDialog;
class CATDlgFrame;
class CATDlgPushButton;
class QKTSchemaFormElement;
class QKTSchemaDateFormat;

class QKTDialogUtil {
 public:
  // Builds one element of a schema form into the parent frame: a frame with its own elements,
  // a field record with its widget, or the fields taken over from a preceding form.
  static HRESULT BuildDialogElement(QKTSchemaFormElement* pFormElement, CATDlgFrame* pParentFrame, int& ioLineCounter,
                                    CATListPtrQKTDialogElementContainer* pListOfDialogElements,
                                    const QKTIPdmNode_var& ispIPdmNode);
  // The same for a renewed login: only the password field keeps its mode.
  static HRESULT BuildDialogElementForRelogin(QKTSchemaFormElement* pFormElement, CATDlgFrame* pParentFrame,
                                              int& ioLineCounter,
                                              CATListPtrQKTDialogElementContainer* pListOfDialogElements);

  // The widget factory.
  static HRESULT CreateAndPositionWidget(QKTDialogElementContainer* pDialogElementContainer, const QKTIPdmNode_var& node);
  static HRESULT CreateSingleLineEditor(QKTDialogElementContainer* pDialogElementContainer, const QKTIPdmNode_var& node);
  static HRESULT CreateMultiLineEditor(QKTDialogElementContainer* pDialogElementContainer);
  static HRESULT CreateComboBox(QKTDialogElementContainer* pDialogElementContainer);
  static HRESULT CreateSingleCheckBox(QKTDialogElementContainer* pDialogElementContainer);
  static HRESULT CreateCheckBoxes(QKTDialogElementContainer* pDialogElementContainer);
  static HRESULT CreateRadioButtons(QKTDialogElementContainer* pDialogElementContainer);
  static HRESULT CreateSingleSelectorList(QKTDialogElementContainer* pDialogElementContainer);
  static HRESULT CreateMultiSelectorList(QKTDialogElementContainer* pDialogElementContainer);
  static HRESULT CreateNameValueList(QKTDialogElementContainer* pDialogElementContainer);
  // The text of a key in the catalog "QKTSchemaDisplayNames"; empty for an unknown key.
  static HRESULT GetGeneralDisplayNameForDialog(const CATUnicodeString& iusKey, CATUnicodeString& ousText);
  // The password typed into the masked editor of the login form. It is never traced.
  static HRESULT GetPwdStr(CATUnicodeString& ousText);
  static HRESULT ClearPwdStr();

  // Brings a field's widget and value in line with its data source.
  static HRESULT ModifyWidgetValues(QKTDialogElementContainer* pDialogElementContainer);
  static HRESULT ModifySingleLineEditor(QKTDialogElementContainer* pDialogElementContainer);
  static HRESULT ModifyMultiLineEditor(QKTDialogElementContainer* pDialogElementContainer);
  static HRESULT ModifyComboBox(QKTDialogElementContainer* pDialogElementContainer);
  static HRESULT ModifySingleSelectorList(QKTDialogElementContainer* pDialogElementContainer);
  static HRESULT ModifyMultiSelectorList(QKTDialogElementContainer* pDialogElementContainer);
  static HRESULT ModifyRadioButtons(QKTDialogElementContainer* pDialogElementContainer);

  // Readers: widget into record, with the filled flag of a required field.
  static HRESULT GetSingleLineEditorAttrValue(QKTDialogElementContainer* pDialogElementContainer,
                                              unsigned char* pbRequiredAttrsFilled);
  static HRESULT GetMultiLineEditorAttrValues(QKTDialogElementContainer* pDialogElementContainer,
                                              unsigned char* pbRequiredAttrsFilled);
  static HRESULT GetComboBoxAttrValue(QKTDialogElementContainer* pDialogElementContainer,
                                      unsigned char* pbRequiredAttrsFilled);
  static HRESULT GetSingleCheckBoxAttrValue(QKTDialogElementContainer* pDialogElementContainer,
                                            unsigned char* pbRequiredAttrsFilled);
  static HRESULT GetCheckBoxesAttrValues(QKTDialogElementContainer* pDialogElementContainer,
                                         unsigned char* pbRequiredAttrsFilled);
  static HRESULT GetRadioButtonsAttrValue(QKTDialogElementContainer* pDialogElementContainer,
                                          unsigned char* pbRequiredAttrsFilled);
  static HRESULT GetSingleSelectorListAttrValue(QKTDialogElementContainer* pDialogElementContainer,
                                                unsigned char* pbRequiredAttrsFilled);
  static HRESULT GetMultiSelectorListAttrValues(QKTDialogElementContainer* pDialogElementContainer,
                                                unsigned char* pbRequiredAttrsFilled);
  static HRESULT GetNameValueListAttrValues(QKTDialogElementContainer* pDialogElementContainer,
                                            unsigned char* pbRequiredAttrsFilled);
  static HRESULT GetDateEditorAttrValue(QKTDialogElementContainer* pDialogElementContainer,
                                        unsigned char* pbRequiredAttrsFilled);
  // Reads every field of the list; names the first field that lacks its required value.
  static HRESULT GetAllAttributes(CATListPtrQKTDialogElementContainer* pListOfDialogElements,
                                  unsigned char* pbRequiredAttrsFilled, CATUnicodeString* pusMissingAttrName);

  // Dates in the date format of the login language.
  static HRESULT GetDateFormatLengthAndDisplay(const int* piValuesCount, QKTSchemaDateFormat* pSchemaDateFormat,
                                               int& oiTotalLength, CATUnicodeString& ousDisplay);
  // A refusal of the calendar check names the field (iusField) and the date as typed.
  static HRESULT CheckDate(const int* piValuesCount, QKTSchemaDateFormat* pSchemaDateFormat,
                           const CATUnicodeString& iusDate, const int* piTotalLength,
                           const CATUnicodeString& iusSeparator, unsigned char* pbValid,
                           const CATUnicodeString& iusField);
  static HRESULT ValidateDate(const int* piYear, const int* piMonth, const int* piDay, unsigned char* pbValid,
                              const CATUnicodeString& iusField, const CATUnicodeString& iusDate);

  // Writers: record into widget.
  static HRESULT SetSingleLineEditorAttrValue(QKTDialogElementContainer* pDialogElementContainer);
  static HRESULT SetMultiLineEditorAttrValues(QKTDialogElementContainer* pDialogElementContainer);
  static HRESULT SetComboBoxAttrValue(QKTDialogElementContainer* pDialogElementContainer);
  static HRESULT SetSingleCheckBoxAttrValue(QKTDialogElementContainer* pDialogElementContainer);
  static HRESULT SetCheckBoxesAttrValues(QKTDialogElementContainer* pDialogElementContainer);
  static HRESULT SetRadioButtonsAttrValue(QKTDialogElementContainer* pDialogElementContainer);
  static HRESULT SetSingleSelectorListAttrValue(QKTDialogElementContainer* pDialogElementContainer);
  static HRESULT SetMultiSelectorListAttrValues(QKTDialogElementContainer* pDialogElementContainer);
  static HRESULT SetNameValueListAttrValues(QKTDialogElementContainer* pDialogElementContainer);
  static HRESULT SetAttributesValues(const CATListPtrQKTDialogElementContainer& iListOfDialogElements);
  // Renews the lines of a combo box whose data source offers recently used values.
  static HRESULT UpdateComboBoxValuesFromDataSource(QKTDialogElementContainer* pDialogElementContainer);

  // The text of a push button centred with blanks to iLENGTHOFBUTTONTEXT characters (counted
  // as characters, not bytes): (width - length) / 2 blanks before it and the rest after it, so
  // an odd difference puts the extra blank after the text. A text as long as the width or
  // longer comes back unchanged. Every dialog centres its button texts through this one call.
  static CATUnicodeString CenterButtonText(const CATUnicodeString& iusText);
  // The refresh row below a dialog's form (grid row 2): a frame "QKTButtonsFrame" holding the
  // push button titled by "<iCatalog>.RefreshButton" of the catalog iCatalog (centred), and a
  // hidden spacer in row 3. The caller registers what the button does.
  static CATDlgPushButton* AddRefreshButtonRow(CATDialog* ipDialog, const char* iCatalog);
};

#endif
