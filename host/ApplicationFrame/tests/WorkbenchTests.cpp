// Command headers that start commands, workbench add-ins and workshops built through the
// dictionary, document providers in the contextual menu, setting management and the level.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CATAfrCommandHeaderServices.h"
#include "CATAfrContextualMenuServices.h"
#include "CATAfrWorkbenchServices.h"
#include "CATApplicationFrame.h"
#include "CATCmdContainer.h"
#include "CATCmdSeparator.h"
#include "CATCmdStarter.h"
#include "CATCmdWorkshop.h"
#include "CATCommand.h"
#include "CATCommandHeader.h"
#include "CATDictionary.h"
#include "CATDocument.h"
#include "CATExtIContextualMenu.h"
#include "CATGetCATIALevelInfo.h"
#include "CATIAfrGeneralWksAddin.h"
#include "CATICtxMenuProvider.h"
#include "CATIGenericFactory.h"
#include "CATIIniSettingManagment.h"
#include "CATILinkableObject.h"
#include "CATIProviders.h"
#include "CATIWorkbench.h"
#include "CATIWorkshop.h"
#include "CATSettingRepository.h"
#include "QKTTestSupport.h"

namespace {

// Call trace shared by the test classes below. Each call appends a token ending in ";", so
// comparing the whole string checks order as well as occurrence. It outlives a test, so code that
// compares it clears it first.
std::string g_log;

// A command that logs its activation and ends itself there.
class TSTStartedCmd : public CATCommand {
 public:
  explicit TSTStartedCmd(void* iArgument) : CATCommand(nullptr, "TSTStartedCmd"), m_argument(iArgument) {
    // Asking for exclusive mode here is what leads to Activate; the request stays pending until
    // CATCommand::ProcessEndOfEvent, so StartCommand returns with the trace still empty.
    RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  }
  ~TSTStartedCmd() override { g_log += "~cmd;"; }
  CATStatusChangeRC Activate(CATCommand*, CATNotification*) override {
    // The argument is read as a C string, so a header that really starts this command must pass
    // null or zero-terminated text. The clone test passes a lone char, which is fine there because
    // its header is never started.
    g_log += "activate(" + std::string(m_argument ? static_cast<const char*>(m_argument) : "null") + ");";
    // The command is on the heap and no test deletes it; this request makes it go within the same
    // end of event, which is why "~cmd;" directly follows "activate(arg);".
    RequestDelayedDestruction();
    return CATStatusChangeRCCompleted;
  }

 private:
  void* m_argument;
};
// Initializing this constant registers the factory before the tests run. The name must equal the
// class name given to the headers, otherwise HasCommandFactory answers false.
const bool s_startedRegistered =
    CATRegisterCommandFactory("TSTStartedCmd", [](void* iArgument) -> CATBaseUnknown* { return new TSTStartedCmd(iArgument); });

class TSTTitledHdr : public CATCommandHeader {
 public:
  using CATCommandHeader::CATCommandHeader;
  // Passes this to an inherited constructor that takes a header, so the copy is again a
  // TSTTitledHdr and keeps the GetResourceFile override.
  CATCommandHeader* Clone() override { return new TSTTitledHdr(this); }
  // Level 0 is this class's own file and higher levels shift down by one for the base: level 1
  // asks the base for its level 0, which the clone test expects to be empty.
  CATString GetResourceFile(int iLevel) override { return iLevel <= 0 ? "TSTTitled" : CATCommandHeader::GetResourceFile(iLevel - 1); }
};

}  // namespace

