// How stand-in documents in a temporary exchange map stand towards the PDM: the save decision
// table, whether the PDM knows a document, the loaded PDM parts, and the PDM values written
// into drawing parameters and standard properties.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATICkeParm.h"
#include "CATIEditor.h"
#include "CATIIniInteractiveSession.h"
#include "CATIParmPublisher.h"
#include "CATIProduct.h"
#include "CATInit.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATSession.h"
#include "QKTDataSourceContainer.h"
#include "QKTDataSourceUtil.h"
#include "QKTDocUtil.h"
#include "QKTDrawingUtil.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmObjNode.h"
#include "QKTLoadManager.h"
#include "QKTSchemaManager.h"
#include "PdmGraphTestSupport.h"
#include "TSTLoadManagerDoubles.h"
#include "TSTProductLinks.h"
#include "TSTTexts.h"

// Reaches the operations the document and drawing services keep for themselves.
class TSTDocUtilPropertiesAccess {
 public:
  // Only forwards to the service. With ibPartNumber at 0 the part number is held back; with 1 it
  // is written as kind 1 ahead of the other properties, as the last test of these shows.
  static HRESULT Set(const QKTIPdmObjNode_var& spNode, CATIProduct_var* pspRoot, unsigned char ibPartNumber) {
    return QKTDocUtil::SetCatiaPropertiesFromPdm(spNode, pspRoot, ibPartNumber);
  }
};
class TSTDrawingUtilAccess {
 public:
  // Names and values are paired by position, so both lists need the same length. pbChanged
  // receives 1 when a parameter was changed or created and 0 when the drawing was left as it was.
  static HRESULT Set(CATDocument* pDoc, const CATListValCATUnicodeString& names, const CATListValCATUnicodeString& values,
                     QKTDrwAttrModification mode, unsigned char* pbChanged) {
    return QKTDrawingUtil::SetParameterToDrawing(pDoc, names, values, mode, pbChanged);
  }
};

