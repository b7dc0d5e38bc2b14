// The widget factory: one form field's widgets on its grid row, filled from its data source, a
// PDM node or the stored login user; and the masked password editor of the login form.
#include "CATDlgCheckButton.h"
#include "CATDlgCombo.h"
#include "CATDlgEditor.h"
#include "CATDlgFrame.h"
#include "CATDlgLabel.h"
#include "CATDlgMultiList.h"
#include "CATDlgRadioButton.h"
#include "CATDlgSelectorList.h"
#include "CATDlgSeparator.h"
#include "CATError.h"
#include "CATMsgCatalog.h"
#include "QKTDataSourceContainer.h"
#include "QKTDataSourceUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDialogUtil.h"
#include "QKTFailureChecks.h"
#include "QKTINodeAttributes.h"
#include "QKTIRepNode.h"
#include "QKTInvokeMethodContainer.h"
#include "QKTLoginDialog.h"
#include "QKTSchema.h"
#include "QKTSchemaDataSource.h"
#include "QKTSchemaInArg.h"
#include "QKTSchemaInvokeMethod.h"
#include "QKTSchemaOutArg.h"
#include "QKTSchemaUtil.h"
#include "QKTMessageUtil.h"
#include "QKTOutArg.h"
#include "QKTPdmSessionUtil.h"
#include "QKTProcessStateRegistration.h"
#include "QKTUserInterfaceUtil.h"

namespace {

// One string for the whole process, shared by the input callback that fills it and by GetPwdStr,
// ClearPwdStr and ForgetPwdStr. Being a local static, it is built on the first call, so code that
// runs during static initialization can use it too.
CATUnicodeString& PwdStr() {
  static CATUnicodeString s_usPwdStr;
  return s_usPwdStr;
}
void ForgetPwdStr() { PwdStr() = CATUnicodeString(); }
// Hands the reset function to the registration while the library's static objects are being set
// up. The order against other static objects does not matter to the string itself, since PwdStr()
// creates it when first asked.
const QKTProcessStateRegistration s_PwdStrRegistration(&ForgetPwdStr);

CATString NameOf(const CATUnicodeString& ius) { return CATString(ius.ConvertToChar()); }

// The field label in column 0 and, for a required field, the marker in column 2.
void Label(QKTDialogElementContainer* pField) {
  CATDlgLabel* pLabel = new CATDlgLabel(pField->GetParentFrame(), NameOf(pField->GetDisplayName()), 0x40000);
  pLabel->SetGridConstraints(pField->GetDialogLinePosition(), 0, 1, 1, 4);
}
void Marker(QKTDialogElementContainer* pField) {
  if (!pField->GetRequired()) return;
  CATDlgLabel* pMarker = new CATDlgLabel(pField->GetParentFrame(), " * ", 0);
  pMarker->SetGridConstraints(pField->GetDialogLinePosition(), 2, 1, 1, 30);
}
// Column 1 lies between the label in column 0 and the marker in column 2. All three helpers take
// the row from GetDialogLinePosition, which keeps a field's parts on one line; a change to the row
// in one of them has to be made in the others.
void Place(CATDialog* pWidget, QKTDialogElementContainer* pField, CATDlgJustification iJustification) {
  pWidget->SetGridConstraints(pField->GetDialogLinePosition(), 1, 1, 1, iJustification);
}

bool IsOutputMode(QKTDialogElementContainer* pField) { return pField->GetMode() == "output"; }

// The data source of the field, one reference held by the handle.
struct DataSource {
  // Starts as null and stays null when resolving fails, hence the test in the destructor. The
  // destructor gives the reference back on each return path of a creator, early ones included.
  // Pass the struct by reference, as the helpers here do: a copy would release the same pointer a
  // second time.
  QKTDataSourceContainer* p = NULL;
  ~DataSource() {
    if (p) p->Release();
  }
};

// Without a login a data source filled by a server method is prepared but not run: the field
// shows no server values, and the form still wires to the method's arguments.
bool PrepareUnrun(const CATUnicodeString& iusDataSourceName, DataSource& oSource) {
  // Returning false means "not handled here": Resolve then goes on to GetDataSourceInformation.
  // That holds for a logged-in user and also for a missing schema, an unknown data source or one
  // that is not filled by a method.
  if (QKTLoginDialog::GetLoginOk()) return false;
  QKTSchema* pSchema = NULL;
  QKTSchemaDataSource* pSchemaDataSource = NULL;
  if (FAILED(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema)) || pSchema == NULL ||
      FAILED(pSchema->GetDataSourcePtr(iusDataSourceName, &pSchemaDataSource)) || pSchemaDataSource == NULL ||
      pSchemaDataSource->GetType() != "invokeMessage")
    return false;
  // static_cast makes no check at run time, so the comparison of the type string just above has to
  // stay in front of it.
  QKTSchemaInvokeMethod* pMethod = static_cast<QKTSchemaInvokeMethod*>(pSchemaDataSource->GetInvokeMethodPtr());
  if (pMethod == NULL) return false;
  // Four parallel lists: each pass of the loop appends one entry to each, so position i describes
  // the same argument in all of them. Skipping an append for an absent value would shift the later
  // arguments against their names.
  CATListValCATUnicodeString Names, Types, Values, DataSources;
  for (int i = 1; i <= pMethod->GetInArgsCount(); i++) {
    QKTSchemaInArg* pInArg = NULL;
    if (FAILED(pMethod->GetInArgPtr(i, &pInArg)) || pInArg == NULL) return false;
    Names.Append(pInArg->GetName());
    Types.Append(pInArg->GetType());
    // A fixed value wins over a data source. An argument with the value "A" gives Values "A" and
    // an empty DataSources entry; one without a value but fed by source "S" gives an empty value
    // and "S"; one with neither gives two empty entries.
    Values.Append(pInArg->HasValue() ? pInArg->GetValue() : CATUnicodeString());
    DataSources.Append(pInArg->HasValue() || !pInArg->GetDataSourcePtr() ? CATUnicodeString()
                                                                          : pInArg->GetDataSourcePtr()->GetName());
  }
  // Created after the arguments have all been read, so the early returns in the loop have nothing
  // to clean up.
  QKTInvokeMethodContainer* pCall = new QKTInvokeMethodContainer();
  pCall->SetName(pMethod->GetName());
  pCall->SetClass(pMethod->GetClass());
  pCall->SetInArgs(Names, Types, Values, DataSources);
  // The output type matters even though the method does not run: MethodGives compares it when a
  // creator decides whether the source suits its widget. Without an output argument MethodGives
  // answers false for this source.
  if (QKTSchemaOutArg* pOut = static_cast<QKTSchemaOutArg*>(pMethod->GetOutArgPtr()))
    pCall->SetOutArg(pOut->GetName(), pOut->GetType());
  oSource.p = new QKTDataSourceContainer();
  oSource.p->SetIsInvokeMethod(true);
  oSource.p->SetInvokeMethod(pCall);
  return true;
}

