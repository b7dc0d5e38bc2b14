// The Edit Properties dialog: editors named by the selected objects and made by the factories on
// "CATEditorManager", the protocol it drives (extract, build, title, size, values, commit on
// Apply and OK, cancel on Cancel and the close box) from a session script, the TIE through which
// an editor answers CATIEditProperties, and its header.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CATAfrCommandHeaderServices.h"
#include "CATCommandHeader.h"
#include "CATDictionary.h"
#include "CATDlgEditProperties.h"
#include "CATDlgLabel.h"
#include "CATDlgScriptRunner.h"
#include "CATDlgTabPage.h"
#include "CATIEditProperties.h"
#include "CATIGenericFactory.h"
#include "CATIRootProperties.h"
#include "CATIUserSettings.h"
#include "TSTDialogFixture.h"

namespace {
// Each editor method that logs appends one entry ending in ";", so a single string comparison
// checks both which calls were made and their order. Entries add up across dialogs until a test
// clears the log.
std::string g_propsLog;
}  // namespace

// A selected object: it names the editors it was given.
class TSTPropsObject : public CATIRootProperties {
  CATDeclareClass
 public:
  explicit TSTPropsObject(const std::vector<const char*>& iEditors = {}) : m_editors(iEditors) {}
  // A caller that gets the pointer owns one reference to it, hence the AddRef before it is handed
  // out. Other interfaces, and a null oPPV, are left to the base class.
  HRESULT QueryInterface(const IID& iIID, void** oPPV) override {
    if (oPPV && iIID == IID_CATIRootProperties) {
      AddRef();
      *oPPV = static_cast<CATIRootProperties*>(this);
      return S_OK;
    }
    return CATBaseUnknown::QueryInterface(iIID, oPPV);
  }
  CATListValCATString GetListOfEditors() override {
    CATListValCATString names;
    for (const char* name : m_editors) names.Append(CATString(name));
    return names;
  }

 private:
  std::vector<const char*> m_editors;
};
CATImplementClass(TSTPropsObject, Implementation, CATBaseUnknown, CATNull)

// An editor that serves the objects that name it; it logs each call of the protocol.
class TSTPropsEditor : public CATEditor {
  CATDeclareClass
 public:
  explicit TSTPropsEditor(const char* iName = "TSTPropsEditor") : m_name(iName) {}
  // The entry is written when the last reference goes, which lets the tests check when an editor
  // dies and not just which calls it received.
  ~TSTPropsEditor() override { g_propsLog += "gone;"; }
  using CATEditor::BuildEditor;
  using CATEditor::CancelModification;
  using CATEditor::CommitModification;
  // Keeps the selected objects whose editor list contains m_name, in selection order. Lists count
  // from 1 here. A null selection gives an empty extract and still logs "extract 0;". An object
  // that listed the same name twice would be appended twice, as the inner loop does not stop at a
  // match.
  void ExtractFromSelection(CATListValCATBaseUnknown_var& oExtract,
                            const CATListValCATBaseUnknown_var* iSelection) override {
    oExtract.RemoveAll();
    for (int i = 1; iSelection && i <= iSelection->Size(); ++i) {
      // The conversion asks the object for CATIRootProperties; one that does not answer gives a
      // null pointer and is skipped.
      CATIRootProperties_var spRoot((*iSelection)[i]);
      if (!spRoot) continue;
      const CATListValCATString names = spRoot->GetListOfEditors();
      for (int j = 1; j <= names.Size(); ++j)
        if (names[j] == m_name) oExtract.Append((*iSelection)[i]);
    }
    g_propsLog += "extract " + std::to_string(oExtract.Size()) + ";";
  }
  void BuildEditor(CATDialog* iPage) override {
    new CATDlgLabel(iPage, "TSTPropsLabel");
    // The page's own name goes into the log, so the expected "build in EditorPage;" also checks
    // which parent the editor was given.
    g_propsLog += std::string("build in ") + iPage->GetName().CastToCharPtr() + ";";
  }
  CATUnicodeString GetEditorTitle() override {
    g_propsLog += "title;";
    return CATUnicodeString(m_name.c_str()) + " tab";
  }
  void SetEditorSize(int& oSize) override {
    g_propsLog += "size;";
    oSize = 1;
  }
  void SetPropertyValue(CATListValCATBaseUnknown_var& iExtract, ModeReadWrite) override {
    g_propsLog += "values " + std::to_string(iExtract.Size()) + ";";
  }
  void CommitModification(CATListValCATBaseUnknown_var& iExtract) override {
    g_propsLog += "commit " + std::to_string(iExtract.Size()) + ";";
  }
  void CancelModification(CATListValCATBaseUnknown_var& iExtract) override {
    g_propsLog += "cancel " + std::to_string(iExtract.Size()) + ";";
  }

