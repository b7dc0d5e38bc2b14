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
#include "CATIProduct.h"
#include "CATSession.h"
#include "FrameTestSupport.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTXmlUtil.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTRegisterClassAttrsDialog.h"
#include "QKTUpdateRun.h"
#include "TSTPdmSession.h"

namespace {

// Fills the register dialog from a document in a real frame window and reads the result back from
// its widgets. The fixture writes the schema built here to a temporary folder, selects its system
// and opens a session. A test then sets the PDM session attributes, opens a window on a document,
// and only after that builds the dialog, which reads all of these. Derived values also need linked
// parts, which are put into the PDM graph and the session index beforehand. The text passed in is
// inserted as raw XML, so it must be well-formed.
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
         "<object name=\"Model\" displayName=\"Model\" icon=\"m.bmp\"/>"
         "<attribute name=\"file\" displayName=\"File\" isFileName=\"true\"/>"
         "<attribute name=\"pn\" displayName=\"Part number\" isPartNumber=\"true\"/>"
         "<attribute name=\"item\" displayName=\"Item\" autoName=\"true\"/>"
         "<attribute name=\"maker\" displayName=\"Maker\" isDerived=\"true\"/>" +
         iAutonameText + "<form name=\"Login\"/></QKTSchema></QKTSchemata>";
}

struct RegisterRow {
  // Also becomes the last part of the generated test name, so it must be unique and consist of
  // letters, digits or underscores.
  const char* name;
  const char* fileName;      // of the document in the current window
  const char* autonameRule;  // of the session ("" none)
  std::vector<std::string> values;  // file, part number, item, maker as the form shows them
  bool itemEditable;
};

// A row is named by its name in test output (its raw bytes hold padding).
void PrintTo(const RegisterRow& iRow, std::ostream* ioStream) { *ioStream << iRow.name; }

// The parameter is read only in the TEST_P body, so the TEST_F under the alias RegisterDerivedTest
// can share this fixture without having one.
class RegisterDialogTest : public FrameTest, public ::testing::WithParamInterface<RegisterRow> {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(m_Folder.Ok());
    SetEnv("QKT_XMAP", m_Folder.Path());
    ASSERT_TRUE(WriteTextFile(m_Folder.File("schema.xml"), Schema("")));
    SetEnv("QKT_SCHEMA_FILE", m_Folder.File("schema.xml"));
    // System and customization must match the attributes of the QKTSchema element, here "Aras" and
    // "Std".
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTGlobVarsUtil::SetLanguageId("en");
    CATSession* pSession = nullptr;
    ASSERT_EQ(Create_Session("test", pSession), S_OK);
  }
  void TearDown() override {
    CATDialogDriver::EndEvent();
    // The windows' editors are built on documents, so the layout goes before the session is
    // deleted.
    CATFrmLayout::DeleteLayout();
    (void)Delete_Session("test");  // always succeeds
    FrameTest::TearDown();
  }
  // The document of the current window.
  void OpenWindow(const std::string& iFileName,
                  const std::string& iContent = "<Document type=\"CATPart\"><Product partNumber=\"PN-7\"/></Document>") {
    // A fatal assertion that fails in here leaves this helper only, not the test that called it.
    const std::string path = m_Folder.File(iFileName);
    ASSERT_TRUE(WriteTextFile(path, iContent));
    CATDocument* pDoc = nullptr;
    ASSERT_EQ(CATDocumentServices::OpenDocument(path.c_str(), pDoc), S_OK);
    // The layout has to exist before GetCurrentLayout() can take the window.
    CATFrmLayout::CreateLayout();
    CATFrmEditor* pEditor = new CATFrmEditor(pDoc);
    CATFrmWindow* pWindow = new CATFrmWindow(pEditor, iFileName.c_str());
    CATFrmLayout::GetCurrentLayout()->AddWindow(pWindow);
    // The creation references are given up once the window is in the layout and the editor in the
    // window. Neither pointer is used afterwards.
    pWindow->Release();
    pEditor->Release();
  }
  static std::string Field(CATDialog* ipDialog, const char* iName) {
    CATDlgEditor* pEditor = dynamic_cast<CATDlgEditor*>(CATDialogDriver::FindWidget(ipDialog, iName));
    // The marker text keeps a missing or differently typed widget apart from a field that is there
    // but empty.
    return pEditor ? pEditor->GetText().StdString() : "(no field)";
  }
  TempFolder m_Folder;
  CATIDOMDocument_var m_spSessionDoc;
};