TEST(CommandHeaderStart, StartingCreatesTheCommandWithTheArgumentAndActivatesItAtTheEndOfTheEvent) {
  char argument[] = "arg";
  struct Row {
    const char* name;
    const char* className;
    int state;
    bool started;
    const char* log;
  };
  // A start needs both an available state and a registered class. The last three rows each miss
  // one of these and must give a null command and an empty trace.
  const Row rows[] = {
      {"available with factory", "TSTStartedCmd", 1, true, "activate(arg);~cmd;"},
      {"unavailable", "TSTStartedCmd", 0, false, ""},
      {"no factory", "TSTNoFactoryCmd", 1, false, ""},
      {"no command", "", 1, false, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    g_log.clear();
    TSTTitledHdr header("TSTStartHdr", "TSTLib", r.className, argument, r.state);
    // The factory check depends on the class name and not on the state: the "unavailable" row has
    // a factory, yet StartCommand returns null.
    EXPECT_EQ(header.HasCommandFactory(), std::string(r.className) == "TSTStartedCmd");
    CATBaseUnknown* pCommand = header.StartCommand();
    EXPECT_EQ(pCommand != nullptr, r.started);
    EXPECT_EQ(g_log, "");  // nothing runs before the event ends
    // The started command destroys itself during this call, so pCommand must not be dereferenced
    // afterwards.
    CATCommand::ProcessEndOfEvent();
    EXPECT_EQ(g_log, r.log);
  }
}

TEST(CommandHeaderStart, CloneCopiesIdCommandArgumentAndStateButNotTitleOrIcon) {
  char argument = 1;
  TSTTitledHdr header("TSTCloneHdr", "TSTLib", "TSTStartedCmd", &argument, 0);
  // Title and icon are set on the original before cloning, so the null values read from the copy
  // prove that they were left behind rather than never set.
  header.SetTitle("Title");
  header.SetIconName("Icon");
  EXPECT_EQ(header.GetTitle(), CATUnicodeString("Title"));
  EXPECT_EQ(header.GetIconName(), CATString("Icon"));
  std::unique_ptr<CATCommandHeader> copy(header.Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetID(), CATString("TSTCloneHdr"));
  EXPECT_EQ(copy->GetLoadName(), CATString("TSTLib"));
  EXPECT_EQ(copy->GetClass(), CATString("TSTStartedCmd"));
  EXPECT_EQ(copy->GetArgument(), &argument);
  EXPECT_EQ(copy->GetState(), CATFrmUnavailable);
  EXPECT_TRUE(copy->GetTitle().IsNull());
  EXPECT_TRUE(copy->GetIconName().IsNull());
  EXPECT_EQ(copy->GetResourceFile(0), CATString("TSTTitled"));
  EXPECT_TRUE(copy->GetResourceFile(1).IsNull());
  // Original and copy are both alive here under the same id, so the lookup has two candidates.
  CATCommandHeader* found = nullptr;
  ASSERT_EQ(CATAfrGetCommandHeader("TSTCloneHdr", found), 1);
  EXPECT_EQ(found, copy.get());  // the newest header of an id is found
}

TEST(CommandHeaderStart, KeptHeadersGoWithTheWorkbenchesAndAreListedInOrder) {
  // Headers may already exist when this test starts, so positions and counts are taken relative to
  // this number.
  const size_t before = CATAfrListCommandHeaders().size();
  CATAfrKeepCommandHeader(new CATCommandHeader("TSTKeptA"));
  CATAfrKeepCommandHeader(new CATCommandHeader("TSTKeptB"));
  std::vector<CATCommandHeader*> all = CATAfrListCommandHeaders();
  ASSERT_EQ(all.size(), before + 2);
  EXPECT_EQ(all[before]->GetID(), CATString("TSTKeptA"));
  EXPECT_EQ(all[before + 1]->GetID(), CATString("TSTKeptB"));
  // The two kept headers are not deleted by the test; this reset removes them. The last check also
  // requires that whatever was counted at the start survives it.
  CATAfrResetWorkbenches();
  CATCommandHeader* found = nullptr;
  EXPECT_EQ(CATAfrGetCommandHeader("TSTKeptA", found), 0);
  EXPECT_EQ(CATAfrListCommandHeaders().size(), before);
}

// ---- Add-ins and workshops through the dictionary ----------------------------------------------

class TSTGeneralAddin : public CATIAfrGeneralWksAddin {
  CATDeclareClass
 public:
  void CreateCommands() override {
    g_log += "addin.commands;";
    // The starter made in CreateToolbars refers to this id. The host must therefore call
    // CreateCommands first for the toolbar to print its starter as available.
    CATAfrKeepCommandHeader(new CATCommandHeader("TSTAddinHdr"));
  }
  CATCmdContainer* CreateToolbars() override {
    g_log += "addin.toolbars;";
    CATCmdContainer* pToolbar = new CATCmdContainer("TSTAddinTlb");
    CATCmdStarter* pStarter = new CATCmdStarter("TSTAddinStr");
    pStarter->SetCommand("TSTAddinHdr");
    pToolbar->SetChild(pStarter);
    return pToolbar;
  }
};
// TSTGeneralAddinLT has no C++ class here; it is the name under which the dictionary text in SetUp
// lists the add-in, so the two spellings must match.
CATImplementClass(TSTGeneralAddin, DataExtension, CATBaseUnknown, TSTGeneralAddinLT)
CATImplementTIE(CATIAfrGeneralWksAddin, TSTGeneralAddin)

class TSTWorkshop : public CATIWorkshop {
  CATDeclareClass
 public:
  void CreateCommands() override { g_log += "workshop.commands;"; }
  CATCmdWorkshop* CreateWorkshop() override {
    g_log += "workshop.accesses;";
    CATCmdWorkshop* pWorkshop = new CATCmdWorkshop("TSTWks");
    pWorkshop->SetMenu(new CATCmdContainer("TSTWksMbr"));
    return pWorkshop;
  }
  CATString GetWorkbenchInterface() override { return "CATIWorkbench"; }
  // No line of the test dictionary names this interface, so the build finds no add-ins for it and
  // the trace holds just workshop and workbench tokens.
  CATString GetAddinInterface() override { return "TSTNoAddinInterface"; }
};
CATImplementClass(TSTWorkshop, Implementation, CATBaseUnknown, CATNull)
CATImplementTIE(CATIWorkshop, TSTWorkshop)

class TSTWorkbench : public CATIWorkbench {
  CATDeclareClass
 public:
  void CreateCommands() override { g_log += "workbench.commands;"; }
  // A null workbench is accepted: the test still expects S_OK from CATAfrBuildWorkshop.
  CATCmdWorkbench* CreateWorkbench() override { return nullptr; }
  CATString GetAddinInterface() override { return "TSTNoAddinInterface"; }
  void GetCustomInterfaces(CATListOfCATString*, CATListOfCATString*) override {}
};
CATImplementClass(TSTWorkbench, Implementation, CATBaseUnknown, CATNull)
CATImplementTIE(CATIWorkbench, TSTWorkbench)

class TSTWksFactory : public CATIGenericFactory {
  CATDeclareClass
 public:
  int IsAFactoryOf(const CATString& iName) override {
    // Stored even when the answer is 0, so a refused name replaces an earlier accepted one.
    m_asked = iName;
    return iName == "TSTWks" || iName == "TSTWkb";
  }
  CATBaseUnknown* Create(const CATString& iInterfaceName) override {
    CATBaseUnknown* pMade = m_asked == "TSTWkb" ? static_cast<CATBaseUnknown*>(new TSTWorkbench)
                                                : static_cast<CATBaseUnknown*>(new TSTWorkshop);
    CATMetaClass* pMeta = CATFindInterface(iInterfaceName.CastToCharPtr());
    void* pItf = nullptr;
    // A successful query adds a reference, so the Release below drops the creation reference and
    // leaves one for the caller. If the interface is unknown or not supported, pItf stays null,
    // the Release frees the object and null is returned.
    if (pMeta) pMade->QueryInterface(pMeta->GetClassId(), &pItf);
    pMade->Release();
    return static_cast<CATBaseUnknown*>(pItf);
  }

 private:
  CATString m_asked;
};
// The factory extends CATApplicationFrame, which is why SetUp lists that class in the dictionary
// and creates the frame.
CATImplementClass(TSTWksFactory, DataExtension, CATBaseUnknown, CATApplicationFrame)
CATImplementTIE(CATIGenericFactory, TSTWksFactory)

class Workbenches : public QKTHostTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteTextFile(m_dir.File("tst.dico"),
                              "TSTGeneralAddinLT CATIAfrGeneralWksAddin TSTNoLibrary\n"
                              "CATApplicationFrame CATIGenericFactory TSTNoLibrary\n"));
    SetEnv("CAT_DICTIONARY_PATH", m_dir.Path());
    // Must follow the change of the path, so that the dictionary is read again from the temporary
    // folder.
    CATResetDictionaryFiles();
    CATApplicationFrame::CreateFrame();
    g_log.clear();
  }
  void TearDown() override {
    CATAfrResetWorkbenches();
    CATApplicationFrame::DeleteFrame();
    // The environment is restored before the dictionary reset; in the opposite order a reload
    // could still pick up the temporary folder.
    RestoreEnvironment();
    CATResetDictionaryFiles();
  }
  TempFolder m_dir;
};