 private:
  std::string m_name;
};
CATImplementClass(TSTPropsEditor, Implementation, CATEditor, CATNull)

CATDeclareHandler(TSTIPropsEditorFactory, CATIGenericFactory)
class TSTIPropsEditorFactory : public CATIGenericFactory {
  CATDeclareInterface
};
const IID IID_TSTIPropsEditorFactory = {0x5a5a0c01, 0x0bad, 0x4cab, {0x90, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x1a}};
CATImplementInterface(TSTIPropsEditorFactory, CATIGenericFactory)

// The factory, a code extension of the editor manager: "TSTPropsEditor" and "TSTOtherEditor".
class TSTPropsEditorFactory : public TSTIPropsEditorFactory {
  CATDeclareClass
 public:
  // Two names are claimed so that one selection can ask for two different editors, while
  // "TSTNoSuchEditor" stays without a factory.
  int IsAFactoryOf(const CATString& iName) override { return iName == "TSTPropsEditor" || iName == "TSTOtherEditor"; }
  CATBaseUnknown* Create(const CATString& iInterfaceName) override {
    // The editor's name comes from m_next and not from the request. With m_next set to
    // "TSTNobody", an editor asked for as "TSTPropsEditor" is still made, but it matches no object
    // and extracts 0.
    TSTPropsEditor* pEditor = new TSTPropsEditor(m_next.c_str());
    CATBaseUnknown* pItf = CATAfrQueryInterfaceByName(pEditor, iInterfaceName);
    // Drops the reference from new. The one obtained by the query keeps the editor alive for the
    // caller; if the query gave null, the editor would be destroyed here.
    pEditor->Release();
    return pItf;
  }
  // Static because the tests never hold the factory instance. The fixture sets it back before each
  // test, so a changed value does not leak into the next one.
  static std::string m_next;
};
std::string TSTPropsEditorFactory::m_next = "TSTPropsEditor";
CATImplementClass(TSTPropsEditorFactory, CodeExtension, CATBaseUnknown, CATEditorManager)
CATImplementTIE(TSTIPropsEditorFactory, TSTPropsEditorFactory)

namespace {

class EditProperties : public TSTDialogTest {
 protected:
  EditProperties() {
    // The line has to match the code above: the class extended by TSTPropsEditorFactory, then the
    // interface its TIE implements.
    EXPECT_TRUE(WriteTextFile(m_dir.File("tst.dico"), "CATEditorManager TSTIPropsEditorFactory TSTNoLibrary\n"));
    SetEnv("CAT_DICTIONARY_PATH", m_dir.Path());
    // Comes after the file is written and the path is set, so that the dictionary is looked up
    // again with the new folder.
    CATResetDictionaryFiles();
    g_propsLog.clear();
    TSTPropsEditorFactory::m_next = "TSTPropsEditor";
  }
  ~EditProperties() override {
    // The environment is restored before the reset; in the other order, the dictionary could be
    // read again from this test's temporary folder.
    RestoreEnvironment();
    CATResetDictionaryFiles();
  }
  // Builds one object per inner list, an empty list giving an object that names no editor.
  static CATListValCATBaseUnknown_var Selection(const std::vector<std::vector<const char*>>& iObjects) {
    CATListValCATBaseUnknown_var selection;
    for (const auto& editors : iObjects) {
      TSTPropsObject* pObject = new TSTPropsObject(editors);
      selection.Append(CATBaseUnknown_var(pObject));
      // The list holds its own reference through the smart pointer, so after this Release the
      // objects live as long as something holds the selection.
      pObject->Release();
    }
    return selection;
  }
  int Run(const std::string& iScript) { return CATDlgScriptRunner::Run(iScript, m_dir.Path(), true, m_transcript); }