namespace {

using graphtest::GraphTest;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

// Three instances share two references: NUT is placed twice, so a listing of parts that followed
// instances instead of references would show it twice.
const char* const kAsm =
    "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
    " <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
    " <Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/>"
    " <Instance name=\"Nut.2\" partNumber=\"NUT\" file=\"Nut.CATPart\"/>"
    "</Product></Document>";
const char* const kBolt = "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>";
const char* const kNut = "<Document type=\"CATPart\"><Product partNumber=\"NUT\"/></Document>";
// Carries the same part number as Bolt.CATPart, so only the format tells the two documents apart.
const char* const kCgr = "<Document type=\"cgr\"><Product partNumber=\"BOLT\"/></Document>";
// The parameters cover the lookup cases: "Title" matches only through its "Drawing\" prefix,
// "Scale" matches as it stands, and "Weight" is a Real, which a search for text parameters does
// not find.
const char* const kDrawing =
    "<Document type=\"CATDrawing\"><Drawing><Sheet name=\"Sheet.1\"/>"
    "<Parameter name=\"Drawing\\Title\" type=\"String\" value=\"Bolt\"/>"
    "<Parameter name=\"Scale\" type=\"String\" value=\"1:1\"/>"
    "<Parameter name=\"Weight\" type=\"Real\" value=\"3\"/>"
    "</Drawing></Document>";

// Gives each test the five documents in the exchange map, closed and without any recorded
// download, so that a test opens, dirties or records just what its case needs.
class DocPdmStateTest : public GraphTest {
 protected:
  // The base set-up comes first because X() builds its paths from the base fixture's m_ExMap. The
  // product links are static and outlive a test, so they are emptied here as well as in TearDown.
  // A file that cannot be written ends the test before its body runs.
  void SetUp() override {
    GraphTest::SetUp();
    TSTProductLinks::Clear();
    BomSession();
    for (const auto& f : {std::make_pair("Asm.CATProduct", kAsm), std::make_pair("Bolt.CATPart", kBolt),
                          std::make_pair("Nut.CATPart", kNut), std::make_pair("Bolt.cgr", kCgr),
                          std::make_pair("Asm.CATDrawing", kDrawing)})
      ASSERT_TRUE(WriteTextFile(X(f.first), f.second));
  }
  // Takes down in the reverse order of SetUp, with the base fixture last. Clearing the links also
  // lets go of the node handles that the static maps would otherwise keep beyond the test.
  void TearDown() override {
    (void)Delete_Session("test");  // always succeeds
    CATFrmLayout::DeleteLayout();
    TSTProductLinks::Clear();
    GraphTest::TearDown();
  }
  std::string X(const std::string& iName) const { return m_ExMap + "/" + iName; }
  // Uses EXPECT because the fatal ASSERT macros work only in functions returning void. After a
  // failed open the test therefore goes on with whatever pointer the service left, null if it set
  // none.
  CATDocument* Open(const std::string& iPath) {
    CATDocument* pDoc = nullptr;
    const HRESULT hr = CATDocumentServices::OpenDocument(iPath.c_str(), pDoc);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return pDoc;
  }
  // The CATIEditor reference is released here once the frame editor has been read from it, so
  // callers get a plain pointer they do not release. The result is null when no editor came back.
  CATFrmEditor* OpenInWindow(const std::string& iName) {
    CATSession* pSession = nullptr;
    EXPECT_EQ(QKTDocUtil::GetSessionPtr(&pSession), S_OK);
    CATIIniInteractiveSession_var spSession(pSession);
    CATIEditor* pEditor = nullptr;
    EXPECT_EQ(spSession->Open(X(iName).c_str(), FALSE, &pEditor), S_OK);
    CATFrmEditor* pFrmEditor = pEditor ? pEditor->GetEditor() : nullptr;
    if (pEditor) pEditor->Release();
    return pFrmEditor;
  }
  // Records the exchange-map file as unchanged (or changed) since the last PDM update.
  void Record(const std::string& iName, bool iChanged) {
    // The file must already exist, as its real modification time is read first. For an unchanged
    // file that time is recorded as it is; for a changed one it is replaced by "1", which cannot
    // equal the time on disk.
    CATUnicodeString usTime;
    ASSERT_EQ(QKTFileUtil::GetLastModificationFromFile(X(iName).c_str(), &usTime), S_OK);
    if (iChanged) usTime = "1";
    ASSERT_EQ(QKTGlobVarsUtil::SetDownloadedFileInformation(iName.c_str(), "2020", usTime, usTime), S_OK);
  }
  // The result starts at 7, which is neither answer, so a call that succeeds without setting it
  // fails the comparison in the caller.
  int Needs(const std::string& iPath, unsigned char iDesignTable = 0, unsigned char iParentInSession = 0) {
    unsigned char b = 7;
    const HRESULT hr = QKTDocUtil::DocumentNeedsToBeSavedInPdm(iPath.c_str(), &b, iDesignTable, iParentInSession);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return b;
  }
  // The description is what the part list is sorted by and what the data source displays, while
  // the key identifies the part. The node still has to be entered in PartNodes() by the caller
  // before a product leads to it.
  CATBaseUnknown_var Part(const std::string& iKey, const std::string& iDescription) {
    CATBaseUnknown_var spNode = TSTGraphObj::Create(iKey, "Part");
    TSTGraph(spNode).strings["description"] = iDescription;
    Register(spNode);
    return spNode;
  }
};

// ---- The save decision ---------------------------------------------------------------------

TEST_F(DocPdmStateTest, SaveDecisionTable) {
  // Written straight into m_Dir and not into the exchange map. It is opened but neither dirtied
  // nor recorded, so its location is what decides its row.
  const std::string outside = m_Dir + "/Elsewhere.CATPart";
  ASSERT_TRUE(WriteTextFile(outside, kBolt));
  CATDocument* pBolt = Open(X("Bolt.CATPart"));
  CATDocument* pNut = Open(X("Nut.CATPart"));
  CATDocument* pCgr = Open(X("Bolt.cgr"));
  (void)Open(outside);
  CATDocument* pNew = nullptr;
  ASSERT_EQ(CATDocumentServices::New("CATPart", pNew), S_OK);
  // The dirty flag on the cgr is there to be overruled: its row still expects 0, because the
  // read-only format is decided before the dirty state counts.
  pCgr->SetDirty(TRUE);
  pNut->SetDirty(TRUE);
  Record("Bolt.CATPart", false);
  // The assembly is recorded as changed but never opened, so its expected 1 can come only from the
  // recorded time and not from a document in the session.
  Record("Asm.CATProduct", true);
  ASSERT_TRUE(WriteTextFile(X("Sheet.xls"), "rows"));
  Record("Sheet.xls", false);
  (void)pBolt;

  // The rows run against one session that none of them alters, so their order is free.
  // "Gone.CATPart" is neither open nor on disk nor recorded and gives 0, while "Missing.xls" is
  // equally absent but gives 1, because it is asked for as a design table whose owner is in the
  // session.
  struct Row {
    std::string what, path;
    unsigned char designTable, parentInSession;
    int expected;
  } rows[] = {
      {"read-only format, dirty", X("Bolt.cgr"), 0, 0, 0},
      {"read-only format anywhere", "/nowhere/Any.model", 0, 0, 0},
      {"outside the exchange map, unchanged", outside, 0, 0, 1},
      {"changed in the exchange map, not in session", X("Asm.CATProduct"), 0, 0, 1},
      {"unsaved new document", X(pNew->DisplayName().StdString()), 0, 0, 1},
      {"not in session", X("Gone.CATPart"), 0, 0, 0},
      {"in session, unchanged", X("Bolt.CATPart"), 0, 0, 0},
      {"in session, dirty", X("Nut.CATPart"), 0, 0, 1},
      {"design table, owner not in session", X("Sheet.xls"), 1, 0, 0},
      {"design table, owner in session, unchanged", X("Sheet.xls"), 1, 1, 0},
      {"design table, owner in session, missing", X("Missing.xls"), 1, 1, 1},
  };
  // A failing row is reported by its text and the remaining rows are still checked.
  for (const Row& row : rows) EXPECT_EQ(Needs(row.path, row.designTable, row.parentInSession), row.expected) << row.what;

  // An open document whose exchange-map file went away.
  ASSERT_EQ(unlink(X("Bolt.CATPart").c_str()), 0);
  // The same path gave 0 in the table. Its record and its open document are untouched, so the
  // missing file alone turns the answer into 1.
  EXPECT_EQ(Needs(X("Bolt.CATPart")), 1);

  unsigned char b = 0;
  EXPECT_THAT(QKTDocUtil::DocumentNeedsToBeSavedInPdm("x", nullptr, 0, 0), IsPreconditionFailure());
  (void)b;
}

// ---- Known to the PDM and loaded parts ------------------------------------------------------

TEST_F(DocPdmStateTest, DocumentExistsInPdmByLinkOrSessionIndex) {
  // DocumentExistsInPdm takes a frame editor, so both documents are opened in a window rather than
  // only loaded.
  CATFrmEditor* pPartEditor = OpenInWindow("Bolt.CATPart");
  CATFrmEditor* pDrwEditor = OpenInWindow("Asm.CATDrawing");
  ASSERT_TRUE(pPartEditor && pDrwEditor);
  unsigned char b = 7;
  // Neither a link nor an index entry exists yet. An unknown document is a successful call with
  // the answer 0, not an error.
  ASSERT_EQ(QKTDocUtil::DocumentExistsInPdm(pPartEditor, &b), S_OK);
  EXPECT_EQ(b, 0);
  ASSERT_EQ(QKTDocUtil::DocumentExistsInPdm(pDrwEditor, &b), S_OK);
  EXPECT_EQ(b, 0);

  CATBaseUnknown_var spFile = TSTGraphObj::Create("F1", "Model");
  Register(spFile);
  // The link is keyed by the part number of the product's reference, not by the file name:
  // Bolt.CATPart holds BOLT, and that is the key looked up.
  TSTProductLinks::FileNodes()["BOLT"] = spFile;
  CATBaseUnknown_var spDrw = TSTGraphObj::Create("D1", "Drawing");
  Register(spDrw);
  typedef QKTLoadManagerTestAccess A;
  // The drawing has no product that could carry a link, so it is found through the load manager's
  // index instead. The entry "Asm/Drawing" leads to D1, the key under which the node was
  // registered just above.
  ASSERT_EQ(A::Update(g_QKTLoadManager, A::PdmObjNameToFile, "Asm/Drawing", "D1"), S_OK);
  ASSERT_EQ(QKTDocUtil::DocumentExistsInPdm(pPartEditor, &b), S_OK);
  EXPECT_EQ(b, 1);
  ASSERT_EQ(QKTDocUtil::DocumentExistsInPdm(pDrwEditor, &b), S_OK);
  EXPECT_EQ(b, 1);
}

TEST_F(DocPdmStateTest, LoadedPartsAreListedOncePerKey) {
  CATListValCATBaseUnknown_var parts;
  // An empty session is a success with an empty list.
  ASSERT_EQ(QKTDocUtil::GetLoadedPartsInSession(&parts, 1), S_OK);
  EXPECT_EQ(parts.Size(), 0);

  (void)Open(X("Asm.CATProduct"));
  (void)Open(X("Nut.CATPart"));
  // The assembly has no part node yet; its parts' documents are in the session by themselves.
  TSTProductLinks::PartNodes()["NUT"] = Part("P-NUT", "b nut");
  TSTProductLinks::PartNodes()["BOLT"] = Part("P-BOLT", "c bolt");
  // The second argument is 0, so no order is promised and the keys are compared as a set. NUT is
  // open on its own and is also used twice by the assembly, yet P-NUT appears once.
  ASSERT_EQ(QKTDocUtil::GetLoadedPartsInSession(&parts, 0), S_OK);
  EXPECT_THAT(graphtest::Keys(parts), UnorderedElementsAre("P-NUT", "P-BOLT"));

  TSTProductLinks::PartNodes()["ASM"] = Part("P-ASM", "a asm");
  // The list still holds two parts from the call before. Three keys and not five show that the
  // call replaces the content of the list instead of adding to it.
  ASSERT_EQ(QKTDocUtil::GetLoadedPartsInSession(&parts, 0), S_OK);
  EXPECT_THAT(graphtest::Keys(parts), UnorderedElementsAre("P-ASM", "P-BOLT", "P-NUT"));
  // Moves the assembly from the first place to the last: the descriptions are now "b nut", "c
  // bolt" and "z asm". The result also rules out sorting by key, since P-BOLT would then come
  // before P-NUT.
  TSTGraph(TSTProductLinks::PartNodes()["ASM"]).strings["description"] = "z asm";
  ASSERT_EQ(QKTDocUtil::GetLoadedPartsInSession(&parts, 1), S_OK);
  EXPECT_THAT(graphtest::Keys(parts), ElementsAre("P-NUT", "P-BOLT", "P-ASM"));
}

// The part field's data source offers the loaded parts after its fixed choices, by their
// description (sorted when asked), and keeps their keys in the same order.
TEST_F(DocPdmStateTest, ThePartDataSourceOffersTheLoadedParts) {
  std::string schema = graphtest::BaseSchema();
  // The insertion goes in front of the closing tag, which must appear in the base schema with
  // exactly these two leading spaces. If it were not found, insert would throw for a position out
  // of range.
  schema.insert(schema.find("  </QKTSchema>"),
                "<dataSource name=\"DSParts\" type=\"ValueList\" additionalValues=\"PdmPartsInQktSession\">"
                "<value name=\"V\"/></dataSource>");
  GlobalSchemaManager.Empty();  // read the schema with the data source anew
  LoadSchema(schema);
  (void)Open(X("Asm.CATProduct"));
  // The descriptions sort as nut, bolt, asm, which differs from the order of the keys, so the
  // sorted row can be met only by sorting on the description.
  TSTProductLinks::PartNodes()["ASM"] = Part("P-ASM", "c asm");
  TSTProductLinks::PartNodes()["NUT"] = Part("P-NUT", "a nut");
  TSTProductLinks::PartNodes()["BOLT"] = Part("P-BOLT", "b bolt");

  struct Row {
    bool sorted;
    std::vector<std::string> entries;  // after "Select a part in the session"
    std::vector<std::string> keys;
  };
  CATListValCATBaseUnknown_var unsorted;
  // The session's order is not fixed by the test, so it is asked from the service itself and
  // becomes the expectation of the unsorted row.
  ASSERT_EQ(QKTDocUtil::GetLoadedPartsInSession(&unsorted, 0), S_OK);
  // Unsorted, the entries follow the session's own order of the parts.
  Row unsortedRow{false, {}, graphtest::Keys(unsorted)};
  // CATIA lists count from 1. Each part is shown as its description behind two spaces, so "a nut"
  // is expected as "  a nut".
  for (int i = 1; i <= unsorted.Size(); ++i) unsortedRow.entries.push_back("  " + TSTGraph(unsorted[i]).strings["description"]);
  // The schema's own value follows the parts and is not sorted in among them. It has no key, so
  // the list of entries is one longer than the list of keys.
  unsortedRow.entries.push_back("V");
  const Row rows[] = {
      {true, {"  a nut", "  b bolt", "  c asm", "V"}, {"P-NUT", "P-BOLT", "P-ASM"}},
      unsortedRow,
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sorted ? "sorted" : "in session order");
    QKTDataSourceContainer* pContainer = nullptr;
    CATUnicodeString usAdditional;
    const HRESULT hr = QKTDataSourceUtil::GetDataSourceInformation("DSParts", &pContainer, "", &usAdditional, row.sorted);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    ASSERT_NE(pContainer, nullptr);
    // Both lists are turned into plain strings before the container is released, because the
    // checks below run after that.
    const std::vector<std::string> names = TSTTexts(pContainer->GetValueSetNames());
    const std::vector<std::string> displays = TSTTexts(pContainer->GetValueSetDisplayNames());
    pContainer->Release();
    EXPECT_EQ(displays, names);
    // What stands before this entry is not checked. The assertion after it is needed because
    // select + 1 would run past the end if the entry were missing.
    const auto select = std::find(names.begin(), names.end(), "Select a part in the session");
    ASSERT_NE(select, names.end());
    EXPECT_EQ(std::vector<std::string>(select + 1, names.end()), row.entries);
    CATListValCATUnicodeString Keys;
    ASSERT_EQ(QKTGlobVarsUtil::GetPdmPartNodeKeys(&Keys), S_OK);
    // The keys line up with the entries after the "Select" line, which is how a choice leads back
    // to its part: in the sorted row the second entry "  b bolt" belongs to the second key P-BOLT.
    EXPECT_EQ(TSTTexts(Keys), row.keys);
  }
  // The keys are kept outside the container and the fixture does not reset them, so they are
  // emptied here to keep them from later tests.
  QKTGlobVarsUtil::SetPdmPartNodeKeys(CATListValCATUnicodeString());
}

