// The command headers of the workbench layer: their availability rules over login state,
// current window, PDM counterpart and rights; the headers the add-ins and the PDM workshop make
// from the schemas; the toolbars; the registrations that answer by name.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "CATAfrCommandHeaderServices.h"
#include "CATAfrWorkbenchServices.h"
#include "CATApplicationFrame.h"
#include "CATCmdAccess.h"
#include "CATCmdContainer.h"
#include "CATCommandHeader.h"
#include "CATDictionary.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATIGenericFactory.h"
#include "CATIWorkshop.h"
#include "QKTCmdHdr.h"
#include "QKTCmdHdrRules.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTLoginDialog.h"
#include "QKTLoginObject.h"
#include "QKTProcessTest.h"
#include "QKTSchemaUtil.h"
#include "QKTUpdateRun.h"
#include "TSTGraphNodes.h"
#include "TSTPdmSession.h"
#include "TSTSchema.h"

namespace {

// Every command class a header of the add-in names: a factory each, so that only the rules
// decide (a header whose class has no factory is unavailable; one test shows it).
const char* const kCommandClasses[] = {
    "QKTLoginCmd", "QKTLogoutCmd", "QKTQueryCmd", "QKTCreateCmd", "QKTRegisterCmd", "QKTOptionsCmd", "QKTUpdatePdmCmd",
    "QKTRefreshCmd", "QKTShowPdmStructureCmd", "QKTSetSessionConfigCmd", "QKTDynamicActionsCmd", "QKTAboutCmd",
    "QKTNewWindowCmd", "QKTSessionCmd", "QKTPropertiesCmd", "QKTCheckInCmd", "QKTCheckOutCmd", "QKTUpdateItemCmd",
    "QKTHighlightCmd", "QKTForceLoadCmd", "QKTDuplicateCmd", "QKTSetPdmNodeTypeCmd", "QKTLoadAllStructureCmd",
    "QKTOpenCmd", "QKTExpandCmd", "QKTCustomExpandCmd", "QKTCtxCreateCmd"};

// The answer the stubbed counterpart lookup gives next. A test writes it and the header rules read
// it through TestCounterpart, so one global carries the case across a plain function pointer. It
// starts as No, and TearDown puts that back.
struct Counterpart {
  enum Kind { Yes, No, Error } kind = No;
  // Handed out for Yes alone; No and Error leave it unread, so a test may fill it in every case.
  CATBaseUnknown_var fileObject;
};
Counterpart g_counterpart;

// Stands in for the lookup behind the header rules. The window argument is ignored, so counterpart
// and current window vary independently in a test. The out pointer is optional and is written on
// success only; on No and Error the caller's handle stays as it was.
HRESULT TestCounterpart(CATFrmWindow*, QKTIPdmObjNode_var* pspFileObject) {
  // Error differs from No in that it reports a failed assertion, while No returns the plain
  // failure. The rules must tell the two apart: Register is expected for No but not for Error.
  if (g_counterpart.kind == Counterpart::Error) return QKTReturnAssertionFailed("counterpart lookup", __LINE__, __FILE__);
  if (g_counterpart.kind == Counterpart::No) QKT_RETURN_FAIL;
  if (pspFileObject) *pspFileObject = g_counterpart.fileObject;
  QKT_RETURN_OK;
}

// Doc is the PDM class of parts, lists "Register" and offers check-in and check-out; Asm (of
// products) lists nothing; Drw (of drawings) lists "Register" in other letters only.
const char* const kRulesSchemaBody = R"(
    <object name="Asm" displayName="NLS_Asm" icon="asm"/>
    <object name="Doc" displayName="NLS_Doc" icon="doc"><action name="Register"/><action name="Create"/>
      <contextAction name="CheckIn"/><contextAction name="CheckOut"/><contextAction name="Duplicate"/></object>
    <object name="Drw" displayName="NLS_Drw" icon="drw"><action name="register"/><contextAction name="DuplicateDelete"/></object>
)";