TEST_F(Workbenches, AddinsOfTheInterfaceCreateCommandsThenToolbarsWhichTheHostKeeps) {
  EXPECT_EQ(CATAfrBuildAddins("CATIAfrGeneralWksAddin"), 1);
  // An interface without a dictionary line gives a count of 0 and adds nothing to the trace.
  EXPECT_EQ(CATAfrBuildAddins("CATIPrtWksAddin"), 0);
  EXPECT_EQ(g_log, "addin.commands;addin.toolbars;");
  CATCmdContainer* pToolbar = CATAfrGetToolbar("TSTAddinTlb");
  ASSERT_NE(pToolbar, nullptr);
  EXPECT_EQ(CATCmdPrintRows(CATCmdListChain(pToolbar)),
            "container TSTAddinTlb\n  starter TSTAddinStr TSTAddinHdr available\n");
}

TEST_F(Workbenches, AWorkshopIsMadeByTheFactoryOfItsNameWithItsWorkbench) {
  // The factory refuses this workshop name, so the build fails before a CreateCommands call, even
  // though the workbench name is valid.
  EXPECT_EQ(CATAfrBuildWorkshop("TSTNoSuchWks", "TSTWkb"), E_FAIL);
  EXPECT_EQ(g_log, "");
  EXPECT_EQ(CATAfrBuildWorkshop("TSTWks", "TSTWkb"), S_OK);
  EXPECT_EQ(g_log, "workshop.commands;workshop.accesses;workbench.commands;");
  CATCmdWorkshop* pWorkshop = dynamic_cast<CATCmdWorkshop*>(CATAfrGetToolbar("TSTWks"));
  ASSERT_NE(pWorkshop, nullptr);
  ASSERT_NE(pWorkshop->GetMenu(), nullptr);
  EXPECT_EQ(pWorkshop->GetMenu()->GetAccessName(), CATString("TSTWksMbr"));
}

