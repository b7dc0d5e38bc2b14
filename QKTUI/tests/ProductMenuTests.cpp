// The PDM submenu that the product context-menu provider adds to a product's contextual menu,
// with the product's PDM nodes and node-type ids given by doubles of the product extensions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATAfrCommandHeaderServices.h"
#include "CATAfrWorkbenchServices.h"
#include "CATApplicationFrame.h"
#include "CATCmdAccess.h"
#include "CATCmdContainer.h"
#include "CATCmdStarter.h"
#include "CATCommandHeader.h"
#include "CATDictionary.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATICtxMenuProvider.h"
#include "CATIProduct.h"
#include "CATIProviders.h"
#include "QKTDocUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTProcessTest.h"
#include "QKTSchemaUtil.h"
#include "TSTGraphNodes.h"
#include "TSTInterfaceStubs.h"
#include "TSTSchema.h"

namespace {

// What the doubles of the product extensions answer.
struct TSTMenuProductState {
  // Null, the default, stands for a product without that node, so assigning a fresh
  // TSTMenuProductState brings back the no-node case.
  CATBaseUnknown_var partObject;
  CATBaseUnknown_var fileObject;
  // Kept in order: the expected text lists the node-type starters in the same sequence as these
  // ids.
  std::vector<std::string> typeIds;
};
// Shared by both extension classes below; the test writes it before each menu request, and the
// extensions read it when called, so they hold no state themselves.
TSTMenuProductState g_product;

}  // namespace

// Answers from g_product at call time, which lets the same product have nodes in one row and none
// in another.
class TSTMenuLinkOnProduct : public TSTStubLinkToQkt {
  CATDeclareClass
 public:
  // Each output pointer may be null and is then skipped. A product without nodes still yields
  // S_OK; only *pbExist tells the two cases apart.
  HRESULT CorrespondingPdmNodesExist(unsigned char* pbExist, QKTIPdmRelNode_var* pspRel, QKTIPdmObjNode_var* pspPart,
                                     QKTIPdmObjNode_var* pspFile) override {
    if (pspRel) *pspRel = NULL_var;
    if (pspPart) *pspPart = g_product.partObject;
    if (pspFile) *pspFile = g_product.fileObject;
    // One node is enough: a part without a file, or a file without a part, also counts as
    // existing.
    if (pbExist) *pbExist = !!g_product.partObject || !!g_product.fileObject;
    return S_OK;
  }
};
CATImplementClass(TSTMenuLinkOnProduct, DataExtension, CATBaseUnknown, ASMPRODUCT)
CATImplementTIE(QKTILinkToQkt, TSTMenuLinkOnProduct)

class TSTMenuPsnNodeOnProduct : public TSTStubPsnNode {
  CATDeclareClass
 public:
  // Appends to the caller's list without clearing it, so ids already there stay in front.
  HRESULT GetPdmNodeTypeCommandHeaderIds(CATListValCATUnicodeString* pIds) override {
    for (const std::string& id : g_product.typeIds) pIds->Append(id.c_str());
    return S_OK;
  }
};
CATImplementClass(TSTMenuPsnNodeOnProduct, DataExtension, CATBaseUnknown, ASMPRODUCT)
CATImplementTIE(QKTIPsnNode, TSTMenuPsnNodeOnProduct)