// The common way for the creators to get their data source. On S_OK the handle holds a container,
// either the prepared one or the one GetDataSourceInformation delivered. ibSort is true for the
// combo box alone; the other creators pass false.
HRESULT Resolve(QKTDialogElementContainer* pField, const CATUnicodeString& iusAttrName, bool ibSort, DataSource& oSource) {
  if (PrepareUnrun(pField->GetDataSourceName(), oSource)) return S_OK;
  QKT_CHECK_HR(QKTDataSourceUtil::GetDataSourceInformation(pField->GetDataSourceName(), &oSource.p, iusAttrName, NULL,
                                                           ibSort),
               "GetDataSourceInformation");
  QKT_ASSERT(oSource.p != NULL);
  return S_OK;
}

// Answers false, not an error, when the source is no method call, has no method or has no output
// argument. Callers can therefore use it in a chain of alternatives without testing the source
// first.
bool MethodGives(QKTDataSourceContainer* pSource, const char* iType) {
  if (!pSource->IsInvokeMethod() || pSource->GetInvokeMethod() == NULL) return false;
  QKTOutArg* pOut = pSource->GetInvokeMethod()->GetOutArg();
  return pOut && pOut->GetType() == iType;
}
// A boolean value set is left out even if the container also reports a value set. Creators that
// accept booleans (combo box, radio buttons, single selector list) ask IsBooleanList as well;
// check boxes, the multi selector list and the multi-line editor do not.
bool IsList(QKTDataSourceContainer* p) { return p->IsValueSet() && !p->IsBooleanValueSet(); }
bool IsBooleanList(QKTDataSourceContainer* p) { return p->IsBooleanValueSet(); }

// The lines of a list widget: the display names, after an empty line for an optional field.
CATListValCATUnicodeString WidgetLines(QKTDialogElementContainer* pField, QKTDataSourceContainer* pSource) {
  CATListValCATUnicodeString WidgetLines;
  if (!pField->GetRequired()) WidgetLines.Append("");
  WidgetLines.Append(pSource->GetValueSetDisplayNames());
  return WidgetLines;
}

