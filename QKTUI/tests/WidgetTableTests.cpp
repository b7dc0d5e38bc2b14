// The widgets of every widget type, mode, required flag and kind of data source: what the form
// shows after the build, which kind of value the field holds and its value; then every value
// written into the widget reads back unchanged, values outside the choices and choices that
// share a display text included. Refused data sources give their messages.
#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <vector>

#include "CATDlgCheckButton.h"
#include "CATDlgCombo.h"
#include "CATDlgEditor.h"
#include "CATDlgMultiList.h"
#include "CATDlgRadioButton.h"
#include "CATDlgSelectorList.h"
#include "FormTestSupport.h"
#include "QKTDialogElementContainer.h"
#include "QKTDialogUtil.h"
#include "QKTSchemaFormElement.h"

namespace {

// The data sources of the table; the catalog of customization "Demo" gives the display texts.
const char* const kDataSources = R"(
    <dataSource name="DSSingle" type="SingleValue"><value name="S1" displayName="NLS_Make"/></dataSource>
    <dataSource name="DSLang" type="ValueList">
      <value name="en" displayName="NLS_Language_en"/><value name="de" displayName="NLS_Language_de"/>
    </dataSource>
    <dataSource name="DSBool" type="BooleanValueList">
      <value name="no" displayName="NLS_HasDrawing" booleanValue="false"/>
      <value name="yes" displayName="NLS_HasModel" booleanValue="true"/>
    </dataSource>
    <dataSource name="DSNV" type="NameValueList"><value name="n1" valueName="v1"/><value name="n2" valueName="v2"/></dataSource>
    <dataSource name="DSCtx" type="ContextCopy"/>
    <dataSource name="DSTwin" type="ValueList">
      <value name="r1" displayName="NLS_State_Released"/><value name="r2" displayName="NLS_State_Released"/>
    </dataSource>
)";

struct Row {
  const char* type;
  const char* mode;
  bool required;
  const char* dataSource;
  // After the build: the result ("" success, else the message id or failed call attached),
  // the widget's class, style and printout, the value kind ('S', 'V', 'N', '-') and the value.
  const char* result;
  const char* widgetClass = "";
  unsigned long style = 0;
  const char* printed = "";
  char kind = '-';
  const char* value = "";
  // Written into the widget and read back (values joined by "|"; a name-value list "n=v|...").
  const char* written = "";
};

