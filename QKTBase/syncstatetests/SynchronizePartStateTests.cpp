// The synchronization state: its status texts and dialog data, the records it owns, the look-up
// of a product by part number, the status of its first build, its request (markup escaped once
// and parsing back) and the request's copy in the exchange map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATListOfCATUnicodeString.h"
#include "QKTAuxDrwNodeForSync.h"
#include "QKTChildPsnNodeForSync.h"
#include "QKTGlobVarsUtil.h"
#include "QKTLoadManager.h"
#include "QKTSynchronizePartState.h"
#include "SyncTestSupport.h"
#include "TSTTexts.h"

// The state's members for the tests: what the build of the structure fills.
class QKTSynchronizePartStateTestAccess {
 public:
  // Product, part number and main record are set together, as the look-up and the request draw on
  // all of them. The part number is read from the product once, at this moment. The caller checks
  // the returned result of the build; without related keys an empty list is passed on.
  static HRESULT SetMain(QKTSynchronizePartState& State, const CATIProduct_var& spProduct,
                         const CATListValCATUnicodeString& RelatedKeys = CATListValCATUnicodeString()) {
    State.m_spIProductOnMainPsnNode = spProduct;
    State.m_usPartNumber = spProduct->GetPartNumber();
    // The look-up keeps an index between calls, so a change of the main product has to drop it.
    State.InvalidatePartNumberIndex();
    return State.m_MainPsnNodeForSync.BuildFromMainPsnNode(spProduct, RelatedKeys);
  }
  static void SetPartNumber(QKTSynchronizePartState& State, const char* iPartNumber) {
    State.m_usPartNumber = iPartNumber;
  }
  static void SetEditor(QKTSynchronizePartState& State, const CATIEditor_var& spEditor) {
    State.m_spIEditorOnCatDrw = spEditor;
  }
  // Hands the record over: the state deletes it later, so it must come from new and must not be
  // deleted or added twice by the caller. The index is dropped because these records take part in
  // the look-up by part number.
  static void AddAux(QKTSynchronizePartState& State, QKTCatiaNodeForSync* pRecord) {
    State.m_AuxPsnNodesForSync.Append(pRecord);
    State.InvalidatePartNumberIndex();
  }
  // Takes over the record as AddAux does, but leaves the part number index as it is.
  static void AddDrw(QKTSynchronizePartState& State, QKTCatiaNodeForSync* pRecord) {
    State.m_AuxDrwNodesForSync.Append(pRecord);
  }
  static void AddRef(QKTSynchronizePartState& State, const QKTRefCatiaFileNodeForSync& Record) {
    State.m_RefCatiaFileNodesForSync.Append(Record);
  }
  static void SetFileToUpload(QKTSynchronizePartState& State, const char* iPartNumber) {
    State.m_usCatiaFileToUpload = iPartNumber;
  }
  // Opens the non-public step to the tests. The main and child records must be built first, since
  // the status follows from what they need; it is read back with GetTransactionStatus.
  static HRESULT FirstStatus(QKTSynchronizePartState& State) { return State.SetFirstTransactionStatus(); }
};

