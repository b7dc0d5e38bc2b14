// The create and context-create dialogs with the add-in's own application services: the classes
// offered for creation, OK's sensitivity, the hand-over to the class-attribute dialog, and the
// ends of both dialogs.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CATDialogDriver.h"
#include "CATDlgDialog.h"
#include "CATDlgSelectorList.h"
#include "CATError.h"
#include "FrameTestSupport.h"
#include "QKTCreateDialog.h"
#include "QKTCtxCreateDialog.h"
#include "QKTExpDlgRelCtxCreateInfo.h"
#include "QKTSchema.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaUtil.h"
#include "TSTSchema.h"

namespace {

// Display names from the demo catalog; "Doc" offers no creation, "Unnamed" has no text there.
std::string Schema() {
  return tst::TestSchema(tst::DemoSchemaHead(),
         "<sessionSettings><queryMode name=\"listViewWindow\"/><relationDisplayMode name=\"relDisplay\"/>"
         "</sessionSettings>"
         "<object name=\"Note\" displayName=\"NLS_Comment\" icon=\"n.bmp\"><action name=\"Create\"/>"
         "<form name=\"Create\"><formAttribute name=\"title\" widgetType=\"SingleLineEditor\" mode=\"update\"/>"
         "</form><form name=\"ContextCreate\"><formAttribute name=\"title\" widgetType=\"SingleLineEditor\" "
         "mode=\"update\"/></form></object>"
         "<object name=\"Doc\" displayName=\"NLS_CadDocument\" icon=\"d.bmp\"/>"
         "<object name=\"Unnamed\" displayName=\"NLS_NoSuchText\" icon=\"u.bmp\"><action name=\"Create\"/>"
         "<form name=\"Create\"><formAttribute name=\"title\" widgetType=\"SingleLineEditor\" mode=\"update\"/>"
         "</form></object>"
         "<object name=\"Assembly\" displayName=\"NLS_Assembly\" icon=\"a.bmp\"><action name=\"Create\"/>"
         "<form name=\"Create\"><formAttribute name=\"title\" widgetType=\"SingleLineEditor\" mode=\"update\"/>"
         "</form></object>"
         "<attribute name=\"title\" displayName=\"Title\"/><form name=\"Login\"/>");
}

class CreateDialogsTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(m_Folder.Ok());
    SetEnv("QKT_XMAP", m_Folder.Path());
    ASSERT_TRUE(WriteTextFile(m_Folder.File("schema.xml"), Schema()));
    SetEnv("QKT_SCHEMA_FILE", m_Folder.File("schema.xml"));
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Demo");
    QKTGlobVarsUtil::SetLanguageId("en");
  }
  static CATDlgDialog* Alive(const char* iName) {
    for (CATDlgDialog* pDialog : CATDlgDialog::GetDialogs())
      if (pDialog->GetName() == iName && !pDialog->IsDestructionRequested()) return pDialog;
    return nullptr;
  }
  static std::string Lines(const CATDlgSelectorList* ipList) {
    std::string lines;
    for (int i = 0; ipList && i < ipList->GetLineCount(); i++) {
      CATUnicodeString usLine;
      ipList->GetLine(usLine, i);
      lines += (i ? "|" : "") + usLine.StdString();
    }
    return lines;
  }
  TempFolder m_Folder;
};

}  // namespace