const Row kRows[] = {
    {"SingleLineEditor", "update", false, "", "", "CATDlgEditor", 0, "\"\"", 'S', "", "typed text"},
    {"SingleLineEditor", "output", true, "DSSingle", "", "CATDlgEditor", 0x4000000, "\"Make\"", 'S', "Make", "x"},
    {"Date", "update", false, "", "", "CATDlgEditor", 0, "\"\"", 'S', "", "*"},
    {"SingleLineEditor", "update", false, "DSLang", "QKTMessageUtil.WrongDataSourceTypeForSingleLineEditor_1042"},
    {"SingleLineEditor", "update", false, "DSCtx", "", "CATDlgEditor", 0, "\"\"", 'S', "", "ctx"},
    {"MultiLineEditor", "update", false, "", "", "CATDlgEditor", 0x80000, "\"\"", 'V', "", "a|b|"},
    {"MultiLineEditor", "select", true, "DSLang", "", "CATDlgEditor", 0x4080000, "\"English\\nGerman\"", 'V',
     "en|de", "one line"},
    {"MultiLineEditor", "update", false, "DSNV", "CreateMultiLineEditor"},
    {"ComboBox", "update", false, "DSLang", "", "CATDlgCombo", 0x40000,
     "\"\" lines [\"\", \"English\", \"German\"] selected 0", 'S', "", "de"},
    {"ComboBox", "update", true, "DSLang", "", "CATDlgCombo", 0x40000,
     "\"English\" lines [\"English\", \"German\"] selected 0", 'S', "en", "de"},
    {"ComboBox", "update", true, "DSBool", "", "CATDlgCombo", 0x40000,
     "\"Has Drawing\" lines [\"Has Drawing\", \"Has Model\"] selected 0", 'S', "no", "yes"},
    {"ComboBox", "update", false, "", "QKTMessageUtil.ComboBoxNeedsDataSource_1041"},
    {"ComboBox", "update", false, "DSSingle", "CreateComboBox"},
    {"SingleCheckBox", "update", false, "DSBool", "", "CATDlgCheckButton", 0, "\"\" off", 'S', "no", "yes"},
    {"SingleCheckBox", "update", false, "DSLang", "CreateSingleCheckBox"},
    {"CheckBoxes", "update", false, "DSLang", "", "CATDlgFrame", 0x40001, "", 'V', "", "en|de"},
    {"CheckBoxes", "update", false, "DSBool", "CreateCheckBoxes"},
    {"RadioButtons", "update", false, "DSLang", "", "CATDlgFrame", 0x40001, "", 'S', "en", "de"},
    {"SingleSelectorList", "update", false, "DSLang", "", "CATDlgSelectorList", 0,
     "lines [\"\", \"English\", \"German\"] selected 0", 'S', "", "de"},
    {"SingleSelectorList", "update", true, "DSBool", "", "CATDlgSelectorList", 0,
     "lines [\"Has Drawing\", \"Has Model\"] selected 0", 'S', "no", "yes"},
    {"MultiSelectorList", "update", true, "DSLang", "", "CATDlgSelectorList", 0x40000,
     "lines [\"English\", \"German\"]", 'V', "", "en|de"},
    {"MultiSelectorList", "update", false, "DSBool", "CreateMultiSelectorList"},
    {"NameValueList", "update", false, "", "", "CATDlgMultiList", 0x80000,
     "columns [\"NameValueListColumnNameTitle\" width 7, \"NameValueListColumnValueTitle\" width 7] rows []", 'N', "", "a=1|b=2"},
    {"NameValueList", "select", false, "DSNV", "", "CATDlgMultiList", 0xc0000,
     "columns [\"NameValueListColumnNameTitle\" width 7, \"NameValueListColumnValueTitle\" width 7] rows [\"n1 | v1\", \"n2 | v2\"]",
     'N', "", "n2=v2"},
    {"NameValueList", "update", false, "DSLang", "CreateNameValueList"},
    {"SingleSelectTable", "update", false, "", "", "", 0, "", '-', "", ""},
    {"HorizontalLineSeparator", "update", false, "", "", "", 0, "", '-', "", ""},
    {"Unknown", "update", false, "", "CreateAndPositionWidget"},
};

// Values the choices do not hold, and choices that share their display text: written into the
// widget, they read back as they were; the widget then shows what was written.
struct KeptRow {
  const char* type;
  bool required;
  const char* dataSource;
  const char* written;  // values joined by "|"
  const char* printed;  // the widget after the write; "" for a frame of buttons
};

const KeptRow kKeptRows[] = {
    {"ComboBox", true, "DSLang", "fr", "\"fr\" lines [\"English\", \"German\"]"},
    {"ComboBox", false, "DSLang", "fr", "\"fr\" lines [\"\", \"English\", \"German\"]"},
    {"ComboBox", true, "DSLang", "", "\"\" lines [\"English\", \"German\"]"},
    {"ComboBox", false, "DSLang", "", "\"\" lines [\"\", \"English\", \"German\"] selected 0"},
    {"ComboBox", false, "DSLang", "de", "\"de\" lines [\"\", \"English\", \"German\"]"},
    {"ComboBox", true, "DSTwin", "r2", "\"r2\" lines [\"Released\", \"Released\"]"},
    {"ComboBox", true, "DSTwin", "r1", "\"r1\" lines [\"Released\", \"Released\"]"},
    {"SingleSelectorList", false, "DSLang", "fr", "lines [\"\", \"English\", \"German\"]"},
    {"SingleSelectorList", true, "DSLang", "fr", "lines [\"English\", \"German\"]"},
    {"SingleSelectorList", true, "DSTwin", "r2", "lines [\"Released\", \"Released\"] selected 1"},
    {"MultiSelectorList", false, "DSLang", "de|fr", "lines [\"\", \"English\", \"German\"] selected 2"},
    {"CheckBoxes", false, "DSLang", "en|x", ""},
    {"RadioButtons", false, "DSLang", "fr", ""},
    {"RadioButtons", false, "DSLang", "", ""},
    {"SingleCheckBox", false, "DSBool", "maybe", "\"\" off"},
    {"SingleCheckBox", false, "DSBool", "", "\"\" off"},
};