// ---- Drawing parameters ---------------------------------------------------------------------

CATListValCATUnicodeString L(std::initializer_list<const char*> iItems) {
  CATListValCATUnicodeString list;
  for (const char* item : iItems) list.Append(item);
  return list;
}

TEST_F(DocPdmStateTest, DrawingParametersAreReadByPlainOrPrefixedName) {
  CATDocument* pDrw = Open(X("Asm.CATDrawing"));
  CATListValCATUnicodeString values;
  CATRawCollint found;
  // Each requested name gets one slot in both results, found or not, so position i of the answer
  // always belongs to name i. "Weight" exists as a Real and "Missing" not at all, and both give an
  // empty text and 0.
  ASSERT_EQ(QKTDrawingUtil::GetParameterFromDrawing(pDrw, L({"Title", "Weight", "Scale", "Missing"}), &values, &found),
            S_OK);
  EXPECT_THAT(values.Vector(), ElementsAre(CATUnicodeString("Bolt"), CATUnicodeString(""), CATUnicodeString("1:1"),
                                           CATUnicodeString("")));
  EXPECT_THAT(found.Vector(), ElementsAre(1, 0, 1, 0));
  EXPECT_THAT(QKTDrawingUtil::GetParameterFromDrawing(pDrw, L({}), nullptr, nullptr), IsPreconditionFailure());
}

