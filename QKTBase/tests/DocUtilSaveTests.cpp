// Saving documents into the exchange map, on real stand-in files in a temporary exchange map:
// the decision between Save, SaveAs and refusing, with the questions asked and the files that
// changed on disk; saving under other names and formats; new documents; the extension of the
// file a document is saved to.
#include <gmock/gmock.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "CATDialogDriver.h"
#include "CATDlgNotify.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATFaultSwitch.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATIEditor.h"
#include "CATIProduct.h"
#include "CATSession.h"
#include "FileTestSupport.h"
#include "QKTDocIdentity.h"
#include "QKTDocUtil.h"
#include "QKTFileUtil.h"
#include "QKTProcessTest.h"
#include "TSTGlobalOnFrame.h"

namespace {
namespace doc_util_save_tests {

using qkt_file_test::Exists;
using qkt_file_test::ExchangeMap;

std::string Part(const std::string& iPartNumber, const std::string& iExtra = "") {
  return "<Document type=\"CATPart\" format=\"1\"><Product partNumber=\"" + iPartNumber + "\"/>" + iExtra +
         "</Document>";
}

class DocSaveTest : public QKTProcessTest {
 public:
  std::string X(const std::string& iName) const { return m_xmap.File(iName); }
  std::string Elsewhere(const std::string& iName) const { return m_other.File(iName); }

 protected:
  void SetUp() override {
    CATDialogDriver::SetMode(CATDialogDriver::Strict);
  }
  void TearDown() override {
    EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty()) << "unexpected message box";
    EXPECT_EQ(CATDialogDriver::GetQueuedAnswerCount(), 0) << "a scripted answer was not used";
    CATDialogDriver::Reset();
    CATDialogDriver::SetMode(CATDialogDriver::Default);
    (void)Delete_Session("test");  // always succeeds
    CATFrmLayout::DeleteLayout();
  }

 public:
  static CATDocument* Open(const std::string& iPath) {
    CATDocument* pDoc = nullptr;
    const HRESULT hr = CATDocumentServices::OpenDocument(iPath.c_str(), pDoc);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return pDoc;
  }
 protected:
  static std::vector<std::string> CouldNotBeSaved() {
    std::vector<std::string> names;
    for (const TSTInfoListEntry& e : TSTGlobalOnFrame::s_Entries)
      if (e.operation == "AddDocumentCouldNotBeSavedInfo") names.push_back(e.text);
    return names;
  }