std::string Joined(const CATListValCATUnicodeString& iList) {
  std::string s;
  for (int i = 1; i <= iList.Size(); i++) s += (i > 1 ? "|" : "") + iList[i].StdString();
  return s;
}
CATListValCATUnicodeString Split(const std::string& iText, char iSep = '|') {
  CATListValCATUnicodeString list;
  if (iText.empty()) return list;
  std::stringstream in(iText);
  std::string part;
  while (std::getline(in, part, iSep)) list.Append(part.c_str());
  if (!iText.empty() && iText.back() == iSep) list.Append("");
  return list;
}

char KindOf(QKTDialogElementContainer* pField) {
  return pField->IsSingleValue() ? 'S' : pField->IsValueSet() ? 'V' : pField->IsNameValueList() ? 'N' : '-';
}

class WidgetTableTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    std::string forms = std::string(kDataSources) + "<form name=\"Login\"/>\n";
    int i = 0;
    for (const Row& row : kRows) {
      forms += "<form name=\"F" + std::to_string(i++) + "\"><formAttribute name=\"f\" widgetType=\"" + row.type +
               "\" mode=\"" + row.mode + "\" required=\"" + (row.required ? "true" : "false") + "\"" +
               (*row.dataSource ? std::string(" dataSource=\"") + row.dataSource + "\"" : std::string()) +
               "/></form>\n";
    }
    i = 0;
    for (const KeptRow& row : kKeptRows) {
      forms += "<form name=\"K" + std::to_string(i++) + "\"><formAttribute name=\"f\" widgetType=\"" + row.type +
               "\" mode=\"update\" required=\"" + (row.required ? "true" : "false") + "\" dataSource=\"" +
               row.dataSource + "\"/></form>\n";
    }
    tst::SchemaHead head = tst::StdSchemaHead();
    head.customization = "Demo";
    WriteTextFile(m_SchemaFolder.File("schema.xml"), tst::TestSchema(head, forms));
    SetEnv("QKT_SCHEMA_FILE", m_SchemaFolder.File("schema.xml"));
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Demo");
  }

  // The field of the form's one attribute, built into a frame of the test's dialog: alone in *opOne.
  void BuildField(const std::string& iForm, CATListPtrQKTDialogElementContainer* opOne) {
    QKTSchemaForm* pForm = Form(iForm.c_str());
    ASSERT_NE(pForm, nullptr);
    QKTSchemaFormElement* pElement = nullptr;
    ASSERT_EQ(pForm->GetFormElementPtr(1, &pElement), S_OK);
    int iLine = 0;
    const HRESULT hr = QKTDialogUtil::BuildDialogElement(pElement, new CATDlgFrame(m_pDialog, iForm.c_str(), 0), iLine,
                                                         opOne, QKTIPdmNode_var());
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    ASSERT_EQ(opOne->Size(), 1);
  }
};