// Runs on input in the password editor. ipEditor has to be the CATDlgEditor registered with the
// callback, because the cast from void* cannot be checked. The new text replaces the stored one as
// a whole; nothing is appended.
int PwdEditorInputCallback(const CATUnicodeString& iusNewText, void* ipEditor) {
  // The host's password editor hands over the exact text typed; it is kept, never traced.
  PwdStr() = iusNewText;
  // One star per character, so typing "abc" leaves "***" in the editor. From here on the real text
  // exists only in PwdStr(), and reading the editor would give the stars.
  CATUnicodeString usStars;
  for (int i = 0; i < iusNewText.GetLengthInChar(); i++) usStars += "*";
  static_cast<CATDlgEditor*>(ipEditor)->SetText(usStars, 0);
  return 0;
}

}  // namespace

// Copies the stored text and leaves it in place until ClearPwdStr or the registered reset empties
// it. The result is S_OK even when nothing was typed, so a caller has to look at the text itself.
HRESULT QKTDialogUtil::GetPwdStr(CATUnicodeString& ousText) {
  ousText = PwdStr();
  return S_OK;
}

// Empties the stored text but does not touch the editor, which keeps showing its stars. The next
// input fills the string again.
HRESULT QKTDialogUtil::ClearPwdStr() {
  PwdStr() = CATUnicodeString();
  return S_OK;
}

HRESULT QKTDialogUtil::GetGeneralDisplayNameForDialog(const CATUnicodeString& iusKey, CATUnicodeString& ousText) {
  if (iusKey == "") {
    ousText = "";
    return S_OK;
  }
  // The method returns S_OK whatever the catalog delivers, so callers judge by the text:
  // CreateNameValueList shows the key itself when the title comes back empty.
  ousText = CATMsgCatalog::BuildMessage("QKTSchemaDisplayNames", iusKey.ConvertToChar(), NULL, 0, "");
  return S_OK;
}

// Picks the creator by the exact widget type and first marks on the field what kind of value it
// holds: a single value, a value set or a name-value list. The node is passed on to the single
// line editor alone. A new widget type needs a branch here, and one in ModifyWidgetValues if its
// data source can change; an unknown type fails.
HRESULT QKTDialogUtil::CreateAndPositionWidget(QKTDialogElementContainer* pDialogElementContainer,
                                               const QKTIPdmNode_var& node) {
  QKTDebugUtil debug("QKTDialogUtil::CreateAndPositionWidget", 0);
  QKT_ASSERT(pDialogElementContainer != NULL);
  QKTDialogElementContainer* pField = pDialogElementContainer;
  const CATUnicodeString usType = pField->GetWidgetType();
  if (usType == "SingleLineEditor" || usType == "Date") {
    pField->SetIsSingleValue(1);
    QKT_CHECK_HR(CreateSingleLineEditor(pField, node), "CreateSingleLineEditor");
  } else if (usType == "MultiLineEditor") {
    pField->SetIsValueSet(1);
    QKT_CHECK_HR(CreateMultiLineEditor(pField), "CreateMultiLineEditor");
  } else if (usType == "ComboBox") {
    pField->SetIsSingleValue(1);
    QKT_CHECK_HR(CreateComboBox(pField), "CreateComboBox");
  } else if (usType == "SingleCheckBox") {
    pField->SetIsSingleValue(1);
    QKT_CHECK_HR(CreateSingleCheckBox(pField), "CreateSingleCheckBox");
  } else if (usType == "CheckBoxes") {
    pField->SetIsValueSet(1);
    QKT_CHECK_HR(CreateCheckBoxes(pField), "CreateCheckBoxes");
  } else if (usType == "RadioButtons") {
    pField->SetIsSingleValue(1);
    QKT_CHECK_HR(CreateRadioButtons(pField), "CreateRadioButtons");
  } else if (usType == "SingleSelectorList") {
    pField->SetIsSingleValue(1);
    QKT_CHECK_HR(CreateSingleSelectorList(pField), "CreateSingleSelectorList");
  } else if (usType == "MultiSelectorList") {
    pField->SetIsValueSet(1);
    QKT_CHECK_HR(CreateMultiSelectorList(pField), "CreateMultiSelectorList");
  } else if (usType == "NameValueList") {
    pField->SetIsNameValueList(1);
    QKT_CHECK_HR(CreateNameValueList(pField), "CreateNameValueList");
  } else if (usType == "SingleSelectTable" || usType == "MultiSelectTable" || usType == "Icon") {
    // These types get no widget from this method and leave before the read-back at the end, so the
    // field is unchanged.
    return S_OK;
  } else if (usType == "HorizontalLineSeparator" || usType == "VerticalLineSeparator") {
    const bool bHorizontal = usType == "HorizontalLineSeparator";
    CATDlgSeparator* pSeparator =
        new CATDlgSeparator(pField->GetParentFrame(), NameOf(pField->GetName()), bHorizontal ? 0x40000 : 0x80000);
    // A line in row 5 spans columns 0 to 2 of that row when horizontal, under label, widget and
    // marker alike; when vertical it spans rows 5 to 7 in column 0. The field gets no dialog
    // element for it.
    pSeparator->SetGridConstraints(pField->GetDialogLinePosition(), 0, bHorizontal ? 3 : 1, bHorizontal ? 1 : 3, 30);
  } else if (usType == "HorizontalSpaceSeparator" || usType == "VerticalSpaceSeparator") {
    const bool bHorizontal = usType == "HorizontalSpaceSeparator";
    // Empty space is a blank label with the same spans as the separator lines.
    CATDlgLabel* pSpace = new CATDlgLabel(pField->GetParentFrame(), " ", 1);
    pSpace->SetGridConstraints(pField->GetDialogLinePosition(), 0, bHorizontal ? 3 : 1, bHorizontal ? 1 : 3, 30);
  } else {
    QKT_RETURN_FAIL;
  }
  // A widget that offers choices holds the value its first state stands for, so that a form
  // read right after the build reads back what the build stored and counts as unchanged.
  if (usType == "ComboBox" || usType == "SingleCheckBox" || usType == "CheckBoxes" || usType == "RadioButtons" ||
      usType == "SingleSelectorList" || usType == "MultiSelectorList") {
    // GetAllAttributes works on a list of fields, so this one is wrapped in a list of its own. It
    // has to come after the creator, which attaches the widget and the data source. bFilled is not
    // looked at: a choice left empty is no reason to fail the build, only a failing call is.
    CATListPtrQKTDialogElementContainer One;
    One.Append(pField);
    unsigned char bFilled = 1;
    QKT_CHECK_HR(GetAllAttributes(&One, &bFilled, NULL), "GetAllAttributes");
  }
  return S_OK;
}

