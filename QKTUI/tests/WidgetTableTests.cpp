// The widgets of every widget type, mode, required flag and kind of data source: what the form
// shows after the build, which kind of value the field holds and its value; then every value
// written into the widget reads back unchanged. Refused data sources give their messages.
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
     "English|German", "one line"},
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
    tst::SchemaHead head = tst::StdSchemaHead();
    head.customization = "Demo";
    WriteTextFile(m_SchemaFolder.File("schema.xml"), tst::TestSchema(head, forms));
    SetEnv("QKT_SCHEMA_FILE", m_SchemaFolder.File("schema.xml"));
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Demo");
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
    pField->SetValue("stale", 0);
    pField->SetValueSet(Split("stale"), 0);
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

}  // namespace