// Gives each test a frame, a layout, a temporary folder for its schema and a factory for each
// listed command class. A test calls UseSchema, and UseSession where class names matter, before it
// builds add-ins or the workshop, because toolbars and headers are made from both during the
// build.
class WorkbenchHeaders : public QKTProcessTest {
 protected:
  // The frame comes before the layout, and TearDown deletes them in the opposite order. The folder
  // is checked last, since without it no schema can be written.
  void SetUp() override {
    // The factories return null because no test here runs a command: a header needs its class to
    // have a factory, not a working command object.
    for (const char* cls : kCommandClasses)
      CATRegisterCommandFactory(cls, [](void*) -> CATBaseUnknown* { return nullptr; });
    CATApplicationFrame::CreateFrame();
    CATFrmLayout::CreateLayout();
    ASSERT_TRUE(m_dir.Ok());
  }
  // Undoes SetUp and whatever the test opened. Workbenches and layout go first, then the
  // documents, and the frame last, so that the documents are removed while the frame still exists.
  void TearDown() override {
    // The add-in's own factories are found again by the tests that follow.
    for (const char* cls : kCommandClasses) CATUnregisterCommandFactory(cls);
    CATAfrResetWorkbenches();
    CATFrmLayout::DeleteLayout();
    // The documents leave the session, taking their editors with them.
    for (CATDocument* pDocument : m_documents) {
      // The host locked the documents it showed; whoever takes them out unlocks them first.
      while (pDocument->GetLockCount() > 0) CATUnLockDocument(*pDocument);
      // Runs only once the lock count has reached zero. A failed removal is reported but does not
      // stop the loop, so the remaining documents still leave the session.
      EXPECT_EQ(S_OK, CATDocumentServices::Remove(*pDocument, TRUE));
    }
    m_documents.clear();
    CATApplicationFrame::DeleteFrame();
    TSTGraphClear();
    // Drops the handle to the last file node, so that no node of this test lives on into the next
    // one, and sets the kind back to No.
    g_counterpart = Counterpart();
  }
  // Writes the schema text to the temporary folder and points the environment at it. Call it
  // before the first build or schema lookup of a test, as those read the file named here.
  void UseSchema(const std::string& iSchemaText) {
    std::string text = iSchemaText;
    // Every schema has a login form.
    const std::string login = "<form name=\"Login\"/>";
    // After an insertion the found tag sits login.size() further on, and the extra 1 steps past
    // its opening bracket. The login text has 20 characters: a tag found at 100 moves to 120 and
    // the search resumes at 121. Resuming any earlier would find the same tag again and never end.
    for (size_t at = text.find("<qktWindowColor"); at != std::string::npos;
         at = text.find("<qktWindowColor", at + login.size() + 1))
      text.insert(at, login);
    // A failed assertion here leaves only this helper; the test body that called it goes on
    // running.
    ASSERT_TRUE(WriteTextFile(m_dir.File("schema.xml"), text));
    SetEnv("QKT_SCHEMA_FILE", m_dir.File("schema.xml"));
    SetEnv("QKT_XMAP", m_dir.Path());
  }
  // Makes the PDM session that maps the three CATIA document types to classes of the rules schema:
  // products to Asm, parts to Doc, drawings to Drw. This mapping decides which class's actions
  // apply to a window, for example that a part window falls under Doc, which lists "Register".
  void UseSession() {
    ASSERT_TRUE(TSTSetPdmSessionAttributes(std::map<std::string, std::string>{{"CATProductType", "Asm"},
                                                                              {"CATPartType", "Doc"},
                                                                              {"CATDrawingType", "Drw"}},
                                           &m_session));
  }
  // A window on a new document of that type, current.
  CATFrmWindow* OpenWindow(const char* iType) {
    CATDocument* pDocument = nullptr;
    EXPECT_EQ(S_OK, CATDocumentServices::New(iType, pDocument)) << iType;
    // The document is recorded before any window is made, so TearDown removes it even when the
    // window cannot be created. When New fails there is nothing to record and the caller gets
    // null.
    if (pDocument) m_documents.push_back(pDocument);
    if (!pDocument) return nullptr;
    CATFrmEditor* pEditor = CATFrmEditor::GetEditorOf(pDocument);
    if (std::string(iType) != "QKTDoc") return pEditor->CreateDefaultWindow();
    // An empty PDM document has no default window (a PDM window shows its first root); the rules
    // read only the document type of the current window, so a plain window on it serves.
    CATFrmWindow* pWindow = new CATFrmWindow(pEditor, "PDM");
    CATFrmLayout::CreateLayout()->AddWindow(pWindow);
    pWindow->Release();  // the layout holds it
    return pWindow;
  }
  // Looks a header up by id. The return code is dropped: the pointer starts as null and stays the
  // sign for an unknown id.
  static CATCommandHeader* Header(const char* iId) {
    CATCommandHeader* pHeader = nullptr;
    CATAfrGetCommandHeader(iId, pHeader);
    return pHeader;
  }
  // An id without a header also counts as not available. Where a test expects false, it must show
  // in another way that the header exists.
  static bool Available(const char* iId) {
    CATCommandHeader* pHeader = Header(iId);
    return pHeader && pHeader->GetState() == CATFrmAvailable;
  }
  // Turns a toolbar into text: a line for the container, then one for each starter with its name,
  // header id and state. Comparing the whole text checks the order of the starters as well as
  // their presence.
  static std::string Printed(const char* iToolbar) {
    return CATCmdPrintRows(CATCmdListChain(CATAfrGetToolbar(iToolbar)));
  }

  TempFolder m_dir;
  CATIDOMDocument_var m_session;
  // Plain pointers, noted only so that TearDown can unlock the documents and take them out of the
  // session; they are not deleted from here.
  std::vector<CATDocument*> m_documents;
};