namespace {
namespace synchronize_part_state_tests {

using synctest::SyncTest;
using testing::ElementsAre;
using testing::ElementsAreArray;
using Access = QKTSynchronizePartStateTestAccess;

// Keeps the order of the texts, which matters where a list of names and a list of values are
// paired by position.
CATListValCATUnicodeString List(const std::vector<std::string>& iTexts) {
  CATListValCATUnicodeString list;
  for (const std::string& t : iTexts) list.Append(t.c_str());
  return list;
}

// A child record that counts its destructions.
class CountedChild : public QKTChildPsnNodeForSync {
 public:
  // The counter is borrowed, not owned, and has to outlive the record, because the destructor
  // writes to it.
  explicit CountedChild(int* pCount) : QKTChildPsnNodeForSync("auxPsnNodeForSync"), m_pCount(pCount) {}
  ~CountedChild() override { ++*m_pCount; }
  int* m_pCount;
};

class SynchronizePartStateTest : public SyncTest {
 protected:
  // An assembly "TOP" with the instances of the part numbers given, in order.
  CATIProduct_var Assembly(const std::vector<std::string>& iChildren, const std::string& iTop = "TOP") {
    // Part numbers in these tests contain markup characters such as & and <, so each one is
    // escaped before it goes into the document text.
    std::string text = "<Document type=\"CATProduct\"><Product partNumber=\"" + synctest::Escaped(iTop) + "\">";
    int n = 0;
    // The running number keeps file names apart between calls: the second call in a test makes
    // C1-2.CATPart and Top2.CATProduct where the first made C1-1.CATPart and Top1.CATProduct.
    const std::string doc = std::to_string(++m_Docs);
    for (const std::string& child : iChildren) {
      // Numbered by position, not by part number, so two children with the same part number still
      // get a file each: for A, B&1, B&1 these are C1-1, C2-1 and C3-1.
      const std::string file = "C" + std::to_string(++n) + "-" + doc + ".CATPart";
      Open(file, "<Document type=\"CATPart\"><Product partNumber=\"" + synctest::Escaped(child) + "\"/></Document>");
      // The instance name is the part number and the position, for example BOLT.1, which keeps
      // instances of one part distinct. The file attribute repeats the name under which the child
      // was just opened.
      text += "<Instance name=\"" + synctest::Escaped(child) + "." + std::to_string(n) + "\" partNumber=\"" +
              synctest::Escaped(child) + "\" file=\"" + file + "\"/>";
    }
    // The type is noted per part number in shared test data, so a test that clears that data has
    // to do so before it calls this method.
    TSTSyncProducts::Part(iTop).m_Type = "CATProduct";
    return Root(Open("Top" + doc + ".CATProduct", text + "</Product></Document>"));
  }
  int m_Docs = 0;
  // Returns a raw pointer that the caller passes to AddAux, which makes the state its owner. A
  // failed build is reported as a test failure, yet the record is still returned, so it can be
  // handed over and freed all the same.
  QKTChildPsnNodeForSync* ChildRecord(const CATIProduct_var& spChild) {
    QKTChildPsnNodeForSync* pRecord = new QKTChildPsnNodeForSync("auxPsnNodeForSync");
    const HRESULT hr = pRecord->BuildFromChildPsnNode(spChild, CATListValCATUnicodeString());
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return pRecord;
  }
  // Every part "in the PDM" with a related file, so nothing needs an update.
  void InPdm(const std::string& iPartNumber, int iKey) {
    // The key makes the ids unique: key 10 gives file F10, part P10 and the relation R10 from
    // parent file PF10 to F10. To count as related, the file id must also be among the keys given
    // to the record's build, as TheFirstStatus does with F and the number.
    TSTSyncPart& part = TSTSyncProducts::Part(iPartNumber);
    part.m_spFile = Obj("F" + std::to_string(iKey), "Model", {{"CatiaPartNumber", iPartNumber}});
    part.m_spPart = Obj("P" + std::to_string(iKey), "Part", {{"CatiaPartNumber", iPartNumber}});
    part.m_spFileStrucRel = Rel("R" + std::to_string(iKey), "DocStruct", Obj("PF" + std::to_string(iKey), "Assembly"),
                                part.m_spFile);
  }
};

TEST_F(SynchronizePartStateTest, ANewStateAndItsStatusTexts) {
  QKTSynchronizePartState State, Other;
  EXPECT_FALSE(State.IsInitialized());
  EXPECT_EQ(State.GetPartNumber().StdString(), "");
  EXPECT_TRUE(State == Other);
  // Starts as WORKING so that reading INVALID proves the call wrote the status.
  QKTTransactionStatus Status = QKT_TRANSACTION_STATUS_WORKING;
  CATUnicodeString usText;
  ASSERT_EQ(State.GetTransactionStatus(&Status, &usText), S_OK);
  EXPECT_EQ(Status, QKT_TRANSACTION_STATUS_INVALID);
  EXPECT_EQ(usText.StdString(), "QKT_TRANSACTION_STATUS_INVALID");
  State.SetTransactionStatus(static_cast<QKTTransactionStatus>(7));
  // The text is an optional output; the status is not, and a null pointer for it is refused as a
  // failed precondition.
  ASSERT_EQ(State.GetTransactionStatus(&Status, NULL), S_OK);
  EXPECT_EQ(static_cast<int>(Status), 7);
  ASSERT_EQ(State.GetTransactionStatus(&Status, &usText), S_OK);
  EXPECT_EQ(usText.StdString(), "???");
  EXPECT_THAT(State.GetTransactionStatus(NULL, &usText), IsPreconditionFailure("pTransactionStatus != NULL"));

  // The two part numbers differ in the case of one letter, which is enough to make the states
  // unequal.
  Access::SetPartNumber(State, "Abc");
  Access::SetPartNumber(Other, "ABc");
  EXPECT_TRUE(State != Other);

  // A text is read when it matches exactly: other case, a blank before or after, or the full
  // constant name all give INVALID. The word INVALID itself gives the same value, so a caller
  // cannot tell it from an unknown text.
  const std::vector<std::pair<std::string, QKTTransactionStatus>> read = {
      {"SUCCEEDED", QKT_TRANSACTION_STATUS_SUCCEEDED},
      {"FAILED", QKT_TRANSACTION_STATUS_FAILED},
      {"FAILED_SESSIONTIMEOUT", QKT_TRANSACTION_STATUS_FAILED_SESSIONTIMEOUT},
      {"WORKING", QKT_TRANSACTION_STATUS_WORKING},
      {"WAITING_FOR_USER", QKT_TRANSACTION_STATUS_WAITING_FOR_USER},
      {"CANCELLED_BY_USER", QKT_TRANSACTION_STATUS_CANCELLED_BY_USER},
      {"INVALID", QKT_TRANSACTION_STATUS_INVALID},
      {"Succeeded", QKT_TRANSACTION_STATUS_INVALID},
      {" WORKING", QKT_TRANSACTION_STATUS_INVALID},
      {"WORKING ", QKT_TRANSACTION_STATUS_INVALID},
      {"QKT_TRANSACTION_STATUS_WORKING", QKT_TRANSACTION_STATUS_INVALID},
      {"", QKT_TRANSACTION_STATUS_INVALID}};
  for (const auto& r : read) {
    SCOPED_TRACE(r.first);
    EXPECT_EQ(QKTSynchronizePartState::TransactionStatusFromText(r.first.c_str()), r.second);
  }
}

TEST_F(SynchronizePartStateTest, DialogDataAndCancelling) {
  QKTSynchronizePartState State;
  // Each of the four outputs may be null, even all at once.
  EXPECT_EQ(State.GetDialogToUserInfo(NULL, NULL, NULL, NULL), S_OK);
  ASSERT_EQ(State.SetDialogFromUserAttributes(List({"a", "b"}), List({"1", "2"})), S_OK);
  // Two names with one value cannot be paired. The call is refused before anything is stored, so
  // the reads below still find a, b and 1, 2.
  EXPECT_THAT(State.SetDialogFromUserAttributes(List({"x", "y"}), List({"1"})),
              IsPreconditionFailure("DialogFromUserAttrNames.Size() == DialogFromUserAttrValues.Size()"));
  CATListValCATUnicodeString Names, Values;
  ASSERT_EQ(State.GetDialogFromUserAttributes(&Names, &Values), S_OK);
  EXPECT_THAT(TSTTexts(Names), ElementsAre("a", "b"));
  EXPECT_THAT(TSTTexts(Values), ElementsAre("1", "2"));
  ASSERT_EQ(State.SetDialogToUserInfo(1, "Std"), S_OK);
  ASSERT_EQ(State.CancelTransaction(), S_OK);
  State.ClearDialogFromUserAttributes();
  // Both lists still hold two texts from the first read. Size 0 afterwards shows that the getter
  // replaces the content of the caller's list and does not append to it.
  ASSERT_EQ(State.GetDialogFromUserAttributes(&Names, &Values), S_OK);
  EXPECT_EQ(Names.Size(), 0);
  // The presets 0 and x differ from the expected results, so both outputs are seen to be written.
  // The needed flag set before the cancel is still 1, while the class Std is gone.
  unsigned char bNeeded = 0;
  CATUnicodeString usClass = "x";
  ASSERT_EQ(State.GetDialogToUserInfo(&bNeeded, &usClass, NULL, NULL), S_OK);
  EXPECT_EQ(bNeeded, 1);
  EXPECT_EQ(usClass.StdString(), "");
  QKTTransactionStatus Status;
  ASSERT_EQ(State.GetTransactionStatus(&Status, NULL), S_OK);
  EXPECT_EQ(Status, QKT_TRANSACTION_STATUS_CANCELLED_BY_USER);
  // Two empty lists have equal sizes and are accepted. Neither this nor the clearing above takes
  // back the cancel, as the request built next shows.
  ASSERT_EQ(State.SetDialogFromUserAttributes(List({}), List({})), S_OK);
  // The cancel still travels with the next request.
  CATUnicodeString usXml;
  ASSERT_EQ(State.ToXml(&usXml), S_OK);
  CATIDOMElement_var spDialog = Find(usXml.StdString(), "dialogFromUser");
  EXPECT_EQ(Attr(spDialog, "pdmInfo"), "TRANSACTION_CANCELLED");
  CATIDOMElement_var spD;
  ASSERT_EQ(QKTXmlUtil::GetSingleChildElement(spDialog, "d", &spD, 1), S_OK);
}

TEST_F(SynchronizePartStateTest, TheStateDeletesTheRecordsItOwns) {
  int deleted = 0;
  {
    // The inner block ends the state's life before the counter is checked. Three auxiliary records
    // and one drawing record give 4, so each is deleted exactly once; a lower count would mean a
    // leak.
    QKTSynchronizePartState State;
    for (int i = 0; i < 3; ++i) Access::AddAux(State, new CountedChild(&deleted));
    Access::AddDrw(State, new CountedChild(&deleted));
  }
  EXPECT_EQ(deleted, 4);
}

TEST_F(SynchronizePartStateTest, TheProductOfAPartNumber) {
  // Chosen for its clashes: the assembly shares A with its first child, B&1 occurs twice, and a
  // differs from A in case alone.
  CATIProduct_var spTop = Assembly({"A", "B&1", "B&1", "a"}, "A");
  QKTSynchronizePartState State;
  ASSERT_EQ(Access::SetMain(State, spTop), S_OK);
  std::vector<QKTChildPsnNodeForSync*> records;
  for (int i = 1; i <= 4; ++i) {
    // Child counts from 1 but the vector from 0, so records[1] belongs to the second child and
    // records[3] to the fourth.
    records.push_back(ChildRecord(Child(spTop, i)));
    Access::AddAux(State, records.back());
  }
  // Built from a PDM node alone, without any product. The look-up has to get past such a record
  // without failing.
  QKTChildPsnNodeForSync* pRemoved = new QKTChildPsnNodeForSync("auxPsnNodeForSync");
  ASSERT_EQ(pRemoved->BuildFromAuxQktFileNode(QKTIPdmNode_var(Obj("GONE", "Model"))), S_OK);
  Access::AddAux(State, pRemoved);
  QKTMainPsnNodeForSync* pMain = nullptr;
  ASSERT_EQ(State.GetMainPsnNodeForSyncPtr(&pMain), S_OK);
  // These are the addresses of the nodes inside the records. The look-up is expected to return the
  // very same pointers, which stay valid as long as the state owns the records.
  QKTPdmNodeForSync *pMainFile = nullptr, *pSecondFile = nullptr, *pFourthFile = nullptr;
  ASSERT_EQ(pMain->GetPdmNodesForSync(NULL, &pMainFile), S_OK);
  ASSERT_EQ(records[1]->GetPdmNodesForSync(NULL, &pSecondFile, NULL), S_OK);
  ASSERT_EQ(records[3]->GetPdmNodesForSync(NULL, &pFourthFile, NULL), S_OK);
  struct Case {
    std::string partNumber;
    CATIProduct_var product;  // null: none
    QKTPdmNodeForSync* file;
  };
  const std::vector<Case> cases = {{"A", spTop, pMainFile},                       // the main record before a child
                                   {"B&1", Child(spTop, 2), pSecondFile},        // the first of two children
                                   {"a", Child(spTop, 4), pFourthFile},          // case counts
                                   {"b&1", CATIProduct_var(), nullptr},
                                   {"C", CATIProduct_var(), nullptr}};
  for (int round = 0; round < 2; ++round) {  // the second round uses the index made by the first
    for (const Case& c : cases) {
      SCOPED_TRACE(c.partNumber + (round ? " (again)" : ""));
      // Both outputs start with recognisable values, so a failed look-up can be shown to leave
      // them alone. The pointer made from 1 is compared and never dereferenced.
      CATIProduct_var spFound = spTop;
      QKTPdmNodeForSync* pFile = reinterpret_cast<QKTPdmNodeForSync*>(1);
      const HRESULT hr = State.GetPsnNodeHavingCatiaPartNumber(c.partNumber.c_str(), &spFound, &pFile);
      if (!c.product) {
        EXPECT_THAT(hr, IsPlainFailure());
        EXPECT_TRUE(spFound == spTop);  // untouched
        EXPECT_EQ(pFile, reinterpret_cast<QKTPdmNodeForSync*>(1));
        continue;
      }
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
      EXPECT_TRUE(spFound == c.product);
      EXPECT_EQ(pFile, c.file);
      // The file node is optional: with null in its place the same product is found.
      CATIProduct_var spAlone;
      EXPECT_EQ(State.GetPsnNodeHavingCatiaPartNumber(c.partNumber.c_str(), &spAlone, NULL), S_OK);
      EXPECT_TRUE(spAlone == c.product);
    }
  }
  // A product renamed since the index was made is found under its new part number only.
  ASSERT_EQ(Child(spTop, 4)->SetPartNumber("Z"), S_OK);
  // The rename goes straight to the product and nothing here invalidates the index, so the look-up
  // itself has to notice that an entry no longer fits. The old number then fails and the new one
  // is found.
  CATIProduct_var spFound;
  EXPECT_THAT(State.GetPsnNodeHavingCatiaPartNumber("a", &spFound, NULL), IsPlainFailure());
  ASSERT_EQ(State.GetPsnNodeHavingCatiaPartNumber("Z", &spFound, NULL), S_OK);
  EXPECT_TRUE(spFound == Child(spTop, 4));
  // An empty part number counts as misuse and fails as a precondition, unlike an unknown one,
  // which is a plain failure that callers can expect.
  EXPECT_THAT(State.GetPsnNodeHavingCatiaPartNumber("", &spFound, NULL), IsPreconditionFailure());
}

TEST_F(SynchronizePartStateTest, ADrawingGroupsMainRecordIsPassedOverInTheLookUp) {
  QKTSynchronizePartState State;
  CATIProduct_var spTop = Assembly({"A"});
  // SetMain is not called, so the main record has no product. The look-up must go on to the
  // auxiliary records and not stop or fail at the main one.
  Access::AddAux(State, ChildRecord(Child(spTop, 1)));
  CATIProduct_var spFound;
  ASSERT_EQ(State.GetPsnNodeHavingCatiaPartNumber("A", &spFound, NULL), S_OK);
  EXPECT_TRUE(spFound == Child(spTop, 1));
}

TEST_F(SynchronizePartStateTest, TheFirstStatus) {
  // One situation and the status it leads to. The flags describe the test data prepared before the
  // records are built, since the build reads that data.
  struct Row {
    std::string name;
    bool bom;
    const char* dialogs;    // showCreateDialogsDuringUpdate
    std::string partNumber; // of the main product
    bool mainInPdm;
    bool childInPdm;
    bool childrenChanged;
    bool ignored;
    bool drawing;  // a drawing editor is held
    QKTTransactionStatus status;
  };
  // Nothing to update gives SUCCEEDED, and an update without a new object gives WORKING. A new
  // object waits for the user if dialogs are on, if the part is called New, or if a drawing editor
  // is held; otherwise work starts at once. The rows with dialogs off differ in one of these
  // points each, so the deciding one can be seen.
  const std::vector<Row> rows = {
      {"nothing to do", false, "true", "TOP", true, true, false, false, false, QKT_TRANSACTION_STATUS_SUCCEEDED},
      {"a new file, dialogs on", false, "true", "TOP", false, true, false, false, false,
       QKT_TRANSACTION_STATUS_WAITING_FOR_USER},
      {"a new file, dialogs off", false, "false", "TOP", false, true, false, false, false,
       QKT_TRANSACTION_STATUS_WORKING},
      {"a new file named New, dialogs off", false, "false", "New", false, true, false, false, false,
       QKT_TRANSACTION_STATUS_WAITING_FOR_USER},
      {"a new file with a drawing editor, dialogs off", false, "false", "TOP", false, true, false, false, true,
       QKT_TRANSACTION_STATUS_WAITING_FOR_USER},
      {"a change without anything new", false, "true", "TOP", true, true, true, false, false,
       QKT_TRANSACTION_STATUS_WORKING},
      {"a new child file, dialogs on", false, "true", "TOP", true, false, false, false, false,
       QKT_TRANSACTION_STATUS_WAITING_FOR_USER},
      {"an ignored main product", false, "true", "TOP", false, false, false, true, false,
       QKT_TRANSACTION_STATUS_SUCCEEDED},
      {"BOM, a new part, dialogs on", true, "true", "TOP", false, true, false, false, false,
       QKT_TRANSACTION_STATUS_WAITING_FOR_USER},
      {"BOM, nothing to do", true, "true", "TOP", true, true, false, false, false, QKT_TRANSACTION_STATUS_SUCCEEDED}};
  // Steps of ten keep the ids of the rows apart: the first row uses F10 and F11, the second F20
  // and F21.
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.bom)
      BomSession({{"showCreateDialogsDuringUpdate", r.dialogs}});
    else
      NonBomSession({{"showCreateDialogsDuringUpdate", r.dialogs}});
    // TOP and BOLT recur in nearly every row, and their PDM objects would carry over from the row
    // before. This has to come before Assembly, which writes the type of the top part into the
    // same data.
    TSTSyncProducts::Clear();
    n += 10;
    CATIProduct_var spTop = Assembly({"BOLT"}, r.partNumber);
    if (r.mainInPdm) InPdm(r.partNumber, n);
    if (r.childInPdm) InPdm("BOLT", n + 1);
    // Names a second BOLT instance as added. In its row both files are already in the PDM, so
    // there is a change but no new object, and no dialog is needed.
    if (r.childrenChanged) TSTSyncProducts::Part(r.partNumber).m_Added = {r.partNumber + "/BOLT.2"};
    if (r.ignored) {
      // Has to be set before the records are built and the status is worked out. The load manager
      // is global, so the mark is taken back at the end of the row.
      ASSERT_EQ(g_QKTLoadManager.SetIgnoreAtUpdateRef(spTop, 1, 0), S_OK);
    }
    // The related keys: the files the PDM relates to the group.
    CATListValCATUnicodeString Related = List({"F" + std::to_string(n), "F" + std::to_string(n + 1)});
    QKTSynchronizePartState State;
    ASSERT_EQ(Access::SetMain(State, spTop, Related), S_OK);
    QKTChildPsnNodeForSync* pChild = new QKTChildPsnNodeForSync("auxPsnNodeForSync");
    // Added before it is built, so the state already owns the record and frees it if the check on
    // the build ends the test early.
    Access::AddAux(State, pChild);
    HRESULT hr = pChild->BuildFromChildPsnNode(Child(spTop, 1), Related);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    CATDocument* pDrawing = r.drawing ? Open("D" + std::to_string(n) + ".CATDrawing", "<Document type=\"CATDrawing\"/>")
                                      : nullptr;
    // Holding an editor is what sets the drawing row apart; without a drawing the state keeps its
    // empty editor.
    if (pDrawing) Access::SetEditor(State, CATIEditor_var(pDrawing));
    hr = Access::FirstStatus(State);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    QKTTransactionStatus Status;
    ASSERT_EQ(State.GetTransactionStatus(&Status, NULL), S_OK);
    EXPECT_EQ(Status, r.status) << QKTSynchronizePartState::TransactionStatusText(Status).StdString();
    if (r.ignored) {
      ASSERT_EQ(g_QKTLoadManager.SetIgnoreAtUpdateRef(spTop, 0, 0), S_OK);
    }
  }
}