  TempFolder m_dir;
  std::ostringstream m_transcript;
};

TEST_F(EditProperties, TheDialogDrivesTheEditorThroughItsProtocol) {
  const struct {
    const char* name;
    const char* script;
    const char* log;
  } rows[] = {
      {"ok commits", "in EditProperties\nok\n", "commit 2;gone;"},
      {"apply commits and stays, ok commits again", "in EditProperties\napply\nok\n", "commit 2;commit 2;gone;"},
      {"cancel cancels", "in EditProperties\ncancel\n", "cancel 2;gone;"},
      {"the close box cancels", "in EditProperties\nclose\n", "cancel 2;gone;"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Two objects name the editor, one names none.
    std::string error;
    ASSERT_NE(CATDlgOpenEditProperties(Selection({{"TSTPropsEditor"}, {}, {"TSTPropsEditor"}}), &error), nullptr)
        << error;
    EXPECT_EQ(g_propsLog, "extract 2;build in EditorPage;title;size;values 2;");
    // Cleared once the opening calls are checked, so that row.log covers just what the script
    // causes.
    g_propsLog.clear();
    m_transcript.str("");
    EXPECT_EQ(Run(row.script), 0) << m_transcript.str();
    // The event is ended before the checks below, which expect the editor gone and the dialog no
    // longer found.
    CATDialogDriver::EndEvent();
    EXPECT_EQ(g_propsLog, row.log);
    EXPECT_EQ(CATDialogDriver::FindDialog("EditProperties"), nullptr);
    g_propsLog.clear();
  }
}

TEST_F(EditProperties, OneTabPerEditorNamedAndServing) {
  CATDlgDialog* pDialog = CATDlgOpenEditProperties(
      Selection({{"TSTPropsEditor", "TSTNoSuchEditor"}, {"TSTPropsEditor", "TSTOtherEditor"}}), nullptr);
  ASSERT_NE(pDialog, nullptr);
  // Every name once, in the order first named; a name no factory makes has no tab.
  const std::string text = Printed(pDialog);
  EXPECT_NE(text.find("CATDlgTabPage \"TSTPropsEditor\""), std::string::npos) << text;
  EXPECT_EQ(text.find("TSTNoSuchEditor"), std::string::npos) << text;
  // The page is found by the editor's name, while its title is the text from GetEditorTitle, "
  // tab" included.
  CATDlgTabPage* pTab = dynamic_cast<CATDlgTabPage*>(CATDialogDriver::FindWidget(pDialog, "TSTPropsEditor"));
  ASSERT_NE(pTab, nullptr);
  EXPECT_EQ(pTab->GetTitle().StdString(), "TSTPropsEditor tab");
  EXPECT_NE(CATDialogDriver::FindWidget(pDialog, "TSTPropsLabel"), nullptr);
  pDialog->PressButton(CATDlgDialog::Cancel);
  CATDialogDriver::EndEvent();

  // No editor serves the selection: nothing opens, every editor made is gone.
  g_propsLog.clear();
  std::string error;
  EXPECT_EQ(CATDlgOpenEditProperties(Selection({{}, {"TSTNoSuchEditor"}}), &error), nullptr);
  EXPECT_NE(error, "");
  // The factory still accepts the requested name, but the editor it makes serves no object. This
  // reaches the case of an editor made and then dropped, unlike the call above, where none is
  // made.
  TSTPropsEditorFactory::m_next = "TSTNobody";
  EXPECT_EQ(CATDlgOpenEditProperties(Selection({{"TSTPropsEditor"}}), &error), nullptr);
  // The whole log comes from the second call. No "build" entry appears: an empty extract ends the
  // protocol before a page is built.
  EXPECT_EQ(g_propsLog, "extract 0;gone;");
}

TEST_F(EditProperties, AnEditorAnswersThroughItsTieAndTheHeaderStartsTheDialog) {
  CATIEditProperties* pEditor = CATAfrCreatePropertyEditor("TSTPropsEditor");
  ASSERT_NE(pEditor, nullptr);
  // Any interface of the editor is reached through the TIE; it holds the editor alive.
  CATIUserSettings* pSettings = static_cast<CATIUserSettings*>(CATAfrQueryInterfaceByName(pEditor, "CATIUserSettings"));
  ASSERT_NE(pSettings, nullptr);
  // Gives up the first reference while pSettings still holds its own, so the log must stay empty
  // until that one is released too.
  pEditor->Release();
  EXPECT_EQ(g_propsLog, "");
  pSettings->Release();
  EXPECT_EQ(g_propsLog, "gone;");
  // Editor names are case-sensitive: the factory compares them exactly, so the lower-case name
  // finds no maker.
  EXPECT_EQ(CATAfrCreatePropertyEditor("tstpropseditor"), nullptr);

  CATDlgCreateEditPropertiesHeader();
  CATDlgCreateEditPropertiesHeader();  // once
  int headers = 0;
  // The comparison adds 1 for each header with this ID, so a second registration would give 2.
  for (CATCommandHeader* pHeader : CATAfrListCommandHeaders()) headers += pHeader->GetID() == "CATEditPropertiesHdr";
  EXPECT_EQ(headers, 1);
  CATCommandHeader* pHeader = nullptr;
  ASSERT_TRUE(CATAfrGetCommandHeader("CATEditPropertiesHdr", pHeader));
  // Without a current window the selection is empty: the command opens nothing and ends.
  ASSERT_NE(pHeader->StartCommand(), nullptr);
  CATDialogDriver::EndEvent();
  EXPECT_EQ(CATDialogDriver::FindDialog("EditProperties"), nullptr);
  // Removes the header this test created, so it does not stay for later tests; the count of 1
  // again shows that the second create call added nothing.
  EXPECT_EQ(CATAfrDeleteKeptCommandHeaders(), 1);
}

}  // namespace
