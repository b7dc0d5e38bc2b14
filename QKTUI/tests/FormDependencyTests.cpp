// Fields filled by server methods that other fields feed: what the service receives when the
// form is built and when the user asks for a refresh, and what the fields show afterwards.
// Every affected data source runs once per refresh, after all fields that feed it.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "CATDlgCombo.h"
#include "QKTFormAttrListCont.h"
#include "ServerFormSupport.h"
#include "TSTShownBoxes.h"

namespace {

// The link from a field to the argument it feeds, nested as data source, method, argument. It goes
// inside the feeding field, not the field that is filled.
std::string Pointer(const char* iDataSource, const char* iMethod, const char* iArg) {
  return std::string("<dataSourcepointer name=\"") + iDataSource + "\"><invokeMethodpointer name=\"" + iMethod +
         "\"><inArgpointer name=\"" + iArg + "\"/></invokeMethodpointer></dataSourcepointer>";
}
// A data source filled by method iMethod with the in-arguments iArgs (fed by fields).
std::string Method(const char* iDataSource, const char* iMethod, std::vector<const char*> iArgs, const char* iType) {
  // The arguments all start with the value "-". A recorded call such as mY(x=-) therefore means
  // that the method ran before a field had supplied x.
  std::string text = std::string("<dataSource name=\"") + iDataSource + "\" type=\"invokeMessage\"><invokeMethod name=\"" +
                     iMethod + "\" class=\"C\">";
  for (const char* arg : iArgs) text += std::string("<inArg name=\"") + arg + "\" type=\"GenericString\" value=\"-\"/>";
  return text + "<outArg name=\"r\" type=\"" + iType + "\"/></invokeMethod></dataSource>";
}
// iDataSource names the source that fills this field, while iPointers holds the links to the
// arguments this field feeds.
std::string Field(const char* iName, const char* iWidget, const char* iDataSource, const std::string& iPointers) {
  return std::string("<formAttribute name=\"") + iName + "\" widgetType=\"" + iWidget +
         "\" mode=\"update\" required=\"true\" dataSource=\"" + iDataSource + "\">" + iPointers + "</formAttribute>";
}
// A fixed list that needs no server call. Its first entry x1 is what X shows after the build.
const std::string kDSX = "<dataSource name=\"DSX\" type=\"ValueList\"><value name=\"x1\"/><value name=\"x2\"/></dataSource>";

// The calls are written as method(argument=value,...) in the order the service received them, so
// the vectors check order and number as well as values.
struct Scenario {
  const char* name;
  std::string body;          // data sources and the form "F"
  std::vector<std::string> build;    // the calls of the build
  std::vector<std::string> refresh;  // the calls of the refresh after X changed to x2
  std::string fields;                // the fields' values afterwards, "X=x2 Y=y1 ..."
  std::vector<std::string> boxes;    // titles of the boxes of the build
  // Must agree with the outArg type that the scenario's body declares for mZ, since the scripted
  // answer is chosen by this flag.
  bool zIsText = false;              // mZ answers a text, else the list y1, y2
};

std::vector<Scenario> Scenarios() {
  std::vector<Scenario> rows;
  // X feeds Y and Y feeds Z. The build runs each method once with "-" and then again in dependency
  // order: mY with x1, after which Y shows y1, then mZ with y1. On refresh mZ runs again although
  // Y shows y1 as before, because its feeding field was refilled.
  rows.push_back({"chain",
                  kDSX + Method("DSY", "mY", {"x"}, "GenericSimpleList") + Method("DSZ", "mZ", {"y"}, "GenericString") +
                      "<form name=\"F\">" + Field("X", "ComboBox", "DSX", Pointer("DSY", "mY", "x")) +
                      Field("Y", "ComboBox", "DSY", Pointer("DSZ", "mZ", "y")) +
                      Field("Z", "SingleLineEditor", "DSZ", "") + "</form>",
                  {"mY(x=-)", "mZ(y=-)", "mY(x=x1)", "mZ(y=y1)"},
                  {"mY(x=x2)", "mZ(y=y1)"},
                  "X=x2 Y=y1 Z=z!",
                  {},
                  true});
  // X feeds two independent methods. Both run on a refresh, in the order of X's pointers, and Y
  // feeds nothing further.
  rows.push_back({"fan-out",
                  kDSX + Method("DSY", "mY", {"x"}, "GenericSimpleList") + Method("DSZ", "mZ", {"x"}, "GenericString") +
                      "<form name=\"F\">" +
                      Field("X", "ComboBox", "DSX", Pointer("DSY", "mY", "x") + Pointer("DSZ", "mZ", "x")) +
                      Field("Y", "ComboBox", "DSY", "") + Field("Z", "SingleLineEditor", "DSZ", "") + "</form>",
                  {"mY(x=-)", "mZ(x=-)", "mY(x=x1)", "mZ(x=x1)"},
                  {"mY(x=x2)", "mZ(x=x2)"},
                  "X=x2 Y=y1 Z=z!",
                  {},
                  true});
  // W stands first in the form but depends on Y and Z, which both depend on X. The first pass
  // follows the form, so mW comes first with "-". Afterwards mW has to wait for both mY and mZ and
  // run once, not once for each field that feeds it.
  rows.push_back({"diamond",
                  kDSX + Method("DSY", "mY", {"x"}, "GenericSimpleList") + Method("DSZ", "mZ", {"x"}, "GenericSimpleList") +
                      Method("DSW", "mW", {"y", "z"}, "GenericString") + "<form name=\"F\">" +
                      Field("W", "SingleLineEditor", "DSW", "") +
                      Field("X", "ComboBox", "DSX", Pointer("DSY", "mY", "x") + Pointer("DSZ", "mZ", "x")) +
                      Field("Y", "ComboBox", "DSY", Pointer("DSW", "mW", "y")) +
                      Field("Z", "ComboBox", "DSZ", Pointer("DSW", "mW", "z")) + "</form>",
                  {"mW(y=-,z=-)", "mY(x=-)", "mZ(x=-)", "mY(x=x1)", "mZ(x=x1)", "mW(y=y1,z=y1)"},
                  {"mY(x=x2)", "mZ(x=x2)", "mW(y=y1,z=y1)"},
                  "W=z! X=x2 Y=y1 Z=y1",
                  {}});
  // Two links from X lead to the same method. Both arguments are set before a single call, so
  // mW(p=x2,q=x1) must never be seen.
  rows.push_back({"one field feeding two arguments",
                  kDSX + Method("DSW", "mW", {"p", "q"}, "GenericString") + "<form name=\"F\">" +
                      Field("X", "ComboBox", "DSX", Pointer("DSW", "mW", "p") + Pointer("DSW", "mW", "q")) +
                      Field("W", "SingleLineEditor", "DSW", "") + "</form>",
                  {"mW(p=-,q=-)", "mW(p=x1,q=x1)"},
                  {"mW(p=x2,q=x2)"},
                  "X=x2 W=z!",
                  {}});
  // Y feeds V and V feeds back into mY, whose argument x is also fed by X. The build reports the
  // loop with one warning and still ends: each method runs once more, and mY takes x from X (x1,
  // later x2), not the y1 of V.
  rows.push_back({"cycle",
                  kDSX + Method("DSY", "mY", {"x"}, "GenericSimpleList") + Method("DSV", "mV", {"y"}, "GenericSimpleList") +
                      "<form name=\"F\">" + Field("X", "ComboBox", "DSX", Pointer("DSY", "mY", "x")) +
                      Field("Y", "ComboBox", "DSY", Pointer("DSV", "mV", "y")) +
                      Field("V", "ComboBox", "DSV", Pointer("DSY", "mY", "x")) + "</form>",
                  {"mY(x=-)", "mV(y=-)", "mY(x=x1)", "mV(y=y1)"},
                  {"mY(x=x2)", "mV(y=y1)"},
                  "X=x2 Y=y1 V=y1",
                  {"Warning 1301"}});
  return rows;
}

class FormDependencyTest : public ServerFormTest {};

TEST_F(FormDependencyTest, EachAffectedDataSourceRunsOnceInDependencyOrder) {
  for (const Scenario& row : Scenarios()) {
    SCOPED_TRACE(row.name);
    // Each scenario needs a fresh dialog, server and login. The fixture is therefore taken down
    // and set up again inside the loop, the first round undoing what the framework had set up.
    ServerFormTest::TearDown();
    ServerFormTest::SetUp();
    // An empty script drops the answers prepared for the previous scenario.
    m_Server.SetScript(pdmserver::PdmScript());
    UseServerSchema(row.body);
    LogIn();
    const bool bZIsText = row.zIsText;
    // The answers are prepared for all methods, also those a scenario does not use. They do not
    // depend on the arguments, so Y shows y1 after both x1 and x2.
    for (const char* m : {"mY", "mV"}) AnswerMethod(m, {"y1", "y2"});
    AnswerMethod("mZ", bZIsText ? std::vector<std::string>{"z!"} : std::vector<std::string>{"y1", "y2"}, !bZIsText);
    AnswerMethod("mW", {"z!"}, false);
    // Boxes come up while Build runs, so their answers have to be queued before it.
    for (size_t i = 0; i < row.boxes.size(); i++) CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
    QKTFormAttrListCont* pCont = new QKTFormAttrListCont(m_pDialog, Form("F"), CATBaseUnknown_var());
    pCont->Build();
    EXPECT_EQ(Calls(), row.build);
    EXPECT_EQ(TSTShownBoxTitles(), row.boxes);
    // The calls of the build are dropped so that the checks below see only those of the refresh.
    m_Server.ClearReceived();

    // Nothing changed: a refresh calls nothing.
    pCont->ReinvokeDependendMethods(nullptr, nullptr, nullptr);
    // The build has already brought the dependent fields up to date, so without a change by the
    // user the server must not be asked again.
    EXPECT_THAT(Calls(), ::testing::IsEmpty());

    QKTDialogElementContainer* pX = nullptr;
    ASSERT_EQ(pCont->GetSingleValueDialogElementPtr("X", &pX), S_OK);
    CATDlgCombo* pCombo = dynamic_cast<CATDlgCombo*>(pX->GetDialogElement());
    ASSERT_NE(pCombo, nullptr);
    // The index counts from 0, so 1 picks x2. The selection alone is not checked for calls; the
    // refresh on the next line is what must notice the change.
    pCombo->SetSelect(1, 0);
    pCont->ReinvokeDependendMethods(nullptr, nullptr, nullptr);
    EXPECT_EQ(Calls(), row.refresh);
    CATListValCATUnicodeString Names, Values;
    ASSERT_EQ(pCont->GetDialogAttributeValues(&Names, &Values), S_OK);
    std::string fields;
    // The lists count from 1 and follow the order of the fields in the form, which is why W comes
    // first in the diamond.
    for (int i = 1; i <= Names.Size(); i++) fields += (i > 1 ? " " : "") + Names[i].StdString() + "=" + Values[i].StdString();
    EXPECT_EQ(fields, row.fields);
    EXPECT_THAT(CATDialogDriver::GetUnexpectedBoxes(), ::testing::IsEmpty());
  }
}

}  // namespace
