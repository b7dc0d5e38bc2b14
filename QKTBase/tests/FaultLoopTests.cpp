// Operations of the base library walked through every failure of the file layer: a failed
// step leaves a readable error, the state the user sees as it was, and no file behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATDialogDriver.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATFrmLayout.h"
#include "CATListOfCATUnicodeString.h"
#include "CATSession.h"
#include "FileTestSupport.h"
#include "PdmGraphTestSupport.h"
#include "QKTPdmGraphUtil.h"
#include "QKTXmlUtil.h"
#include "QKTDocUtil.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTProcessTest.h"
#include "TSTFaultLoop.h"
#include "TSTGlobalOnFrame.h"

namespace {
namespace fault_loop_tests {

using qkt_file_test::ExchangeMap;

// The entries below a folder with the content of each file.
std::string FolderPrintout(const std::string& iFolder) {
  // A name ending in a slash stands for a folder and is printed bare; a file is printed as
  // name=content. One changed byte, an extra temporary file or a vanished file therefore changes
  // the text, and two printouts can be compared as plain strings.
  std::string text;
  for (const std::string& name : TSTListFolderTree(iFolder))
    text += name + (name.back() == '/' ? std::string() : "=" + ReadTextFile(iFolder + "/" + name)) + "\n";
  return text;
}

// The list counts from 1. The bar after every entry keeps neighbours apart: "a" and "b" give
// "a|b|", while the single entry "ab" gives "ab|". An empty list gives an empty text.
std::string Joined(const CATListValCATUnicodeString& iList) {
  std::string text;
  for (int i = 1; i <= iList.Size(); ++i) text += iList[i].StdString() + "|";
  return text;
}

// The exchange map is a member, so googletest builds a new one with the fixture for each test.
class BaseFaultLoop : public QKTProcessTest {
 protected:
  ExchangeMap m_xmap;
};

TEST_F(BaseFaultLoop, RecordFileUpdate) {
  const char* const kRecord = "QKTDownloadedFiles.xml";
  // The record starts with one entry, in memory and on disk, so a failed update has an older state
  // to fall back to.
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::SetDownloadedFileInformation("Old.CATPart", "2024-01-01T00:00:00", "1", "1")));
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kRecord)));
  TSTFaultLoop loop;
  // Two steps form one operation: the entry is set first and written only if that succeeded. The
  // first failing result is the one returned.
  loop.operation = [&] {
    HRESULT hr = QKTGlobVarsUtil::SetDownloadedFileInformation("New.CATPart", "2024-02-02T00:00:00", "2", "2");
    if (SUCCEEDED(hr)) hr = QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kRecord);
    return hr;
  };
  // The record as the add-in reads it, and its file.
  loop.visibleState = [&] {
    CATListValCATUnicodeString names, dates;
    const HRESULT hr = QKTGlobVarsUtil::GetDownloadedFileInformation(&names, &dates, nullptr, nullptr);
    // The result code comes first, so a record that cannot be read differs from an empty one. With
    // the list in memory and the file in one text, a rollback of just one of the two is noticed.
    return std::to_string(hr) + ":" + Joined(names) + Joined(dates) + "\n" + FolderPrintout(m_xmap.Path());
  };
  loop.watchedFolders = {m_xmap.Path()};
  const TSTFaultLoopResult result = TSTRunFaultLoop(loop);
  EXPECT_TRUE(result.succeeded);
  // Without this check the loop could pass although no write fault was ever reached.
  EXPECT_TRUE(result.Met(CATFaultWriteFile));
  // Success of the operation is just a return code; the new name must also have arrived in the
  // file.
  EXPECT_NE(ReadTextFile(m_xmap.File(kRecord)).find("New.CATPart"), std::string::npos);
}

// iExtra goes behind the product element but inside the document, so Part("A") and Part("A", link)
// have the same part number and different bytes.
std::string Part(const std::string& iPartNumber, const std::string& iExtra = "") {
  return "<Document type=\"CATPart\" format=\"1\"><Product partNumber=\"" + iPartNumber + "\"/>" + iExtra +
         "</Document>";
}

// Adds a folder outside the exchange map. Members are destroyed after TearDown, so the layout is
// deleted while m_frame still exists.
class SaveFaultLoop : public BaseFaultLoop {
 protected:
  void SetUp() override { CATDialogDriver::SetMode(CATDialogDriver::Strict); }
  void TearDown() override {
    // googletest runs TearDown even after a failed assertion, so a box from any row of the test is
    // still reported.
    EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty()) << "unexpected message box";
    CATDialogDriver::SetMode(CATDialogDriver::Default);
    (void)Delete_Session("test");  // always succeeds
    CATFrmLayout::DeleteLayout();
  }
  TempFolder m_other;
  TSTFrameScope m_frame;
};

