// Documents, editors and windows of the host session as the add-in finds them: stand-in
// documents in a temporary exchange map, opened through the host's document services and its
// interactive session.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CATDocument.h"
#include "TSTBuildPaths.h"
#include "CATDictionary.h"
#include "CATDocumentServices.h"
#include "CATIxPDMItem.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATIDocRoots.h"
#include "CATIEditor.h"
#include "CATIIniInteractiveSession.h"
#include "CATIProduct.h"
#include "CATISpecObject.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATSession.h"
#include "CATSettingRepository.h"
#include "FileTestSupport.h"
#include "QKTCatiaAPI.h"
#include "QKTDocUtil.h"
#include "QKTLoadManager.h"
#include "QKTIPsnNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTProcessTest.h"
#include "TSTTexts.h"

// Reaches the operations the document services keep for themselves.
class TSTDocUtilAccess {
 public:
  // The forwarders in this class pass their arguments on unchanged and return the service's own
  // HRESULT, so an expectation on a result speaks about QKTDocUtil and not about a layer in
  // between.
  static HRESULT Type(CATDocument* pDoc, CATUnicodeString* pusType) { return QKTDocUtil::GetDocumentType(pDoc, pusType); }
  static HRESULT Psn(CATListPtrCATDocument* pList) { return QKTDocUtil::GetPsnDocumentsInSession(pList); }
  static HRESULT Qkt(CATListPtrCATDocument* pList) { return QKTDocUtil::GetQktDocumentsInSession(pList); }
  static HRESULT Parts(CATListPtrCATDocument* pList) { return QKTDocUtil::GetAllCATPartDocumentsInSession(pList); }
  static HRESULT PsnNode(const CATUnicodeString& usPath, QKTIPsnNode_var* pspNode) {
    return QKTDocUtil::GetPsnNodeFromPath(usPath, pspNode);
  }
  // The two lists run in parallel: the type at position i belongs to the path at position i.
  // Filter, Fix and Simulate share this layout, so a caller has to append to both lists together.
  static HRESULT Filter(const CATUnicodeString& usType, CATListValCATUnicodeString* pTypes,
                        CATListValCATUnicodeString* pPaths) {
    return QKTDocUtil::FilterDocLinks(usType, pTypes, pPaths);
  }
  static HRESULT DocOfFeature(const CATISpecObject_var& spFeature, CATDocument** ppDoc) {
    return QKTDocUtil::GetDocumentPtrFromSpecObject(spFeature, ppDoc);
  }
  static HRESULT ChildNames(const CATUnicodeString& usPath, CATListValCATUnicodeString* pNames) {
    return QKTDocUtil::GetAllChildDocFileNames(usPath, pNames);
  }
  static HRESULT Fix(CATListValCATUnicodeString* pTypes, CATListValCATUnicodeString* pPaths) {
    return QKTDocUtil::FixMmlApiError(pTypes, pPaths);
  }
  static HRESULT Simulate(CATListValCATUnicodeString* pTypes, CATListValCATUnicodeString* pPaths) {
    return QKTDocUtil::SimulateMmlApiError(pTypes, pPaths);
  }
};

namespace {
namespace doc_util_tests {

using qkt_file_test::ExchangeMap;

// Opening this assembly brings five documents into the session: Asm, Bolt, Bolt.cgr, Sub and,
// through Sub, Nut. SetUp writes no Gone.CATPart, so the instance Gone.1 stays unloaded, and
// several tests depend on that. Adding an instance here changes the counts expected further down.
const char* const kAsm =
    "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
    " <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
    " <Instance name=\"Sub.1\" partNumber=\"SUB\" file=\"Sub.CATProduct\"/>"
    " <Instance name=\"Gone.1\" partNumber=\"GONE\" file=\"Gone.CATPart\"/>"
    "</Product></Document>";
const char* const kSub =
    "<Document type=\"CATProduct\"><Product partNumber=\"SUB\">"
    " <Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/></Product></Document>";
// The representation names Bolt.cgr, whose root carries the part number BOLT too. Two session
// documents therefore answer to one part number, which is what makes the search order visible.
const char* const kBolt =
    "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"><ShapeRep name=\"Default\" file=\"Bolt.cgr\"/>"
    "</Product></Document>";
// This part has no children, links or representation, so it serves as the case with empty results.
const char* const kNut = "<Document type=\"CATPart\"><Product partNumber=\"NUT\"/></Document>";
const char* const kCgr = "<Document type=\"cgr\"><Product partNumber=\"BOLT\"/></Document>";
// A drawing has no Product element and so no part number. It is opened beside the assembly to show
// that searches over product documents pass over it.
const char* const kDrawing = "<Document type=\"CATDrawing\"><Drawing><Sheet name=\"Sheet.1\"/></Drawing></Document>";

class DocUtilTest : public QKTProcessTest {
 protected:
  // The files are only written here and nothing is opened, so a test starts without a session.
  // GoogleTest builds a new fixture for each test and skips the body when an assertion in SetUp
  // fails, so a test body can count on all six files.
  void SetUp() override {
    ASSERT_TRUE(WriteTextFile(m_xmap.File("Asm.CATProduct"), kAsm));
    ASSERT_TRUE(WriteTextFile(m_xmap.File("Sub.CATProduct"), kSub));
    ASSERT_TRUE(WriteTextFile(m_xmap.File("Bolt.CATPart"), kBolt));
    ASSERT_TRUE(WriteTextFile(m_xmap.File("Nut.CATPart"), kNut));
    ASSERT_TRUE(WriteTextFile(m_xmap.File("Bolt.cgr"), kCgr));
    ASSERT_TRUE(WriteTextFile(m_xmap.File("Asm.CATDrawing"), kDrawing));
  }
  void TearDown() override {
    (void)Delete_Session("test");  // always succeeds
    // The layout belongs to the process and not to the fixture. Left in place it would carry
    // windows into the next test, and the window test expects the current-window call to fail
    // because there is no layout yet.
    CATFrmLayout::DeleteLayout();
  }