TEST_F(SynchronizePartStateTest, NeedsPdmUpdateGathersTheTextsOfEveryRecord) {
  CATIProduct_var spTop = Assembly({"B1", "B2"});
  QKTSynchronizePartState State;
  ASSERT_EQ(Access::SetMain(State, spTop), S_OK);
  Access::AddAux(State, ChildRecord(Child(spTop, 1)));
  Access::AddAux(State, ChildRecord(Child(spTop, 2)));
  unsigned char needs = 0, creation = 0;
  CATListValCATUnicodeString Actions;
  // With the check-all flag the main record comes first and the children follow in the order they
  // were added. One list gathers all the texts, and the creation flag is set because each of the
  // three files is new.
  ASSERT_EQ(State.NeedsPdmUpdate(1, &needs, &Actions, &creation), S_OK);
  EXPECT_EQ(needs, 1);
  EXPECT_EQ(creation, 1);
  EXPECT_THAT(TSTTexts(Actions), ElementsAre("CreatePdmFileObject (Assembly)/(TOP)",
                                          "CreatePdmFileObjectAndRelateToParentFileObject (Model)/(B1)",
                                          "CreatePdmFileObjectAndRelateToParentFileObject (Model)/(B2)"));
  // Without the check-all flag only the main node is asked, and non-BOM mode then needs nothing.
  Actions.RemoveAll();
  // Both flags still hold 1 from the first call, so the zeros below show that they are written
  // even when nothing is needed.
  ASSERT_EQ(State.NeedsPdmUpdate(0, &needs, &Actions, &creation), S_OK);
  EXPECT_EQ(needs, 0);
  EXPECT_EQ(creation, 0);
  EXPECT_EQ(Actions.Size(), 0);
}

