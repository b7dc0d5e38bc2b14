// Date fields read in the two date formats of the demo schema: valid dates are stored as typed,
// a wrong one shows its message once, keeps the earlier value and counts as not filled. A date
// part counts only when every character of it is a digit.
#include <gmock/gmock.h>

#include <string>

#include "CATDlgEditor.h"
#include "FormTestSupport.h"
#include "QKTDialogElementContainer.h"
#include "QKTDialogUtil.h"
#include "TSTShownBoxes.h"

namespace {

// Types dates into an editor, has the form's reader judge them, and compares the verdict, the
// stored value and the message box with a table. The fixture selects the demo schema, and each
// test then sets the language's date format, a global setting that the reader depends on. A wrong
// date is a normal result with S_OK and a negative verdict, whereas a format missing from the
// schema makes the reading itself fail.
class DateTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    // Set after the base class's setup, so that the demo schema is the one in force when a date is
    // read.
    SetEnv("QKT_SCHEMA_FILE", std::string(QKT_SOURCE_DIR) + "/demo/schema.xml");
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Demo");
  }
};

// A row that names a box also expects filled to be false and the earlier value to be kept.
struct DateRow {
  const char* format;  // the language's date format
  const char* text;    // typed
  bool required;
  // An empty optional field counts as filled, an empty required one does not.
  bool filled;         // the reader's verdict
  const char* stored;  // the field's value afterwards (it held "before")
  const char* box;     // the title of the one box shown, or ""
};

const DateRow kDates[] = {
    {"QKT_Standard", "2008-12-24", true, true, "2008-12-24", ""},
    {"QKT_Standard", "2000-02-29", false, true, "2000-02-29", ""},
    {"QKT_Standard", "2004-02-29", false, true, "2004-02-29", ""},
    {"QKT_Standard", "1900-02-29", false, false, "before", "Information 1048"},
    {"QKT_Standard", "2008-04-31", false, false, "before", "Information 1048"},
    {"QKT_Standard", "2008-05-00", false, false, "before", "Information 1048"},
    {"QKT_Standard", "2008-13-15", false, false, "before", "Information 1047"},
    {"QKT_Standard", "0000-06-15", false, false, "before", "Information 1046"},
    {"QKT_Standard", "0000-13-00", false, false, "before", "Information 1047"},
    {"QKT_Standard", "2008-1a-24", false, false, "before", "Error 1045"},
    {"QKT_Standard", "2008-12-2a", false, false, "before", "Error 1045"},
    {"QKT_Standard", "20a8-12-24", false, false, "before", "Error 1045"},
    {"QKT_Standard", "2008- 1-24", false, false, "before", "Error 1045"},
    {"QKT_Standard", "2008/12/24", false, false, "before", "Error 1045"},
    {"QKT_Standard", "2008-12-2", false, false, "before", "Error 1045"},
    {"QKT_Standard", "2008-1-2-4", false, false, "before", "Error 1045"},
    {"QKT_Standard", "", true, false, "", ""},
    {"QKT_Standard", "", false, true, "", ""},
    {"QKT_Standard", "*", true, true, "*", ""},
    {"German", "24.12.2008", true, true, "24.12.2008", ""},
    {"German", "29.02.2004", false, true, "29.02.2004", ""},
    {"German", "31.04.2008", false, false, "before", "Information 1048"},
    {"German", "15.13.2008", false, false, "before", "Information 1047"},
    {"German", "00.13.0000", false, false, "before", "Information 1047"},
    {"German", "1a.12.2008", false, false, "before", "Error 1045"},
    {"German", "24.1a.2008", false, false, "before", "Error 1045"},
    {"German", "+1.12.2008", false, false, "before", "Error 1045"},
    {"German", "1.1.2008", false, false, "before", "Error 1045"},
    {"German", "24-12-2008", false, false, "before", "Error 1045"},
    {"German", "24.12.20.8", false, false, "before", "Error 1045"},
    {"German", "2008-12-24", false, false, "before", "Error 1045"},
};

TEST_F(DateTest, DatesInBothFormatsOfTheDemoSchema) {
  for (const DateRow& row : kDates) {
    SCOPED_TRACE(std::string(row.format) + " \"" + row.text + "\"" + (row.required ? " required" : ""));
    CATDialogDriver::Reset();
    ASSERT_EQ(QKTGlobVarsUtil::SetLanguageDateFormat(row.format), S_OK);
    CATDlgEditor* pEditor = new CATDlgEditor(m_pDialog, "date", 0);
    QKTDialogElementContainer Field;
    Field.SetWidgetType("Date");
    Field.SetIsSingleValue(1);
    Field.SetRequired(row.required ? 1 : 0);
    Field.SetDialogElement(pEditor);
    // The earlier value goes in before the typed text, so the editor holds the row's text when it
    // is read.
    Field.SetValue("before", 0);
    pEditor->SetText(row.text, 0);
    if (*row.box) CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
    // Neither 0 nor 1, so a reader that left the verdict unset would fail the check below.
    unsigned char bFilled = 7;
    const HRESULT hr = QKTDialogUtil::GetDateEditorAttrValue(&Field, &bFilled);
    // Holds for wrong dates too; the rejection shows only in the verdict and the box.
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(bFilled, row.filled ? 1 : 0);
    EXPECT_EQ(Field.GetValue().StdString(), row.stored);
    const std::vector<std::string> titles = TSTShownBoxTitles();
    if (*row.box) {
      EXPECT_THAT(titles, ::testing::ElementsAre(row.box));
    } else {
      EXPECT_THAT(titles, ::testing::IsEmpty());
    }
    EXPECT_THAT(CATDialogDriver::GetUnexpectedBoxes(), ::testing::IsEmpty());
    // The title cannot show which layout the user was told to type, so the message text is
    // searched for the one belonging to the row's format.
    if (std::string(row.box) == "Error 1045") {
      const std::string display = std::string(row.format) == "German" ? "DD.MM.YYYY" : "YYYY-MM-DD";
      EXPECT_THAT(BoxMessages(), ::testing::Contains(::testing::HasSubstr(display)));
    }
    // Each row makes its own editor on the shared dialog, so it is removed before the next row.
    CATDialog::Destroy(pEditor);
  }
}

TEST_F(DateTest, AFormatTheSchemaLacksFailsTheReading) {
  // Setting an unknown format name succeeds; the failure comes only when a date is read.
  ASSERT_EQ(QKTGlobVarsUtil::SetLanguageDateFormat("Klingon"), S_OK);
  CATDlgEditor* pEditor = new CATDlgEditor(m_pDialog, "date", 0);
  QKTDialogElementContainer Field;
  Field.SetWidgetType("Date");
  Field.SetIsSingleValue(1);
  Field.SetDialogElement(pEditor);
  pEditor->SetText("2008-12-24", 0);
  CATListPtrQKTDialogElementContainer Fields;
  Fields.Append(&Field);
  unsigned char bFilled = 1;
  // Goes through the reading of a whole field list, so the date reader's error must pass up
  // through it to the caller.
  const HRESULT hr = QKTDialogUtil::GetAllAttributes(&Fields, &bFilled, nullptr);
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.XmlElementMissing_1006"));
  // The field never had a value, so an empty one shows that the typed text was not stored,
  // although the same date is valid under QKT_Standard.
  EXPECT_EQ(Field.GetValue(), "");
}

}  // namespace
