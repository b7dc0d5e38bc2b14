// The files of one upload: which values may travel in the transfer list, the design tables sent
// once per (file name, PDM object), and the names of the files derived from drawings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIDftDocumentServices.h"
#include "CATIDrawing.h"
#include "QKTGlobVarsUtil.h"
#include "QKTProcessTest.h"
#include "QKTUpdateUtil.h"
#include "QKTUploadTransferList.h"
#include "TSTSchema.h"
#include "TSTTexts.h"

namespace {

// The lines the transceiver reads, as the communication writes them from the five lists.
std::string Records(const QKTUploadTransferList& iList) {
  std::string records;
  for (int i = 1; i <= iList.Size(); i++)
    records += std::string(iList.PdmKeys()[i].ConvertToChar()) + "|" + iList.FileNames()[i].ConvertToChar() + "|" +
               iList.ExMapFilePaths()[i].ConvertToChar() + "|" + iList.CreateNewVersions()[i].ConvertToChar() + "|" +
               iList.NewVersions()[i].ConvertToChar() + "\n";
  return records;
}

class UploadTransferTest : public QKTProcessTest {};

// A file whose values cannot travel in one line of the list, or whose path is not a file of
// the exchange map, is kept out and reported by name; the others go in unchanged.
TEST_F(UploadTransferTest, OnlyFilesWhoseValuesCanTravelAreSent) {
  const std::string nul("K\0X", 3);
  const struct {
    const char* name;
    CATUnicodeString key, info, path, cnv, nv;
    bool sent;
  } cases[] = {
      {"plain", "K-1", "FO-1", "/x/exmap/P-1.CATPart", "-", "false", true},
      {"non-ASCII name", "K-2", "FO-2", "/x/exmap/Bügel.CATPart", "true", "false", true},
      {"bar in the key", "K|3", "FO-3", "/x/exmap/P-3.CATPart", "-", "false", false},
      {"bar in the file id", "K-4", "FO|4", "/x/exmap/P-4.CATPart", "-", "false", false},
      {"line feed in the path", "K-5", "FO-5", "/x/exmap/P\n5.CATPart", "-", "false", false},
      {"carriage return in a flag", "K-6", "FO-6", "/x/exmap/P-6.CATPart", "-\r", "false", false},
      {"NUL inside the key", CATUnicodeString(nul), "FO-7", "/x/exmap/P-7.CATPart", "-", "false", false},
      {"path outside the exchange map", "K-8", "FO-8", "/x/other/P-8.CATPart", "-", "false", false},
      {"path climbing out", "K-9", "FO-9", "/x/exmap/../P-9.CATPart", "-", "false", false},
      {"path in a sub-folder", "K-10", "FO-10", "/x/exmap/sub/P-10.CATPart", "-", "false", false},
      {"the exchange map itself", "K-11", "FO-11", "/x/exmap/", "-", "false", false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    QKTUploadTransferList List("/x/exmap");
    const HRESULT hr = List.Append(row.key, row.info, row.path, row.cnv, row.nv, "the file");
    EXPECT_EQ(hr, row.sent ? S_OK : S_FALSE);
    EXPECT_EQ(List.Size(), row.sent ? 1 : 0);
    EXPECT_EQ(TSTTexts(List.FailedFileNames()),
              row.sent ? std::vector<std::string>() : std::vector<std::string>{"the file"});
    EXPECT_EQ(List.FailureTexts().Size(), row.sent ? 0 : 1);
    if (row.sent) {
      EXPECT_EQ(Records(List), std::string(row.key.ConvertToChar()) + "|" + row.info.ConvertToChar() + "|" +
                                   row.path.ConvertToChar() + "|" + row.cnv.ConvertToChar() + "|" +
                                   row.nv.ConvertToChar() + "\n");
    }
  }
}

// A file kept out does not shift the others: the lists stay parallel and in order.
TEST_F(UploadTransferTest, KeptOutFileLeavesTheOthersInOrder) {
  QKTUploadTransferList List("/x/exmap/");
  List.Append("K-1", "FO-1", "/x/exmap/A.CATPart", "-", "false", "A.CATPart");
  List.Append("K|2", "FO-2", "/x/exmap/B.CATPart", "-", "false", "B.CATPart");
  List.Append("K-3", "D-B-1.cgm", "/x/exmap/D-B-1.cgm", "true", "false", "D-B-1.cgm");
  EXPECT_EQ(Records(List), "K-1|FO-1|/x/exmap/A.CATPart|-|false\nK-3|D-B-1.cgm|/x/exmap/D-B-1.cgm|true|false\n");
  EXPECT_EQ(TSTTexts(List.FailedFileNames()), std::vector<std::string>{"B.CATPart"});
}

// Design tables: a pair met again goes once, a file name claimed by two PDM objects not at all
// (reported with both objects), the rest in the order their file names were first met. One PDM
// object given two file names cannot be sent at all: the upload task ends on it.
TEST_F(UploadTransferTest, DesignTablesGoOncePerPairAndConflictsAreLeftOut) {
  const struct {
    const char* name;
    std::vector<std::pair<const char*, const char*>> tables;  // (file name, PDM object) in entry order
    std::vector<std::string> files, objects, conflicts;
    bool objectWithTwoFileNames;
  } cases[] = {
      {"one table", {{"T1.xls", "DT-1"}}, {"T1.xls"}, {"DT-1"}, {}, false},
      {"shared by two entries", {{"T1.xls", "DT-1"}, {"T2.xls", "DT-2"}, {"T1.xls", "DT-1"}},
       {"T1.xls", "T2.xls"}, {"DT-1", "DT-2"}, {}, false},
      {"one file name, two objects", {{"T1.xls", "DT-1"}, {"T2.xls", "DT-2"}, {"T1.xls", "DT-9"}},
       {"T2.xls"}, {"DT-2"}, {"T1.xls:DT-1:DT-9"}, false},
      {"one object, two file names", {{"T1.xls", "DT-1"}, {"T3.xls", "DT-1"}},
       {"T1.xls", "T3.xls"}, {"DT-1", "DT-1"}, {}, true},
      {"one object, two file names, met apart", {{"T1.xls", "DT-1"}, {"T2.xls", "DT-2"}, {"T1.xls", "DT-1"},
       {"T4.xls", "DT-1"}}, {"T1.xls", "T2.xls", "T4.xls"}, {"DT-1", "DT-2", "DT-1"}, {}, true},
      {"a third object after a conflict", {{"T1.xls", "DT-1"}, {"T1.xls", "DT-2"}, {"T1.xls", "DT-3"}},
       {}, {}, {"T1.xls:DT-1:DT-2"}, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    QKTUploadDesignTables Tables;
    for (const auto& table : row.tables) Tables.Add(table.first, table.second);
    CATListValCATUnicodeString Files, Objects;
    Tables.GetPairs(&Files, &Objects);
    EXPECT_EQ(TSTTexts(Files), row.files);
    EXPECT_EQ(TSTTexts(Objects), row.objects);
    std::vector<std::string> conflicts;
    for (const auto& conflict : Tables.GetConflicts())
      conflicts.push_back(std::string(conflict.m_usFileName.ConvertToChar()) + ":" +
                          conflict.m_usFirstObject.ConvertToChar() + ":" + conflict.m_usSecondObject.ConvertToChar());
    EXPECT_EQ(conflicts, row.conflicts);
    EXPECT_EQ(Tables.HasObjectWithTwoFileNames(), row.objectWithTwoFileNames);
  }
}

// The names of the derived files: without a sheet number for one sheet, numbered for several;
// the host's per-sheet PDF files are named after the aliases with "." as "_". A name that is no
// plain file name (from the revision or an alias) fails before anything is listed for it.
TEST_F(UploadTransferTest, DerivedFileNames) {
  const struct {
    const char* name;
    const char* drawing;
    const char* revision;
    std::vector<const char*> aliases;
    bool ok;
    std::vector<std::string> cgm, pdf, hostPdf;
  } cases[] = {
      {"one sheet", "D100", "B", {"Sheet.1"}, true, {"D100-B.cgm"}, {"D100-B.pdf"}, {"D100_Sheet_1.pdf"}},
      {"three sheets", "D100", "B", {"Sheet.1", "Sheet.2", "Sheet.3"}, true,
       {"D100-B-1.cgm", "D100-B-2.cgm", "D100-B-3.cgm"}, {"D100-B-1.pdf", "D100-B-2.pdf", "D100-B-3.pdf"},
       {"D100_Sheet_1.pdf", "D100_Sheet_2.pdf", "D100_Sheet_3.pdf"}},
      {"renamed sheets", "D7", "A.1", {"Front", "Detail.A.2"}, true, {"D7-A.1-1.cgm", "D7-A.1-2.cgm"},
       {"D7-A.1-1.pdf", "D7-A.1-2.pdf"}, {"D7_Front.pdf", "D7_Detail_A_2.pdf"}},
      {"no sheet", "D100", "B", {}, true, {}, {}, {}},
      {"revision with a separator", "D100", "B/../x", {"Sheet.1"}, false, {}, {}, {}},
      {"alias with a separator", "D100", "B", {"Sheet.1", "../Sheet.2"}, false,
       {"D100-B-1.cgm", "D100-B-2.cgm"}, {"D100-B-1.pdf", "D100-B-2.pdf"}, {"D100_Sheet_1.pdf"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    CATListValCATUnicodeString Aliases, Cgm, Pdf, HostPdf;
    for (const char* alias : row.aliases) Aliases.Append(alias);
    const HRESULT hr = QKTUpdateUtil::GetDerived2DFileNames(row.drawing, row.revision, Aliases, &Cgm, &Pdf, &HostPdf);
    if (row.ok) {
      EXPECT_EQ(hr, S_OK);
    } else {
      EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.UnsafeFileName_1150"));
    }
    EXPECT_EQ(TSTTexts(Cgm), row.cgm);
    EXPECT_EQ(TSTTexts(Pdf), row.pdf);
    EXPECT_EQ(TSTTexts(HostPdf), row.hostPdf);
  }
}

// A drawing of three sheets exported for the update: one CGM file per sheet, each of its own
// sheet, and one PDF file per sheet under the update's names; the user's current sheet is the
// same afterwards.
TEST_F(UploadTransferTest, EachSheetOfADrawingGetsItsDerivedFilesAndTheCurrentSheetStays) {
  TempFolder root;
  ASSERT_TRUE(root.Ok());
  ASSERT_TRUE(WriteTextFile(root.File("schema.xml"), tst::TestSchema(tst::StdSchemaHead(), "<form name=\"Login\"/>")));
  SetEnv("QKT_SCHEMA_FILE", root.File("schema.xml"));
  QKTGlobVarsUtil::SetPdmSystem("Aras");
  QKTGlobVarsUtil::SetPdmCustomization("Std");
  const std::string xmap = root.File("xmap");
  ASSERT_EQ(::mkdir(xmap.c_str(), 0700), 0);
  SetEnv("QKT_XMAP", xmap);
  const auto file = [&](const std::string& iName) { return xmap + "/" + iName; };
  CATDocument* pDoc = nullptr;
  ASSERT_EQ(CATDocumentServices::New("Drawing", pDoc), S_OK);
  ASSERT_EQ(CATDocumentServices::SaveAs(*pDoc, file("D100.CATDrawing").c_str()), S_OK);
  CATIDftDocumentServices_var spServices(pDoc);
  CATIDrawing* pDrawing = nullptr;
  ASSERT_EQ(spServices->GetDrawing(IID_CATIDrawing, reinterpret_cast<void**>(&pDrawing)), S_OK);
  CATIDrawing_var spDrawing(pDrawing);
  pDrawing->Release();
  CATIDftSheet_var spSecond, spThird;
  ASSERT_EQ(spDrawing->AddSheet("Sheet.2", spSecond), S_OK);
  ASSERT_EQ(spDrawing->AddSheet("Sheet.3", spThird), S_OK);
  ASSERT_EQ(spDrawing->SetCurrentSheet(spSecond), S_OK);

  CATListValCATUnicodeString Cgm, CgmPaths, Pdf, PdfPaths;
  const HRESULT hr = QKTUpdateUtil::SaveDerived2DFilesInExMap(pDoc, "B", &Cgm, &CgmPaths, &Pdf, &PdfPaths);
  EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(TSTTexts(Cgm), (std::vector<std::string>{"D100-B-1.cgm", "D100-B-2.cgm", "D100-B-3.cgm"}));
  EXPECT_EQ(TSTTexts(Pdf), (std::vector<std::string>{"D100-B-1.pdf", "D100-B-2.pdf", "D100-B-3.pdf"}));
  for (int sheet = 1; sheet <= 3; sheet++) {
    SCOPED_TRACE(sheet);
    const std::string n = std::to_string(sheet);
    EXPECT_EQ(ReadTextFile(file("D100-B-" + n + ".cgm")), "QKT stand-in cgm of D100.CATDrawing sheet Sheet." + n + "\n");
    EXPECT_EQ(ReadTextFile(file("D100-B-" + n + ".pdf")), "QKT stand-in pdf of D100.CATDrawing sheet Sheet." + n + "\n");
    if (sheet <= CgmPaths.Size()) {
      EXPECT_EQ(std::string(CgmPaths[sheet].ConvertToChar()), file("D100-B-" + n + ".cgm"));
    }
  }
  EXPECT_TRUE(spDrawing->GetCurrentSheet() == spSecond);
  EXPECT_EQ(CATDocumentServices::Remove(*pDoc), S_OK);
}

}  // namespace