// Every rule over login state, current window, PDM counterpart and the counterpart's rights.
TEST_F(WorkbenchHeaders, AvailabilityFollowsLoginWindowCounterpartAndRights) {
  UseSchema(tst::TestSchema(tst::StdSchemaHead(), kRulesSchemaBody));
  UseSession();
  QKTGlobVarsUtil::SetPdmSystem("Aras");
  QKTGlobVarsUtil::SetPdmCustomization("Std");
  // From here on the rules ask TestCounterpart, so each case below can choose the counterpart
  // through g_counterpart instead of building a real PDM structure.
  QKTCmdHdrRules::SetCounterpartLookup(&TestCounterpart);
  // Each of these builds must find exactly one add-in. They run after the schema, session and
  // current system are set, and the workshop after them supplies the PDM headers in the list
  // below.
  ASSERT_EQ(CATAfrBuildAddins("CATIAfrGeneralWksAddin"), 1);
  ASSERT_EQ(CATAfrBuildAddins("CATIPrtWksAddin"), 1);
  ASSERT_EQ(S_OK, CATAfrBuildWorkshop("QKTPdmWks", "QKTPdmWkb"));

  // One window for each document type, opened once and then made current in turn. The count check
  // below guards against a repeated type only; a failed window would still take up an entry.
  std::map<std::string, CATFrmWindow*> windows;
  for (const char* type : {"CATProduct", "CATPart", "CATDrawing", "QKTDoc"}) windows[type] = OpenWindow(type);
  ASSERT_EQ(windows.size(), 4u);

  QKTSchemaObject* pDoc = nullptr;
  ASSERT_EQ(S_OK, QKTSchemaUtil::GetSchemaObjectPtr("Doc", &pDoc));

  // The ids tested in each combination. Each one needs an entry in the expected map below, because
  // the lookup by at() throws for an id that is not there.
  const char* const headers[] = {"QKTGenWksQueryCmdHdr",       "QKTGenWksLoginCmdHdr",     "QKTGenWksAboutCmdHdr",
                                 "QKTGenWksUpdatePdmCmdHdr",   "QKTGenWksSynchronizeCmdHdr", "QKTGenWksShowPdmStructureCmdHdr",
                                 "QKTGenWksRefreshCmdHdr",     "QKTGenWksRegisterCmdHdr",  "QKTModWksPropertiesCmdHdr",
                                 "QKTModWksDuplicateCmdHdr",   "QKTModWksCheckInCmdHdr",   "QKTModWksCheckOutCmdHdr",
                                 "QKTPdmWksCtxOpenCmdHdr",     "QKTGenWksCtxRegisterCATIAFilesCmdHdr",
                                 "QKTGenWksPrdCtxMenuCmdHdr"};
  // "none" last: it closes the windows.
  for (const std::string window : {"CATProduct", "CATPart", "CATDrawing", "QKTDoc", "none"}) {
    // Five windows, two login states, three counterpart answers and three values of the rights
    // make 90 combinations, each applied to all 15 headers.
    for (int login = 0; login <= 1; ++login) {
      for (Counterpart::Kind kind : {Counterpart::Yes, Counterpart::No, Counterpart::Error}) {
        // The value "maybe" is neither of the two regular words. It must act like "false": only
        // the exact word "true" grants check-in and check-out.
        for (const std::string rights : {"true", "false", "maybe"}) {
          const bool cat = window == "CATProduct" || window == "CATPart" || window == "CATDrawing";
          const bool yes = kind == Counterpart::Yes;
          // Only the part class (Doc) lists "Register" exactly.
          const bool registerListed = window == "CATPart";
          // The rules written out as plain conditions. Logged in on a part window, answer No makes
          // Register available and Duplicate not; answer Yes swaps the two, and check-in and
          // check-out join Duplicate only if rights is "true"; answer Error leaves all four
          // unavailable. On a product or drawing window Register stays unavailable for each
          // answer, since Asm lists nothing and Drw lists only the lower-case word.
          const std::map<std::string, bool> expected = {
              {"QKTGenWksQueryCmdHdr", login},
              {"QKTGenWksLoginCmdHdr", !login},
              {"QKTGenWksAboutCmdHdr", true},
              {"QKTGenWksUpdatePdmCmdHdr", login && cat},
              {"QKTGenWksSynchronizeCmdHdr", login && cat},
              {"QKTGenWksShowPdmStructureCmdHdr", login && cat},
              {"QKTGenWksRefreshCmdHdr", login && window == "QKTDoc"},
              {"QKTGenWksRegisterCmdHdr", login && cat && registerListed && kind == Counterpart::No},
              {"QKTModWksPropertiesCmdHdr", login && cat},
              {"QKTModWksDuplicateCmdHdr", login && cat && yes},
              {"QKTModWksCheckInCmdHdr", login && cat && yes && rights == "true"},
              {"QKTModWksCheckOutCmdHdr", login && cat && yes && rights == "true"},
              {"QKTPdmWksCtxOpenCmdHdr", login},
              {"QKTGenWksCtxRegisterCATIAFilesCmdHdr", false},
              {"QKTGenWksPrdCtxMenuCmdHdr", false},
          };
          g_counterpart.kind = kind;
          // A fresh node for each combination, with the same value for both rights, so check-in
          // and check-out are expected to change together. It is also filled for No and Error,
          // where the lookup never hands it out.
          g_counterpart.fileObject =
              TSTGraphObj::Create("F", "Doc", {{"QktIsCheckInAllowed", rights}, {"QktIsCheckOutAllowed", rights}});
          // Ties the node to the schema object of Doc fetched above, the class that offers
          // check-in, check-out and duplicate as context actions.
          TSTGraph(g_counterpart.fileObject).schemaObject = pDoc;
          // Sets the login state directly instead of sending a login event. The loop below
          // therefore applies each rule itself, and the next test covers the events.
          QKTLoginDialog::SetLoginOk(static_cast<unsigned char>(login));
          // The windows are closed in the first "none" pass. The map is then empty, so the later
          // "none" passes close nothing twice and only confirm that no window is current. This
          // cannot be undone, which is why "none" must stay the last window value.
          if (window == "none") {
            for (auto& w : windows) w.second->DeleteWindow();
            windows.clear();
            ASSERT_EQ(CATFrmLayout::GetCurrentLayout()->GetCurrentWindow(), nullptr);
          } else {
            CATFrmLayout::GetCurrentLayout()->SetCurrentWindow(windows[window]);
          }
          for (const char* id : headers) {
            SCOPED_TRACE(std::string(id) + " login " + std::to_string(login) + " window " + window + " counterpart " +
                         std::to_string(kind) + " rights " + rights);
            // The lookup returns the base type, but UpdateAvailability is called on QKTCmdHdr. A
            // null result means either that no header has this id or that it is of another class,
            // and both end the test.
            QKTCmdHdr* pHeader = dynamic_cast<QKTCmdHdr*>(Header(id));
            ASSERT_NE(pHeader, nullptr);
            // Applied explicitly because the counterpart's answer and rights changed without any
            // event that could have told the header.
            pHeader->UpdateAvailability();
            EXPECT_EQ(pHeader->GetState() == CATFrmAvailable, expected.at(id));
          }
          // Clears what a combination may have left as the last error, above all the Error answer,
          // so that it cannot carry over into the next one.
          CATError::CATCleanLastError();
        }
      }
    }
  }
}