// Builds label, editor and marker first, then looks for a value. A node takes precedence and ends
// the method; otherwise the data source supplies the text, by its kind: single value, server
// method, or copy from the selected node. Text that comes from any of these goes to both the
// editor and the field, so the two agree after the build.
HRESULT QKTDialogUtil::CreateSingleLineEditor(QKTDialogElementContainer* pDialogElementContainer,
                                              const QKTIPdmNode_var& node) {
  QKTDebugUtil debug("QKTDialogUtil::CreateSingleLineEditor", 0);
  QKT_ASSERT(pDialogElementContainer != NULL);
  QKTDialogElementContainer* pField = pDialogElementContainer;
  Label(pField);
  const bool bUpdate = pField->GetMode() == "update";
  // Both conditions are needed: in a mode other than "update" the password field gets a plain
  // editor without the masking callback.
  const bool bPassword = bUpdate && pField->GetName() == "QKTLoginPassword";
  CATDlgEditor* pEditor = new CATDlgEditor(pField->GetParentFrame(), NameOf(pField->GetName()),
                                           bPassword ? 0x40000 : bUpdate ? 0 : 0x4000000);
  // The editor is its own callback data, which lets the callback overwrite the typed text with
  // stars.
  if (bPassword) pEditor->SetInputCallback(&PwdEditorInputCallback, pEditor);
  // The stored user is a starting text. The call's result is ignored, as an empty name simply
  // leaves the editor blank, and a value from a node or data source further down replaces it.
  if (pField->GetName() == "QKTLoginUser") {
    CATUnicodeString usUser;
    (void)QKTPdmSessionUtil::GetSessionLoginInformation(&usUser, NULL, NULL, NULL, NULL);
    if (usUser != "") pEditor->SetText(usUser, 0);
  }
  Place(pEditor, pField, 2);
  pEditor->SetVisibleTextWidth(pField->GetVisibleLength() + 1);
  // Attached before any value is looked up, so the early returns below leave a field that already
  // knows its editor.
  pField->SetDialogElement(pEditor);
  Marker(pField);

  // The attribute is looked up under the field's own name. With a node the data source is neither
  // resolved nor attached, even if the field names one.
  if (!!node) {
    QKTINodeAttributes_var spINodeAttributes(node);
    QKT_CHECK_VAR(spINodeAttributes);
    CATUnicodeString usValue;
    const HRESULT hr = spINodeAttributes->GetStringAttributeValue(pField->GetName(), &usValue, 0, 1);
    if (SUCCEEDED(hr)) {
      pEditor->SetText(usValue, 0);
      pField->SetValue(usValue, 0);
    } else {
      QKT_CHECK_HR_TRACE(hr, "spINodeAttributes->GetStringAttributeValue");
    }
    return S_OK;
  }
  // A field without a data source is a plain entry field. It gets no container here, and
  // ModifyWidgetValues returns at once for a field that has none.
  if (pField->GetDataSourceName() == "") return S_OK;
  DataSource source;
  QKT_CHECK_HR(Resolve(pField, pField->GetName(), false, source), "GetDataSourceInformation");
  QKTDataSourceContainer* pSource = source.p;
  if (pSource->IsSingleValue()) {
    pEditor->SetText(pSource->GetSingleValueDisplay(), 0);
    pField->SetValue(pSource->GetSingleValueDisplay(), 0);
  } else if (pSource->IsInvokeMethod()) {
    // An editor shows one text, so a method that returns a list is refused with a message naming
    // the data source. A method prepared without a login passes this test too, since its output
    // type is known.
    if (!MethodGives(pSource, "GenericString"))
      QKT_RETURN_ERROR(QKTMessageUtil::WrongDataSourceTypeForSingleLineEditor(pField->GetDataSourceName()));
    pEditor->SetText(pSource->GetSingleValue(), 1);
    pField->SetValue(pSource->GetSingleValue(), 0);
  } else if (pSource->IsContextCopy()) {
    // For a context copy the data source name doubles as the attribute name to read from the
    // selected node. Having no selected node is only traced: the editor stays as it is and the
    // container is still attached below.
    QKTIRepNode_var spIRepNodeSelected;
    if (FAILED(QKTUserInterfaceUtil::GetSelectedRepNode(&spIRepNodeSelected))) {
      QKT_TRACE("QKTDialogUtil::CreateSingleLineEditor -> QKTUserInterfaceUtil::GetSelectedRepNode failed -> "
                "can not set context copy attribute value !");
    } else {
      QKT_CHECK_VAR(spIRepNodeSelected);
      CATUnicodeString usValue;
      QKT_CHECK_HR(spIRepNodeSelected->GetPdmNodeAttributeValue(pField->GetDataSourceName(), &usValue),
                   "GetPdmNodeAttributeValue");
      pEditor->SetText(usValue, 0);
      pField->SetValue(usValue, 0);
    }
  } else {
    QKT_RETURN_ERROR(QKTMessageUtil::WrongDataSourceTypeForSingleLineEditor(pField->GetDataSourceName()));
  }
  // ModifySingleLineEditor needs this container to bring the editor up to date after the method
  // ran again.
  pField->SetDataSourceContainer(pSource);
  return S_OK;
}