// A part of the exchange map whose PDM file node is in the graph and the session index, with the
// values of its item (iValues: attribute elements of the answer).
void RegisterLinkedPart(TempFolder& ioFolder, const std::string& iName, const std::string& iValues) {
  ASSERT_TRUE(WriteTextFile(ioFolder.File(iName), "<Document type=\"CATPart\"><Product partNumber=\"L\"/></Document>"));
  CATUnicodeString usInfo;
  // The file information of the part goes into the answer below as QktPdmFileObjInfo, next to the
  // file name, and so ties the PDM item to this file.
  ASSERT_EQ(S_OK, QKTInfoUtil::GetPdmFileObjInfo(CATUnicodeString(iName.c_str()), &usInfo)) << iName;
  // The key is made from the file name, so P.CATPart becomes K-P.CATPart and each part gets a node
  // of its own. iValues is inserted as XML and must be escaped: "ACME &amp; Sons" is read back as
  // "ACME & Sons".
  CATUnicodeString usXml(("<response><function name=\"query\"><o><a name=\"Key\">K-" + iName +
                          "</a><a name=\"Class\">Model</a>" + iValues +
                          "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"CatiaFileName\">" + iName +
                          "</v><v name=\"QktPdmFileObjInfo\">" + usInfo.StdString() +
                          "</v></a></o></function></response>")
                             .c_str());
  CATIDOMDocument_var spDoc;
  ASSERT_EQ(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0), S_OK);
  QKTIGlobal_var spIGlobal;
  ASSERT_EQ(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), S_OK);
  QKTIPdmNodeCont_var spGraph;
  ASSERT_EQ(spIGlobal->GetGlobalPdmNodeContainer(&spGraph), S_OK);
  CATListValCATBaseUnknown_var Objects;
  ASSERT_EQ(spGraph->UpdatePdmGraph(spDoc, &Objects, NULL), S_OK);
  // The answer holds a single object. These lists count from 1, so Objects[1] below is its node.
  ASSERT_EQ(Objects.Size(), 1);
  CATIProduct_var spNoProduct;
  // The graph update alone gives the node; this call enters it for its file, with null handles for
  // the product and the last node argument.
  const HRESULT hr = g_QKTLoadManager.AddCatiaFilePdmItem(QKTIPdmNode_var(Objects[1]), &spNoProduct, "", QKTIPdmNode_var());
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
}

using RegisterDerivedTest = RegisterDialogTest;

}  // namespace

// The file name without its last extension, the root product's part number, the autoname
// marker (insensitive) when the session names items; a derived value needs a linked item.
TEST_P(RegisterDialogTest, TheFormIsFilledFromTheDocument) {
  const RegisterRow& r = GetParam();
  std::vector<std::pair<std::string, std::string>> attrs;
  // An empty rule leaves the attribute out of the session altogether instead of sending an empty
  // value.
  if (*r.autonameRule) attrs.push_back({"qktAutonameRule", r.autonameRule});
  ASSERT_TRUE(TSTSetPdmSessionAttributes(attrs, &m_spSessionDoc));
  OpenWindow(r.fileName);
  QKTRegisterClassAttrsDialog* pDialog =
      new QKTRegisterClassAttrsDialog("CadPart", "CAD part", QKTUpdateRun::Create());
  pDialog->Build();
  pDialog->SetVisibility(CATDlgShow);
  // A dialog that has asked for its own destruction during Build has no form worth reading, so the
  // test stops here.
  ASSERT_FALSE(pDialog->IsDestructionRequested());
  const std::vector<std::string> shown = {Field(pDialog, "file"), Field(pDialog, "pn"), Field(pDialog, "item"),
                                          Field(pDialog, "maker")};
  EXPECT_EQ(shown, r.values);
  CATDialog* pItem = CATDialogDriver::FindWidget(pDialog, "item");
  ASSERT_NE(pItem, nullptr);
  // With an autoname rule the item field shows the marker and is locked; without one it is empty
  // and open for input.
  EXPECT_EQ(pItem->GetSensitivity() == CATDlgEnable, r.itemEditable);

  // Cancel ends it and registers nothing.
  pDialog->PressButton(CATDlgDialog::Cancel);
  EXPECT_TRUE(pDialog->IsDestructionRequested());
}