TEST_F(DocPdmStateTest, DrawingParametersAreWrittenByMode) {
  // "Scale" already has the value asked for, and "Weight" and "Maker" have to be created in every
  // mode, which is why changed is 1 in all rows. Only "Title" tells the modes apart: changing
  // existing values gives "Nut", while creating only new ones keeps "Bolt". A number outside the
  // named modes, here 7, acts like the latter.
  struct Row {
    QKTDrwAttrModification mode;
    const char* title;   // the parameter "Drawing\Title" afterwards
    int changed;
  } rows[] = {{QKT_DRW_ATTR_MODIF_CHANGE_EXISTING, "Nut", 1},
              {QKT_DRW_ATTR_MODIF_ONLY_CREATE_NEW, "Bolt", 1},
              {static_cast<QKTDrwAttrModification>(7), "Bolt", 1}};
  for (const Row& row : rows) {
    CATDocument* pDrw = Open(X("Asm.CATDrawing"));
    // Cleared first, so that a dirty document afterwards is the work of the call under test.
    pDrw->SetDirty(FALSE);
    unsigned char bChanged = 9;
    // "Weight" exists as a number only: a text parameter of that name is made.
    ASSERT_EQ(TSTDrawingUtilAccess::Set(pDrw, L({"Title", "Scale", "Weight", "Maker"}), L({"Nut", "1:1", "4 kg", "ACME"}),
                                        row.mode, &bChanged),
              S_OK);
    EXPECT_EQ(bChanged, row.changed);
    EXPECT_TRUE(pDrw->IsDirty());
    CATListValCATUnicodeString values;
    CATRawCollint found;
    ASSERT_EQ(QKTDrawingUtil::GetParameterFromDrawing(pDrw, L({"Title", "Weight", "Maker"}), &values, &found), S_OK);
    EXPECT_EQ(values[1], row.title);
    EXPECT_EQ(values[2], "4 kg");
    EXPECT_EQ(values[3], "ACME");
    // "Weight" was not found while it existed only as a Real. It is now, because a text parameter
    // of the same name has been added.
    EXPECT_THAT(found.Vector(), ElementsAre(1, 1, 1));
    // The document leaves the session without being saved, so the file still says "Bolt" and the
    // next row starts from the original parameters.
    ASSERT_EQ(CATDocumentServices::Remove(*pDrw), S_OK);
  }

  CATDocument* pDrw = Open(X("Asm.CATDrawing"));
  pDrw->SetDirty(FALSE);
  unsigned char bChanged = 9;
  // Only an existing value differs, and the mode keeps it: nothing changes.
  ASSERT_EQ(TSTDrawingUtilAccess::Set(pDrw, L({"Title"}), L({"Nut"}), QKT_DRW_ATTR_MODIF_ONLY_CREATE_NEW, &bChanged),
            S_OK);
  EXPECT_EQ(bChanged, 0);
  // Two empty lists have equal length and are accepted as nothing to do. The check of the dirty
  // flag below covers this call and the one before it.
  ASSERT_EQ(TSTDrawingUtilAccess::Set(pDrw, L({}), L({}), QKT_DRW_ATTR_MODIF_CHANGE_EXISTING, &bChanged), S_OK);
  EXPECT_EQ(bChanged, 0);
  EXPECT_FALSE(pDrw->IsDirty());
  // One name against no value breaks the pairing by position and is refused with the condition in
  // the message.
  EXPECT_THAT(TSTDrawingUtilAccess::Set(pDrw, L({"Title"}), L({}), QKT_DRW_ATTR_MODIF_CHANGE_EXISTING, &bChanged),
              IsPreconditionFailure("ParamNames.Size() == ParamValues.Size()"));

  // From the PDM node's "QktInfo" lists; the new parameters survive a save.
  CATBaseUnknown_var spNode = TSTGraphObj::Create(
      "D1", "Drawing", {{"CatiaDrwAttrNames", "{Title}{Maker}"}, {"CatiaDrwAttrValues", "{Washer}{R&D <x>}"}});
  // The two braced lists are paired by position, giving Title the value Washer and Maker the value
  // "R&D <x>". The null last argument shows that the changed flag may be left out.
  ASSERT_EQ(QKTDrawingUtil::SetDrawingAttributesFromPdm(spNode, pDrw, QKT_DRW_ATTR_MODIF_CHANGE_EXISTING, nullptr), S_OK);
  ASSERT_EQ(CATDocumentServices::Save(*pDrw), S_OK);
  // Taken out of the session so that the values read after reopening have to come from the saved
  // file. The & and < in the second value must be escaped there to come back unchanged.
  ASSERT_EQ(CATDocumentServices::Remove(*pDrw), S_OK);
  pDrw = Open(X("Asm.CATDrawing"));
  CATListValCATUnicodeString values;
  // The list of found flags is optional, and null is accepted for it.
  ASSERT_EQ(QKTDrawingUtil::GetParameterFromDrawing(pDrw, L({"Title", "Maker"}), &values, nullptr), S_OK);
  EXPECT_THAT(values.Vector(), ElementsAre(CATUnicodeString("Washer"), CATUnicodeString("R&D <x>")));
}