HRESULT QKTDialogUtil::CreateMultiLineEditor(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::CreateMultiLineEditor", 0);
  QKT_ASSERT(pDialogElementContainer);
  QKTDialogElementContainer* pField = pDialogElementContainer;
  Label(pField);
  CATDlgEditor* pEditor = new CATDlgEditor(pField->GetParentFrame(), NameOf(pField->GetName()),
                                           pField->GetMode() == "update" ? 0x80000 : 0x4080000);
  Place(pEditor, pField, 30);
  pEditor->SetVisibleTextWidth(pField->GetVisibleLength());
  Marker(pField);
  // This early exit attaches the editor itself, because the regular path does so only at its end,
  // once the source has proved usable.
  if (pField->GetDataSourceName() == "") {
    pField->SetDialogElement(pEditor);
    return S_OK;
  }
  DataSource source;
  QKT_CHECK_HR(Resolve(pField, pField->GetName(), false, source), "GetDataSourceInformation");
  QKTDataSourceContainer* pSource = source.p;
  // One text or many. A single value is shown in its display form and a method's text as
  // delivered, each as one line; a list gets one line per choice. Other kinds, such as a boolean
  // value set, fail.
  if (pSource->IsSingleValue() || MethodGives(pSource, "GenericString")) {
    const CATUnicodeString usText = pSource->IsSingleValue() ? pSource->GetSingleValueDisplay() : pSource->GetSingleValue();
    pEditor->SetLine(usText, -1);
    pEditor->SetVisibleTextHeight(2);
    pField->SetValue(usText, 0);
  } else if (MethodGives(pSource, "GenericSimpleList") || IsList(pSource)) {
    // The lines show the display texts; the field holds the choices' names.
    CATListValCATUnicodeString& Names = pSource->GetValueSetDisplayNames();
    for (const CATUnicodeString& usName : Names) pEditor->SetLine(usName, -1);
    // Leaves two lines of room beyond the choices: three choices give a height of 5, and an empty
    // list gives 2, the height used for a single text.
    pEditor->SetVisibleTextHeight(Names.Size() + 2);
    pField->SetValueSet(pSource->GetValueSetNames(), 0);
  } else {
    QKT_RETURN_FAIL;
  }
  pField->SetDataSourceContainer(pSource);
  pField->SetDialogElement(pEditor);
  return S_OK;
}