// ---- Providers of a document in the contextual menu ----------------------------------------------

class TSTProvidedObject : public CATBaseUnknown {
  CATDeclareClass
 public:
  // Plain pointer without a reference; the test keeps the document alive until after it has
  // released the object.
  CATDocument* m_document = nullptr;
};

class TSTMenuOnProvidedObject : public CATExtIContextualMenu {
  CATDeclareClass
};

class TSTLinkOnProvidedObject : public CATILinkableObject {
  CATDeclareClass
 public:
  // GetImpl gives the extended object. The unchecked cast holds because this extension is declared
  // for TSTProvidedObject alone.
  CATDocument* GetDocument() override { return static_cast<TSTProvidedObject*>(GetImpl())->m_document; }
};

class TSTProvider : public CATICtxMenuProvider {
  CATDeclareClass
 public:
  HRESULT GetContextualMenu(CATBaseUnknown* iObject, CATCmdContainer* iMenu) override {
    // The additions are hooked behind the last existing entry, so a menu without a first child has
    // no place for them.
    if (!iMenu || !iMenu->GetChild()) return E_FAIL;
    CATCmdSeparator* pSeparator = new CATCmdSeparator("NULL");
    CATCmdStarter* pStarter = new CATCmdStarter("TSTProvided");
    pStarter->SetCommand("TSTProvidedHdr");
    pSeparator->SetNext(pStarter);
    iMenu->GetChild()->GetLastOfChain()->SetNext(pSeparator);
    return S_OK;
  }
};

CATImplementClass(TSTProvidedObject, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTMenuOnProvidedObject, DataExtension, CATBaseUnknown, TSTProvidedObject)
CATImplementTIE(CATIContextualMenu, TSTMenuOnProvidedObject)
CATImplementClass(TSTLinkOnProvidedObject, DataExtension, CATBaseUnknown, TSTProvidedObject)
CATImplementTIE(CATILinkableObject, TSTLinkOnProvidedObject)
CATImplementClass(TSTProvider, Implementation, CATBaseUnknown, CATNull)
CATImplementTIE(CATICtxMenuProvider, TSTProvider)