  ExchangeMap m_xmap;
  TempFolder m_other;
  TSTFrameScope m_frame;
};

// One row per case of the save decision: what is in the session and on disk, the answer to
// the one question (0: none expected), whether the save succeeds, and which files changed.
TEST_F(DocSaveTest, SaveDecisionTable) {
  struct Row {
    const char* what;
    // Prepares disk and session; returns the document to save.
    std::function<CATDocument*(DocSaveTest&)> setUp;
    int answer;
    bool saved;
    bool exMapFileChanged;   // A.CATPart in the exchange map
    bool otherFileChanged;   // A.CATPart in the other folder (when there is one)
  };
  const Row rows[] = {
      {"opened from the exchange map: Save in place",
       [](DocSaveTest& t) {
         WriteTextFile(t.X("A.CATPart"), Part("A"));
         return Open(t.X("A.CATPart"));
       },
       0, true, true, false},
      {"its file changed on disk since it was opened, the user keeps the file",
       [](DocSaveTest& t) {
         WriteTextFile(t.X("A.CATPart"), Part("A"));
         CATDocument* pDoc = Open(t.X("A.CATPart"));
         WriteTextFile(t.X("A.CATPart"), Part("A", "<Link kind=\"Downstream\" target=\"Other.CATPart\"/>"));
         return pDoc;
       },
       CATDlgNfyAnswerNo, false, false, false},
      {"its file changed on disk since it was opened, the user saves over it",
       [](DocSaveTest& t) {
         WriteTextFile(t.X("A.CATPart"), Part("A"));
         CATDocument* pDoc = Open(t.X("A.CATPart"));
         WriteTextFile(t.X("A.CATPart"), Part("A", "<Link kind=\"Downstream\" target=\"Other.CATPart\"/>"));
         return pDoc;
       },
       CATDlgNfyAnswerYes, true, true, false},
      {"opened from elsewhere, nothing in the exchange map: SaveAs",
       [](DocSaveTest& t) {
         WriteTextFile(t.Elsewhere("A.CATPart"), Part("A"));
         return Open(t.Elsewhere("A.CATPart"));
       },
       0, true, true, false},
      {"opened from elsewhere, the exchange map holds an older file of the same document",
       [](DocSaveTest& t) {
         WriteTextFile(t.Elsewhere("A.CATPart"), Part("A", "<Link kind=\"Downstream\" target=\"New.CATPart\"/>"));
         WriteTextFile(t.X("A.CATPart"), Part("A"));
         return Open(t.Elsewhere("A.CATPart"));
       },
       0, true, true, false},
      {"opened from elsewhere, the exchange map holds another document of that name",
       [](DocSaveTest& t) {
         WriteTextFile(t.Elsewhere("A.CATPart"), Part("A"));
         WriteTextFile(t.X("A.CATPart"), Part("SOMETHING-ELSE"));
         return Open(t.Elsewhere("A.CATPart"));
       },
       0, false, false, false},
      {"opened from elsewhere, the exchange map file is not a document at all",
       [](DocSaveTest& t) {
         WriteTextFile(t.Elsewhere("A.CATPart"), Part("A"));
         WriteTextFile(t.X("A.CATPart"), "local notes, not a part");
         return Open(t.Elsewhere("A.CATPart"));
       },
       0, false, false, false},
      {"the exchange map file is open as another document of the session",
       [](DocSaveTest& t) {
         WriteTextFile(t.Elsewhere("A.CATPart"), Part("A"));
         WriteTextFile(t.X("A.CATPart"), Part("A"));
         (void)Open(t.X("A.CATPart"));
         return Open(t.Elsewhere("A.CATPart"));
       },
       0, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TSTGlobalOnFrame::s_Entries.clear();
    CATDocument* pDoc = row.setUp(*this);
    ASSERT_NE(pDoc, nullptr);
    pDoc->SetDirty(TRUE);
    const std::string xBefore = Exists(X("A.CATPart")) ? ReadTextFile(X("A.CATPart")) : "<none>";
    const std::string oBefore = Exists(Elsewhere("A.CATPart")) ? ReadTextFile(Elsewhere("A.CATPart")) : "<none>";
    if (row.answer) CATDialogDriver::QueueAnswer(row.answer);
    const size_t boxes = CATDialogDriver::GetShownBoxes().size();

    const HRESULT hr = QKTDocUtil::SaveCatDocInExMap(pDoc);
    if (row.saved) {
      EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
      EXPECT_EQ(pDoc->StorageName().StdString(), X("A.CATPart"));
      EXPECT_FALSE(pDoc->IsDirty());
      EXPECT_TRUE(CouldNotBeSaved().empty());
    } else if (row.answer == CATDlgNfyAnswerNo) {
      // The user's own choice: told as such, not listed as a document that could not be saved.
      EXPECT_THAT(hr, FailsWithMessageId("HResultFailedERR_1001"));
      EXPECT_TRUE(CouldNotBeSaved().empty());
      EXPECT_THAT(TSTGlobalOnFrame::Texts("AddMessageToInfoListDialog"),
                  ::testing::ElementsAre("\"A.CATPart\" was not saved, as you chose: its file \"" + X("A.CATPart") +
                                         "\" was changed on disk, and you kept that file rather than save the document "
                                         "over it. The document's own changes are still open in this session, unsaved, "
                                         "and nothing that needed them saved was done."));
    } else {
      EXPECT_THAT(hr, FailsWithMessageId("HResultFailedERR_1001"));
      EXPECT_EQ(CouldNotBeSaved(), std::vector<std::string>{"A.CATPart"});
    }
    EXPECT_EQ(row.answer ? 1u : 0u, CATDialogDriver::GetShownBoxes().size() - boxes);
    const std::string xAfter = Exists(X("A.CATPart")) ? ReadTextFile(X("A.CATPart")) : "<none>";
    const std::string oAfter = Exists(Elsewhere("A.CATPart")) ? ReadTextFile(Elsewhere("A.CATPart")) : "<none>";
    EXPECT_EQ(row.exMapFileChanged, xAfter != xBefore);
    EXPECT_EQ(row.otherFileChanged, oAfter != oBefore);
    // The document is never left locked: it can leave the session.
    EXPECT_EQ(pDoc->GetLockCount(), 0);
    (void)Delete_Session("test");  // next row starts with an empty session
    ::unlink(X("A.CATPart").c_str());
    ::unlink(Elsewhere("A.CATPart").c_str());
  }
}

// A save the system refuses or the target's owner forbids: the document is named as not saved
// and the information list gives the reason with the file; the file on disk and the document
// stay as they were. A save the user refused gives no reason.
TEST_F(DocSaveTest, AFailedSaveTellsTheSystemsReason) {
  struct Case {
    const char* what;
    std::function<CATDocument*(DocSaveTest&)> setUp;
    int failingWrite;  // the guarded call that fails (0: none), with errno EACCES
    const char* reason;  // "" none
  } cases[] = {
      {"saved in place, the write is refused",
       [](DocSaveTest& t) {
         WriteTextFile(t.X("A.CATPart"), Part("A"));
         return Open(t.X("A.CATPart"));
       },
       1, "Permission denied"},
      {"saved from elsewhere, a folder stands at the target",
       [](DocSaveTest& t) {
         WriteTextFile(t.Elsewhere("A.CATPart"), Part("A"));
         ::mkdir(t.X("A.CATPart").c_str(), 0700);
         return Open(t.Elsewhere("A.CATPart"));
       },
       0, "Is a directory"},
      {"the exchange map holds another document of that name",
       [](DocSaveTest& t) {
         WriteTextFile(t.Elsewhere("A.CATPart"), Part("A"));
         WriteTextFile(t.X("A.CATPart"), Part("SOMETHING-ELSE"));
         return Open(t.Elsewhere("A.CATPart"));
       },
       0, "the file there holds another document, which is left as it is"},
      {"the exchange map file is another open document's",
       [](DocSaveTest& t) {
         WriteTextFile(t.Elsewhere("A.CATPart"), Part("A"));
         WriteTextFile(t.X("A.CATPart"), Part("A"));
         EXPECT_NE(Open(t.X("A.CATPart")), nullptr);
         return Open(t.Elsewhere("A.CATPart"));
       },
       0, "the file belongs to the document \"A.CATPart\", which is open in this session"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSTGlobalOnFrame::s_Entries.clear();
    CATDocument* pDoc = c.setUp(*this);
    ASSERT_NE(pDoc, nullptr);
    pDoc->SetDirty(TRUE);
    const CATUnicodeString usStorage = pDoc->StorageName();
    HRESULT hr = S_OK;
    {
      CATFaultScope fault(c.failingWrite, EACCES);
      hr = QKTDocUtil::SaveCatDocInExMap(pDoc);
    }
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(CouldNotBeSaved(), std::vector<std::string>{"A.CATPart"});
    std::vector<std::string> messages;
    for (const TSTInfoListEntry& e : TSTGlobalOnFrame::s_Entries)
      if (e.operation == "AddMessageToInfoListDialog") messages.push_back(e.text);
    if (*c.reason)
      EXPECT_EQ(messages, std::vector<std::string>{"Saving the document \"" + X("A.CATPart") + "\" failed: " + c.reason + "."});
    else
      EXPECT_TRUE(messages.empty());
    EXPECT_EQ(pDoc->StorageName(), usStorage);
    EXPECT_TRUE(pDoc->IsDirty());
    EXPECT_EQ(pDoc->GetLockCount(), 0);
    (void)Delete_Session("test");
    ::unlink(X("A.CATPart").c_str());
    ::rmdir(X("A.CATPart").c_str());
    ::unlink(Elsewhere("A.CATPart").c_str());
  }
}

// A new file whose target another program writes between the check that finds it free and the
// write (the host's fault switch acts just before the first file write): that program's file
// stays as it is, the save is refused and reported, no temporary file is left, and the document
// lives where it lived. With the target free throughout, the same save writes it.
TEST_F(DocSaveTest, AFileAnotherProgramWritesAtANewFilesTargetMeanwhileIsNeverOverwritten) {
  ASSERT_TRUE(WriteTextFile(Elsewhere("A.CATPart"), Part("A")));
  CATDocument* pDoc = Open(Elsewhere("A.CATPart"));
  ASSERT_NE(pDoc, nullptr);
  pDoc->SetDirty(TRUE);
  struct Foreign {
    std::string path, text;
  } foreign{X("A-DUPLICATE.CATPart"), Part("A-DUPLICATE", "<Link kind=\"Downstream\" target=\"Other.CATPart\"/>")};
  HRESULT hr = S_OK;
  {
    CATFaultActBefore(
        1, [](void* p) { EXPECT_TRUE(WriteTextFile(static_cast<Foreign*>(p)->path, static_cast<Foreign*>(p)->text)); },
        &foreign);
    hr = QKTDocUtil::SaveCatDocInExMapAsNewFile(pDoc, "A-DUPLICATE.CATPart");
    EXPECT_TRUE(CATFaultFired());
    CATFaultDisarm();
  }
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(ReadTextFile(foreign.path), foreign.text);
  EXPECT_EQ(CouldNotBeSaved(), std::vector<std::string>{"A-DUPLICATE.CATPart"});
  std::vector<std::string> messages;
  for (const TSTInfoListEntry& e : TSTGlobalOnFrame::s_Entries)
    if (e.operation == "AddMessageToInfoListDialog") messages.push_back(e.text);
  EXPECT_EQ(messages, std::vector<std::string>{"Saving the document \"" + foreign.path +
                                               "\" failed: the file there holds another document, which is left as it is."});
  EXPECT_EQ(pDoc->StorageName().StdString(), Elsewhere("A.CATPart"));
  EXPECT_TRUE(pDoc->IsDirty());
  EXPECT_EQ(pDoc->GetLockCount(), 0);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(m_xmap.Path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"A-DUPLICATE.CATPart"});

  ASSERT_EQ(QKTDocUtil::SaveCatDocInExMapAsNewFile(pDoc, "B-DUPLICATE.CATPart"), S_OK);
  EXPECT_EQ(pDoc->StorageName().StdString(), X("B-DUPLICATE.CATPart"));
  EXPECT_FALSE(pDoc->IsDirty());
  EXPECT_FALSE(pDoc->FileChangedOnDisk());
  EXPECT_NE(ReadTextFile(X("B-DUPLICATE.CATPart")).find("partNumber=\"A\""), std::string::npos);
}

TEST_F(DocSaveTest, ReadOnlyStateAndLocksAreKept) {
  WriteTextFile(X("A.CATPart"), Part("A"));
  WriteTextFile(Elsewhere("B.CATPart"), Part("B"));
  CATDocument* pA = Open(X("A.CATPart"));
  CATDocument* pB = Open(Elsewhere("B.CATPart"));
  ASSERT_TRUE(pA && pB);
  pA->SetReadOnly(TRUE);
  ASSERT_EQ(CATLockDocument(*pB), S_OK);
  ASSERT_EQ(QKTDocUtil::SaveCatDocInExMap(pA), S_OK);
  EXPECT_TRUE(pA->IsReadOnly());
  ASSERT_EQ(QKTDocUtil::SaveCatDocInExMap(pB), S_OK);
  EXPECT_FALSE(pB->IsReadOnly());
  EXPECT_EQ(pB->GetLockCount(), 1);
  EXPECT_TRUE(Exists(X("B.CATPart")));

  // A refused save keeps them too.
  WriteTextFile(Elsewhere("C.CATPart"), Part("C"));
  WriteTextFile(X("C.CATPart"), Part("NOT-C"));
  CATDocument* pC = Open(Elsewhere("C.CATPart"));
  pC->SetReadOnly(TRUE);
  EXPECT_TRUE(FAILED(QKTDocUtil::SaveCatDocInExMap(pC)));
  EXPECT_TRUE(pC->IsReadOnly());
  EXPECT_EQ(pC->GetLockCount(), 0);
}

TEST_F(DocSaveTest, SavingUnderOtherNamesAndFormats) {
  WriteTextFile(Elsewhere("A.CATDrawing"),
                "<Document type=\"CATDrawing\" format=\"1\"><Drawing><Sheet name=\"Sheet.1\"/></Drawing></Document>");
  CATDocument* pDrw = Open(Elsewhere("A.CATDrawing"));
  ASSERT_NE(pDrw, nullptr);
  struct Case {
    const char* fileName;
    const char* format;
    const char* suffix;
    const char* written;  // file of the exchange map that appears
  } cases[] = {
      {"", "pdf", "_sheet", "A_sheet.pdf"},
      {"", "cgm", "", "A.cgm"},
      {"Given.pdf", "pdf", "_ignored", "Given.pdf"},
      {"/some/folder/Copy", "", "", "Copy.CATDrawing"},  // the folder is dropped, the type added
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    CATUnicodeString usSaved("before");
    const HRESULT hr = QKTDocUtil::SaveCatDocInExMapAs(pDrw, c.fileName, c.format, c.suffix, &usSaved, FALSE);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_TRUE(Exists(X(c.written)));
    // A derived format leaves the document where it is.
    EXPECT_EQ(usSaved.StdString(), std::string(c.format).empty() ? c.written : "A.CATDrawing");
  }
  EXPECT_EQ(pDrw->StorageName().StdString(), X("Copy.CATDrawing"));

  // Empty name and format: saved under its own name.
  ASSERT_EQ(QKTDocUtil::SaveCatDocInExMapAs(pDrw, "", "", "", nullptr, FALSE), S_OK);
  // Formats are exact; a derived name needs an extension to replace.
  EXPECT_THAT(QKTDocUtil::SaveCatDocInExMapAs(pDrw, "", "PDF", "", nullptr, FALSE), IsPreconditionFailure());
  EXPECT_THAT(QKTDocUtil::SaveCatDocInExMapAs(nullptr, "", "", "", nullptr, FALSE), IsPreconditionFailure());

  // Save As New gives the document a new identity at the new place.
  const CATUnicodeString usIdentifier = pDrw->GetIdentifier();
  ASSERT_EQ(QKTDocUtil::SaveCatDocInExMapAs(pDrw, "Fresh.CATDrawing", "", "", nullptr, TRUE), S_OK);
  EXPECT_NE(pDrw->GetIdentifier(), usIdentifier);
  EXPECT_EQ(pDrw->StorageName().StdString(), X("Fresh.CATDrawing"));
}

// A derived copy replaces an earlier export at its target, but never a file that holds a
// document: that one is refused, reported and left as it was.
TEST_F(DocSaveTest, ADerivedCopyNeverReplacesADocument) {
  WriteTextFile(Elsewhere("A.CATDrawing"),
                "<Document type=\"CATDrawing\" format=\"1\"><Drawing><Sheet name=\"Sheet.1\"/></Drawing></Document>");
  CATDocument* pDrw = Open(Elsewhere("A.CATDrawing"));
  ASSERT_NE(pDrw, nullptr);
  struct Case {
    const char* what;
    std::string before;  // the target's content before the save
    bool saved;
  } cases[] = {
      {"an earlier export", "an earlier export\n", true},
      {"a part saved under that name", Part("A_sheet"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSTGlobalOnFrame::s_Entries.clear();
    ASSERT_TRUE(WriteTextFile(X("A_sheet.pdf"), c.before));
    const HRESULT hr = QKTDocUtil::SaveCatDocInExMapAs(pDrw, "", "pdf", "_sheet", nullptr, FALSE);
    EXPECT_EQ(SUCCEEDED(hr), c.saved) << AttachedMessage(hr);
    EXPECT_EQ(ReadTextFile(X("A_sheet.pdf")) == c.before, !c.saved);
    EXPECT_EQ(CouldNotBeSaved(), c.saved ? std::vector<std::string>() : std::vector<std::string>{"A_sheet.pdf"});
    EXPECT_EQ(pDrw->GetLockCount(), 0);
  }
}

TEST_F(DocSaveTest, SavingByPathToleratesADocumentThatLeftTheSession) {
  WriteTextFile(X("A.CATPart"), Part("A"));
  CATDocument* pDoc = Open(X("A.CATPart"));
  pDoc->SetDirty(TRUE);
  EXPECT_EQ(QKTDocUtil::SaveCatDocInExMap(CATUnicodeString(X("A.CATPart").c_str())), S_OK);
  EXPECT_FALSE(pDoc->IsDirty());
  ASSERT_EQ(CATDocumentServices::Remove(*pDoc), S_OK);
  EXPECT_EQ(QKTDocUtil::SaveCatDocInExMap(CATUnicodeString(X("A.CATPart").c_str())), S_OK);
  const HRESULT hrGone = QKTDocUtil::SaveCatDocInExMap(CATUnicodeString(Elsewhere("Gone.CATPart").c_str()));
  EXPECT_THAT(hrGone, FailsWithMessageId("QKTMessageUtil.PsnNodeRefDocNotFound_1032"));
  EXPECT_NE(AttachedMessage(hrGone).find("Gone.CATPart"), std::string::npos) << AttachedMessage(hrGone);
  EXPECT_THAT(QKTDocUtil::SaveCatDocInExMap(static_cast<CATDocument*>(nullptr)), IsPreconditionFailure());
}

TEST_F(DocSaveTest, ANewDocumentIsSavedIntoTheExchangeMap) {
  CATIEditor_var spEditor;
  CATDocument* pDoc = nullptr;
  HRESULT hr = QKTDocUtil::CreateNewCatiaDocumentInExMap("CATPart", "NewPart", nullptr, &spEditor, &pDoc);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  ASSERT_NE(pDoc, nullptr);
  EXPECT_EQ(pDoc->StorageName().StdString(), X("NewPart.CATPart"));
  EXPECT_TRUE(Exists(X("NewPart.CATPart")));
  ASSERT_TRUE(!!spEditor);
  EXPECT_EQ(spEditor->GetEditor()->GetDocument(), pDoc);
  // Without outputs it still saves; an unknown type fails before anything is written.
  ASSERT_EQ(QKTDocUtil::CreateNewCatiaDocumentInExMap("CATDrawing", "D.CATDrawing", nullptr, nullptr, nullptr), S_OK);
  EXPECT_TRUE(Exists(X("D.CATDrawing")));
  EXPECT_TRUE(FAILED(QKTDocUtil::CreateNewCatiaDocumentInExMap("Sketch", "S", nullptr, nullptr, nullptr)));
}

TEST_F(DocSaveTest, TheSavedFileCarriesTheDocumentType) {
  CATDocument* pDoc = nullptr;
  ASSERT_EQ(CATDocumentServices::New("Part", pDoc), S_OK);
  CATIProduct_var spRoot;
  ASSERT_EQ(QKTDocUtil::GetDocumentRootProduct(*pDoc, &spRoot), S_OK);
  ASSERT_EQ(spRoot->SetPartNumber("P1"), S_OK);
  struct Case {
    const char* path;
    const char* type;
    const char* result;
  } cases[] = {
      {"/xy/Part1", "CATPart", "/xy/Part1.CATPart"},
      {"/xy/Part1.CATPart", "CATPart", "/xy/Part1.CATPart"},
      {"P1", "CATPart", "P1.CATPart"},          // shorter than the extension: only as the part number
      {"P2", "CATPart", "P2"},
      {"/xyz/P1", "", "/xyz/P1.CATPart"},      // the document's own type
      {"/x/Drw", "pdf", "/x/Drw.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CATUnicodeString usPath(c.path);
    ASSERT_EQ(QKTFileUtil::AddFileExtensionIfNecessary(pDoc, &usPath, c.type), S_OK);
    EXPECT_EQ(usPath, c.result);
  }
  CATUnicodeString usPath("x");
  EXPECT_THAT(QKTFileUtil::AddFileExtensionIfNecessary(nullptr, &usPath, "CATPart"), IsPreconditionFailure());
  EXPECT_THAT(QKTFileUtil::AddFileExtensionIfNecessary(pDoc, nullptr, "CATPart"), IsPreconditionFailure());
}

// One decision ties a document to an item: file names compared as the exchange map's volume
// compares them (this folder keeps case, as the probe finds; QKT_XMAP_IGNORES_CASE says a volume
// ignores it), part numbers and keys. One table, read on both kinds of volume.
TEST_F(DocSaveTest, ADocumentIsTiedToAnItemByItsFileItsNumberAndTheItemsKey) {
  using Tie = QKTDocIdentity::Tie;
  struct Case {
    QKTDocIdentity::Of a, b;
    Tie keepsCase, ignoresCase;
  } cases[] = {
      {{"P-300.CATPart", "P-300", ""}, {"P-300.CATPart", "P-300", "D-300"}, Tie::kOne, Tie::kOne},
      // a save-as copy whose name differs in case only carries the item's number
      {{"p-300.CATPart", "P-300", ""}, {"P-300.CATPart", "P-300", "D-300"}, Tie::kConflict, Tie::kOne},
      {{"Housing-ribbed.CATPart", "P-300", ""}, {"P-300.CATPart", "P-300", "D-300"}, Tie::kConflict, Tie::kConflict},
      // two PDM files whose names differ in case only
      {{"Washer.CATPart", "P-305", "D-305"}, {"WASHER.CATPart", "P-306", "D-306"}, Tie::kUnrelated, Tie::kConflict},
      {{"Washer.CATPart", "", "D-305"}, {"WASHER.CATPart", "", "D-305"}, Tie::kConflict, Tie::kOne},
      {{"NEW-1.CATPart", "NEW-2", ""}, {"NEW-2.CATPart", "NEW-2", ""}, Tie::kConflict, Tie::kConflict},
      {{"NEW-1.CATPart", "", ""}, {"NEW-2.CATPart", "", ""}, Tie::kUnrelated, Tie::kUnrelated},
  };
  for (const bool ignoresCase : {false, true}) {
    std::unique_ptr<ScopedEnv> said;
    if (ignoresCase) said = std::make_unique<ScopedEnv>("QKT_XMAP_IGNORES_CASE", "1");
    EXPECT_EQ(QKTDocIdentity::ExMapIgnoresCase(), ignoresCase);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.a.usFileName + " / " + c.b.usFileName + (ignoresCase ? " ignoring case" : " keeping case"));
      EXPECT_EQ(QKTDocIdentity::Compare(c.a, c.b), ignoresCase ? c.ignoresCase : c.keepsCase);
      EXPECT_EQ(QKTDocIdentity::Compare(c.b, c.a), ignoresCase ? c.ignoresCase : c.keepsCase);
    }
    EXPECT_EQ(QKTDocIdentity::SameExMapPath(X("p-300.CATPart").c_str(), X("P-300.CATPart").c_str()), ignoresCase);
    EXPECT_FALSE(QKTDocIdentity::SameExMapPath(X("P-300.CATPart").c_str(), Elsewhere("P-300.CATPart").c_str()));
  }
  // The probe leaves nothing behind in the exchange map.
  EXPECT_TRUE(std::filesystem::is_empty(m_xmap.Path()));
}

// A document under another name than its item's file (a copy of the bolt carrying P-301 beside
// the item's P-301.CATPart) is the item's own document renamed only while nothing stands at the
// item's file: neither anything on disk under that name, whatever it holds, nor another document
// of the session living there (its file gone or replaced on disk since).
TEST_F(DocSaveTest, ADocumentIsTheItemsRenamedOnlyWhileNothingStandsAtTheItemsFile) {
  struct Case {
    const char* what;
    std::function<void(DocSaveTest&)> arrange;
    bool renamed;
  } cases[] = {
      {"nothing under the item's name", [](DocSaveTest&) {}, true},
      {"the item's file beside the copy",
       [](DocSaveTest& t) { ASSERT_TRUE(WriteTextFile(t.X("P-301.CATPart"), Part("P-301"))); }, false},
      {"another part's file put in the item's file's place",
       [](DocSaveTest& t) { ASSERT_TRUE(WriteTextFile(t.X("P-301.CATPart"), Part("P-300"))); }, false},
      {"a folder under the item's name: no document there, the save says it cannot write",
       [](DocSaveTest& t) { ASSERT_TRUE(std::filesystem::create_directory(t.X("P-301.CATPart"))); }, true},
      {"a link under the item's name",
       [](DocSaveTest& t) { ASSERT_EQ(::symlink("elsewhere.CATPart", t.X("P-301.CATPart").c_str()), 0); }, false},
      {"the item's document open in the session, its file gone from disk",
       [](DocSaveTest& t) {
         ASSERT_TRUE(WriteTextFile(t.X("P-301.CATPart"), Part("P-301")));
         ASSERT_NE(Open(t.X("P-301.CATPart")), nullptr);
         ASSERT_EQ(::unlink(t.X("P-301.CATPart").c_str()), 0);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteTextFile(X("P-301-saved3.CATPart"), Part("P-301")));
    CATDocument* pCopy = Open(X("P-301-saved3.CATPart"));
    ASSERT_NE(pCopy, nullptr);
    c.arrange(*this);
    EXPECT_EQ(QKTDocIdentity::RenamedFromItemsFile(pCopy, X("P-301.CATPart").c_str()), c.renamed);
    (void)Delete_Session("test");  // next row starts with an empty session
    std::filesystem::remove_all(X("P-301.CATPart"));
    std::filesystem::remove_all(X("P-301-saved3.CATPart"));
  }
}

}  // namespace doc_util_save_tests
}  // namespace
