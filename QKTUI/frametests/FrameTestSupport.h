// The fixture of the application services' tests: the application frame with the add-in's own
// QKTIGlobal, the recording doubles of the dialogs and the login, message boxes recorded by the
// dialog driver, and a printout of the information list.
#ifndef FrameTestSupport_h
#define FrameTestSupport_h

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATApplicationFrame.h"
#include "CATDialogDriver.h"
#include "CATDlgEditor.h"
#include "CATDlgLabel.h"
#include "CATIDOMDocument.h"
#include "CATIXMLDOMDocumentBuilder.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIGlobal.h"
#include "QKTInfoListDialog.h"
#include "QKTProcessTest.h"
#include "TSTDialogSeams.h"

class FrameTest : public QKTProcessTest {
 protected:
  void SetUp() override {
    CATApplicationFrame::CreateFrame();
    CATDialogDriver::SetMode(CATDialogDriver::Strict);
  }
  void TearDown() override {
    CATDialogDriver::EndEvent();
    CATApplicationFrame::DeleteFrame();
    CATDialogDriver::EndEvent();
    ResetProcessState();
  }

  // The schema of the test: the PDM system, the service's port and what the add-in requires.
  void UseSchema(const std::string& iSystem, int iPort) {
    const std::string text =
        "<QKTSchemata><QKTSchema system=\"" + iSystem +
        "\" customization=\"Std\" displayName=\"Std\"><soapTargetUrl value=\"127.0.0.1:" +
        std::to_string(iPort) +
        "\"/><externalFileClientCallPathEnvVar value=\"QKT_CFT\"/><keyAttribute name=\"key\"/>"
        "<classAttribute name=\"class\"/><relationAttribute name=\"relation\"/>"
        "<relationshipAttribute name=\"relationship\"/><leftRelationshipAttribute name=\"left\"/>"
        "<rightRelationshipAttribute name=\"right\"/><leftRelationClassAttribute name=\"leftClass\"/>"
        "<rightRelationClassAttribute name=\"rightClass\"/><qktWindowColor red=\"1\" green=\"2\" blue=\"3\"/>"
        "<sessionSettings><queryMode name=\"listViewWindow\"/><relationDisplayMode name=\"relDisplay\"/>"
        "</sessionSettings><form name=\"Login\"/></QKTSchema></QKTSchemata>";
    ASSERT_TRUE(WriteTextFile(m_SchemaFolder.File("schema.xml"), text));
    SetEnv("QKT_SCHEMA_FILE", m_SchemaFolder.File("schema.xml"));
    QKTGlobVarsUtil::SetPdmSystem(iSystem.c_str());
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTGlobVarsUtil::SetLanguageId("en");
  }
  static QKTIGlobal_var Global() {
    QKTIGlobal_var spIGlobal;
    const HRESULT hr = QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return spIGlobal;
  }
  // The dialog the holder has, without making one (null when there is none).
  static QKTInfoListDialog* HeldDialog() {
    QKTInfoListDialog* pDialog = nullptr;
    QKTIGlobal_var spIGlobal = Global();
    if (!!spIGlobal) (void)spIGlobal->GetInfoListDialogPtr(&pDialog, 0);
    return pDialog;
  }
  // Whether the information list is shown.
  static bool ListShown() {
    QKTInfoListDialog* pDialog = HeldDialog();
    return pDialog && pDialog->GetVisibility() == CATDlgShow;
  }
  // The editor's lines, then "result: ICON TEXT" when the result labels are shown.
  static std::vector<std::string> Printout(const QKTInfoListDialog* ipDialog) {
    std::vector<std::string> lines;
    if (!ipDialog) return lines;
    CATDlgEditor* pEditor = ipDialog->GetInformationListEditor();
    for (int i = 0; pEditor && i < pEditor->GetLineCount(); i++) {
      CATUnicodeString usLine;
      pEditor->GetLine(usLine, i);
      lines.push_back(usLine.StdString());
    }
    CATDlgLabel* pPicture = ipDialog->GetStatusPictureLabel();
    CATDlgLabel* pMessage = ipDialog->GetStatusMessageLabel();
    if (pPicture && pMessage && pPicture->GetVisibility() == 2 && pMessage->GetVisibility() == 2)
      lines.push_back("result: " + pPicture->GetIconName().StdString() + " " + pMessage->GetTitle().StdString());
    return lines;
  }
  static CATIDOMDocument_var Parse(const std::string& iXml) {
    CATIXMLDOMDocumentBuilder_var spBuilder;
    EXPECT_EQ(CreateCATIXMLDOMDocumentBuilder(CLSID_XML4C_DOM, spBuilder), S_OK);
    CATListValCATUnicodeString None;
    CATIDOMDocument_var spDocument;
    EXPECT_EQ(spBuilder->ParseText(CATUnicodeString(iXml), spDocument, None, None), S_OK) << iXml;
    return spDocument;
  }

  TSTDialogSeamsScope m_Seams;
  TempFolder m_SchemaFolder;
};

#endif
