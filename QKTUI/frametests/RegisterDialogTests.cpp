// The register dialog with the add-in's own application services: the "Register" form of the
// current window's document, filled in advance from the document, and its ways out.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "CATDialogDriver.h"
#include "CATDlgDialog.h"
#include "CATDlgEditor.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATSession.h"
#include "FrameTestSupport.h"
#include "QKTRegisterClassAttrsDialog.h"
#include "QKTUpdateRun.h"
#include "TSTPdmSession.h"

namespace {

std::string Schema(const std::string& iAutonameText) {
  return "<QKTSchemata><QKTSchema system=\"Aras\" customization=\"Std\" displayName=\"Std\">"
         "<soapTargetUrl value=\"127.0.0.1:1\"/><externalFileClientCallPathEnvVar value=\"QKT_CFT\"/>"
         "<keyAttribute name=\"Key\"/><classAttribute name=\"Class\"/>"
         "<relationAttribute name=\"Class\"/><relationshipAttribute name=\"Relationship\"/>"
         "<leftRelationshipAttribute name=\"Left\"/><rightRelationshipAttribute name=\"Right\"/>"
         "<leftRelationClassAttribute name=\"LeftClass\"/><rightRelationClassAttribute name=\"RightClass\"/>"
         "<qktWindowColor red=\"1\" green=\"2\" blue=\"3\"/>"
         "<sessionSettings><queryMode name=\"listViewWindow\"/><relationDisplayMode name=\"relDisplay\"/>"
         "</sessionSettings>"
         "<object name=\"CadPart\" displayName=\"CadPart\" icon=\"c.bmp\"><form name=\"Register\">"
         "<formAttribute name=\"file\" widgetType=\"SingleLineEditor\" mode=\"update\"/>"
         "<formAttribute name=\"pn\" widgetType=\"SingleLineEditor\" mode=\"update\"/>"
         "<formAttribute name=\"item\" widgetType=\"SingleLineEditor\" mode=\"update\"/>"
         "<formAttribute name=\"maker\" widgetType=\"SingleLineEditor\" mode=\"update\"/>"
         "</form></object>"
         "<attribute name=\"file\" displayName=\"File\" isFileName=\"true\"/>"
         "<attribute name=\"pn\" displayName=\"Part number\" isPartNumber=\"true\"/>"
         "<attribute name=\"item\" displayName=\"Item\" autoName=\"true\"/>"
         "<attribute name=\"maker\" displayName=\"Maker\" isDerived=\"true\"/>" +
         iAutonameText + "<form name=\"Login\"/></QKTSchema></QKTSchemata>";
}

struct RegisterRow {
  const char* name;
  const char* fileName;      // of the document in the current window
  const char* autonameRule;  // of the session ("" none)
  std::vector<std::string> values;  // file, part number, item, maker as the form shows them
  bool itemEditable;
};

// A row is named by its name in test output (its raw bytes hold padding).
void PrintTo(const RegisterRow& iRow, std::ostream* ioStream) { *ioStream << iRow.name; }

class RegisterDialogTest : public FrameTest, public ::testing::WithParamInterface<RegisterRow> {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(m_Folder.Ok());
    SetEnv("QKT_XMAP", m_Folder.Path());
    ASSERT_TRUE(WriteTextFile(m_Folder.File("schema.xml"), Schema("")));
    SetEnv("QKT_SCHEMA_FILE", m_Folder.File("schema.xml"));
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTGlobVarsUtil::SetLanguageId("en");
    CATSession* pSession = nullptr;
    ASSERT_EQ(Create_Session("test", pSession), S_OK);
  }
  void TearDown() override {
    CATDialogDriver::EndEvent();
    CATFrmLayout::DeleteLayout();
    (void)Delete_Session("test");  // always succeeds
    FrameTest::TearDown();
  }
  // The document of the current window.
  void OpenWindow(const std::string& iFileName) {
    const std::string path = m_Folder.File(iFileName);
    ASSERT_TRUE(WriteTextFile(path, "<Document type=\"CATPart\"><Product partNumber=\"PN-7\"/></Document>"));
    CATDocument* pDoc = nullptr;
    ASSERT_EQ(CATDocumentServices::OpenDocument(path.c_str(), pDoc), S_OK);
    CATFrmLayout::CreateLayout();
    CATFrmEditor* pEditor = new CATFrmEditor(pDoc);
    CATFrmWindow* pWindow = new CATFrmWindow(pEditor, iFileName.c_str());
    CATFrmLayout::GetCurrentLayout()->AddWindow(pWindow);
    pWindow->Release();
    pEditor->Release();
  }
  static std::string Field(CATDialog* ipDialog, const char* iName) {
    CATDlgEditor* pEditor = dynamic_cast<CATDlgEditor*>(CATDialogDriver::FindWidget(ipDialog, iName));
    return pEditor ? pEditor->GetText().StdString() : "(no field)";
  }
  TempFolder m_Folder;
  CATIDOMDocument_var m_spSessionDoc;
};

}  // namespace

// The file name without its last extension, the root product's part number, the autoname
// marker (insensitive) when the session names items; a derived value needs a linked item.
TEST_P(RegisterDialogTest, TheFormIsFilledFromTheDocument) {
  const RegisterRow& r = GetParam();
  std::vector<std::pair<std::string, std::string>> attrs;
  if (*r.autonameRule) attrs.push_back({"qktAutonameRule", r.autonameRule});
  ASSERT_TRUE(TSTSetPdmSessionAttributes(attrs, &m_spSessionDoc));
  OpenWindow(r.fileName);
  QKTRegisterClassAttrsDialog* pDialog =
      new QKTRegisterClassAttrsDialog("CadPart", "CAD part", QKTUpdateRun::Create());
  pDialog->Build();
  pDialog->SetVisibility(CATDlgShow);
  ASSERT_FALSE(pDialog->IsDestructionRequested());
  const std::vector<std::string> shown = {Field(pDialog, "file"), Field(pDialog, "pn"), Field(pDialog, "item"),
                                          Field(pDialog, "maker")};
  EXPECT_EQ(shown, r.values);
  CATDialog* pItem = CATDialogDriver::FindWidget(pDialog, "item");
  ASSERT_NE(pItem, nullptr);
  EXPECT_EQ(pItem->GetSensitivity() == CATDlgEnable, r.itemEditable);

  // Cancel ends it and registers nothing.
  pDialog->PressButton(CATDlgDialog::Cancel);
  EXPECT_TRUE(pDialog->IsDestructionRequested());
}

INSTANTIATE_TEST_SUITE_P(
    Documents, RegisterDialogTest,
    ::testing::Values(RegisterRow{"TwoDots", "A.B.CATPart", "", {"A.B", "PN-7", "", ""}, true},
                      RegisterRow{"Autoname", "Gear.CATPart", "ITEM-#", {"Gear", "PN-7", "<autoname>", ""}, false}),
    [](const ::testing::TestParamInfo<RegisterRow>& iInfo) { return std::string(iInfo.param.name); });