// The creatable classes in schema order by their catalog texts (none for a missing text), the
// first preselected, OK sensitive only while exactly one line is selected.
TEST_F(CreateDialogsTest, TheCreateDialogOffersTheCreatableClasses) {
  QKTCreateDialog* pDialog = new QKTCreateDialog();
  pDialog->Build();
  pDialog->SetVisibility(CATDlgShow);
  CATDlgSelectorList* pList =
      dynamic_cast<CATDlgSelectorList*>(CATDialogDriver::FindWidget(pDialog, "QKTCreateList"));
  ASSERT_NE(pList, nullptr);
  EXPECT_EQ(Lines(pList), "Comment||Assembly");
  EXPECT_EQ(pList->GetVisibleTextWidth(), 20);
  int iRow = -1;
  EXPECT_EQ(pList->GetSelect(&iRow, 1), 1);
  EXPECT_EQ(iRow, 0);
  EXPECT_EQ(pDialog->GetButtonSensitivity(CATDlgDialog::OK), CATDlgEnable);
  EXPECT_EQ(pList->SelectRows({}), 1);
  EXPECT_EQ(pDialog->GetButtonSensitivity(CATDlgDialog::OK), CATDlgDisable);
  EXPECT_EQ(pList->SelectRows({2}), 1);
  EXPECT_EQ(pDialog->GetButtonSensitivity(CATDlgDialog::OK), CATDlgEnable);

  // A double click hands the class of its line to the class-attribute dialog; this one ends.
  EXPECT_EQ(pList->ActivateRow(2), 1);
  CATDialogDriver::EndEvent();
  EXPECT_EQ(Alive("QKTCreateDialog"), nullptr);
  CATDlgDialog* pClassAttrs = Alive("QKTCreateClassAttrsDialog");
  ASSERT_NE(pClassAttrs, nullptr);
  EXPECT_EQ(pClassAttrs->GetVisibility(), CATDlgShow);
  EXPECT_TRUE(CATDialogDriver::GetShownBoxes().empty());
}

// Cancel, Close and the close box end the create dialog alike; OK without a line keeps it.
TEST_F(CreateDialogsTest, TheWaysOutOfTheCreateDialog) {
  for (int way = 0; way < 3; way++) {
    SCOPED_TRACE(way);
    QKTCreateDialog* pDialog = new QKTCreateDialog();
    pDialog->Build();
    pDialog->SetVisibility(CATDlgShow);
    CATDlgSelectorList* pList =
        dynamic_cast<CATDlgSelectorList*>(CATDialogDriver::FindWidget(pDialog, "QKTCreateList"));
    ASSERT_NE(pList, nullptr);
    pList->ClearSelect();
    pDialog->BuildCreateClassAttributesDialog(nullptr, nullptr, nullptr);  // OK without a class
    EXPECT_FALSE(pDialog->IsDestructionRequested());
    if (way == 0) pDialog->PressButton(CATDlgDialog::Cancel);
    if (way == 1) pDialog->Cancel(nullptr, pDialog->GetDiaCLOSENotification(), nullptr);
    if (way == 2) pDialog->CloseWindow();
    EXPECT_TRUE(pDialog->IsDestructionRequested());
    CATDialogDriver::EndEvent();
  }
  EXPECT_EQ(Alive("QKTCreateClassAttrsDialog"), nullptr);
}

// The context-create dialog hands its class to the class-attribute dialog and ends at once,
// also when that dialog cannot be built (no rep node is selected here); without a class it is
// not made at all.
TEST_F(CreateDialogsTest, TheContextCreateDialogEndsInEveryCase) {
  QKTSchema* pSchema = nullptr;
  ASSERT_EQ(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema), S_OK);
  QKTSchemaObject* pNote = nullptr;
  ASSERT_EQ(pSchema->GetObjectPtr("Note", &pNote), S_OK);
  QKTExpDlgRelCtxCreateInfo info(pNote);
  CATDialogDriver::SetMode(CATDialogDriver::Default);  // the failed build may show its box
  QKTCtxCreateDialog* pDialog = new QKTCtxCreateDialog(&info);
  EXPECT_EQ(pDialog->GetClassName().StdString(), "Note");
  pDialog->Build();
  EXPECT_TRUE(pDialog->IsDestructionRequested());
  CATDialogDriver::EndEvent();
  EXPECT_EQ(Alive("QKTCtxCreateDialog"), nullptr);

  bool bThrown = false;
  try {
    (void)new QKTCtxCreateDialog(nullptr);
  } catch (CATError* pError) {
    bThrown = pError->GetId() == 1003;
  }
  EXPECT_TRUE(bThrown);
}