TEST_F(SaveFaultLoop, SavingADocumentIntoTheExchangeMap) {
  struct Row {
    const char* what;
    bool openedFromExMap;
    // The text is also the part number handed to Part: "A" makes the existing file the same
    // document as the one opened.
    const char* exMapFile;  // the file of the exchange map before the save ("": none)
  };
  const Row rows[] = {
      {"saved in place", true, "A"},
      {"saved as a new file of the exchange map", false, ""},
      {"saved over an older file of the same document", false, "A"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The lambdas hold pDoc by reference, so the operation and the state see whichever document
    // prepare opened last.
    CATDocument* pDoc = nullptr;
    TSTFaultLoop loop;
    // Puts session, files and document back to the start of the row. The session goes first, so
    // that the document is opened anew from the files written here.
    loop.prepare = [&] {
      (void)Delete_Session("test");  // always succeeds
      ::unlink(m_xmap.File("A.CATPart").c_str());
      if (*row.exMapFile) WriteTextFile(m_xmap.File("A.CATPart"), Part(row.exMapFile));
      const std::string from = row.openedFromExMap ? m_xmap.File("A.CATPart") : m_other.File("A.CATPart");
      // The link makes this file differ from a plain Part("A"). In the third row the printout thus
      // tells whether the older file was replaced or kept.
      if (!row.openedFromExMap) WriteTextFile(from, Part("A", "<Link kind=\"Downstream\" target=\"N.CATPart\"/>"));
      // The old pointer belonged to the deleted session and must not survive a failed open.
      pDoc = nullptr;
      // A failed assertion leaves just this lambda, not the whole test.
      ASSERT_EQ(CATDocumentServices::OpenDocument(from.c_str(), pDoc), S_OK);
      // The dirty mark lets the state tell a document that was really saved from one that was not.
      pDoc->SetDirty(TRUE);
    };
    loop.operation = [&] { return QKTDocUtil::SaveCatDocInExMap(pDoc); };
    loop.visibleState = [&] {
      return pDoc->StorageName().StdString() + (pDoc->IsDirty() ? " dirty" : " saved") + "\n" +
             FolderPrintout(m_xmap.Path()) + FolderPrintout(m_other.Path());
    };
    loop.watchedFolders = {m_xmap.Path(), m_other.Path()};
    const TSTFaultLoopResult result = TSTRunFaultLoop(loop);
    EXPECT_TRUE(result.succeeded);
    EXPECT_TRUE(result.Met(CATFaultWriteFile));
    // Also in the two rows opened from the other folder, the document must now point to its file
    // in the exchange map.
    EXPECT_EQ(pDoc->StorageName().StdString(), m_xmap.File("A.CATPart"));
  }
}

// The file data of CATIA file nodes after a merge: their PDM dates go into the record of
// downloaded files, which is written at the end.
class FileDataFaultLoop : public graphtest::GraphTest {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    BomSession();
  }
};

TEST_F(FileDataFaultLoop, RecordOfPdmDatesAfterAMerge) {
  const std::string exMap = m_ExMap;
  // The file must exist before its stamp is taken further down.
  ASSERT_TRUE(WriteTextFile(exMap + "/Bolt.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>"));
  // The node links the file name to the date that the record must show at the end.
  CATBaseUnknown_var spBolt =
      TSTGraphObj::Create("F1", "Model", {{"CatiaFileName", "Bolt.CATPart"}, {"QktLastUpdate", "2024-05-01"}});
  Register(spBolt);
  TSTGraphContOf(m_spCont)->m_ObjsToReturn = {spBolt};
  // The response is an empty element, so the expected date can come from the node alone.
  CATUnicodeString usXml("<response/>");
  CATIDOMDocument_var spResponse;
  ASSERT_EQ(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spResponse, 0), S_OK);
  CATUnicodeString usTime, usBytes;  // the file as its upload sent it
  ASSERT_EQ(QKTFileUtil::GetBytesStampOfFile((exMap + "/Bolt.CATPart").c_str(), &usTime, &usBytes), S_OK);
  // The stamp is taken from the unchanged file, so the file on disk still agrees with what counts
  // as sent.
  QKTGlobVarsUtil::SetStampsOfFilesSent({{(exMap + "/Bolt.CATPart").c_str(), usBytes}});
  TSTFaultLoop loop;
  loop.operation = [&] { return QKTPdmGraphUtil::UpdateCatiaFileAttrsFromPdm(spResponse, 1, 0); };
  loop.visibleState = [&] {
    CATListValCATUnicodeString names, dates;
    const HRESULT hr = QKTGlobVarsUtil::GetDownloadedFileInformation(&names, &dates, nullptr, nullptr);
    return std::to_string(hr) + ":" + Joined(names) + Joined(dates) + "\n" + FolderPrintout(exMap);
  };
  loop.watchedFolders = {exMap};
  const TSTFaultLoopResult result = TSTRunFaultLoop(loop);
  EXPECT_TRUE(result.succeeded);
  EXPECT_TRUE(result.Met(CATFaultWriteFile));
  EXPECT_NE(ReadTextFile(exMap + "/QKTDownloadedFiles.xml").find("2024-05-01"), std::string::npos);
}

}  // namespace fault_loop_tests
}  // namespace