// "A.B.CATPart" loses only ".CATPart" and gives "A.B". With the rule "ITEM-#" the form shows
// "<autoname>", not the rule's text. PN-7 comes from the default content of OpenWindow, and maker
// stays empty because these parts have no links.
INSTANTIATE_TEST_SUITE_P(
    Documents, RegisterDialogTest,
    ::testing::Values(RegisterRow{"TwoDots", "A.B.CATPart", "", {"A.B", "PN-7", "", ""}, true},
                      RegisterRow{"Autoname", "Gear.CATPart", "ITEM-#", {"Gear", "PN-7", "<autoname>", ""}, false}),
    [](const ::testing::TestParamInfo<RegisterRow>& iInfo) { return std::string(iInfo.param.name); });

// A drawing's derived values come from the PDM item of the one document it links to: none linked
// leaves them, two linked fill nothing and say why in the information list, a value the item
// lacks stays empty.
TEST_F(RegisterDerivedTest, DerivedValuesComeFromTheOneLinkedItem) {
  // Model is the class that the linked parts carry in their answers, and CadPart is the class the
  // dialog registers the drawing as.
  ASSERT_TRUE(TSTSetPdmSessionAttributes(
      std::vector<std::pair<std::string, std::string>>{{"CATPartType", "Model"}, {"CATDrawingType", "CadPart"}},
      &m_spSessionDoc));
  // The three parts are registered once and serve all rows; only the drawing, its window and the
  // dialog are made anew.
  RegisterLinkedPart(m_Folder, "P.CATPart", "<a name=\"maker\">ACME &amp; Sons</a>");
  RegisterLinkedPart(m_Folder, "Q.CATPart", "<a name=\"maker\">Other</a>");
  RegisterLinkedPart(m_Folder, "N.CATPart", "");
  const struct {
    const char* name;
    std::vector<std::string> links;
    std::string maker;
    int warnings;  // in the information list
  } rows[] = {
      {"no linked document", {}, "", 0},
      {"one linked document", {"P.CATPart"}, "ACME & Sons", 0},
      {"one linked document without the value", {"N.CATPart"}, "", 0},
      {"two linked documents", {"P.CATPart", "Q.CATPart"}, "", 1},
  };
  // The counter gives each row a new file, D1.CATDrawing to D4.CATDrawing, so no row meets the
  // document of an earlier one. It also yields the expected file field, such as "D2".
  int drawing = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string text = "<Document type=\"CATDrawing\"><Drawing><Sheet name=\"Sheet.1\"/></Drawing>";
    // The target is the bare file name, the same one under which RegisterLinkedPart entered the
    // part.
    for (const std::string& link : row.links) text += "<Link kind=\"Downstream\" target=\"" + link + "\"/>";
    text += "</Document>";
    // Removing the previous row's layout takes its window away, so that the new drawing is in the
    // current window.
    CATFrmLayout::DeleteLayout();
    OpenWindow("D" + std::to_string(++drawing) + ".CATDrawing", text);
    QKTRegisterClassAttrsDialog* pDialog =
        new QKTRegisterClassAttrsDialog("CadPart", "CAD part", QKTUpdateRun::Create());
    pDialog->Build();
    ASSERT_FALSE(pDialog->IsDestructionRequested());
    // A drawing has no part number.
    EXPECT_EQ(Field(pDialog, "pn"), "");
    EXPECT_EQ(Field(pDialog, "file"), "D" + std::to_string(drawing));
    EXPECT_EQ(Field(pDialog, "maker"), row.maker);
    std::vector<std::pair<std::string, CATUnicodeString>> entries;
    QKTInfoListDialog* pInfoList = HeldDialog();
    // Without messages there may be no list at all, and entries then stays empty. An existing list
    // is emptied after copying, so its messages are not counted again in a later row.
    if (pInfoList) {
      pInfoList->GetEntries(&entries);
      pInfoList->Empty();
    }
    // Fatal on purpose, because the first entry is read right after it.
    ASSERT_EQ(static_cast<int>(entries.size()), row.warnings);
    if (row.warnings > 0) {
      EXPECT_NE(entries[0].second.StdString().find("\"maker\" could not be derived"), std::string::npos)
          << entries[0].second.StdString();
    }
    // Cancel requests the destruction, and the end of the event follows before the next row builds
    // its dialog.
    pDialog->PressButton(CATDlgDialog::Cancel);
    CATDialogDriver::EndEvent();
  }
}
