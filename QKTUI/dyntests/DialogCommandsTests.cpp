// The commands that open dialogs or start the update of the PDM, started by their factory
// names as the command headers start them: each opens its real dialog (or none), ends itself,
// and reports a failure once.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "DynActionSupport.h"
#include "QKTExpDlgRelCtxCreateInfo.h"
#include "QKTSchema.h"
#include "QKTSchemaObject.h"
#include "QKTUpdatePdmCmd.h"
#include "QKTUpdateRun.h"
#include "TSTShownBoxes.h"

namespace {

const char* const kCommandForms = R"(
    <object name="Doc" displayName="Document" icon="d.bmp"><action name="Create"/>
      <form name="Create"><formAttribute name="title" widgetType="SingleLineEditor" mode="update"/></form>
      <form name="ContextCreate"><formAttribute name="title" widgetType="SingleLineEditor" mode="update"/></form>
    </object>
    <attribute name="title" displayName="Title"/>
    <dynamicAction name="Plain" displayName="Just a note"/>
    <form name="Plain"><formAttribute name="title" widgetType="SingleLineEditor" mode="update"/></form>
)";

HRESULT DialogCmdSelectedRepNode(QKTIRepNode_var*) { return S_OK; }

class DialogCommandsTest : public DynActionTest {
 protected:
  void SetUp() override {
    DynActionTest::SetUp();
    UseServerSchema(kCommandForms);
    LogIn();
    QKTUserInterfaceHooks hooks = QKTUserInterfaceUtil::SetHooks(QKTUserInterfaceHooks());
    hooks.GetSelectedRepNode = &DialogCmdSelectedRepNode;
    QKTUserInterfaceUtil::SetHooks(hooks);
  }
  QKTSchemaObject* SchemaObject(const char* iName) {
    QKTSchema* pSchema = nullptr;
    EXPECT_EQ(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema), S_OK);
    QKTSchemaObject* pObject = nullptr;
    if (pSchema) {
      EXPECT_EQ(pSchema->GetObjectPtr(iName, &pObject), S_OK) << iName;
    }
    return pObject;
  }
};

TEST_F(DialogCommandsTest, EachCommandOpensItsDialogAndEnds) {
  QKTExpDlgRelCtxCreateInfo docInfo(SchemaObject("Doc"));
  QKTExpDlgRelCtxCreateInfo emptyInfo;
  struct Row {
    const char* cls;
    void* argument;
    const char* dialog;  // the dialog shown afterwards; "" none
    std::vector<std::string> boxes;
  } rows[] = {
      {"QKTCreateCmd", nullptr, "QKTCreateDialog", {}},
      {"QKTCtxCreateCmd", &docInfo, "QKTCreateClassAttrsDialog", {}},
      {"QKTDynamicActionsCmd", nullptr, "QKTDynamicActionsCmdDialog", {}},
      // Register starts the update of the PDM for a CATIA document's window; without one the
      // user is asked to activate a CATIA document.
      {"QKTRegisterCmd", nullptr, "", {"1149"}},
      // The context create without a schema object: an internal error, shown in the box 1510.
      {"QKTCtxCreateCmd", &emptyInfo, "", {"1510"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cls);
    CATDialogDriver::Reset();
    for (const std::string& box : row.boxes) CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK, box.c_str());
    EXPECT_TRUE(StartCommand(row.cls, row.argument));
    for (const char* name : {"QKTCreateDialog", "QKTCreateClassAttrsDialog", "QKTDynamicActionsCmdDialog"}) {
      CATDlgDialog* pShown = Dialog(name);
      EXPECT_EQ(pShown != nullptr, std::string(name) == row.dialog) << name;
      if (pShown) pShown->RequestDelayedDestruction();
    }
    EXPECT_EQ(TSTShownBoxIds(), row.boxes);
    CATDialogDriver::EndEvent();
  }
}

// The update command hands its record to a step of the update run: the record's type reaches the
// run, a run that has ended refuses (one box), no record starts nothing.
TEST_F(DialogCommandsTest, TheUpdateCommandStartsAStepOfTheRunOfItsRecord) {
  for (int type : {QKT_PDM_UPDATE_TYPE_NORMAL, QKT_PDM_UPDATE_TYPE_ADVANCED}) {
    SCOPED_TRACE(type);
    CATDialogDriver::Reset();
    QKTUpdatePdmArgument argument;
    argument.m_UpdateType = type;
    argument.m_spRun = QKTUpdateRun::Create();
    EXPECT_TRUE(StartCommand("QKTUpdatePdmCmd", &argument));
    EXPECT_EQ(argument.m_spRun->GetUpdateType(), type);
  }

  CATDialogDriver::Reset();
  QKTUpdatePdmArgument ended;
  ended.m_UpdateType = QKT_PDM_UPDATE_TYPE_NORMAL;
  ended.m_spRun = QKTUpdateRun::Create();
  ended.m_spRun->End();
  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
  EXPECT_TRUE(StartCommand("QKTUpdatePdmCmd", &ended));
  EXPECT_EQ(TSTShownBoxIds(), std::vector<std::string>{"1350"});
  EXPECT_EQ(ended.m_spRun->GetUpdateType(), QKT_PDM_UPDATE_TYPE_INVALID);

  CATDialogDriver::Reset();
  EXPECT_TRUE(StartCommand("QKTUpdatePdmCmd", nullptr));
  EXPECT_THAT(TSTShownBoxIds(), ::testing::IsEmpty());
}

}  // namespace