// The login object's events and window activation re-apply every header's rule themselves.
TEST_F(WorkbenchHeaders, LoginEventsAndWindowActivationReapplyTheRules) {
  UseSchema(tst::TestSchema(tst::StdSchemaHead(), kRulesSchemaBody));
  CATFrmWindow* pPart = OpenWindow("CATPart");
  // Opened after the part window and therefore the current one at the start. The first LoginOK row
  // relies on this: it expects Refresh available and Update PDM not.
  CATFrmWindow* pPdm = OpenWindow("QKTDoc");
  ASSERT_EQ(CATAfrBuildAddins("CATIAfrGeneralWksAddin"), 1);
  // One step and the states expected after it. The steps build on each other, so a row cannot be
  // moved or taken out without working out the later ones again.
  struct Row {
    const char* step;
    bool login, query, update, refresh;
  };
  // The current window outlasts a change of login. "LoginOK" meets the PDM window and gives
  // refresh; after "part window" update takes its place; "LoginFAILED" turns both off; "LoginOK
  // again" brings back update, not refresh, because the part window is still current.
  const Row rows[] = {{"start", true, false, false, false},
                      {"LoginOK", false, true, false, true},
                      {"part window", false, true, true, false},
                      {"LoginFAILED", true, false, false, false},
                      {"LoginOK again", false, true, true, false},
                      {"LoginEXPIRED", true, false, false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.step);
    // Held as a std::string so that the comparisons below look at the text and not at pointer
    // values. "start" matches none of them and checks the state right after the build.
    const std::string step = r.step;
    if (step == "LoginOK" || step == "LoginOK again") QKTLoginDialog::GetLoginObject()->LoginOK();
    if (step == "part window") CATFrmLayout::GetCurrentLayout()->SetCurrentWindow(pPart);
    if (step == "LoginFAILED") QKTLoginDialog::GetLoginObject()->LoginFAILED();
    if (step == "LoginEXPIRED") QKTLoginObject::LoginEXPIRED();
    // No rule is applied by hand here: a wrong state means that a header did not follow the event
    // or the window change.
    EXPECT_EQ(Available("QKTGenWksLoginCmdHdr"), r.login);
    EXPECT_EQ(Available("QKTGenWksQueryCmdHdr"), r.query);
    EXPECT_EQ(Available("QKTGenWksUpdatePdmCmdHdr"), r.update);
    EXPECT_EQ(Available("QKTGenWksRefreshCmdHdr"), r.refresh);
  }
  (void)pPdm;
}

// A clone has its own subscriptions and shares its argument; a header without a factory for
// its command is unavailable whatever its rule says.
TEST_F(WorkbenchHeaders, ClonesFollowOnTheirOwnAndHeadersWithoutFactoryStayGreyed) {
  UseSchema(tst::TestSchema(tst::StdSchemaHead(), kRulesSchemaBody));
  ASSERT_EQ(CATAfrBuildAddins("CATIAfrGeneralWksAddin"), 1);
  CATCommandHeader* pDuplicate = Header("QKTGenWksCtxDuplicateDeleteCmdHdr");
  ASSERT_NE(pDuplicate, nullptr);
  ASSERT_NE(pDuplicate->GetArgument(), nullptr);
  // The argument is an untyped pointer; for this header it points to a single byte, which must be
  // 1.
  EXPECT_EQ(*static_cast<unsigned char*>(pDuplicate->GetArgument()), 1);
  std::unique_ptr<CATCommandHeader> clone(pDuplicate->Clone());
  // Compares the pointers and not the bytes behind them: the clone must refer to the very same
  // argument, not to a copy of equal value.
  EXPECT_EQ(clone->GetArgument(), pDuplicate->GetArgument());
  // Index 0 and the index -1 both give the library's own resource file, and 1 gives the one of the
  // header class. The clone must answer like this without having been built by a workbench.
  EXPECT_EQ(clone->GetResourceFile(0), CATString("QKTUI"));
  EXPECT_EQ(clone->GetResourceFile(-1), CATString("QKTUI"));
  EXPECT_EQ(clone->GetResourceFile(1), CATString("QKTCmdHdr"));
  QKTLoginDialog::GetLoginObject()->LoginOK();
  // The clone is not in the header list the tests look up by id, and nobody updates it here. It
  // can only have become available through a subscription of its own.
  EXPECT_EQ(clone->GetState(), CATFrmAvailable);
  // Destroyed before the next event on purpose. A subscription that outlived the clone would make
  // LoginEXPIRED call a deleted object, and one shared with the original would leave the original
  // deaf to the event.
  clone.reset();
  QKTLoginObject::LoginEXPIRED();
  EXPECT_FALSE(Available("QKTGenWksCtxDuplicateDeleteCmdHdr"));  // the original still follows

  // A header made directly, for a class that SetUp gives no factory. It exists before the login
  // event, so it receives the event like the others.
  QKTCmdHdr orphan("TSTOrphanCmdHdr", "TSTNoFactoryCmd");
  QKTLoginDialog::GetLoginObject()->LoginOK();
  EXPECT_EQ(orphan.GetState(), CATFrmUnavailable);
  // The control for the line before: the login did reach the headers, so the orphan is unavailable
  // for want of a factory and not for want of an event.
  EXPECT_TRUE(Available("QKTGenWksQueryCmdHdr"));
}