HRESULT QKTDialogUtil::CreateComboBox(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::CreateComboBox", 0);
  QKT_ASSERT(pDialogElementContainer);
  QKTDialogElementContainer* pField = pDialogElementContainer;
  // Unlike the editors, a combo box has nothing to offer without a data source, so its absence is
  // an error.
  if (pField->GetDataSourceName() == "")
    QKT_RETURN_ERROR(QKTMessageUtil::ComboBoxNeedsDataSource(pField->GetDisplayName()));
  DataSource source;
  QKT_CHECK_HR(Resolve(pField, pField->GetName(), true, source), "GetDataSourceInformation");
  QKTDataSourceContainer* pSource = source.p;
  // Checked before the first widget is made, so a source of the wrong kind leaves nothing behind
  // in the grid row.
  if (!IsList(pSource) && !IsBooleanList(pSource) && !MethodGives(pSource, "GenericSimpleList")) QKT_RETURN_FAIL;
  Label(pField);
  CATDlgCombo* pCombo = new CATDlgCombo(pField->GetParentFrame(), NameOf(pField->GetName()),
                                        pField->GetEntryAllowed() == "true" ? 0x140000 : 0x40000);
  pCombo->SetVisibleTextWidth(pField->GetVisibleLength());
  if (IsOutputMode(pField)) pCombo->SetSensitivity(16);
  Marker(pField);
  CATUnicodeString usUser;
  if (pField->GetName() == "QKTLoginUser")
    (void)QKTPdmSessionUtil::GetSessionLoginInformation(&usUser, NULL, NULL, NULL, NULL);
  // A stored login user becomes the only line, and the data source's choices are not listed. For
  // fields other than QKTLoginUser the name stays empty and the normal list is built.
  if (usUser != "") {
    pCombo->SetLine(usUser, 0, 64);
    pField->SetValue(usUser, 0);
  } else {
    CATListValCATUnicodeString Entries = WidgetLines(pField, pSource);
    for (int i = 0; i < Entries.Size(); i++) pCombo->SetLine(Entries[i + 1], i, 64);
    // The first line is chosen; the field holds the value it stands for (a name of the data
    // source, never its display text), so that reading the combo gives the same value back.
    if (Entries.Size() > 0) {
      pCombo->SetSelect(0, 0);
      CATListValCATUnicodeString& Names = pSource->GetValueSetNames();
      // With names n1, n2 and display texts d1, d2, an optional field shows "", d1, d2 and holds
      // an empty value, while a required one shows d1, d2 and holds n1. The size test keeps
      // Names[1] from being read when the source has display texts but no names.
      pField->SetValue(!pField->GetRequired() || Names.Size() == 0 ? CATUnicodeString() : Names[1], 0);
    }
  }
  Place(pCombo, pField, 30);
  pField->SetDialogElement(pCombo);
  pField->SetDataSourceContainer(pSource);
  return S_OK;
}

HRESULT QKTDialogUtil::CreateSingleCheckBox(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::CreateSingleCheckBox", 0);
  QKT_ASSERT(pDialogElementContainer);
  QKTDialogElementContainer* pField = pDialogElementContainer;
  DataSource source;
  QKT_CHECK_HR(Resolve(pField, "", false, source), "GetDataSourceInformation");
  // A single box can stand for two states only, so nothing but a boolean value set will do. The
  // test comes before the label and the button are made.
  if (!IsBooleanList(source.p)) QKT_RETURN_FAIL;
  Label(pField);
  CATDlgCheckButton* pButton = new CATDlgCheckButton(pField->GetParentFrame(), "", 0);
  Place(pButton, pField, 2);
  if (IsOutputMode(pField)) pButton->SetSensitivity(16);
  // The field holds the value the unchecked box stands for, as reading it gives.
  CATListValCATUnicodeString& Booleans = source.p->GetBooleanValues();
  CATListValCATUnicodeString& Names = source.p->GetValueSetNames();
  // The two lists run in parallel. With Booleans "true", "false" and Names "Y", "N", Locate gives
  // 2 and the field holds "N". Locate counts from 1 and gives 0 when nothing matches; then, or
  // when Names is too short, the field's value is left alone.
  const int iUnchecked = Booleans.Locate("false");
  if (iUnchecked > 0 && iUnchecked <= Names.Size()) pField->SetValue(Names[iUnchecked], 0);
  pField->SetDialogElement(pButton);
  pField->SetDataSourceContainer(source.p);
  return S_OK;
}