  // Loads a document without giving it a window. A failure is recorded with EXPECT and the pointer
  // is returned regardless, so the caller has to assert that it is not null before using it.
  CATDocument* Open(const std::string& iName) {
    CATDocument* pDoc = nullptr;
    HRESULT hr = CATDocumentServices::OpenDocument(m_xmap.File(iName).c_str(), pDoc);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return pDoc;
  }
  // Opens a file in a new current window of the interactive session.
  CATIEditor_var OpenInWindow(const std::string& iName) {
    CATSession* pSession = nullptr;
    // GetSessionPtr makes the session when there is none, so this helper can be the first step of
    // a test.
    EXPECT_EQ(QKTDocUtil::GetSessionPtr(&pSession), S_OK);
    CATIIniInteractiveSession_var spSession(pSession);
    CATIEditor* pEditor = nullptr;
    EXPECT_EQ(spSession->Open(m_xmap.File(iName).c_str(), FALSE, &pEditor), S_OK);
    // The handler takes its own reference before the one handed out by Open is released. In the
    // opposite order the editor could be gone before the handler holds it.
    CATIEditor_var spEditor(pEditor);
    if (pEditor) pEditor->Release();
    return spEditor;
  }
  // The document is dereferenced, so the pointer must not be null. If the lookup fails, the test
  // is marked as failed and an empty handler is returned.
  static CATIProduct_var Root(CATDocument* pDoc) {
    CATIProduct_var spRoot;
    EXPECT_EQ(QKTDocUtil::GetDocumentRootProduct(*pDoc, &spRoot), S_OK);
    return spRoot;
  }
  // Looks through the direct children only and returns the first one whose instance name matches.
  // Nut.1, for example, is not found from the root of Asm because it sits below Sub.1. Without a
  // match the result is an empty handler.
  static CATIProduct_var Child(const CATIProduct_var& spParent, const char* iName) {
    // GetChildren hands over a list that the caller must delete, which the unique_ptr does on both
    // ways out of the function.
    std::unique_ptr<CATListValCATBaseUnknown_var> children(spParent->GetChildren());
    // CATIA lists count from 1, so the loop runs up to and including Size().
    for (int i = 1; i <= children->Size(); ++i) {
      CATIProduct_var spChild((*children)[i]);
      CATUnicodeString usName;
      if (SUCCEEDED(spChild->GetPrdInstanceName(usName)) && usName == iName) return spChild;
    }
    return CATIProduct_var();
  }