TEST_F(SynchronizePartStateTest, TheRequestOfAGroupEscapesEveryTextOnce) {
  // Has an ampersand, angle brackets, quotes and a two-byte UTF-8 character, so that each kind of
  // escaping and the encoding are exercised by a single part number.
  const std::string top = "T&P <\"1\"> \xC3\xA4";
  CATIProduct_var spTop = Assembly({"B<1>"}, top);
  QKTSynchronizePartState State;
  ASSERT_EQ(Access::SetMain(State, spTop), S_OK);
  Access::AddAux(State, ChildRecord(Child(spTop, 1)));
  // A record without a product must not keep the request from being written.
  QKTChildPsnNodeForSync* pRemoved = new QKTChildPsnNodeForSync("auxPsnNodeForSync");
  ASSERT_EQ(pRemoved->BuildFromAuxQktFileNode(QKTIPdmNode_var(Obj("GONE", "Model"))), S_OK);
  Access::AddAux(State, pRemoved);
  QKTRefCatiaFileNodeForSync Ref;
  QKTMainPsnNodeForSync* pMain = nullptr;
  ASSERT_EQ(State.GetMainPsnNodeForSyncPtr(&pMain), S_OK);
  QKTPdmNodeForSync* pMainFile = nullptr;
  ASSERT_EQ(pMain->GetPdmNodesForSync(NULL, &pMainFile), S_OK);
  // Takes the file node of the main record, so the main record has to be built before the
  // reference.
  ASSERT_EQ(Ref.Build(spTop, *pMainFile), S_OK);
  Access::AddRef(State, Ref);
  CATListValQKTPdmNodeForSync *pObjs = nullptr, *pRels = nullptr;
  ASSERT_EQ(State.GetAdditionalPdmNodesForSyncPtr(&pObjs, &pRels), S_OK);
  QKTPdmNodeForSync Additional("additionalPdmObjForSync");
  ASSERT_EQ(Additional.SetStatus(QKT_PDM_STATUS_EXISTING, "", "", QKTIPdmNode_var(Obj("X&1", "Odd"))), S_OK);
  // The pointer leads to the state's own list, so appending here changes what ToXml writes. The
  // relations' list is left empty on purpose: its section is expected to be missing.
  pObjs->Append(Additional);
  const std::string name = "Name \"&\" <1>", value = "v\xC3\xBC & <w>";
  ASSERT_EQ(State.SetDialogFromUserAttributes(List({name, "plain"}), List({value, "text"})), S_OK);
  // An update parameter outlives this state, which is why it is removed again at the end of the
  // test.
  ASSERT_EQ(QKTGlobVarsUtil::SetUpdateParameter("Versioning", "true"), S_OK);
  // The old text must be gone afterwards: the result has to begin with the XML declaration, so
  // ToXml replaces and does not append.
  CATUnicodeString usXml = "former content";
  const HRESULT hr = State.ToXml(&usXml);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  const std::string xml = usXml.StdString();
  // Searching backwards from position 0 can match at the very start alone, which makes this a test
  // for a prefix.
  EXPECT_EQ(xml.rfind("<?xml", 0), 0u) << xml;
  EXPECT_EQ(Attr(Find(xml, "function"), "name"), "synchronizePart");
  EXPECT_EQ(Attr(Find(xml, "function"), "information"), "true");
  EXPECT_EQ(Text(Find(xml, "partNumber")), top);
  // The sections in their order; the empty ones are still there, the relations' one is not.
  std::vector<std::string> order;
  for (const char* tag : {"<partNumber>", "<mainPsnNodeForSync", "<auxPsnNodesForSync>", "<auxDrwNodesForSync>",
                          "<bomChildPsnNodesForSync></bomChildPsnNodesForSync>", "<refCatiaFileNodesForSync>",
                          "<additionalPdmObjsForSync>", "<dialogFromUser"}) {
    const size_t at = xml.find(tag);
    EXPECT_NE(at, std::string::npos) << tag;
    // Padded with zeros to 12 digits so that sorting as text equals sorting by number: 95 and 1200
    // become 000000000095 and 000000001200. Unpadded, 1200 would sort before 95.
    order.push_back(std::to_string(at).insert(0, 12 - std::to_string(at).size(), '0'));
  }
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << xml;
  EXPECT_EQ(xml.find("additionalPdmRelsForSync"), std::string::npos);
  // An ampersand escaped once reads &amp; and escaping that again gives &amp;amp; so this sequence
  // reveals a text that went through the escaping twice.
  EXPECT_EQ(xml.find("&amp;amp;"), std::string::npos) << "escaped twice: " << xml;
  // The opposite check: after parsing, name and value equal the original texts, so nothing was
  // left unescaped or lost.
  EXPECT_EQ(Entry(Find(xml, "d"), name), value);
  EXPECT_EQ(Entry(Find(xml, "d"), "plain"), "text");
  EXPECT_EQ(Attr(Find(xml, "dialogFromUser"), "pdmInfo"), "");
  CATIDOMElement_var spAdditionalNode;
  ASSERT_EQ(QKTXmlUtil::GetSingleChildElement(Find(xml, "additionalPdmObjsForSync"), "pdmNode", &spAdditionalNode, 0),
            S_OK);
  EXPECT_EQ(Entry(spAdditionalNode, "id"), "X&1");
  // The copy in the exchange map: the request and two line feeds.
  ASSERT_EQ(State.WriteXmlToExMap(), S_OK);
  // Compares the whole file. The state has not changed since ToXml, so writing it again has to
  // yield the same request character by character.
  EXPECT_EQ(ReadTextFile(m_ExMap + "/_SynchronizePartState.xml"), xml + "\n\n");
  ASSERT_EQ(QKTGlobVarsUtil::RemoveUpdateParameter("Versioning"), S_OK);
}