namespace {

// Builds check boxes or radio buttons, one per choice. ibRadio has to match the Button type given,
// because it alone decides whether boolean sets are accepted, whether the first button is switched
// on regardless, and whether a value is stored here.
template <class Button>
HRESULT CreateButtons(QKTDialogElementContainer* pField, bool ibRadio) {
  DataSource source;
  QKT_CHECK_HR(Resolve(pField, pField->GetName(), false, source), "GetDataSourceInformation");
  QKTDataSourceContainer* pSource = source.p;
  if (!IsList(pSource) && !(ibRadio && IsBooleanList(pSource)) && !MethodGives(pSource, "GenericSimpleList"))
    QKT_RETURN_FAIL;
  Label(pField);
  // The frame, not a button, becomes the field's dialog element. The buttons are its children, and
  // ModifyRadioButtons finds them through it.
  CATDlgFrame* pFrame = new CATDlgFrame(pField->GetParentFrame(), NameOf(pField->GetName()), 0x40001);
  Place(pFrame, pField, 30);
  CATListValCATUnicodeString& Names = pSource->GetValueSetDisplayNames();
  for (int n = 1; n <= Names.Size(); n++) {
    Button* pButton = new Button(pFrame, NameOf(Names[n]), 0);
    // n is both the choice's position and the row inside the frame. Buttons are created in the
    // order of the choices, and ModifyRadioButtons relies on it when it takes child c, counted
    // from 0, for choice c + 1.
    pButton->SetGridConstraints(n, 0, 1, 1, 30);
    if (IsOutputMode(pField)) pButton->SetSensitivity(16);
    // Radio buttons start with the first one on. Check boxes do so only for a required field; an
    // optional one starts with all boxes off.
    if (n == 1 && (ibRadio || pField->GetRequired())) pButton->SetState(0x40000, 1);
  }
  // The field holds the value the switched-on button stands for, as reading it gives.
  if (ibRadio && Names.Size() > 0 && pSource->GetValueSetNames().Size() > 0)
    pField->SetValue(pSource->GetValueSetNames()[1], 0);
  pField->SetDialogElement(pFrame);
  pField->SetDataSourceContainer(pSource);
  return S_OK;
}

// Builds both kinds of selector list. ibMulti switches off boolean sets and the initial selection.
// No value is stored here: the read-back in CreateAndPositionWidget takes it from the list, which
// is why the selection has to be made first.
HRESULT CreateSelector(QKTDialogElementContainer* pField, bool ibMulti) {
  DataSource source;
  QKT_CHECK_HR(Resolve(pField, pField->GetName(), false, source), "GetDataSourceInformation");
  QKTDataSourceContainer* pSource = source.p;
  if (!IsList(pSource) && !(!ibMulti && IsBooleanList(pSource)) && !MethodGives(pSource, "GenericSimpleList"))
    QKT_RETURN_FAIL;
  Label(pField);
  CATDlgSelectorList* pList =
      new CATDlgSelectorList(pField->GetParentFrame(), NameOf(pField->GetName()), ibMulti ? 0x40000 : 0);
  Place(pList, pField, 30);
  pList->SetVisibleTextWidth(pField->GetVisibleLength());
  Marker(pField);
  CATListValCATUnicodeString Entries = WidgetLines(pField, pSource);
  for (int i = 0; i < Entries.Size(); i++) pList->SetLine(Entries[i + 1], i, 64);
  // Counts the empty line as well: an optional field with three choices has four lines and a
  // height of 6.
  pList->SetVisibleTextHeight(Entries.Size() + 2);
  if (!ibMulti) {
    const int iFirst = 0;
    pList->SetSelect(&iFirst, 1, 1);
  }
  if (IsOutputMode(pField)) pList->SetSensitivity(16);
  pField->SetDialogElement(pList);
  pField->SetDataSourceContainer(pSource);
  return S_OK;
}

}  // namespace