  ExchangeMap m_xmap;
};

TEST_F(DocUtilTest, SessionIsMadeOnDemandWithoutLeavingADocument) {
  // This guards the meaning of the test: with a session already there, the next call would only
  // show that it can be found.
  ASSERT_EQ(GetPtrSession(), nullptr);
  CATSession* pSession = nullptr;
  ASSERT_EQ(QKTDocUtil::GetSessionPtr(&pSession), S_OK);
  ASSERT_NE(pSession, nullptr);
  EXPECT_EQ(pSession, GetPtrSession());
  // The session is empty after it has been made, so nothing that was needed to make it remains as
  // a document.
  EXPECT_EQ(pSession->GetDocumentCount(), 0);
  // An out pointer that is already set is refused before anything is looked up.
  EXPECT_THAT(QKTDocUtil::GetSessionPtr("Part", &pSession), IsPreconditionFailure("*ppSession == NULL"));
}

TEST_F(DocUtilTest, DocumentsAreFoundByPathByNameAndInTheExchangeMap) {
  CATDocument* pAsm = Open("Asm.CATProduct");
  ASSERT_NE(pAsm, nullptr);
  const struct {
    std::string text;
    bool found;
  } cases[] = {
      {m_xmap.File("Asm.CATProduct"), true},
      {"Asm.CATProduct", true},                   // the display name
      {"/some/other/folder/Asm.CATProduct", true},  // same file name in the exchange map
      {"Missing.CATPart", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The pointer starts at null in each row, so the row that finds nothing can show that none was
    // set.
    CATDocument* pDoc = nullptr;
    const HRESULT hr = QKTDocUtil::GetDocumentPtrInSession(c.text.c_str(), &pDoc);
    if (c.found) {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(pDoc, pAsm);
    } else {
      EXPECT_THAT(hr, IsPlainFailure());
      EXPECT_EQ(pDoc, nullptr);
    }
  }

  // The value 7 is neither of the two answers. Reading 0 afterwards shows that the call wrote its
  // result even for a document that is not in the session, where it returns S_OK and not a
  // failure.
  unsigned char bModified = 7;
  EXPECT_EQ(QKTDocUtil::DocumentIsModifiedInSession(m_xmap.File("Missing.CATPart").c_str(), &bModified), S_OK);
  EXPECT_EQ(bModified, 0);
  EXPECT_EQ(QKTDocUtil::DocumentIsModifiedInSession(m_xmap.File("Asm.CATProduct").c_str(), &bModified), S_OK);
  EXPECT_EQ(bModified, 0);
  // Only the flag in memory changes here; the file stays as it was. The answer going from 0 to 1
  // therefore follows the document's dirty state.
  pAsm->SetDirty(TRUE);
  EXPECT_EQ(QKTDocUtil::DocumentIsModifiedInSession(m_xmap.File("Asm.CATProduct").c_str(), &bModified), S_OK);
  EXPECT_EQ(bModified, 1);

  // The product-structure node of a path: the document's root product.
  QKTIPsnNode_var spNode;
  EXPECT_THAT(TSTDocUtilAccess::PsnNode(m_xmap.File("Nowhere.CATProduct").c_str(), &spNode), IsPlainFailure());
}

TEST_F(DocUtilTest, RootProductsByPartNumberComeFromTheSessionIndexInSessionOrder) {
  ASSERT_NE(Open("Asm.CATProduct"), nullptr);
  ASSERT_NE(Open("Asm.CATDrawing"), nullptr);
  CATIProduct_var spRoot;
  ASSERT_EQ(QKTDocUtil::GetPsnDocumentInSession("BOLT", &spRoot), S_OK);
  // Bolt.CATPart came into the session before its shape representation Bolt.cgr.
  CATILinkableObject_var spLink(spRoot);
  ASSERT_TRUE(!!spLink);
  EXPECT_EQ(spLink->GetDocument()->DisplayName(), "Bolt.CATPart");
  // Part numbers are compared with regard to case, so "bolt" does not find BOLT.
  EXPECT_THAT(QKTDocUtil::GetPsnDocumentInSession("bolt", &spRoot), IsPlainFailure());
  // GONE is named by an instance in the assembly, but no loaded document has it at its root. The
  // number on an instance is not enough to be found.
  EXPECT_THAT(QKTDocUtil::GetPsnDocumentInSession("GONE", &spRoot), IsPlainFailure());
  // A part number set later is found under its new value.
  CATIProduct_var spSub;
  ASSERT_EQ(QKTDocUtil::GetPsnDocumentInSession("SUB", &spSub), S_OK);
  // The old number must stop matching and the new one must start. An index filled once at load and
  // never updated would fail both of the checks that follow.
  ASSERT_EQ(spSub->SetPartNumber("SUB-2"), S_OK);
  EXPECT_THAT(QKTDocUtil::GetPsnDocumentInSession("SUB", &spRoot), IsPlainFailure());
  EXPECT_EQ(QKTDocUtil::GetPsnDocumentInSession("SUB-2", &spRoot), S_OK);
}

TEST_F(DocUtilTest, DocumentsAreListedByType) {
  ASSERT_NE(Open("Asm.CATProduct"), nullptr);  // Asm, Bolt, Bolt.cgr, Sub, Nut
  ASSERT_NE(Open("Asm.CATDrawing"), nullptr);
  CATDocument* pQktDoc = nullptr;
  // The session now holds seven documents: five with a product structure, the drawing and this
  // one. The counts below show which of them each listing takes.
  ASSERT_EQ(CATDocumentServices::New("QKTDocument", pQktDoc), S_OK);

  CATListPtrCATDocument Psn;
  ASSERT_EQ(TSTDocUtilAccess::Psn(&Psn), S_OK);
  EXPECT_EQ(Psn.Size(), 5);
  ASSERT_EQ(TSTDocUtilAccess::Psn(&Psn), S_OK);  // appends
  // Five entries were there and the same five are added again, so the call neither empties the
  // list nor drops duplicates.
  EXPECT_EQ(Psn.Size(), 10);

  CATListPtrCATDocument Parts;
  // A document that is no part is put in beforehand. Had the call not emptied the list, the size
  // would be 3 and this document would come first.
  Parts.Append(pQktDoc);  // emptied first
  ASSERT_EQ(TSTDocUtilAccess::Parts(&Parts), S_OK);
  // The part documents in session order.
  CATListPtrCATDocument Expected;
  // The expected order is read from the session itself, so the test does not fix the order in
  // which Bolt and Nut are loaded, only that the listing follows it.
  const CATListPtrCATDocument& All = *ListDocuments();
  for (int i = 1; i <= All.Size(); ++i)
    if (All[i]->GetType() == "CATPart") Expected.Append(All[i]);
  ASSERT_EQ(Expected.Size(), 2);
  ASSERT_EQ(Parts.Size(), 2);
  EXPECT_EQ(Parts[1], Expected[1]);
  EXPECT_EQ(Parts[2], Expected[2]);

  CATListPtrCATDocument Qkt;
  ASSERT_EQ(TSTDocUtilAccess::Qkt(&Qkt), S_OK);
  ASSERT_EQ(Qkt.Size(), 1);
  EXPECT_EQ(Qkt[1], pQktDoc);
  CATUnicodeString usType;
  ASSERT_EQ(TSTDocUtilAccess::Type(pQktDoc, &usType), S_OK);
  // The document was made under the type name "QKTDocument", but its type is reported as "QKTDoc".
  // Code that compares types has to use the reported name.
  EXPECT_EQ(usType, "QKTDoc");

  // The session print reads every document, with tracing off too.
  EXPECT_EQ(QKTDocUtil::PrintCatiaDocumentInSessionInfo(), S_OK);
}

TEST_F(DocUtilTest, TheDocumentBehindAProduct) {
  CATDocument* pAsm = Open("Asm.CATProduct");
  ASSERT_NE(pAsm, nullptr);
  CATIProduct_var spAsm = Root(pAsm);
  CATDocument* pDoc = nullptr;

  // A part with a "Default" representation: the part document, not the cgr.
  ASSERT_EQ(QKTDocUtil::DvzGetDocForProduct(Child(spAsm, "Bolt.1"), "BOLT", &pDoc), S_OK);
  ASSERT_NE(pDoc, nullptr);
  EXPECT_EQ(pDoc->DisplayName(), "Bolt.CATPart");
  // A sub-product without a representation: its reference's document.
  pDoc = nullptr;
  ASSERT_EQ(QKTDocUtil::DvzGetDocForProduct(Child(spAsm, "Sub.1"), "SUB", &pDoc), S_OK);
  ASSERT_NE(pDoc, nullptr);
  EXPECT_EQ(pDoc->DisplayName(), "Sub.CATProduct");
  // An unloaded instance: the session document whose root carries the given part number.
  CATIProduct_var spGone = Child(spAsm, "Gone.1");
  // The pointer is set back to null before each further call because DvzGetDocForProduct refuses
  // one that is already set, as the end of this block shows.
  pDoc = nullptr;
  // The instance itself is for part number GONE, yet NUT is passed and Nut.CATPart comes back. For
  // an unloaded instance the argument decides, not the instance's own number.
  ASSERT_EQ(QKTDocUtil::DvzGetDocForProduct(spGone, "NUT", &pDoc), S_OK);
  ASSERT_NE(pDoc, nullptr);
  EXPECT_EQ(pDoc->DisplayName(), "Nut.CATPart");
  pDoc = nullptr;
  // Finding no document is no failure here: the call returns S_OK and leaves the pointer null. A
  // caller has to test the pointer as well as the result.
  EXPECT_EQ(QKTDocUtil::DvzGetDocForProduct(spGone, "GONE", &pDoc), S_OK);
  EXPECT_EQ(pDoc, nullptr);
  EXPECT_EQ(QKTDocUtil::DvzGetDocForProduct(spGone, "", &pDoc), S_OK);
  EXPECT_EQ(pDoc, nullptr);
  // An out pointer that is already set is refused.
  pDoc = pAsm;
  EXPECT_THAT(QKTDocUtil::DvzGetDocForProduct(spGone, "NUT", &pDoc), IsPreconditionFailure("*ppDocument == NULL"));

  // The part feature of a part document and the document's name from it.
  CATDocument* pBolt = nullptr;
  // Bolt.CATPart was never opened by name; it is in the session because the assembly refers to it.
  ASSERT_EQ(QKTDocUtil::GetDocumentPtrInSession("Bolt.CATPart", &pBolt), S_OK);
  CATISpecObject_var spPart;
  ASSERT_EQ(QKTDocUtil::GetRootSpecObjectFromDocumentPtr(pBolt, &spPart), S_OK);
  CATUnicodeString usName;
  ASSERT_EQ(QKTDocUtil::GetDocumentNameFromSpecObject(spPart, &usName), S_OK);
  EXPECT_EQ(usName, "Bolt.CATPart");
  // Any pointer that is not null will do, since the call is refused because the out pointer is
  // already set.
  CATDocument* pSet = pAsm;
  EXPECT_THAT(TSTDocUtilAccess::DocOfFeature(spPart, &pSet), IsPreconditionFailure("*ppDocument == NULL"));
  // A product document has no part feature.
  EXPECT_TRUE(FAILED(QKTDocUtil::GetRootSpecObjectFromDocumentPtr(pAsm, &spPart)));
}

TEST_F(DocUtilTest, WindowsAndEditorsLeadToTheirDocuments) {
  CATFrmWindow* pWindow = nullptr;
  // No window has been opened yet in this test, so there is no layout to ask and the call is
  // refused.
  EXPECT_THAT(QKTDocUtil::GetCurrentFrmWindowPtr(&pWindow), IsPreconditionFailure("pLayout != NULL"));

  CATIEditor_var spAsmEditor = OpenInWindow("Asm.CATProduct");
  ASSERT_TRUE(!!spAsmEditor);
  CATFrmWindow* pAsmWindow = nullptr;
  // The window has to be fetched now, while the assembly is current. Opening Nut.CATPart below
  // makes another window current.
  ASSERT_EQ(QKTDocUtil::GetCurrentFrmWindowPtr(&pAsmWindow), S_OK);
  CATIEditor_var spNutEditor = OpenInWindow("Nut.CATPart");
  ASSERT_TRUE(!!spNutEditor);

  CATDocument* pAsm = nullptr;
  ASSERT_EQ(QKTDocUtil::GetDocumentPtr(spAsmEditor, &pAsm), S_OK);
  EXPECT_EQ(pAsm->DisplayName(), "Asm.CATProduct");
  CATUnicodeString usStorage;
  // The window asked about is no longer the current one, so the answer must come from the
  // argument.
  ASSERT_EQ(QKTDocUtil::GetWindowDocStorageName(pAsmWindow, &usStorage), S_OK);
  EXPECT_EQ(usStorage.StdString(), m_xmap.File("Asm.CATProduct"));
  CATIProduct_var spRoot;
  ASSERT_EQ(QKTDocUtil::GetRootProductFromEditor(spAsmEditor, &spRoot), S_OK);
  EXPECT_EQ(spRoot->GetPartNumber(), "ASM");
  CATBaseUnknown_var spContainer;
  EXPECT_EQ(QKTDocUtil::GetRootContainerFromFrmEditor(spAsmEditor->GetEditor(), &spContainer), S_OK);
  EXPECT_TRUE(!!spContainer);

  // A second window on the assembly comes later in the list: the first one is found.
  ASSERT_NE(spAsmEditor->GetEditor()->CreateDefaultWindow(), nullptr);
  CATFrmWindow* pFound = nullptr;
  ASSERT_EQ(QKTDocUtil::GetFirstWindowPtrOfEditor(spAsmEditor->GetEditor(), &pFound), S_OK);
  EXPECT_EQ(pFound, pAsmWindow);
  // Sub.CATProduct is in the session but in no window.
  CATDocument* pSub = nullptr;
  ASSERT_EQ(QKTDocUtil::GetDocumentPtrInSession("Sub.CATProduct", &pSub), S_OK);
  pFound = nullptr;
  // The cast selects the overload that takes a document; the call above uses the one that takes an
  // editor.
  EXPECT_THAT(QKTDocUtil::GetFirstWindowPtrOfEditor(static_cast<const CATDocument*>(pSub), &pFound),
              IsPlainFailure());
  EXPECT_EQ(pFound, nullptr);

  // An ordinary CATIA window is no PDM window.
  QKTIRepNodeCont_var spCont;
  EXPECT_THAT(QKTDocUtil::GetRepNodeContainer(pAsmWindow, &spCont), FailsWithMessageId("NoInterfaceERR_1002"));
}

// A document the host shows holds the host's one lock; taking it out of the session gives that
// lock back first. A document loaded below a product holds none: it leaves the session unless a
// document shown in a window (the assembly, through its sub-assembly) still uses it.
TEST_F(DocUtilTest, RemovalUnlocksAndRelocksWhenTheHostRefuses) {
  // The four ways in which Nut.CATPart can have come into the session. They differ in who uses the
  // document and in whether the host holds a lock on it.
  enum class Nut { InWindow, Alone, BelowShownAssembly, BelowClosedAssembly };
  struct Row {
    const char* what;
    Nut nut;
    bool otherHolder;  // someone else holds a lock as well
    bool removed;
    // Read only for rows where the removal is refused. In the last row the host holds one lock and
    // the other holder one, which makes 2. The service gives back one, the removal is refused with
    // 1 left, and the lock is taken again, so the count is 2 once more.
    int locksKept;
  };
  const Row rows[] = {
      {"shown in a window: removed", Nut::InWindow, false, true, 0},
      {"loaded in no window and used by no document: nothing to unlock, removed", Nut::Alone, false, true, 0},
      {"below the assembly shown in a window: kept", Nut::BelowShownAssembly, false, false, 0},
      {"below an assembly whose window was closed: removed", Nut::BelowClosedAssembly, false, true, 0},
      {"shown and held by someone else: refused, the lock taken again", Nut::InWindow, true, false, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CATDocument* pNut = nullptr;
    if (row.nut == Nut::InWindow) {
      CATIEditor_var spEditor = OpenInWindow("Nut.CATPart");
      ASSERT_TRUE(!!spEditor);
      pNut = spEditor->GetEditor()->GetDocument();
    } else if (row.nut == Nut::Alone) {
      pNut = Open("Nut.CATPart");
    } else {
      CATIEditor_var spAsm = OpenInWindow("Asm.CATProduct");
      ASSERT_TRUE(!!spAsm);
      if (row.nut == Nut::BelowClosedAssembly) {
        CATFrmWindow* pWindow = nullptr;
        ASSERT_EQ(QKTDocUtil::GetFirstWindowPtrOfEditor(spAsm->GetEditor(), &pWindow), S_OK);
        // Deleting the window is what sets this row apart from the one before it: the parts stay
        // loaded, but no shown document uses them any longer. The lookup that follows still finds
        // Nut.CATPart.
        pWindow->DeleteWindow();
      }
      pNut = GetPtrSession()->FindByDisplayName("Nut.CATPart");
    }
    ASSERT_NE(pNut, nullptr);
    if (row.otherHolder) {
      // Adds a lock that the service did not take and must not give back on the holder's behalf.
      ASSERT_EQ(CATLockDocument(*pNut), S_OK);
    }
    const HRESULT hr = QKTDocUtil::RemoveDocumentFromSession(pNut);
    if (row.removed) {
      EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
      // After a removal pNut may point to a document that no longer exists, so this branch looks
      // the document up by name and does not touch the pointer. The other branch may use it
      // because the document stayed.
      EXPECT_EQ(GetPtrSession()->FindByDisplayName("Nut.CATPart"), nullptr);
    } else {
      EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.DocumentNotRemovedFromSession_1281"));
      EXPECT_NE(AttachedMessage(hr).find("Nut.CATPart"), std::string::npos) << AttachedMessage(hr);
      EXPECT_EQ(GetPtrSession()->FindByDisplayName("Nut.CATPart"), pNut);
      EXPECT_EQ(pNut->GetLockCount(), row.locksKept);
    }
    (void)Delete_Session("test");  // the next row starts with an empty session
    // Without this the windows of one row would still be there in the next, and the question of
    // what is shown in a window would get a different answer.
    CATFrmLayout::DeleteLayout();
  }
}

TEST_F(DocUtilTest, LinkListsAreFilteredByTheSourceDocumentType) {
  // The four links below are a Context, b Downstream, c Context and d Design. A drawing keeps just
  // the Downstream link, a part loses the two Context links, and a product keeps all four.
  const struct {
    const char* source;
    std::string kept;
  } cases[] = {
      {"CATDrawing", "b"},
      {"CATPart", "b d"},
      {"CATProduct", "a b c d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    CATListValCATUnicodeString Types{"Context", "Downstream", "Context", "Design"};
    CATListValCATUnicodeString Paths{"a", "b", "c", "d"};
    ASSERT_EQ(TSTDocUtilAccess::Filter(c.source, &Types, &Paths), S_OK);
    ASSERT_EQ(Types.Size(), Paths.Size());
    std::string kept;
    for (int i = 1; i <= Paths.Size(); ++i) kept += (i > 1 ? " " : "") + Paths[i].StdString();
    EXPECT_EQ(kept, c.kept);
  }
  CATListValCATUnicodeString Types{"Context"};
  CATListValCATUnicodeString Paths;
  // One type against no path breaks the rule that both lists have the same length. The call is
  // refused, and the list still has its one entry.
  EXPECT_THAT(TSTDocUtilAccess::Filter("CATPart", &Types, &Paths), IsPreconditionFailure());
  EXPECT_EQ(Types.Size(), 1);
}

// The documents a document points to, with the kinds of the links that reach them.
TEST_F(DocUtilTest, PointedDocumentsCarryTheirLinkKinds) {
  ASSERT_TRUE(WriteTextFile(m_xmap.File("Linked.CATPart"),
                            "<Document type=\"CATPart\"><Product partNumber=\"L\">"
                            "<Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/>"
                            "<ShapeRep name=\"Default\" file=\"Shape.model\"/></Product>"
                            "<Link kind=\"Product\" target=\"Bolt.CATPart\"/>"
                            "<Link kind=\"Design\" target=\"Bolt.CATPart\"/>"
                            "<Link kind=\"DesignTable\" target=\"Sub.CATProduct\"/>"
                            "<Link kind=\"Design\" target=\"Sub.CATProduct\"/>"
                            "<Link kind=\"Context\" target=\"Linked.CATPart\"/>"
                            "<Link kind=\"Result\" target=\"Skin.FEAT\"/>"
                            "</Document>"));
  CATDocument* pDoc = Open("Linked.CATPart");
  ASSERT_NE(pDoc, nullptr);
  // Entries put in beforehand show that both lists are emptied first; otherwise there would be
  // five of each and not four.
  CATListValCATUnicodeString Types{"stale"}, Paths{"stale"};
  ASSERT_EQ(g_QKTCatiaAPI.GetAllPointedTypeAndPath(pDoc, &Types, &Paths), S_OK);
  // Two entries come from the links, merged by target, and two from files that only the product
  // structure names.
  ASSERT_EQ(Types.Size(), 4);
  ASSERT_EQ(Paths.Size(), 4);
  // The link to the document itself and the feature file are left out; a kind already held
  // in the recorded text is not added again; files only the structure names are "unknown".
  EXPECT_EQ(Paths[1].StdString(), m_xmap.File("Bolt.CATPart"));
  // "Product" is recorded first. It does not contain "Design", so the second link to the same file
  // adds that word after a space.
  EXPECT_EQ(Types[1], "Product Design");
  EXPECT_EQ(Paths[2].StdString(), m_xmap.File("Sub.CATProduct"));
  // The order of the links matters here. "DesignTable" is recorded first and already contains the
  // text "Design", so the second link adds nothing: the check looks at text and not at whole
  // words.
  EXPECT_EQ(Types[2], "DesignTable");
  // Files known only from the structure are listed under the name written there, while link
  // targets come with their full path.
  EXPECT_EQ(Paths[3], "Nut.CATPart");
  EXPECT_EQ(Types[3], "unknown");
  EXPECT_EQ(Paths[4], "Shape.model");
  EXPECT_EQ(Types[4], "unknown");

  // A document without links and pointed files gives two empty lists.
  CATDocument* pNut = nullptr;
  ASSERT_EQ(QKTDocUtil::GetDocumentPtrInSession("Nut.CATPart", &pNut), S_OK);
  ASSERT_EQ(g_QKTCatiaAPI.GetAllPointedTypeAndPath(pNut, &Types, &Paths), S_OK);
  // Sizes cannot be negative, so a sum of 0 means that both lists are empty. They still held four
  // entries each from the call before.
  EXPECT_EQ(Types.Size() + Paths.Size(), 0);
}

// Refreshing a document repairs a link whose file moved next to the document.
TEST_F(DocUtilTest, RefreshRepairsBrokenLinks) {
  // The folder in the target does not exist, but SetUp has put a Nut.CATPart beside this document.
  // The repair can find it there by its file name.
  ASSERT_TRUE(WriteTextFile(m_xmap.File("Broken.CATProduct"),
                            "<Document type=\"CATProduct\"><Product partNumber=\"BR\"/>"
                            "<Link kind=\"Product\" target=\"/no/such/folder/Nut.CATPart\"/></Document>"));
  CATDocument* pDoc = Open("Broken.CATProduct");
  ASSERT_NE(pDoc, nullptr);
  EXPECT_EQ(g_QKTCatiaAPI.RefreshDocumentInformation(pDoc), S_OK);
  CATListValCATUnicodeString Types, Paths;
  ASSERT_EQ(g_QKTCatiaAPI.GetAllPointedTypeAndPath(pDoc, &Types, &Paths), S_OK);
  // Only the first entry matters here, so the test does not fix how many there are.
  ASSERT_GE(Paths.Size(), 1);
  EXPECT_EQ(Paths[1].StdString(), m_xmap.File("Nut.CATPart"));
  EXPECT_THAT(g_QKTCatiaAPI.RefreshDocumentInformation(nullptr), IsPreconditionFailure());
}

// With "QKT_USE_RV8" "ON" the refresh goes through the extension library QKTExt, which the
// binder looks up by name; with the option off the library is never loaded. A library once
// loaded stays for the process, so the option-off refresh runs in a fresh process of this test
// program (GoogleTest's "threadsafe" death-test style starts one and runs only this test in it),
// whatever the tests before it loaded.
TEST_F(DocUtilTest, RefreshWithoutTheOptionLeavesTheExtensionUnloaded) {
  const std::string extPath = std::string(QKT_BINARY_DIR) + "/lib/libQKTExt.so";
  // The library file must exist. If it were missing, the lookup in the child process would find
  // nothing loaded for that reason alone, and the test would pass without having shown anything.
  ASSERT_EQ(::access(extPath.c_str(), F_OK), 0) << extPath;
  // The style is a flag for the whole process, so it is kept and set back at the end for the tests
  // that follow.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit code tells which step failed: 2 when the file could not be written or opened, 3 when
  // the refresh failed, 4 when the library was loaded. With RTLD_NOLOAD dlopen loads nothing and
  // returns a handle only for a library already in the process, so null means success. _exit
  // leaves the child at once, without running TearDown.
  EXPECT_EXIT(
      {
        const bool bWritten = WriteTextFile(m_xmap.File("Plain.CATProduct"),
                                            "<Document type=\"CATProduct\"><Product partNumber=\"PL\"/></Document>");
        CATDocument* pDoc = bWritten ? Open("Plain.CATProduct") : nullptr;
        if (!pDoc) ::_exit(2);
        if (g_QKTCatiaAPI.RefreshDocumentInformation(pDoc) != S_OK) ::_exit(3);
        ::_exit(dlopen(extPath.c_str(), RTLD_NOW | RTLD_NOLOAD) == nullptr ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(DocUtilTest, RefreshThroughTheExtensionRepairsLinksAndRereadsTheFile) {
  // Written in lower case here, and the option is still expected to take effect.
  SetEnv("QKT_USE_RV8", "on");
  ASSERT_TRUE(WriteTextFile(m_xmap.File("Broken.CATProduct"),
                            "<Document type=\"CATProduct\"><Product partNumber=\"BR\"/>"
                            "<Link kind=\"Product\" target=\"/no/such/folder/Nut.CATPart\"/></Document>"));
  CATDocument* pDoc = Open("Broken.CATProduct");
  ASSERT_NE(pDoc, nullptr);
  // Another program changes the file: only the extension's refresh reads its stamp again.
  ASSERT_TRUE(WriteTextFile(m_xmap.File("Broken.CATProduct"),
                            "<Document type=\"CATProduct\"><Product partNumber=\"BR\"/>"
                            "<Link kind=\"Product\" target=\"/no/such/folder/Nut.CATPart\"/></Document>\n"));
  // The text just written has one newline more, so the file differs in length and not only in
  // time. Without this check the opposite result after the refresh would prove nothing.
  ASSERT_TRUE(pDoc->FileChangedOnDisk());
  EXPECT_EQ(g_QKTCatiaAPI.RefreshDocumentInformation(pDoc), S_OK);
  EXPECT_FALSE(pDoc->FileChangedOnDisk());
  CATListValCATUnicodeString Types, Paths;
  ASSERT_EQ(g_QKTCatiaAPI.GetAllPointedTypeAndPath(pDoc, &Types, &Paths), S_OK);
  ASSERT_GE(Paths.Size(), 1);
  EXPECT_EQ(Paths[1].StdString(), m_xmap.File("Nut.CATPart"));

  // The host's failure comes back through the binder: the document's file is gone.
  ASSERT_EQ(std::remove(m_xmap.File("Broken.CATProduct").c_str()), 0);
  const HRESULT hr = g_QKTCatiaAPI.RefreshDocumentInformation(pDoc);
  EXPECT_THAT(hr, FailsWithMessageId("CATObjectModeler.CannotOpen_1002"));
}

TEST_F(DocUtilTest, TheExtensionRefusesWhatIsNoItemAndModesOtherThanFromDisk) {
  // The cast from the looked-up address is not checked by the compiler, so this type has to match
  // the function the library exports.
  typedef HRESULT (*Refresh)(IUnknown*);
  std::string error;
  Refresh pRefresh = reinterpret_cast<Refresh>(CATGetLibraryFunction("QKTExt", "QKTRefreshItemInformation", &error));
  ASSERT_NE(pRefresh, nullptr) << error;
  CATBaseUnknown* pNoItem = new CATBaseUnknown();
  EXPECT_THAT(pRefresh(pNoItem), FailsWithMessageId("NoInterfaceERR_1002"));
  // The object was made with one reference and still has one after the refusal, so the function
  // has not kept a reference of its own. Checking this has to come before the Release below.
  EXPECT_EQ(pNoItem->GetRefCount(), 1u);
  pNoItem->Release();
  // A null pointer is answered with the same message as an object that is no item, not with a
  // precondition failure.
  EXPECT_THAT(pRefresh(nullptr), FailsWithMessageId("NoInterfaceERR_1002"));

  ASSERT_TRUE(WriteTextFile(m_xmap.File("Item.CATProduct"), "<Document type=\"CATProduct\"><Product partNumber=\"IT\"/></Document>"));
  CATDocument* pDoc = Open("Item.CATProduct");
  ASSERT_NE(pDoc, nullptr);
  CATIxPDMItem_var spItem(pDoc);
  ASSERT_FALSE(!spItem);
  // These two modes are refused even for a valid item, so the failure comes from the mode and not
  // from the argument.
  for (CATxPDMSessionServices::ItemRefresh mode : {CATxPDMSessionServices::ItemRefreshNone, CATxPDMSessionServices::ItemRefreshFromSession}) {
    SCOPED_TRACE(static_cast<int>(mode));
    EXPECT_THAT(CATxPDMSessionServices::RefreshItemInformation(spItem, mode),
                FailsWithMessageId("CATObjectModeler.RefreshModeNotSupported_1041"));
  }
}

// New CATIA document windows, with the host settings switched off while a document is made.
class NewWindowTest : public DocUtilTest {
 protected:
  void SetUp() override {
    DocUtilTest::SetUp();
    // The path is set before the repositories are reset, so that settings used afterwards belong
    // to this test's own folder and not to one used earlier in the process.
    SetEnv("CAT_SETTINGS_PATH", m_settings.Path());
    CATSettingRepository::ResetAll();
  }
  // A failed ASSERT leaves only this helper. The test records the failure but goes on with its
  // next statement.
  static void Write(const char* iRepository, const char* iSetting, int iValue) {
    ASSERT_GT(CATSettingRepository::GetRepository(iRepository)->WriteSetting(iSetting, &iValue, 1, 0), 0);
  }
  static int Read(const char* iRepository, const char* iSetting) {
    // The value stays -1 when the setting has never been written, which keeps "unset" apart from a
    // stored 0.
    int iValue = -1;
    (void)CATSettingRepository::GetRepository(iRepository)->ReadSetting(iSetting, &iValue, 1);  // -1: unset
    return iValue;
  }
  TempFolder m_settings;
};

TEST_F(NewWindowTest, TypesOtherThanPartAndProductAreRefusedBeforeAnythingHappens) {
  // A known value is stored first, so that the check after the loop can show that the refused
  // calls left the setting alone.
  Write("ProductStructure", "IdentType", 1);
  CATIEditor_var spEditor;
  // The first two differ from the accepted names in case only, so the type has to be written
  // exactly as "Part" or "Product".
  for (const char* type : {"part", "PRODUCT", "Drawing"}) {
    SCOPED_TRACE(type);
    EXPECT_THAT(QKTDocUtil::CreateNewCatiaDocumentWindow(type, "P-1", &spEditor), IsPreconditionFailure());
  }
  // GetSessionPtr would have made a session, so its absence shows that the type is checked before
  // the session is asked for.
  EXPECT_EQ(GetPtrSession(), nullptr);
  EXPECT_EQ(Read("ProductStructure", "IdentType"), 1);
  EXPECT_THAT(QKTDocUtil::CreateNewCatiaDocumentWindow("Part", "P-1", nullptr), IsPreconditionFailure());
}

TEST_F(NewWindowTest, ANewDocumentCarriesThePartNumberAndTheSettingsAreSetBack) {
  // Each setting starts from two different values over the rows. A service that wrote back a fixed
  // default, and not the value it had found, would fail in at least one of them.
  const struct {
    const char* type;
    int identType;
    int panelMode;
    const char* name;
  } cases[] = {
      {"Part", 1, 1, "P-1.CATPart"},
      {"Product", 1, 1, "P-1.CATProduct"},
      {"Part", 0, 2, "P-1.CATPart"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.identType));
    Write("ProductStructure", "IdentType", c.identType);
    Write("PartDocument", "NewPartPanelMode", c.panelMode);
    CATIEditor_var spEditor;
    ASSERT_EQ(QKTDocUtil::CreateNewCatiaDocumentWindow(c.type, "P-1", &spEditor), S_OK);
    ASSERT_TRUE(!!spEditor);
    CATDocument* pDoc = spEditor->GetEditor()->GetDocument();
    // The document's name is the part number followed by the extension of its type, so "P-1" made
    // as a Part becomes P-1.CATPart.
    EXPECT_EQ(pDoc->DisplayName(), c.name);
    EXPECT_TRUE(pDoc->IsDirty());
    EXPECT_EQ(Root(pDoc)->GetPartNumber(), "P-1");
    unsigned char bCreatedAtLoad = 0;
    ASSERT_EQ(g_QKTLoadManager.GetCreatedAtLoad(CATIProduct_var(Root(pDoc)), &bCreatedAtLoad), S_OK);
    EXPECT_EQ(bCreatedAtLoad, 1);
    EXPECT_EQ(CATFrmEditor::GetCurrentEditor(), spEditor->GetEditor());
    EXPECT_EQ(Read("ProductStructure", "IdentType"), c.identType);
    EXPECT_EQ(Read("PartDocument", "NewPartPanelMode"), c.panelMode);
    // Only the new document is left in the session.
    EXPECT_EQ(GetPtrSession()->GetDocumentCount(), 1);
    // Closing is needed between the rows. The third row asks for P-1.CATPart again, and a document
    // still in the session under that name would be shown again and not made anew.
    ASSERT_EQ(QKTDocUtil::CloseCurrentDocument(), S_OK);
    EXPECT_EQ(GetPtrSession()->GetDocumentCount(), 0);
  }
}

TEST_F(NewWindowTest, ADocumentOfThatNameInTheSessionIsShownAgain) {
  Write("ProductStructure", "IdentType", 1);
  CATIEditor_var spFirst;
  ASSERT_EQ(QKTDocUtil::CreateNewCatiaDocumentWindow("Product", "ASM-7", &spFirst), S_OK);
  CATFrmWindow* pFirstWindow = nullptr;
  ASSERT_EQ(QKTDocUtil::GetCurrentFrmWindowPtr(&pFirstWindow), S_OK);
  // Another window is made current, so the checks below can tell whether the first one is brought
  // back.
  CATIEditor_var spOther = OpenInWindow("Nut.CATPart");
  CATDocument* pAsm = spFirst->GetEditor()->GetDocument();
  // A new document starts out modified. The flag is cleared here so that finding it set afterwards
  // must be the work of the second call.
  pAsm->SetDirty(FALSE);

  CATIEditor_var spAgain;
  ASSERT_EQ(QKTDocUtil::CreateNewCatiaDocumentWindow("Product", "ASM-7", &spAgain), S_OK);
  EXPECT_EQ(spAgain->GetEditor(), spFirst->GetEditor());
  CATFrmWindow* pCurrent = nullptr;
  ASSERT_EQ(QKTDocUtil::GetCurrentFrmWindowPtr(&pCurrent), S_OK);
  EXPECT_EQ(pCurrent, pFirstWindow);
  EXPECT_TRUE(pAsm->IsDirty());
  // The mark is cleared for the same reason: finding 1 after the next call shows that a document
  // shown again is marked as well, not just a new one. That call also accepts a handler that is
  // already set.
  ASSERT_EQ(g_QKTLoadManager.SetCreatedAtLoad(CATIProduct_var(Root(pAsm)), 0), S_OK);
  ASSERT_EQ(QKTDocUtil::CreateNewCatiaDocumentWindow("Product", "ASM-7", &spAgain), S_OK);
  unsigned char bCreatedAtLoad = 0;
  ASSERT_EQ(g_QKTLoadManager.GetCreatedAtLoad(CATIProduct_var(Root(pAsm)), &bCreatedAtLoad), S_OK);
  EXPECT_EQ(bCreatedAtLoad, 1);
  // The two documents are ASM-7 and Nut.CATPart; two more requests for ASM-7 have added none.
  EXPECT_EQ(GetPtrSession()->GetDocumentCount(), 2);

  // In the session but in no window: nothing is made.
  CATDocument* pLoose = nullptr;
  ASSERT_EQ(CATDocumentServices::New("Part", pLoose), S_OK);
  // The host chose the number when it made the document, so the test asks for it and does not
  // assume one.
  const CATUnicodeString usPartNumber = Root(pLoose)->GetPartNumber();
  EXPECT_TRUE(FAILED(QKTDocUtil::CreateNewCatiaDocumentWindow("Part", usPartNumber, &spAgain)));
  // ASM-7, Nut.CATPart and the loose part make three, so the failed call has neither added a
  // document nor taken one away.
  EXPECT_EQ(GetPtrSession()->GetDocumentCount(), 3);
}

// ---- Link lists and the child documents below a document ----

std::vector<std::string> Sorted(const CATListValCATUnicodeString& iList) {
  // Works on a copy of the texts and leaves the list as it is. It is used where the order of the
  // entries is no part of the expectation.
  std::vector<std::string> v = TSTTexts(iList);
  std::sort(v.begin(), v.end());
  return v;
}

TEST_F(DocUtilTest, ChildDocumentsAreTheReferenceDocumentsAtEveryDepth) {
  ASSERT_NE(Open("Asm.CATProduct"), nullptr);
  CATListValCATUnicodeString Names{"stale"};
  ASSERT_EQ(TSTDocUtilAccess::ChildNames(m_xmap.File("Asm.CATProduct").c_str(), &Names), S_OK);
  // The unloaded instance has no document to name.
  EXPECT_EQ(Sorted(Names), (std::vector<std::string>{"Bolt.CATPart", "Nut.CATPart", "Sub.CATProduct"}));
  // The names from the call before are still in the list, so a size of 0 also shows that the list
  // is emptied for a document without children.
  ASSERT_EQ(TSTDocUtilAccess::ChildNames(m_xmap.File("Nut.CATPart").c_str(), &Names), S_OK);
  EXPECT_EQ(Names.Size(), 0);
  // The drawing has no product structure, and this test has not opened it, so there is nothing to
  // read children from.
  EXPECT_TRUE(FAILED(TSTDocUtilAccess::ChildNames(m_xmap.File("Asm.CATDrawing").c_str(), &Names)));
}

// The host lists the child documents of a linked document as links of their own; the repair
// drops those "Downstream" entries and nothing else.
TEST_F(DocUtilTest, LinkListsLoseTheChildDocumentsOfOtherLinkedDocuments) {
  // The repair learns the children of a link target from the session, so the linked documents have
  // to be loaded first.
  ASSERT_NE(Open("Asm.CATProduct"), nullptr);
  const std::string asm_ = m_xmap.File("Asm.CATProduct"), bolt = m_xmap.File("Bolt.CATPart");
  const std::string nut = m_xmap.File("Nut.CATPart"), sub = m_xmap.File("Sub.CATProduct");
  // In the row at depth two, Nut is a child of Sub, and Sub is a child of Asm, so only Asm is
  // left. In the row with Bolt listed twice, Bolt is a child just once, and both entries stay.
  struct Case {
    const char* what;
    std::vector<std::string> types, paths;
    std::vector<std::string> keptPaths;
  } cases[] = {
      {"a child of a linked product", {"Downstream", "Downstream"}, {asm_, bolt}, {asm_}},
      {"a child at depth two", {"Downstream", "Downstream", "Downstream"}, {nut, sub, asm_}, {asm_}},
      {"not Downstream", {"Downstream", "unknown"}, {asm_, bolt}, {asm_, bolt}},
      {"twice among the links, once a child", {"Downstream", "Downstream", "Downstream"}, {bolt, bolt, asm_},
       {bolt, bolt, asm_}},
      {"one entry", {"Downstream"}, {bolt}, {bolt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CATListValCATUnicodeString Types, Paths;
    for (size_t i = 0; i < c.paths.size(); ++i) {
      // Types and paths are filled by one index, so a row must give as many types as paths.
      Types.Append(c.types[i].c_str());
      Paths.Append(c.paths[i].c_str());
    }
    ASSERT_EQ(TSTDocUtilAccess::Fix(&Types, &Paths), S_OK);
    // The lists are compared unsorted, so the entries that are kept must also keep their order.
    EXPECT_EQ(TSTTexts(Paths), c.keptPaths);
    EXPECT_EQ(Types.Size(), Paths.Size());
  }

  // A linked document that is not in the session: nothing can be checked, nothing changes.
  CATListValCATUnicodeString Types{"Downstream", "Downstream"};
  CATListValCATUnicodeString Paths{asm_.c_str(), m_xmap.File("Elsewhere.CATPart").c_str()};
  // Asm.CATProduct alone could be checked, but one target that is not loaded makes the whole call
  // fail, and both paths stay.
  EXPECT_TRUE(FAILED(TSTDocUtilAccess::Fix(&Types, &Paths)));
  EXPECT_EQ(Paths.Size(), 2);
  CATListValCATUnicodeString Short{"Downstream"};
  EXPECT_THAT(TSTDocUtilAccess::Fix(&Short, &Paths), IsPreconditionFailure());
  EXPECT_THAT(TSTDocUtilAccess::Fix(nullptr, &Paths), IsPreconditionFailure());
}

TEST_F(DocUtilTest, TheListingFaultCanBeReproduced) {
  ASSERT_NE(Open("Asm.CATProduct"), nullptr);
  // One link grows to four: the assembly itself, its direct children Bolt and Sub, and Nut from
  // the level below. The unloaded Gone.1 adds no entry.
  CATListValCATUnicodeString Types{"Downstream"}, Paths{m_xmap.File("Asm.CATProduct").c_str()};
  ASSERT_EQ(TSTDocUtilAccess::Simulate(&Types, &Paths), S_OK);
  EXPECT_EQ(Sorted(Paths), (std::vector<std::string>{m_xmap.File("Asm.CATProduct"), m_xmap.File("Bolt.CATPart"),
                                                     m_xmap.File("Nut.CATPart"), m_xmap.File("Sub.CATProduct")}));
  EXPECT_EQ(TSTTexts(Types), std::vector<std::string>(4, "Downstream"));
  // And the repair takes it back out.
  ASSERT_EQ(TSTDocUtilAccess::Fix(&Types, &Paths), S_OK);
  // The three added entries are gone again and the starting list is back, so the two operations
  // undo each other for this assembly.
  EXPECT_EQ(TSTTexts(Paths), std::vector<std::string>{m_xmap.File("Asm.CATProduct")});

  CATListValCATUnicodeString NutTypes{"Downstream"}, NutPaths{m_xmap.File("Nut.CATPart").c_str()};
  ASSERT_EQ(TSTDocUtilAccess::Simulate(&NutTypes, &NutPaths), S_OK);
  // Nut.CATPart has no children, so nothing is added to its own entry.
  EXPECT_EQ(NutPaths.Size(), 1);
  CATListValCATUnicodeString NoTypes, NoPaths;
  // Two empty lists are valid input and give S_OK, whereas a null list is refused.
  EXPECT_EQ(TSTDocUtilAccess::Simulate(&NoTypes, &NoPaths), S_OK);
  EXPECT_THAT(TSTDocUtilAccess::Simulate(nullptr, &NoPaths), IsPreconditionFailure());
}

}  // namespace doc_util_tests
}  // namespace