namespace {

class ProductMenu : public QKTProcessTest {
 protected:
  void SetUp() override {
    // The factories can return null because the test only reads how menu entries are printed and
    // never starts a command.
    for (const char* cls : {"QKTPropertiesCmd", "QKTCheckInCmd", "QKTCheckOutCmd", "QKTDuplicateCmd", "QKTHighlightCmd",
                            "QKTForceLoadCmd"})
      CATRegisterCommandFactory(cls, [](void*) -> CATBaseUnknown* { return nullptr; });
    // A failed assertion here skips the test body, but TearDown still runs, which is why it must
    // cope with a document that was never created.
    ASSERT_TRUE(m_dir.Ok());
    ASSERT_TRUE(WriteTextFile(m_dir.File("schema.xml"), tst::TestSchema(tst::StdSchemaHead(), R"(<form name="Login"/>
    <object name="Part" displayName="P" icon="p"><contextAction name="Duplicate"/><contextAction name="DuplicateDelete"/></object>
    <object name="Doc" displayName="D" icon="d"><contextAction name="CheckIn"/><contextAction name="CheckOut"/></object>
)")));
    SetEnv("QKT_SCHEMA_FILE", m_dir.File("schema.xml"));
    SetEnv("QKT_XMAP", m_dir.Path());
    // These two names recur inside the node-type ids used by the test, as in
    // QKTPdmNodeType_Aras_Std_CATPart_Active.
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    CATApplicationFrame::CreateFrame();
    CATFrmLayout::CreateLayout();
  }
  void TearDown() override {
    // Cleanup runs against the order of creation: workbenches and layout go first, then the
    // document, and the frame last.
    CATAfrResetWorkbenches();
    CATFrmLayout::DeleteLayout();
    // The document leaves the session, taking its editor with it.
    if (m_pDocument) {
      // The host locked the document it showed; whoever takes it out unlocks it first.
      while (m_pDocument->GetLockCount() > 0) CATUnLockDocument(*m_pDocument);
      EXPECT_EQ(S_OK, CATDocumentServices::Remove(*m_pDocument, TRUE));
    }
    CATApplicationFrame::DeleteFrame();
    // Drops the node references held by the global before the graph behind them is cleared, and
    // keeps them out of the next test.
    g_product = TSTMenuProductState();
    TSTGraphClear();
  }
  TempFolder m_dir;
  // Stays null until the test has a document, and TearDown uses it to decide whether there is one
  // to remove.
  CATDocument* m_pDocument = nullptr;
};

TEST_F(ProductMenu, TheProviderAddsThePdmSubmenuAfterTheMenusEntries) {
  CATDocument* pDocument = nullptr;
  ASSERT_EQ(S_OK, CATDocumentServices::New("CATProduct", pDocument));
  // Stored before any further assertion, so that TearDown removes the document even if the test
  // stops early.
  m_pDocument = pDocument;
  ASSERT_NE(CATFrmEditor::GetEditorOf(pDocument)->CreateDefaultWindow(), nullptr);
  // The product menu's header installs the provider into the current product document, once.
  ASSERT_EQ(CATAfrBuildAddins("CATIAfrGeneralWksAddin"), 1);
  // Selects the window that is already current. The provider count checked below must still be one
  // afterwards, so this activation may not install a second provider.
  CATFrmLayout::GetCurrentLayout()->SetCurrentWindow(CATFrmLayout::GetCurrentLayout()->GetCurrentWindow());
  CATIProviders_var spProviders(pDocument);
  ASSERT_FALSE(!spProviders);
  CATListPtrCATBaseUnknown providers;
  spProviders->ListProviders(IID_CATICtxMenuProvider, &providers);
  ASSERT_EQ(providers.Size(), 1);
  // CATIA lists count from 1, so this is the first and only element.
  CATICtxMenuProvider_var spProvider(providers[1]);
  ASSERT_FALSE(!spProvider);
  CATIProduct_var spRoot;
  ASSERT_EQ(S_OK, QKTDocUtil::GetDocumentRootProduct(*pDocument, &spRoot));

  QKTSchemaObject* pPart = nullptr;
  QKTSchemaObject* pDoc = nullptr;
  ASSERT_EQ(S_OK, QKTSchemaUtil::GetSchemaObjectPtr("Part", &pPart));
  ASSERT_EQ(S_OK, QKTSchemaUtil::GetSchemaObjectPtr("Doc", &pDoc));
  // One case: the state given to the doubles and the exact menu text expected from it.
  struct Row {
    const char* name;
    bool withNodes;
    const char* checkIn;   // the file's rights
    const char* fileName;  // its CATIA file name
    std::string rows;
  };
  // Each printed row gives the kind, name, command header and availability, indented two spaces
  // per nesting level. This part is expected in every case, even without nodes: the original Copy
  // entry, a separator, then the submenu with its nested list of node types.
  const std::string head = "starter Copy Copy unavailable\nseparator NULL\ncontainer \n"
                           "  starter QKTUpdateItemSubMenuStr QKTPrdWksCtxPdmPropsCmdHdr unavailable\n"
                           "  container \n"
                           "    starter \"dummy\" QKTPdmNodeType_Aras_Std_CATPart_Active unavailable\n"
                           "    starter \"dummy\" QKTPdmNodeType_Aras_Std_cgr_NotActive unavailable\n";
  // In the second case the right "true" makes check-in available, while check-out, fixed at
  // "false", is unavailable. In the third, "maybe" turns check-in unavailable and leaves both
  // duplicate entries available. The force-load row appears for a.CATPart but not for a.catpart,
  // so the extension's letter case matters.
  const Row rows[] = {
      {"no PDM nodes", false, "true", "a.CATPart", head},
      {"nodes, check-in allowed, a CATPart", true, "true", "a.CATPart",
       head + "  starter QKTHighlightSubMenuStr QKTGenWksCtxHighlightCmdHdr unavailable\n"
              "  starter QKTCheckInSubMenuStr QKTGenWksCtxCheckInCmdHdr available\n"
              "  starter QKTCheckOutSubMenuStr QKTGenWksCtxCheckOutCmdHdr unavailable\n"
              "  starter QKTDuplicateSubMenuStr QKTGenWksCtxDuplicateCmdHdr available\n"
              "  starter QKTDuplicateDeleteSubMenuStr QKTGenWksCtxDuplicateDeleteCmdHdr available\n"
              "  starter QKTForceLoadSubMenuStr QKTGenWksCtxForceLoadCmdHdr unavailable\n"},
      // An odd right greys its entry only; a "catpart" file is no CATPart.
      {"odd check-in right, a catpart", true, "maybe", "a.catpart",
       head + "  starter QKTHighlightSubMenuStr QKTGenWksCtxHighlightCmdHdr unavailable\n"
              "  starter QKTCheckInSubMenuStr QKTGenWksCtxCheckInCmdHdr unavailable\n"
              "  starter QKTCheckOutSubMenuStr QKTGenWksCtxCheckOutCmdHdr unavailable\n"
              "  starter QKTDuplicateSubMenuStr QKTGenWksCtxDuplicateCmdHdr available\n"
              "  starter QKTDuplicateDeleteSubMenuStr QKTGenWksCtxDuplicateDeleteCmdHdr available\n"},
  };
  // All cases go through the same provider and root product, so a result remembered from an
  // earlier case would show up as a mismatch.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Clears the previous case's nodes; without this, a case with withNodes false could inherit
    // them.
    g_product = TSTMenuProductState();
    g_product.typeIds = {"QKTPdmNodeType_Aras_Std_CATPart_Active", "QKTPdmNodeType_Aras_Std_cgr_NotActive"};
    if (r.withNodes) {
      g_product.partObject = TSTGraphObj::Create("P1", "Part");
      // The node gets its schema object explicitly, linking it to the Part definition and the
      // context actions declared in the test schema.
      TSTGraph(g_product.partObject).schemaObject = pPart;
      g_product.fileObject = TSTGraphObj::Create(
          "F1", "Doc", {{"QktIsCheckInAllowed", r.checkIn}, {"QktIsCheckOutAllowed", "false"}, {"CatiaFileName", r.fileName}});
      TSTGraph(g_product.fileObject).schemaObject = pDoc;
    }
    // A new menu for each case, because the provider adds to the menu it receives and earlier
    // entries would otherwise pile up.
    CATCmdContainer* pMenu = new CATCmdContainer("ContextualMenu");
    CATCmdStarter* pCopy = new CATCmdStarter("Copy");
    // Name and command header are both "Copy", hence "starter Copy Copy" in the expected text.
    pCopy->SetCommand("Copy");
    pMenu->SetChild(pCopy);
    // A non-fatal check, so the menu is still released and the remaining cases still run.
    EXPECT_EQ(S_OK, spProvider->GetContextualMenu(spRoot, pMenu));
    EXPECT_EQ(CATCmdPrintRows(CATCmdListContainer(pMenu)), r.rows);
    pMenu->Release();
  }
  // An empty menu gets nothing.
  CATCmdContainer* pEmpty = new CATCmdContainer("Empty");
  // g_product still holds the nodes and type ids of the last case, so it is the lack of a first
  // entry, not of PDM data, that keeps the menu empty.
  EXPECT_EQ(S_OK, spProvider->GetContextualMenu(spRoot, pEmpty));
  EXPECT_EQ(pEmpty->GetChild(), nullptr);
  pEmpty->Release();
}

}  // namespace