TEST_F(SynchronizePartStateTest, TheUploadAskedForNamesItsProduct) {
  CATIProduct_var spTop = Assembly({"B1"});
  QKTSynchronizePartState State;
  ASSERT_EQ(Access::SetMain(State, spTop), S_OK);
  Access::AddAux(State, ChildRecord(Child(spTop, 1)));
  // The presets tell written outputs from untouched ones: with no upload asked for, the flag goes
  // from 9 to 0 while the part number stays as it was.
  unsigned char bUpload = 9;
  CATUnicodeString usPartNumber = "unchanged";
  CATIProduct_var spProduct;
  ASSERT_EQ(State.PsnNodeFileNeedsToBeUploaded(&bUpload, &usPartNumber, &spProduct), S_OK);
  EXPECT_EQ(bUpload, 0);
  EXPECT_EQ(usPartNumber.StdString(), "unchanged");
  // The state holds just the part number of the file; the product is looked up among the main and
  // auxiliary records when the question is asked.
  Access::SetFileToUpload(State, "B1");
  ASSERT_EQ(State.PsnNodeFileNeedsToBeUploaded(&bUpload, &usPartNumber, &spProduct), S_OK);
  EXPECT_EQ(bUpload, 1);
  EXPECT_EQ(usPartNumber.StdString(), "B1");
  EXPECT_TRUE(spProduct == Child(spTop, 1));
  // A part number no product has: the answer still names it, without product.
  Access::SetFileToUpload(State, "NOBODY");
  // A fresh handle, because the one above still holds the product of B1. The call succeeds
  // although the look-up finds nothing, so callers must test the product before they use it.
  CATIProduct_var spNone;
  ASSERT_EQ(State.PsnNodeFileNeedsToBeUploaded(&bUpload, &usPartNumber, &spNone), S_OK);
  EXPECT_EQ(usPartNumber.StdString(), "NOBODY");
  EXPECT_TRUE(!spNone);
}

}  // namespace synchronize_part_state_tests
}  // namespace