TEST(DocumentProviders, ProvidersOfTheDocumentAddToEachShowingOfTheMenuOnly) {
  CATExtIContextualMenu::SetDefaultMenuHeaderIDs({"Copy"});
  CATDocument* pDocument = new CATDocument("CATProduct", nullptr);
  TSTProvidedObject* pObject = new TSTProvidedObject;
  pObject->m_document = pDocument;
  std::vector<CATCmdAccessRow> rows;
  ASSERT_EQ(CATAfrShowContextualMenu(pObject, rows), S_OK);
  EXPECT_EQ(rows.size(), 1u);

  CATIProviders_var spProviders(pDocument);
  ASSERT_FALSE(!spProviders);
  TSTProvider* pProvider = new TSTProvider;
  EXPECT_EQ(spProviders->AddProvider(IID_CATICtxMenuProvider, pProvider), S_OK);
  EXPECT_EQ(spProviders->AddProvider(IID_CATICtxMenuProvider, pProvider), S_OK);  // kept once
  EXPECT_EQ(spProviders->AddProvider(IID_CATICtxMenuProvider, nullptr), E_INVALIDARG);
  CATListPtrCATBaseUnknown listed;
  EXPECT_EQ(spProviders->ListProviders(IID_CATICtxMenuProvider, &listed), S_OK);
  EXPECT_EQ(listed.Size(), 1);
  // Showing twice proves that the additions do not pile up: if they stayed in the menu, the second
  // pass would list five rows instead of three.
  for (int shown = 0; shown < 2; ++shown) {
    SCOPED_TRACE(shown);
    ASSERT_EQ(CATAfrShowContextualMenu(pObject, rows), S_OK);
    EXPECT_EQ(CATCmdPrintRows(rows),
              "starter Copy Copy unavailable\nseparator NULL\nstarter TSTProvided TSTProvidedHdr unavailable\n");
  }
  EXPECT_EQ(spProviders->RemoveProvider(IID_CATICtxMenuProvider, pProvider), S_OK);
  // Adding the provider twice left one entry, so one removal empties the list and the second finds
  // nothing.
  EXPECT_EQ(spProviders->RemoveProvider(IID_CATICtxMenuProvider, pProvider), E_FAIL);
  pProvider->Release();
  // Empties the handle first, so that it no longer refers to the document when the test gives up
  // its own reference below.
  spProviders = NULL_var;
  pObject->Release();
  pDocument->Release();
  // The default ids are shared by the whole process; without this, later tests would inherit the
  // "Copy" menu.
  CATExtIContextualMenu::ResetDefaultMenuHeaderIDs();
}

class SettingManagement : public QKTHostTest {};

TEST_F(SettingManagement, CommitRollbackResetAndSaveWorkOnTheRepositoryFile) {
  CATIniSettingManagmentAdapter management("TSTManaged");
  CATSettingRepository* pRepository = management.GetRepository();
  ASSERT_NE(pRepository, nullptr);
  int value = 1;
  pRepository->WriteSetting("Value", &value);
  EXPECT_EQ(management.Commit(), S_OK);
  value = 2;
  pRepository->WriteSetting("Value", &value);
  // Returns to the last commit: 1 was committed and 2 merely written, so the read below gives 1.
  EXPECT_EQ(management.Rollback(), S_OK);
  int read = 0;
  EXPECT_EQ(pRepository->ReadSetting("Value", &read), 1);
  EXPECT_EQ(read, 1);
  EXPECT_EQ(management.SaveRepository(), S_OK);
  std::string content;
  content = ReadTextFile(pRepository->GetFilePath());
  EXPECT_NE(content.find("int\tValue\t1"), std::string::npos) << content;
  EXPECT_EQ(management.ResetToAdminValues(), S_OK);
  // ReadSetting returns 0 for a missing value, so the reset removed the setting rather than
  // zeroing it.
  EXPECT_EQ(pRepository->ReadSetting("Value", &read), 0);

  // Construction accepts a name containing a slash; the failure shows up when committing or
  // saving.
  CATIniSettingManagmentAdapter invalid("bad/name");
  EXPECT_EQ(invalid.Commit(), E_FAIL);
  EXPECT_EQ(invalid.SaveRepository(), E_FAIL);
}

TEST(LevelInfo, TheHostAnswersItsLevel) {
  CATIALevelInfo info;
  EXPECT_EQ(CATGetCATIALevelInfo(&info), 0);
  EXPECT_EQ(info.Version, 5);
  EXPECT_FALSE(info.LevelName.IsNull());
  // A null output is refused with -1, while a filled one returns 0.
  EXPECT_EQ(CATGetCATIALevelInfo(nullptr), -1);
}
