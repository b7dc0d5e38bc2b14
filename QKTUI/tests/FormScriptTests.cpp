// The session script's "form" statement run in process: the form's dialog opens, its fields
// are set by attribute name, and OK sends the OKAY request with the fields' values.
#include <gmock/gmock.h>

#include <sstream>
#include <string>

#include "CATDlgDialog.h"
#include "CATDlgScriptRunner.h"
#include "ServerFormSupport.h"
#include "TSTShownBoxes.h"
#include "TSTUserInterfaceHooks.h"

namespace {

// Runs scripts against a one-form schema and checks the return code, the transcript, the recorded
// server calls and the boxes shown. Each field's OKAYpointer names an argument of Create, so X
// supplies "key" and Note supplies "note" in place of the "-" defaults. Both fields are required,
// which the test of the missing value relies on.
const char* const kObject = R"(
    <attribute name="X"/><attribute name="Note"/>
    <dataSource name="DSX" type="ValueList"><value name="x1"/><value name="x2"/></dataSource>
    <object name="Part" displayName="Part" icon="p.bmp">
      <form name="Order">
        <formAttribute name="X" widgetType="ComboBox" mode="update" required="true" dataSource="DSX">
          <OKAYpointer><invokeMethodpointer name="Create"><inArgpointer name="key"/></invokeMethodpointer></OKAYpointer>
        </formAttribute>
        <formAttribute name="Note" widgetType="SingleLineEditor" mode="update" required="true">
          <OKAYpointer><invokeMethodpointer name="Create"><inArgpointer name="note"/></invokeMethodpointer></OKAYpointer>
        </formAttribute>
        <OKAY>
          <invokeMethod name="Create" class="Part">
            <inArg name="key" type="GenericString" value="-"/><inArg name="note" type="GenericString" value="-"/>
            <outArg name="found" type="GenericObjectList"/>
          </invokeMethod>
        </OKAY>
      </form>
    </object>
)";

class FormScriptTest : public ServerFormTest {
 protected:
  // The schema is in place before the login, and the answer to Create is set before a script can
  // press OK.
  void SetUp() override {
    ServerFormTest::SetUp();
    UseServerSchema(kObject);
    LogIn();
    AnswerOutput("Create", "<a name=\"found\" type=\"GenericObjectList\"><o><a name=\"key\">P-1</a></o></a>");
  }
  // Replaces the transcript on each call, also after a failed script, so checks following a second
  // Run see that run's text alone.
  int Run(const std::string& iScript, std::string* oTranscript) {
    std::ostringstream out;
    const int rc = CATDlgScriptRunner::Run(iScript, m_SchemaFolder.Path(), true, out);
    *oTranscript = out.str();
    return rc;
  }
  TSTUserInterfaceHooksScope m_Hooks;
};

TEST_F(FormScriptTest, OKSendsTheFormsValues) {
  std::string transcript;
  // The note holds markup characters to show that they reach the request escaped, while the script
  // itself gives them plainly.
  const int rc = Run("form Part Order\nchoose X x2\nset Note \"a <b> & c\"\nok\n", &transcript);
  EXPECT_EQ(rc, 0) << transcript;
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Create(key=x2,note=a &lt;b&gt; &amp; c)"}));
  EXPECT_EQ(tstui::g_ShownResults.size(), 1u);
  CATDialogDriver::EndEvent();
  // The dialog bears the form's name, so no "Order" may be left once the event has ended.
  for (CATDlgDialog* pDialog : CATDlgDialog::GetDialogs()) EXPECT_NE(pDialog->GetName(), "Order");
}

TEST_F(FormScriptTest, AMissingRequiredValueKeepsTheDialogAndSendsNothing) {
  std::string transcript;
  // The answer to box 1008 has to precede "ok", which brings the box up. X is not chosen either,
  // yet the single message expected is about Note. The warning does not count as a script error,
  // hence the 0.
  const int rc = Run("form Part Order\nanswer 1008 ok\nok\n", &transcript);
  EXPECT_EQ(rc, 0) << transcript;
  EXPECT_THAT(Calls(), ::testing::IsEmpty());
  EXPECT_THAT(TSTShownBoxTitles(), ::testing::ElementsAre("Warning 1008"));
  EXPECT_THAT(BoxMessages(), ::testing::ElementsAre(::testing::HasSubstr("\"Note\" has no value")));
}

TEST_F(FormScriptTest, AnUnknownClassOrFormStopsTheScript) {
  std::string transcript;
  EXPECT_EQ(Run("form Tool Order\n", &transcript), 1);
  EXPECT_THAT(transcript, ::testing::HasSubstr("line 1: unknown class \"Tool\""));
  EXPECT_EQ(Run("form Part Nothing\n", &transcript), 1);
  EXPECT_THAT(transcript, ::testing::HasSubstr("has no form \"Nothing\""));
  // Leaving out the form name stops the script too.
  EXPECT_EQ(Run("form Part\n", &transcript), 1);
}

}  // namespace