// Two small schemas: ids and titles of the schema-driven headers.
TEST_F(WorkbenchHeaders, SchemaDrivenHeadersTakeIdsAndTitlesFromTheSchemas) {
  // The first schema varies one thing at a time: PartDoc has a multiple expand to the right only,
  // BOM has both directions with "True" against "true", and Link has no multipleExpand at all. Its
  // tree "Docs" has no display name.
  std::string first = tst::TestSchema(tst::StdSchemaHead(), R"(
    <object name="Part" displayName="NLS_Part" icon="part"><form name="ContextCreate"/></object>
    <object name="Doc" displayName="NLS_Doc" icon="doc"/>
    <relation name="PartDoc" displayName="NLS_PD" icon="pd" info="" createAllowed="true" expandAllowed="true"><leftToRightRelationship name="docs" displayName="NLS_docs" multipleExpand="true"/>
      <leftObject name="Part"/><rightObject name="Doc"/><rightObject name="Part"/></relation>
    <relation name="BOM" displayName="NLS_BOM" icon="bom" info="sub" createAllowed="True" expandAllowed="true"><leftToRightRelationship name="children" multipleExpand="True"/>
      <rightToLeftRelationship name="parents" multipleExpand="true"/><leftObject name="Part"/><rightObject name="Part"/></relation>
    <relation name="Link" displayName="NLS_L" icon="l" createAllowed="true" expandAllowed="true"><leftToRightRelationship name="links"/><leftObject name="Part"/><rightObject name="Part"/></relation>
    <pdmTree name="Docs"><pdmTreeRel class="PartDoc" direction="LEFT_TO_RIGHT"><pdmTreeObj class="Doc"/></pdmTreeRel></pdmTree>
)");
  tst::SchemaHead secondHead = tst::StdSchemaHead();
  // Only the customization differs from the first head. Ids that contain it, such as those of the
  // trees, must differ between the schemas, while ids built from the system alone must agree.
  secondHead.customization = "Two";
  const std::string second = tst::TestSchema(secondHead, R"(
    <object name="Part" displayName="NLS_Part" icon="part"><form name="ContextCreate"/></object>
    <relation name="PartDoc" displayName="NLS_PD" icon="pd" info="" createAllowed="true" expandAllowed="true"><leftToRightRelationship name="docs"/><leftObject name="Part"/><rightObject name="Part"/></relation>
    <pdmTree name="Docs" displayName="NLS_NoText"><pdmTreeRel class="PartDoc" direction="LEFT_TO_RIGHT"><pdmTreeObj class="Part"/></pdmTreeRel></pdmTree>
)");
  // One file of both schemas.
  const size_t start = second.find("  <QKTSchema ");
  // The cut runs from the second schema's opening tag up to, but not including, the closing tag of
  // the whole set. Inserted before the same closing tag in the first text, it gives one set with
  // two schemas. UseSchema comes afterwards, so both get a login form.
  const size_t end = second.find("</QKTSchemata>");
  first.insert(first.find("</QKTSchemata>"), second.substr(start, end - start));
  UseSchema(first);
  QKTGlobVarsUtil::SetPdmSystem("Aras");
  QKTGlobVarsUtil::SetPdmCustomization("Std");
  ASSERT_EQ(S_OK, CATAfrBuildWorkshop("QKTPdmWks", "QKTPdmWkb"));
  // Checked before the headers, with the schema reader's own error text, since a schema that
  // failed to load would otherwise show up only as a series of absent headers.
  ASSERT_EQ(GlobalSchemaManager.GetSchemataPtr()->GetSchemaCount(), 2)
      << GlobalSchemaManager.GetSchemataPtr()->GetSchemaInitErrorString().ConvertToChar();

  // An expand id is put together from kind, system, relation, arrow and info: "SingleExpand",
  // "Aras", "BOM", "->" and "sub" give "SingleExpandArasBOM->sub", with "<-" for right to left.
  // Tree ids add the customization before the tree's name. Both trees are titled "Docs", whether
  // the display name is absent or is NLS_NoText.
  struct Row {
    const char* id;
    const char* title;
  };
  // The expand ids of both schemas agree (same system, relation and info): one header each.
  const Row rows[] = {{"MultiExpandArasPartDoc->", ""},    {"SingleExpandArasPartDoc->", ""},
                      {"SingleExpandArasBOM->sub", ""},    {"SingleExpandArasBOM<-sub", ""},
                      {"MultiExpandArasBOM<-sub", ""},     {"SingleExpandArasLink->", ""},
                      {"PdmTreeArasStdDocs", "Docs"},      {"PdmTreeArasTwoDocs", "Docs"},
                      {"ArasPart", "Part"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    CATCommandHeader* pHeader = Header(r.id);
    // On an unknown id all existing ids are printed, which shows a wrongly composed one at once,
    // and the loop goes on with the next row.
    if (!pHeader) {
      std::string ids;
      for (CATCommandHeader* p : CATAfrListCommandHeaders()) ids += std::string(p->GetID().CastToCharPtr()) + " ";
      ADD_FAILURE() << "no header; the headers: " << ids;
      continue;
    }
    EXPECT_EQ(pHeader->GetTitle(), CATUnicodeString(r.title));
  }
  // multipleExpand "True" is not "true"; Doc, right object of a create-allowed relation, has no
  // "ContextCreate" form; Part, named by two create-allowed relations, gets one header.
  for (const char* id : {"MultiExpandArasBOM->sub", "MultiExpandArasLink->", "ArasDoc"})
    EXPECT_EQ(Header(id), nullptr) << id;
  int createHeaders = 0;
  // Counts by adding each comparison as 0 or 1. The whole list has to be walked, because a lookup
  // by id returns one header however many share the id.
  for (CATCommandHeader* pHeader : CATAfrListCommandHeaders()) createHeaders += pHeader->GetID() == "ArasPart";
  EXPECT_EQ(createHeaders, 1);
  ASSERT_NE(Header("ArasPart"), nullptr);
  // The icon comes from the icon attribute of the Part object, which is "part" in both schemas.
  EXPECT_EQ(Header("ArasPart")->GetIconName(), CATString("part"));
}

// The general toolbar follows the current schema's "Create" actions and its removed icons
// (exact words); the model toolbar follows the context actions of part and drawing classes.
TEST_F(WorkbenchHeaders, ToolbarsFollowTheSchema) {
  // Of the three names, "Update" and "About" match exactly and their starters are absent from the
  // text below. "refresh" differs in its first letter, so the refresh starter stays. The create
  // starter is there because Doc lists "Create".
  UseSchema(tst::TestSchema(tst::StdSchemaHead(), std::string(kRulesSchemaBody) + R"(
    <removeToolbarIcons><icon name="Update"/><icon name="refresh"/><icon name="About"/></removeToolbarIcons>
)"));
  // Needed before the add-ins are built: the model toolbar finds the classes of parts and drawings
  // through the session.
  UseSession();
  QKTGlobVarsUtil::SetPdmSystem("Aras");
  QKTGlobVarsUtil::SetPdmCustomization("Std");
  ASSERT_EQ(CATAfrBuildAddins("CATIAfrGeneralWksAddin"), 1);
  ASSERT_EQ(CATAfrBuildAddins("CATIPrtWksAddin"), 1);
  // Nobody is logged in and no window is open, so login is the one starter available. The text is
  // compared whole, so a new starter or another order has to be entered here too.
  EXPECT_EQ(Printed("QKTGeneralWksTlb"),
            "container QKTGeneralWksTlb\n"
            "  starter QKTLoginCmdStr QKTGenWksLoginCmdHdr available\n"
            "  starter QKTLogoutCmdStr QKTGenWksLogoutCmdHdr unavailable\n"
            "  starter QKTTQueryCmdStr QKTGenWksQueryCmdHdr unavailable\n"
            "  starter QKTTCreateCmdStr QKTGenWksCreateCmdHdr unavailable\n"
            "  starter QKTTRegisterCmdStr QKTGenWksRegisterCmdHdr unavailable\n"
            "  starter QKTTSynchronizeCmdStr QKTGenWksSynchronizeCmdHdr unavailable\n"
            "  starter QKTTRefreshCmdStr QKTGenWksRefreshCmdHdr unavailable\n"
            "  starter QKTTShowPdmStructureCmdStr QKTGenWksShowPdmStructureCmdHdr unavailable\n"
            "  starter QKTTSetSessionConfigCmdStr QKTGenWksSetSessionConfigCmdHdr unavailable\n"
            "  starter QKTTNewWindowCmdStr QKTGenWksNewWindowCmdHdr unavailable\n"
            "  starter QKTTDynamicActionsCmdStr QKTGenWksDynamicActionsCmdHdr unavailable\n");
  // The starters are the union over both classes: Doc brings check-in, check-out and duplicate,
  // and Drw brings duplicate-delete, although only the part add-in was built here. Properties
  // needs no action in the schema.
  EXPECT_EQ(Printed("QKTModelWksTlb"),
            "container QKTModelWksTlb\n"
            "  starter QKTModelPropertiesCmdStr QKTModWksPropertiesCmdHdr unavailable\n"
            "  starter QKTModelCheckInCmdStr QKTModWksCheckInCmdHdr unavailable\n"
            "  starter QKTModelCheckOutCmdStr QKTModWksCheckOutCmdHdr unavailable\n"
            "  starter QKTModelDuplicateCmdStr QKTModWksDuplicateCmdHdr unavailable\n"
            "  starter QKTModelDuplicateDeleteCmdStr QKTModWksDuplicateDeleteCmdHdr unavailable\n");
}

// Without the session's class names (before a login) the model toolbar holds properties only,
// and a schema without "Create" gives no create starter.
TEST_F(WorkbenchHeaders, ToolbarsWithoutSessionOrCreateAction) {
  UseSchema(tst::TestSchema(tst::StdSchemaHead(), R"(<object name="Doc" displayName="D" icon="d"/>)"));
  ASSERT_EQ(CATAfrBuildAddins("CATIAfrGeneralWksAddin"), 1);
  // The drawing interface leads to the same model toolbar as the part interface used in the test
  // above.
  ASSERT_EQ(CATAfrBuildAddins("CATIDRWFRAMEAddin"), 1);
  EXPECT_EQ(Printed("QKTModelWksTlb"),
            "container QKTModelWksTlb\n  starter QKTModelPropertiesCmdStr QKTModWksPropertiesCmdHdr unavailable\n");
  EXPECT_EQ(Printed("QKTGeneralWksTlb").find("QKTTCreateCmdStr"), std::string::npos);
  // About is present as long as the schema does not remove it. Finding it also proves that the
  // general toolbar was built, so the absent create starter is no effect of an empty toolbar.
  EXPECT_NE(Printed("QKTGeneralWksTlb").find("QKTTAboutCmdStr"), std::string::npos);
}

// Building the workbenches again reuses every header and argument: one header per id. Every id
// the rep-node menus look up exists.
TEST_F(WorkbenchHeaders, RepeatedBuildsLeaveOneHeaderPerIdAndTheMenusFindTheirs) {
  UseSchema(tst::TestSchema(tst::StdSchemaHead(), kRulesSchemaBody));
  // Both switches are on before the first build, since the id list below also expects the BndBox
  // and SuperDebug headers.
  SetEnv("QKT_BNDBOX_SUPPORT", "ON");
  SetEnv("QKT_DEBUG", "ON");
  // The second round meets the headers of the first. Any build step that makes a header without
  // looking for an existing one raises the count of its id to 2 below.
  for (int round = 0; round < 2; ++round) {
    CATAfrBuildAddins("CATIAfrGeneralWksAddin");
    CATAfrBuildAddins("CATIPrtWksAddin");
    ASSERT_EQ(S_OK, CATAfrBuildWorkshop("QKTPdmWks", "QKTPdmWkb"));
  }
  // Counted over the full list, as a duplicate id would stay hidden behind a lookup by id.
  std::map<std::string, int> perId;
  for (CATCommandHeader* pHeader : CATAfrListCommandHeaders()) ++perId[pHeader->GetID().CastToCharPtr()];
  for (const auto& entry : perId) EXPECT_EQ(entry.second, 1) << entry.first;
  const char* const menuIds[] = {
      "QKTGenWksCtxPropertiesCmdHdr",         "QKTGenWksCtxUpdateItemCmdHdr",         "QKTPdmWksCtxAddTempCmdHdr",
      "QKTPdmWksCtxCheckInCmdHdr",            "QKTPdmWksCtxCheckOutCmdHdr",           "QKTPdmWksCtxCopyAttributesCmdHdr",
      "QKTPdmWksCtxDeExpandCmdHdr",           "QKTPdmWksCtxDelNewestFileOfBusObjCmdHdr", "QKTPdmWksCtxExecuteCmdHdr",
      "QKTPdmWksCtxExpandBndBoxCmdHdr",       "QKTPdmWksCtxHighlightCmdHdr",          "QKTPdmWksCtxLoadStructureCmdHdr",
      "QKTPdmWksCtxOpenCmdHdr",               "QKTPdmWksCtxOpenInNewWndCmdHdr",       "QKTPdmWksCtxOpenSelectedBndBoxCmdHdr",
      "QKTPdmWksCtxPromoteCmdHdr",            "QKTPdmWksCtxReviseCmdHdr",             "QKTPdmWksCtxTempOpenCmdHdr",
      "QKTPdmWksCtxUpdateParentCmpRelCmdHdr", "QKTPdmWksCtxUpdateSubCmpRelsCmdHdr",   "QKTPdmWksCtxMarkBndBoxCmdHdr",
      "QKTPdmWksCtxUnMarkBndBoxCmdHdr",       "QKTSuperDebugOnCmdHdr",                "QKTSuperDebugOffCmdHdr"};
  for (const char* id : menuIds) EXPECT_NE(Header(id), nullptr) << id;
}

// The registrations of the library answer by name: each binding (component or late type and
// interface), each interface IID and the command factories built so far. Later work appends.
TEST_F(WorkbenchHeaders, RegistrationsAnswerByName) {
  struct Interface {
    const char* name;
    const char* iid;
  };
  const Interface interfaces[] = {{"CATIQKTPdmWksConfiguration", "5D3FEB02-6E32-4D21-9A27-7F20795957C6"},
                                  {"QKTIPdmWkbAddin", "2D7503C5-08BD-47CE-BB8F-0BE4D1ACBF36"},
                                  {"QKTIPdmWksAddin", "D208593E-5C8E-429A-93B4-3E7B0EC95E6C"},
                                  {"QKTIPdmWkbFactory", "79C9FAA3-FCC8-47B3-AE6B-5FB81B1FB630"},
                                  {"QKTIPdmWksFactory", "A35CAA7E-A8FF-4DC5-A97C-05C0FAA9BD61"},
                                  {"QKTIPropertyPageEdtFactory", "9F0725AE-C9B6-4A9E-96EA-B787FA6147DC"},
                                  {"QKTIOptPropertyPageSettingAtt", "6C8E3183-A9DA-44E3-BBFD-AC4EB9CABCBA"},
                                  {"QKTIPropertyEditorFactory", "7A3F13BA-E644-4035-8B49-F0FBC8651FB3"},
                                  {"QKTIUpdateItemEditorFactory", "F9D09170-56D1-4359-88FD-23478115AD47"}};
  for (const Interface& i : interfaces) {
    SCOPED_TRACE(i.name);
    CATMetaClass* pMeta = CATFindInterface(i.name);
    ASSERT_NE(pMeta, nullptr);
    // The text is put in upper case to match the table, and the id is searched for inside it, so
    // braces or other characters around the id do not matter.
    std::string iid = CATGUIDToString(pMeta->GetClassId());
    for (char& c : iid) c = static_cast<char>(toupper(c));
    EXPECT_NE(iid.find(i.iid), std::string::npos) << iid;
  }
  struct Binding {
    const char* component;  // a late type of an add-in, or a name the frame's factories make
    const char* itf;
  };
  const Binding bindings[] = {{"QKTGeneralWksAddin", "CATIAfrGeneralWksAddin"}, {"QKTModelWksAddin", "CATIPrtWksAddin"},
                              {"QKTModelWksAddin", "CATIDRWFRAMEAddin"},        {"QKTPdmWksAddin", "QKTIPdmWksAddin"},
                              {"QKTPdmWkbAddin", "QKTIPdmWkbAddin"},            {"QKTPdmWks_trans", "CATIWorkbenchTransition"},
                              {"QKTLoadAllStructureCmd", "CATIProgressTask"},   {"QKTAddTempCmd", "CATIProgressTask"},
                              {"QKTOpenCmd", "CATIProgressTask"},               {"QKTTempOpenCmd", "CATIProgressTask"},
                              {"QKTRefreshCmd", "CATIProgressTask"},            {"QKTExpandCmd", "CATIProgressTask"},
                              {"QKTOpenSelectedBndBoxCmd", "CATIProgressTask"},
                              {"CATEditorManager2", "QKTIPropertyPageEdtFactory"},
                              {"CATUserSettingsManager", "QKTIPropertyPageEdtFactory"},
                              {"CATEditorManager", "QKTIPropertyEditorFactory"},
                              {"CATEditorManager", "QKTIUpdateItemEditorFactory"}};
  // Taken once and used for the bindings here and again for the PDM action commands at the end of
  // the test.
  const std::vector<CATDictionaryLine> lines = CATGetDictionaryLines();
  for (const Binding& b : bindings) {
    SCOPED_TRACE(std::string(b.component) + " " + b.itf);
    bool listed = false;
    // Component and interface must stand in the same dictionary line. Several components appear
    // with more than one interface, so finding the two names separately would prove nothing.
    for (const CATDictionaryLine& l : lines) listed = listed || (l.entry == b.component && l.itf == b.itf);
    EXPECT_TRUE(listed);
  }
  // Goes one step beyond the listing: the drawing binding must also lead to an add-in that can be
  // built.
  EXPECT_EQ(CATAfrBuildAddins("CATIDRWFRAMEAddin"), 1);
  for (const char* name : {"QKTPdmWks", "QKTPdmWkb"}) {
    SCOPED_TRACE(name);
    // Each name is asked for its own interface: the workshop for CATIWorkshop, the workbench for
    // its configuration interface.
    CATBaseUnknown* pMade = CATAfrCreateByFactory(name, std::string(name) == "QKTPdmWks" ? "CATIWorkshop"
                                                                                          : "CATIQKTPdmWksConfiguration");
    ASSERT_NE(pMade, nullptr);
    // The factory hands over a reference, which the caller has to give back.
    pMade->Release();
  }
  // The workshop's factory must refuse the interface that belongs to the workbench, and does so
  // with null.
  EXPECT_EQ(CATAfrCreateByFactory("QKTPdmWks", "CATIQKTPdmWksConfiguration"), nullptr);
  const char* const factories[] = {"QKTSuperDebugCmd",   "QKTLoadAllStructureCmd", "QKTAddTempCmd",
                                   "QKTOpenCmd",         "QKTTempOpenCmd",         "QKTForceLoadCmd",
                                   "QKTRefreshCmd",      "QKTExpandCmd",           "QKTCustomExpandCmd",
                                   "QKTDeExpandCmd",     "QKTNewWindowCmd",        "QKTOpenInNewWndCmd",
                                   "QKTExpandBndBoxCmd", "QKTHighlightCmd",        "QKTShowPdmStructureCmd",
                                   "QKTOpenSelectedBndBoxCmd", "QKTMarkBndBoxCmd", "QKTUnMarkBndBoxCmd",
                                   "QKTOptionsCmd", "QKTSessionCmd",
                                   "QKTQueryCmd",
                                   "QKTCreateCmd", "QKTCtxCreateCmd", "QKTRegisterCmd", "QKTUpdatePdmCmd",
                                   "QKTDynamicActionsCmd", "QKTCopyAttributesCmd", "QKTSetPdmNodeTypeCmd",
                                   "QKTSetSessionConfigCmd", "QKTPropertiesCmd", "QKTUpdateItemCmd"};
  for (const char* cls : factories) EXPECT_NE(CATFindCommandFactory(cls), nullptr) << cls;
  // The commands that run progress tasks export the creator of their task binding by name.
  for (const char* cls :
       {"QKTLoadAllStructureCmd", "QKTAddTempCmd", "QKTOpenCmd", "QKTTempOpenCmd", "QKTRefreshCmd", "QKTExpandCmd",
        "QKTOpenSelectedBndBoxCmd"}) {
    // The symbol name is put together from the prefix and the class, for example
    // "CreateTIECATIProgressTaskQKTOpenCmd". The search covers the libraries loaded with global
    // visibility, so the function has to be exported under exactly this unmangled name.
    EXPECT_NE(dlsym(RTLD_DEFAULT, (std::string("CreateTIECATIProgressTask") + cls).c_str()), nullptr) << cls;
    EXPECT_NE(dlsym(RTLD_DEFAULT, (std::string("fctCreate") + cls).c_str()), nullptr) << cls;
  }
  // The counterexample to the list above: this class has no factory, so the lookup must answer
  // null and not some default.
  EXPECT_EQ(CATFindCommandFactory("QKTRegisterCATIAFilesCmd"), nullptr);
  // The PDM action commands: listed in the dictionary and exported by name.
  for (const char* cls : {"QKTCheckInCmd", "QKTCheckOutCmd", "QKTPromoteCmd", "QKTDelNewestFileOfBusObjCmd",
                          "QKTReviseCmd", "QKTUpdateSubCmpRelsCmd", "QKTDuplicateCmd", "QKTExecuteCmd"}) {
    SCOPED_TRACE(cls);
    bool listed = false;
    for (const CATDictionaryLine& l : lines) listed = listed || (l.entry == cls && l.itf == "CATCommand");
    EXPECT_TRUE(listed);
    // Three independent ways to a command are checked for each class: the dictionary line, the
    // registered factory and the exported "fctCreate" function. One can be lost without the others
    // noticing.
    EXPECT_NE(CATFindCommandFactory(cls), nullptr);
    EXPECT_NE(dlsym(RTLD_DEFAULT, (std::string("fctCreate") + cls).c_str()), nullptr);
  }
}

// The Update PDM and Synchronize headers hand their command the record of a new update run of
// type 1 and of type 3.
TEST_F(WorkbenchHeaders, TheUpdateHeadersHandTheirCommandARecordOfANewRun) {
  UseSchema(tst::TestSchema(tst::StdSchemaHead(), kRulesSchemaBody));
  CATAfrBuildAddins("CATIAfrGeneralWksAddin");
  // Pairs each header with the update type its record must carry. Both name the same command
  // class, so the type in the record is what tells the command which of the two was chosen.
  const std::pair<const char*, int> headers[] = {{"QKTGenWksUpdatePdmCmdHdr", QKT_PDM_UPDATE_TYPE_NORMAL},
                                                 {"QKTGenWksSynchronizeCmdHdr", QKT_PDM_UPDATE_TYPE_ADVANCED}};
  for (const auto& header : headers) {
    SCOPED_TRACE(header.first);
    CATCommandHeader* pHeader = Header(header.first);
    ASSERT_NE(pHeader, nullptr);
    EXPECT_EQ(std::string(pHeader->GetClass().CastToCharPtr()), "QKTUpdatePdmCmd");
    // The argument is an untyped pointer, so the cast is valid only while these headers pass a
    // QKTUpdatePdmArgument. The class check before it confirms that the header belongs to the
    // command that takes this record.
    const QKTUpdatePdmArgument* pRecord = static_cast<const QKTUpdatePdmArgument*>(pHeader->GetArgument());
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->m_UpdateType, header.second);
    // The record carries no run: a header lives through many clicks, and a run stored in it would
    // be handed to the command again instead of a new one.
    EXPECT_EQ(pRecord->m_spRun, nullptr);
  }
}

}  // namespace