TEST_F(WidgetTableTest, EachKindOfFieldIsBuiltWrittenAndReadBack) {
  int i = 0;
  for (const Row& row : kRows) {
    const std::string form = "F" + std::to_string(i++);
    SCOPED_TRACE(form + " " + row.type + " " + row.mode + (row.required ? " required " : " ") + row.dataSource);
    QKTSchemaForm* pForm = Form(form.c_str());
    ASSERT_NE(pForm, nullptr);
    QKTSchemaFormElement* pElement = nullptr;
    ASSERT_EQ(pForm->GetFormElementPtr(1, &pElement), S_OK);
    CATDlgFrame* pFrame = new CATDlgFrame(m_pDialog, form.c_str(), 0);
    CATListPtrQKTDialogElementContainer Fields;
    int iLine = 0;
    const HRESULT hr = QKTDialogUtil::BuildDialogElement(pElement, pFrame, iLine, &Fields, QKTIPdmNode_var());
    if (*row.result) {
      EXPECT_TRUE(FAILED(hr));
      const std::string id = AttachedMessageId(hr);
      EXPECT_TRUE(id == row.result || AttachedParameter(hr) == row.result) << id << " " << AttachedParameter(hr);
      EXPECT_EQ(Fields.Size(), 0);
      EXPECT_EQ(iLine, 0);
      continue;
    }
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    ASSERT_EQ(Fields.Size(), 1);
    EXPECT_EQ(iLine, 1);
    QKTDialogElementContainer* pField = Fields[1];
    CATDialog* pWidget = pField->GetDialogElement();
    EXPECT_EQ(KindOf(pField), row.kind);
    if (*row.widgetClass == '\0') {
      EXPECT_EQ(pWidget, nullptr);
      delete pField;
      continue;
    }
    ASSERT_NE(pWidget, nullptr);
    EXPECT_STREQ(pWidget->IsA(), row.widgetClass);
    EXPECT_EQ(pWidget->GetStyle(), row.style);
    EXPECT_EQ(pWidget->GetPrintedContent().StdString(), row.printed);
    EXPECT_EQ(pWidget->GetGridConstraints().row, 0);
    EXPECT_EQ(pWidget->GetGridConstraints().column, 1);
    const std::string value = row.kind == 'V' ? Joined(pField->GetValueSet()) : pField->GetValue().StdString();
    EXPECT_EQ(value, row.value);

    // Reading right after the build gives what the build stored.
    CATListPtrQKTDialogElementContainer One;
    One.Append(pField);
    unsigned char bFilled = 0;
    HRESULT hrRead = QKTDialogUtil::GetAllAttributes(&One, &bFilled, nullptr);
    EXPECT_EQ(hrRead, S_OK) << AttachedMessage(hrRead);
    if (row.kind != 'N') {
      const std::string read = row.kind == 'V' ? Joined(pField->GetValueSet()) : pField->GetValue().StdString();
      EXPECT_EQ(read, row.value) << "read after the build";
    }

    // Write the value into the widget, empty the record, read it back.
    if (row.kind == 'N') {
      CATListValCATUnicodeString Names, Values;
      for (const CATUnicodeString& pair : Split(row.written)) {
        Names.Append(Split(pair.StdString(), '=')[1]);
        Values.Append(Split(pair.StdString(), '=')[2]);
      }
      pField->SetNameValueListNames(Names);
      pField->SetNameValueListValues(Values);
    } else if (row.kind == 'V') {
      pField->SetValueSet(Split(row.written), 0);
    } else {
      pField->SetValue(row.written, 0);
    }
    HRESULT hrWrite = QKTDialogUtil::SetAttributesValues(One);
    ASSERT_EQ(hrWrite, S_OK) << AttachedMessage(hrWrite);
    // Stale values, so that the read must replace them; a value set starts empty, as its
    // readers keep the values no choice has (a stale one among them).
    pField->SetValue("stale", 0);
    pField->SetValueSet(CATListValCATUnicodeString(), 0);
    pField->SetNameValueListNames(Split("stale"));
    hrRead = QKTDialogUtil::GetAllAttributes(&One, &bFilled, nullptr);
    ASSERT_EQ(hrRead, S_OK) << AttachedMessage(hrRead);
    std::string read;
    if (row.kind == 'N') {
      for (int k = 1; k <= pField->GetNameValueListNames().Size(); k++)
        read += (k > 1 ? "|" : "") + pField->GetNameValueListNames()[k].StdString() + "=" +
                pField->GetNameValueListValues()[k].StdString();
    } else {
      read = row.kind == 'V' ? Joined(pField->GetValueSet()) : pField->GetValue().StdString();
    }
    EXPECT_EQ(read, row.written) << "written then read";
    delete pField;
  }
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
}