namespace {
namespace synchronize_part_state_tests {

// A schema that names the user-defined property of standard parts.
class StandardPartTest : public SynchronizePartStateTest {
 protected:
  // Replaces the inherited set-up, because the schema has to be extended before the session is
  // made from it.
  void SetUp() override {
    std::string schema = graphtest::BaseSchema();
    const std::string anchor = "<qktWindowColor red=\"1\" green=\"2\" blue=\"3\"/>";
    // The new element goes right behind the anchor. The anchor must occur in the base schema
    // exactly as written, otherwise find returns npos and replace throws.
    schema.replace(schema.find(anchor), anchor.size(), anchor + "\n    <standardPartUserDefPropAttribute name=\"StdPart\"/>");
    SetUpWithSchema(schema);
    // A fatal failure inside the helper returns from the helper alone, so it is checked here
    // before the session is used.
    if (HasFatalFailure()) return;
    TSTSyncProducts::Clear();
    NonBomSession({{"showCreateDialogsDuringUpdate", "true"}});
  }
};

TEST_F(StandardPartTest, AStandardPartIsMarkedInItsElementAndStartsWorkingWithoutDialog) {
  // The value is read without regard to case, so TRUE marks a standard part just as true does.
  const std::vector<std::pair<std::string, bool>> values = {{"true", true}, {"TRUE", true}, {"false", false}};
  int n = 0;
  for (const auto& v : values) {
    SCOPED_TRACE(v.first);
    // A new part number for each value, STD1 to STD3, keeps the documents apart. None of them is
    // put into the PDM, so each needs a new file object.
    const std::string pn = "STD" + std::to_string(++n);
    CATIProduct_var spProduct = Root(Open(pn + ".CATPart", "<Document type=\"CATPart\"><Product partNumber=\"" + pn +
                                                               "\"><Property name=\"StdPart\" value=\"" + v.first +
                                                               "\"/></Product></Document>"));
    ASSERT_TRUE(!!spProduct);
    QKTSynchronizePartState State;
    ASSERT_EQ(Access::SetMain(State, spProduct), S_OK);
    QKTMainPsnNodeForSync* pMain = nullptr;
    ASSERT_EQ(State.GetMainPsnNodeForSyncPtr(&pMain), S_OK);
    CATUnicodeString usXml;
    ASSERT_EQ(pMain->ToXml(&usXml), S_OK);
    // Compares the start of the element, including the two blanks before the closing bracket. For
    // an ordinary part the attribute is left out, not written as false.
    EXPECT_EQ(usXml.StdString().rfind(v.second ? "<mainPsnNodeForSync isBom=\"false\" isStandardPart=\"true\"  >"
                                               : "<mainPsnNodeForSync isBom=\"false\"  >",
                                      0),
              0u)
        << usXml.StdString();
    // A new file object with create dialogs on: a standard part goes straight to work.
    ASSERT_EQ(Access::FirstStatus(State), S_OK);
    QKTTransactionStatus Status;
    ASSERT_EQ(State.GetTransactionStatus(&Status, NULL), S_OK);
    EXPECT_EQ(Status, v.second ? QKT_TRANSACTION_STATUS_WORKING : QKT_TRANSACTION_STATUS_WAITING_FOR_USER);
  }
}

}  // namespace synchronize_part_state_tests
}  // namespace