// ---- Standard properties ------------------------------------------------------------------

TEST_F(DocPdmStateTest, StandardPropertiesFollowTheirDirection) {
  CATDocument* pBolt = Open(X("Bolt.CATPart"));
  CATIProduct_var spRoot;
  ASSERT_EQ(QKTDocUtil::GetDocumentRootProduct(*pBolt, &spRoot), S_OK);
  // Each property stands for one rule. CadToPdm is not written to CATIA, and neither is
  // "pdmtocad", as the direction is compared with its exact case. A property without a direction,
  // like the definition, is written just as one with PdmToCad is.
  CATBaseUnknown_var spNode = TSTGraphObj::Create("F1", "Model",
                                                  {{"CatiaPartNumber", "BOLT-2"},
                                                   {"CatiaNomenclature", "Screw"},
                                                   {"CatiaNomenclature@direction", "CadToPdm"},
                                                   {"CatiaDescriptionReference", "M8"},
                                                   {"CatiaDescriptionReference@direction", "pdmtocad"},
                                                   {"CatiaDefinition", "DIN 933"},
                                                   {"CatiaRevision", "B"},
                                                   {"CatiaRevision@direction", "PdmToCad"}});
  typedef std::tuple<std::string, int, std::string> Call;
  ASSERT_EQ(TSTDocUtilPropertiesAccess::Set(spNode, &spRoot, 0), S_OK);
  EXPECT_THAT(TSTProductLinks::StdAttributes(), ElementsAre(Call("BOLT", 4, "DIN 933"), Call("BOLT", 5, "B")));
  // The recorded calls add up until they are cleared, so without this the next expectation would
  // also see the first two.
  TSTProductLinks::StdAttributes().clear();
  ASSERT_EQ(TSTDocUtilPropertiesAccess::Set(spNode, &spRoot, 1), S_OK);
  EXPECT_THAT(TSTProductLinks::StdAttributes(),
              ElementsAre(Call("BOLT", 1, "BOLT-2"), Call("BOLT", 4, "DIN 933"), Call("BOLT", 5, "B")));

  CATIProduct_var spNone;
  // A null product inside a valid pointer is reported as an ordinary failure, whereas a null
  // pointer in the next check breaks a precondition.
  EXPECT_TRUE(FAILED(TSTDocUtilPropertiesAccess::Set(spNode, &spNone, 1)));
  EXPECT_THAT(TSTDocUtilPropertiesAccess::Set(spNode, nullptr, 1), IsPreconditionFailure());
}

}  // namespace