HRESULT QKTDialogUtil::CreateCheckBoxes(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::CreateCheckBoxes", 0);
  QKT_ASSERT(pDialogElementContainer);
  // The flag and the template argument go together: false belongs to check boxes, true to radio
  // buttons.
  return CreateButtons<CATDlgCheckButton>(pDialogElementContainer, false);
}

HRESULT QKTDialogUtil::CreateRadioButtons(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::CreateRadioButtons", 0);
  QKT_ASSERT(pDialogElementContainer);
  return CreateButtons<CATDlgRadioButton>(pDialogElementContainer, true);
}

HRESULT QKTDialogUtil::CreateSingleSelectorList(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::CreateSingleSelectorList", 0);
  QKT_ASSERT(pDialogElementContainer);
  return CreateSelector(pDialogElementContainer, false);
}

HRESULT QKTDialogUtil::CreateMultiSelectorList(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::CreateMultiSelectorList", 0);
  QKT_ASSERT(pDialogElementContainer);
  return CreateSelector(pDialogElementContainer, true);
}

// Builds a two-column list, names in column 0 and values in column 1. The list and its titles are
// complete before the data source is looked at, so a field without one still gets a usable, empty
// list.
HRESULT QKTDialogUtil::CreateNameValueList(QKTDialogElementContainer* pDialogElementContainer) {
  QKTDebugUtil debug("QKTDialogUtil::CreateNameValueList", 0);
  QKT_ASSERT(pDialogElementContainer);
  QKTDialogElementContainer* pField = pDialogElementContainer;
  Label(pField);
  const CATUnicodeString usMode = pField->GetMode();
  CATDlgMultiList* pList =
      new CATDlgMultiList(pField->GetParentFrame(), NameOf(pField->GetName()), usMode == "select" ? 0xc0000 : 0x80000);
  // Both columns can be edited in "update" mode and in no other.
  pList->SetColumnEditable(0, usMode == "update" ? 1 : 0);
  pList->SetColumnEditable(1, usMode == "update" ? 1 : 0);
  // Stricter than the other widgets, which turn insensitive in "output" mode alone: here each mode
  // except "select" and "update" does it.
  if (usMode != "select" && usMode != "update") pList->SetSensitivity(16);
  Place(pList, pField, 30);
  pList->SetVisibleTextWidth(pField->GetVisibleLength());
  // Integer division: a visible length of 41 gives 20 per column, and 40 gives 19.
  const int iColumnWidth = (pField->GetVisibleLength() - 1) / 2;
  pList->SetColumnTextWidth(0, iColumnWidth);
  pList->SetColumnTextWidth(1, iColumnWidth);
  pList->SetColumnVisibility(0, 2);
  pList->SetColumnVisibility(1, 2);
  pField->SetDialogElement(pList);
  CATListValCATUnicodeString Titles;
  for (const char* pKey : {"NameValueListColumnNameTitle", "NameValueListColumnValueTitle"}) {
    CATUnicodeString usTitle;
    (void)GetGeneralDisplayNameForDialog(pKey, usTitle);
    // A title missing from the catalog is replaced by its key, so a column never stays without a
    // heading. The field and the list get the same titles.
    Titles.Append(usTitle == "" ? CATUnicodeString(pKey) : usTitle);
  }
  pField->SetColumnTitles(Titles);
  pList->SetColumnTitles(Titles);
  if (pField->GetDataSourceName() == "") return S_OK;
  DataSource source;
  QKT_CHECK_HR(Resolve(pField, pField->GetName(), false, source), "GetDataSourceInformation");
  QKTDataSourceContainer* pSource = source.p;
  CATListValCATUnicodeString& Names = pSource->GetNameValueSetDisplayNames();
  CATListValCATUnicodeString& Values = pSource->GetNameValueSetDisplayValues();
  // Equal sizes are what allows the loop below to use one index for both lists.
  if (!pSource->IsNameValueSet() || Names.Size() != Values.Size()) QKT_RETURN_FAIL;
  for (int i = 1; i <= Names.Size(); i++) {
    // -1 adds at the end of a column. Each pass adds one item to both columns, which keeps a name
    // and its value in the same row; skipping an empty value would move the later values up.
    pList->SetColumnItem(0, Names[i], -1, 64);
    pList->SetColumnItem(1, Values[i], -1, 64);
  }
  pList->SetVisibleLineCount(Names.Size() + 2);
  pField->SetDataSourceContainer(pSource);
  return S_OK;
}
