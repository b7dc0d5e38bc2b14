/*
 * Exercises drawing documents from the outside, through the document services and the drafting
 * interfaces, and checks results on reopened documents and on exported files. Each test gets a
 * temporary folder from the fixture, and the teardown deletes the session so that its documents do
 * not reach the next test. The usual path is to create a document, obtain its drawing through
 * DrawingOf, then change sheets and read them back. Document pointers are plain and end with the
 * session, so a test that deletes the session midway has to fetch both the document and the
 * drawing again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIAlias.h"
#include "CATICkeParm.h"
#include "CATICkeParmFactory.h"
#include "CATIDftDocumentServices.h"
#include "CATIDrawing.h"
#include "CATIParmPublisher.h"
#include "CATInit.h"
#include "CATSession.h"
#include "QKTTestSupport.h"

namespace {

class DraftingTest : public QKTHostTest {
 protected:
  // A failed ASSERT here keeps the test body from running without a folder to write to.
  void SetUp() override { ASSERT_TRUE(m_dir.Ok()); }
  void TearDown() override { (void)Delete_Session("test"); }  // always succeeds
  // Returns a null handle when the document has no drawing. Otherwise the handle takes its own
  // reference before the one from GetDrawing is released, so callers have nothing to free.
  static CATIDrawing_var DrawingOf(CATDocument* iDoc) {
    CATIDftDocumentServices_var services(iDoc);
    CATIDrawing* drawing = nullptr;
    if (!services || FAILED(services->GetDrawing(IID_CATIDrawing, reinterpret_cast<void**>(&drawing)))) return NULL_var;
    CATIDrawing_var result(drawing);
    drawing->Release();
    return result;
  }
  TempFolder m_dir;
};

TEST_F(DraftingTest, SheetsAndTextParametersOfADrawingSurviveSaveAndOpen) {
  CATDocument* doc = nullptr;
  ASSERT_EQ(CATDocumentServices::New("Drawing", doc), S_OK);
  CATIDrawing_var drawing = DrawingOf(doc);
  ASSERT_TRUE(!!drawing);
  // A new drawing is not empty: it starts with one sheet, whose name "Sheet.1" is checked after
  // reopening.
  EXPECT_EQ(drawing->GetSheetCount(), 1);
  CATIDftSheet_var sheet;
  ASSERT_EQ(drawing->AddSheet("Detail", sheet), S_OK);
  // The name is taken by the sheet just added. The refused call must add nothing, which the count
  // of two after reopening confirms.
  EXPECT_EQ(drawing->AddSheet("Detail", sheet), E_FAIL);
  EXPECT_EQ(drawing->AddSheet("", sheet), E_FAIL);

  // A text parameter made by the root container's factory and published through the root
  // container lands in the drawing.
  CATInit_var init(doc);
  // The pointer comes with a reference. It is released below once the two handles, publisher and
  // factory on the same container, hold their own.
  CATBaseUnknown* container = init->GetRootContainer("CATIParmPublisher");
  ASSERT_NE(container, nullptr);
  CATIParmPublisher_var rootPublisher(container);
  CATICkeParmFactory_var factory(container);
  container->Release();
  // The "&" is there to show that a character with a special meaning in markup comes back
  // unchanged from the file.
  CATICkeParm_var parm = factory->CreateString("Title", "Bolt & Nut");
  ASSERT_EQ(rootPublisher->Append(parm), S_OK);
  CATListValCATBaseUnknown_var parms;
  // Asks the drawing itself and not the container the parameter was appended to, which shows where
  // it was stored.
  CATIParmPublisher_var(drawing)->GetAllChildren("CATICkeParm", parms);
  ASSERT_EQ(parms.Size(), 1);

  ASSERT_EQ(CATDocumentServices::SaveAs(*doc, m_dir.File("Bolt.CATDrawing").c_str()), S_OK);
  // Ends the document in memory, so the checks below can only be met by what the file holds.
  ASSERT_EQ(Delete_Session("test"), S_OK);
  ASSERT_EQ(CATDocumentServices::OpenDocument(m_dir.File("Bolt.CATDrawing").c_str(), doc), S_OK);
  drawing = DrawingOf(doc);
  ASSERT_TRUE(!!drawing);
  CATListValCATBaseUnknown_var sheets;
  ASSERT_EQ(drawing->GetSheets(sheets), S_OK);
  ASSERT_EQ(sheets.Size(), 2);
  // Lists count from 1, and the order of the sheets must survive along with their names.
  EXPECT_EQ(CATIDftSheet_var(sheets[1])->GetName(), "Sheet.1");
  EXPECT_EQ(CATIDftSheet_var(sheets[2])->GetName(), "Detail");
  CATIParmPublisher_var(drawing)->GetAllChildren("CATICkeParm", parms);
  ASSERT_EQ(parms.Size(), 1);
  EXPECT_EQ(CATICkeParm_var(parms[1])->Name(), "Title");
  EXPECT_EQ(CATICkeParm_var(parms[1])->Show(), "Bolt & Nut");

  ASSERT_EQ(drawing->RemoveSheet(CATIDftSheet_var(sheets[2])), S_OK);
  // The list still holds a handle to the removed sheet, so the object exists but no longer has
  // this drawing as parent, and the second removal is refused.
  EXPECT_EQ(drawing->RemoveSheet(CATIDftSheet_var(sheets[2])), E_FAIL);
  EXPECT_EQ(drawing->GetSheetCount(), 1);
}

TEST_F(DraftingTest, OnlyDrawingDocumentsHaveADrawing) {
  CATDocument* part = nullptr;
  ASSERT_EQ(CATDocumentServices::New("Part", part), S_OK);
  CATIDftDocumentServices_var services(part);
  // A part answers the services interface as well, since it is attached to documents in general;
  // only the request for a drawing fails.
  ASSERT_TRUE(!!services);
  // Starts from a value that is not null, so the null check below proves that GetDrawing cleared
  // the output. The value is never used as an address.
  void* drawing = reinterpret_cast<void*>(1);
  EXPECT_EQ(services->GetDrawing(IID_CATIDrawing, &drawing), E_FAIL);
  EXPECT_EQ(drawing, nullptr);
}

// The current sheet: the first one until another is made current; a sheet of another drawing is
// refused; removing the current sheet makes the first current again. A sheet's alias is its name.
TEST_F(DraftingTest, CurrentSheetAndSheetAliases) {
  CATDocument* doc = nullptr;
  CATDocument* other = nullptr;
  ASSERT_EQ(CATDocumentServices::New("Drawing", doc), S_OK);
  ASSERT_EQ(CATDocumentServices::New("Drawing", other), S_OK);
  CATIDrawing_var drawing = DrawingOf(doc);
  CATIDftSheet_var second, foreign;
  ASSERT_EQ(drawing->AddSheet("Sheet.2", second), S_OK);
  ASSERT_EQ(DrawingOf(other)->AddSheet("Foreign", foreign), S_OK);
  // Adding a sheet does not make it current.
  EXPECT_EQ(drawing->GetCurrentSheet()->GetName(), "Sheet.1");
  ASSERT_EQ(drawing->SetCurrentSheet(second), S_OK);
  EXPECT_EQ(drawing->GetCurrentSheet()->GetName(), "Sheet.2");
  EXPECT_EQ(drawing->SetCurrentSheet(foreign), E_FAIL);
  EXPECT_EQ(drawing->SetCurrentSheet(CATIDftSheet_var()), E_FAIL);
  // Neither refused call, with the foreign sheet or with the null handle, has changed the current
  // sheet.
  EXPECT_EQ(drawing->GetCurrentSheet()->GetName(), "Sheet.2");
  CATIAlias_var alias(second);
  ASSERT_TRUE(!!alias);
  EXPECT_EQ(alias->GetAlias(), "Sheet.2");
  alias->SetAlias("Detail.A");
  // Read through the sheet interface after writing through the alias, to show that both use one
  // attribute.
  EXPECT_EQ(second->GetName(), "Detail.A");
  // The handle still refers to the removed sheet, yet the drawing must no longer offer it as
  // current.
  ASSERT_EQ(drawing->RemoveSheet(second), S_OK);
  EXPECT_EQ(drawing->GetCurrentSheet()->GetName(), "Sheet.1");
}

// Exports write placeholder files: "cgm" the current sheet at the path, "pdf" the path for one
// sheet and one file per sheet ("." as "_") for several; a sheet name that cannot be part of a
// file name writes nothing.
TEST_F(DraftingTest, ExportsWriteTheCurrentSheetOrOneFilePerSheet) {
  struct Row {
    const char* name;
    std::vector<const char*> sheets;  // after Sheet.1; the last one is made current
    const char* format;
    const char* target;
    bool ok;
    // Must be listed in ascending order of file name, because the files found are sorted before
    // the comparison: "D100_Detail.pdf" comes before "D100_Sheet_1.pdf".
    std::vector<std::pair<std::string, std::string>> files;  // written: name, text
  };
  // In the refused rows the first sheet, "Sheet.1", has a valid name. That no file at all is
  // expected shows that the names are checked before writing starts. The "cgm" row is refused too,
  // although the sheet's name would not be part of its file name.
  const Row rows[] = {
      {"cgm of one sheet", {}, "cgm", "D100-B.cgm", true, {{"D100-B.cgm", "QKT stand-in cgm of D100.CATDrawing sheet Sheet.1\n"}}},
      {"pdf of one sheet", {}, "pdf", "D100-B.pdf", true, {{"D100-B.pdf", "QKT stand-in pdf of D100.CATDrawing sheet Sheet.1\n"}}},
      {"cgm of the current sheet", {"Sheet.2", "Sheet.3"}, "cgm", "D100-B-3.cgm", true,
       {{"D100-B-3.cgm", "QKT stand-in cgm of D100.CATDrawing sheet Sheet.3\n"}}},
      {"pdf of three sheets: one file each", {"Sheet.2", "Detail"}, "pdf", "D100.pdf", true,
       {{"D100_Detail.pdf", "QKT stand-in pdf of D100.CATDrawing sheet Detail\n"},
        {"D100_Sheet_1.pdf", "QKT stand-in pdf of D100.CATDrawing sheet Sheet.1\n"},
        {"D100_Sheet_2.pdf", "QKT stand-in pdf of D100.CATDrawing sheet Sheet.2\n"}}},
      {"a sheet name with a separator", {"../x"}, "pdf", "D100.pdf", false, {}},
      {"a sheet name with a separator, cgm", {"a/b"}, "cgm", "D100.cgm", false, {}},
  };
  int run = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row has its own folder, run1, run2 and so on, so files of one row cannot be counted in
    // another.
    const std::string folder = m_dir.File("run" + std::to_string(++run));
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    CATDocument* doc = nullptr;
    ASSERT_EQ(CATDocumentServices::New("Drawing", doc), S_OK);
    // Saved first so that the document has the name "D100.CATDrawing", which the exported text
    // repeats, and a storage name that the export must leave alone.
    ASSERT_EQ(CATDocumentServices::SaveAs(*doc, (folder + "/D100.CATDrawing").c_str()), S_OK);
    CATIDrawing_var drawing = DrawingOf(doc);
    CATIDftSheet_var sheet;
    for (const char* name : row.sheets) {
      ASSERT_EQ(drawing->AddSheet(name, sheet), S_OK);
      // Done for each added sheet, so the last one ends up current: "Sheet.3" in the row with
      // three sheets and "cgm".
      ASSERT_EQ(drawing->SetCurrentSheet(sheet), S_OK);
    }
    // The third argument makes this an export in that format instead of a save of the document.
    const HRESULT hr = CATDocumentServices::SaveAs(*doc, (folder + "/" + row.target).c_str(), row.format);
    EXPECT_EQ(SUCCEEDED(hr), row.ok) << AttachedMessage(hr);
    if (!row.ok) {
      EXPECT_EQ(AttachedMessageId(hr), "CATDrafting.SheetNameNotAFileName_1001");
    }
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      // The saved drawing lies in the same folder and is left out, so only exported files are
      // compared.
      if (name != "D100.CATDrawing") files.emplace_back(name, ReadTextFile(entry.path().string()));
    }
    // A directory iterator gives its entries in no specified order.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, row.files);
    EXPECT_EQ(doc->StorageName().StdString(), folder + "/D100.CATDrawing");  // an export moves nothing
  }
  // Looks one level above the run folders, where the name "../x" could have led if it had been
  // used as part of a path.
  EXPECT_FALSE(std::filesystem::exists(m_dir.File("x.pdf")));
}

}  // namespace