// A value the PDM holds stays as it is when the form is read without a change, though no choice
// of the field has it; of two choices with one display text, each reads back as itself.
TEST_F(WidgetTableTest, AValueOutsideTheChoicesOrOfASharedDisplayTextReadsBackAsWritten) {
  int i = 0;
  for (const KeptRow& row : kKeptRows) {
    const std::string form = "K" + std::to_string(i++);
    SCOPED_TRACE(form + " " + row.type + (row.required ? " required " : " ") + row.dataSource + " [" + row.written + "]");
    CATListPtrQKTDialogElementContainer One;
    ASSERT_NO_FATAL_FAILURE(BuildField(form, &One));
    QKTDialogElementContainer* pField = One[1];
    const bool bSet = pField->IsValueSet();
    if (bSet)
      pField->SetValueSet(Split(row.written), 0);
    else
      pField->SetValue(row.written, 0);
    HRESULT hr = QKTDialogUtil::SetAttributesValues(One);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    if (*row.printed) {
      EXPECT_EQ(pField->GetDialogElement()->GetPrintedContent().StdString(), row.printed);
    }
    // Read twice: the first read must not lose what the second needs.
    for (int read = 1; read <= 2; read++) {
      unsigned char bFilled = 0;
      hr = QKTDialogUtil::GetAllAttributes(&One, &bFilled, nullptr);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
      EXPECT_EQ(bSet ? Joined(pField->GetValueSet()) : pField->GetValue().StdString(), row.written) << "read " << read;
    }
    delete pField;
  }
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
}

// The user's choice among lines of one display text reads back as the value of the line chosen.
TEST_F(WidgetTableTest, AChoiceAmongLinesOfOneDisplayTextReadsBackAsItsOwnValue) {
  int i = 0;
  for (const KeptRow& row : kKeptRows) {
    const std::string form = "K" + std::to_string(i++);
    if (std::string(row.dataSource) != "DSTwin" || std::string(row.written) != "r1") continue;
    CATListPtrQKTDialogElementContainer One;
    ASSERT_NO_FATAL_FAILURE(BuildField(form, &One));
    QKTDialogElementContainer* pField = One[1];
    pField->SetValue("r1", 0);
    ASSERT_EQ(QKTDialogUtil::SetAttributesValues(One), S_OK);
    CATDlgCombo* pCombo = dynamic_cast<CATDlgCombo*>(pField->GetDialogElement());
    ASSERT_NE(pCombo, nullptr);
    for (const int line : {1, 0, 1}) {
      ASSERT_EQ(pCombo->Choose(line), 1);
      unsigned char bFilled = 0;
      ASSERT_EQ(QKTDialogUtil::GetAllAttributes(&One, &bFilled, nullptr), S_OK);
      EXPECT_EQ(pField->GetValue().StdString(), line == 0 ? "r1" : "r2") << "line " << line;
    }
    // The value written by name selects its own line.
    ASSERT_EQ(pField->SetWidgetValueString("r2"), S_OK);
    EXPECT_EQ(pCombo->GetSelect(), 1);
    pField->SetValue("stale", 0);
    unsigned char bFilled = 0;
    ASSERT_EQ(QKTDialogUtil::GetAllAttributes(&One, &bFilled, nullptr), S_OK);
    EXPECT_EQ(pField->GetValue().StdString(), "r2");
    delete pField;
  }
}

}  // namespace
