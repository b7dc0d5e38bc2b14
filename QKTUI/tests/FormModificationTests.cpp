// What counts as a change of a form against the values saved after its build: a single value
// exactly, a value set as a multiset (order does not count, repetitions do), a name-value list
// by its pairs; a form whose required value is missing reports no change. Both questions, "is
// the form modified" and "which fields are", answer alike.
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "CATDlgEditor.h"
#include "CATDlgMultiList.h"
#include "FormTestSupport.h"
#include "QKTFormAttrListCont.h"

namespace {
namespace form_modification_tests {

const char* const kForm = R"(
    <form name="M">
      <formAttribute name="S" widgetType="SingleLineEditor" mode="update" required="true"/>
      <formAttribute name="V" widgetType="MultiLineEditor" mode="update"/>
      <formAttribute name="N" widgetType="NameValueList" mode="update"/>
      <formAttribute name="Sep" widgetType="HorizontalLineSeparator"/>
    </form>
)";

struct Change {
  const char* name;
  const char* single;                     // the editor's text
  std::vector<const char*> lines;         // the multi-line editor's lines
  std::vector<const char*> pairs;         // the name-value list's rows, "n=v"
  bool modified;
  std::vector<std::string> fields;        // the modified fields
  bool filled;
};

const Change kChanges[] = {
    {"nothing", "a", {"x", "y", "y"}, {"n1=v1", "n2=v2"}, false, {}, true},
    {"case of the single value", "A", {"x", "y", "y"}, {"n1=v1", "n2=v2"}, true, {"S"}, true},
    {"value set reordered", "a", {"y", "x", "y"}, {"n1=v1", "n2=v2"}, false, {}, true},
    {"repetitions differ", "a", {"x", "x", "y"}, {"n1=v1", "n2=v2"}, true, {"V"}, true},
    {"one value more", "a", {"x", "y", "y", "z"}, {"n1=v1", "n2=v2"}, true, {"V"}, true},
    {"pairs reordered", "a", {"x", "y", "y"}, {"n2=v2", "n1=v1"}, false, {}, true},
    {"a value of a pair", "a", {"x", "y", "y"}, {"n1=v1", "n2=v3"}, true, {"N"}, true},
    {"names and values swapped", "a", {"x", "y", "y"}, {"v1=n1", "n2=v2"}, true, {"N"}, true},
    {"required value missing", "", {"q"}, {"n9=v9"}, false, {}, false},
};

class FormModificationTest : public FormTest {};

TEST_F(FormModificationTest, ChangesAgainstTheSavedValues) {
  UseSchema(kForm);
  QKTFormAttrListCont* pCont = new QKTFormAttrListCont(m_pDialog, Form("M"), CATBaseUnknown_var());
  pCont->Build();
  CATListPtrQKTDialogElementContainer Fields;
  ASSERT_EQ(pCont->GetListOfDialogElements(Fields), S_OK);
  ASSERT_EQ(Fields.Size(), 4);
  CATDlgEditor* pSingle = dynamic_cast<CATDlgEditor*>(Fields[1]->GetDialogElement());
  CATDlgEditor* pLines = dynamic_cast<CATDlgEditor*>(Fields[2]->GetDialogElement());
  CATDlgMultiList* pPairs = dynamic_cast<CATDlgMultiList*>(Fields[3]->GetDialogElement());
  ASSERT_TRUE(pSingle && pLines && pPairs);
  auto Show = [&](const Change& c) {
    pSingle->SetText(c.single, 0);
    pLines->ClearLine(-1);
    for (const char* line : c.lines) pLines->SetLine(line, -1);
    pPairs->ClearLine(-1);
    for (const std::string pair : c.pairs) {
      pPairs->SetColumnItem(0, pair.substr(0, pair.find('=')).c_str(), -1, 64);
      pPairs->SetColumnItem(1, pair.substr(pair.find('=') + 1).c_str(), -1, 64);
    }
  };
  // The saved state: what the first row shows, read into the fields.
  Show(kChanges[0]);
  unsigned char bFilled = 0;
  ASSERT_EQ(pCont->GetAllDialogAttributes(&Fields, &bFilled, nullptr), S_OK);
  ASSERT_EQ(pCont->GetListOfDialogElements(Fields), S_OK);
  ASSERT_EQ(pCont->SaveOriginalDialogValues(Fields), S_OK);

  for (const Change& c : kChanges) {
    SCOPED_TRACE(c.name);
    Show(c);
    unsigned char bModified = 7;
    bFilled = 7;
    EXPECT_EQ(pCont->DialogIsModified(&bModified, &bFilled), S_OK);
    EXPECT_EQ(bModified, c.modified ? 1 : 0);
    EXPECT_EQ(bFilled, c.filled ? 1 : 0);
    CATListPtrQKTDialogElementContainer Modified;
    EXPECT_EQ(pCont->GetModifiedDialogElements(&Modified, &bFilled), S_OK);
    std::vector<std::string> names;
    for (QKTDialogElementContainer* pField : Modified) names.push_back(pField->GetName().StdString());
    EXPECT_EQ(names, c.fields);
  }
}

TEST_F(FormModificationTest, AFieldWithoutSavedCopyCountsAsModified) {
  UseSchema(kForm);
  QKTFormAttrListCont* pCont = new QKTFormAttrListCont(m_pDialog, Form("M"), CATBaseUnknown_var());
  pCont->Build();
  CATListPtrQKTDialogElementContainer Fields, Modified;
  ASSERT_EQ(pCont->GetListOfDialogElements(Fields), S_OK);
  dynamic_cast<CATDlgEditor*>(Fields[1]->GetDialogElement())->SetText("a", 0);
  unsigned char bFilled = 0;
  // Nothing saved yet: every field that holds a value counts; the separator never does.
  EXPECT_EQ(pCont->GetModifiedDialogElements(&Modified, &bFilled), S_OK);
  EXPECT_EQ(Modified.Size(), 3);
}

}  // namespace form_modification_tests
}  // namespace
