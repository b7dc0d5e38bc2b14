// The server's answer to a "synchronizePart" request read into a state built from the session:
// the transaction status, sections missing or doubled, the matching of the auxiliary records by
// part number and by instance name, the referenced CATIA files merged into their records, entries
// whose PDM items the graph lacks, and answers that must be refused (a hostile drawing file name).
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "CATListOfCATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTLoadManager.h"
#include "QKTSynchronizePartState.h"
#include "SyncTestSupport.h"
#include "TSTTexts.h"

namespace {
namespace sync_response_tests {

using synctest::SyncTest;

// Without a key there is no "pdmNode" element and iClass has no effect: PdmEntry("filePdmObj",
// "NOT_IN_PDM") gives an element with just its status. The arguments go in unescaped.
std::string PdmEntry(const std::string& iTag, const std::string& iStatus, const std::string& iKey = "",
                  const std::string& iClass = "Model") {
  std::string text = "<" + iTag + " pdmStatus=\"" + iStatus + "\">";
  if (!iKey.empty())
    text += "<pdmNode><a name=\"type\">" + iClass + "</a><a name=\"id\">" + iKey + "</a></pdmNode>";
  return text + "</" + iTag + ">";
}

// The value is inserted as markup, so a caller escapes it first: "X&amp;1" is read as X&1.
std::string Props(const std::string& iName, const std::string& iValue) {
  return "<catiaProperties><a name=\"" + iName + "\">" + iValue + "</a></catiaProperties>";
}

// An auxiliary product item keyed by its part number, its file entry EXISTING with that key.
std::string BomItem(const std::string& iPartNumber, const std::string& iFileKey) {
  // The answer calls the file entry "auxFilePdmNodeForSync", while the request writes the same
  // record as "filePdmNodeForSync". A test that looks into the next request has to search for the
  // second name.
  return "<auxPsnNodeForSync><psnNode>" + Props("CatiaPartNumber", iPartNumber) + "</psnNode>" +
         PdmEntry("auxFilePdmNodeForSync", "EXISTING", iFileKey) + "</auxPsnNodeForSync>";
}

// An auxiliary product item keyed by an instance name.
std::string InstanceItem(const std::string& iInstance, const std::string& iFileKey) {
  // The item has no "psnNode", so it can be matched in a session without the BOM part structure
  // but not in one with it.
  return "<auxPsnNodeForSync><psnInstanceInformation>" + Props("CatiaInstanceName", iInstance) +
         "</psnInstanceInformation>" + PdmEntry("auxFilePdmNodeForSync", "EXISTING", iFileKey) + "</auxPsnNodeForSync>";
}

// The status comes after iBody. A body that brings its own "transactionStatus" therefore makes a
// document with two of them, which the tests use as a failing answer.
std::string Response(const std::string& iBody, const std::string& iStatus = "WORKING") {
  return "<response><function name=\"synchronizePart\">" + iBody + "<transactionStatus>" + iStatus +
         "</transactionStatus></function></response>";
}

// The key of the entry's node, "" without node.
std::string KeyOf(const QKTPdmNodeForSync* pEntry) {
  // A null pointer and an entry without node both give "", so expected keys can be written as
  // plain lists of texts.
  CATUnicodeString usKey;
  if (pEntry && pEntry->PdmNodeExists()) (void)pEntry->GetPdmNodeKey(&usKey);  // a node of the graph has a key
  return usKey.StdString();
}

// The CATIA lists count from 1. An entry without node keeps its place as "", so the positions in
// the result are those of the list.
std::vector<std::string> Keys(const CATListValQKTPdmNodeForSync& List) {
  std::vector<std::string> keys;
  for (int i = 1; i <= List.Size(); ++i) keys.push_back(KeyOf(&List[i]));
  return keys;
}

QKTTransactionStatus StatusOf(const QKTSynchronizePartState& State) {
  // Starts as INVALID so that a getter which wrote nothing could not pass for a real status.
  QKTTransactionStatus Status = QKT_TRANSACTION_STATUS_INVALID;
  (void)State.GetTransactionStatus(&Status, NULL);  // only asserts its pointer
  return Status;
}

class SyncResponseTest : public SyncTest {
 protected:
  // Hands the HRESULT back unchecked, since many tests expect the reading to fail and then look at
  // what the state kept.
  HRESULT Read(QKTSynchronizePartState& State, const std::string& iText) {
    return State.UpdateStructureFromXml(Parse(iText));
  }
  // An assembly with instances "<child>.<n>" of parts with those part numbers.
  CATIProduct_var Assembly(const std::vector<std::string>& iChildren, const std::string& iTop = "TOP") {
    // The number keeps file names apart when a test builds several assemblies. The first call with
    // {"A", "B"} opens C1-1.CATPart, C2-1.CATPart and Top1.CATProduct, with the instances A.1 and
    // B.2. The instance number is the position among the children, not a count per part number.
    const std::string doc = std::to_string(++m_Docs);
    std::string text = "<Document type=\"CATProduct\"><Product partNumber=\"" + synctest::Escaped(iTop) + "\">";
    int n = 0;
    for (const std::string& child : iChildren) {
      const std::string file = "C" + std::to_string(++n) + "-" + doc + ".CATPart";
      // The children are opened before the top document, which refers to them by file name.
      Open(file, "<Document type=\"CATPart\"><Product partNumber=\"" + synctest::Escaped(child) + "\"/></Document>");
      text += "<Instance name=\"" + synctest::Escaped(child) + "." + std::to_string(n) + "\" partNumber=\"" +
              synctest::Escaped(child) + "\" file=\"" + file + "\"/>";
    }
    TSTSyncProducts::Part(iTop).m_Type = "CATProduct";
    return Root(Open("Top" + doc + ".CATProduct", text + "</Product></Document>"));
  }
  // The file entries' keys of the auxiliary product records, in list order.
  static std::vector<std::string> AuxFileKeys(QKTSynchronizePartState& State) {
    CATListPtrQKTCatiaNodeForSync* pAux = NULL;
    std::vector<std::string> keys;
    // An empty result can mean a failed call or no records at all. One record without a PDM node
    // gives one "" instead.
    if (FAILED(State.GetAuxPsnNodesForSyncPtr(&pAux))) return keys;
    for (int i = 1; i <= pAux->Size(); ++i) {
      // The getter has three outputs and accepts NULL for those not wanted; the file entry is the
      // second.
      QKTPdmNodeForSync* pFile = NULL;
      (void)(*pAux)[i]->GetPdmNodesForSync(NULL, &pFile, NULL);  // every record has its entries
      keys.push_back(KeyOf(pFile));
    }
    return keys;
  }
  // gtest makes a new fixture object for each test, so the count starts again and the file names
  // of the first assembly are known in advance.
  int m_Docs = 0;
};

TEST_F(SyncResponseTest, TheStatusTexts) {
  struct Case {
    std::string text;
    QKTTransactionStatus status;
  };
  // The comparison is exact: another case or a blank at either end gives INVALID. Such a text is
  // still a successful read, so a caller has to look at the status as well as the HRESULT.
  const std::vector<Case> cases = {{"SUCCEEDED", QKT_TRANSACTION_STATUS_SUCCEEDED},
                                   {"FAILED", QKT_TRANSACTION_STATUS_FAILED},
                                   {"FAILED_SESSIONTIMEOUT", QKT_TRANSACTION_STATUS_FAILED_SESSIONTIMEOUT},
                                   {"WORKING", QKT_TRANSACTION_STATUS_WORKING},
                                   {"WAITING_FOR_USER", QKT_TRANSACTION_STATUS_WAITING_FOR_USER},
                                   {"CANCELLED_BY_USER", QKT_TRANSACTION_STATUS_CANCELLED_BY_USER},
                                   {"succeeded", QKT_TRANSACTION_STATUS_INVALID},
                                   {" WORKING", QKT_TRANSACTION_STATUS_INVALID},
                                   {"WORKING ", QKT_TRANSACTION_STATUS_INVALID},
                                   {"", QKT_TRANSACTION_STATUS_INVALID},
                                   {"INVALID", QKT_TRANSACTION_STATUS_INVALID},
                                   {"QKT_TRANSACTION_STATUS_WORKING", QKT_TRANSACTION_STATUS_INVALID}};
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    // Preset to a real status, so that the INVALID expected for an unknown text must have been
    // written by the call.
    QKTTransactionStatus Status = QKT_TRANSACTION_STATUS_FAILED;
    HRESULT hr = QKTSynchronizePartState::GetTransactionStatusFromXml(Parse(Response("", c.text)), &Status);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(Status, c.status);
    // Read into a state, anywhere in the document.
    QKTSynchronizePartState State;
    State.SetTransactionStatus(QKT_TRANSACTION_STATUS_FAILED);
    // The element is found below "r" and "x", without the usual "response" and "function" around
    // it.
    hr = Read(State, "<r><x><transactionStatus>" + c.text + "</transactionStatus></x></r>");
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(StatusOf(State), c.status);
  }
  // None, or two anywhere: the status stays.
  for (const std::string& text : {std::string("<r/>"), Response("<x><transactionStatus>FAILED</transactionStatus></x>")}) {
    SCOPED_TRACE(text);
    QKTTransactionStatus Status = QKT_TRANSACTION_STATUS_WORKING;
    // Exactly one status element is required. In the second text the nested FAILED and the WORKING
    // added by Response make two. Both texts fail in the same helper, unlike an unknown status
    // text, which succeeds and gives INVALID.
    EXPECT_THAT(QKTSynchronizePartState::GetTransactionStatusFromXml(Parse(text), &Status),
                IsFailedCall("QKTXmlUtil::GetSingleChildElement"));
    EXPECT_EQ(Status, QKT_TRANSACTION_STATUS_WORKING);
  }
  QKTTransactionStatus Status = QKT_TRANSACTION_STATUS_WORKING;
  EXPECT_THAT(QKTSynchronizePartState::GetTransactionStatusFromXml(CATIDOMDocument_var(), &Status),
              IsNullHandleFailure("spIDOMDocument"));
  QKTSynchronizePartState State;
  EXPECT_THAT(State.UpdateStructureFromXml(CATIDOMDocument_var()), IsNullHandleFailure("spIDOMDocument"));
}

// Each answer follows one that asked for a dialog and an upload and filled the additional lists.
TEST_F(SyncResponseTest, SectionsMissingOrDoubled) {
  // The keys must be in the PDM graph before an answer names them, as an entry whose key is not
  // found there is kept without its node and would show up as "".
  for (const char* key : {"AO1", "AO2"}) Obj(key, "Model");
  for (const char* key : {"AR1", "AR2"}) Rel(key, "DocStruct", Obj(std::string(key) + "L", "Model"), Obj(std::string(key) + "R", "Model"));
  const std::string dialog0 = "<dialogToUser pdmClass=\"C0\"><d><a name=\"n0\">v0</a></d></dialogToUser>";
  // The "d" element may lie deeper, here below "x", and just its "a" elements are read, so "b" is
  // left out. The entry n2 has no text but still adds an empty value, which keeps names and values
  // in step.
  const std::string dialog1 =
      "<dialogToUser pdmClass=\"C&amp;1\"><x><d><a name=\"n1\">v&lt;1</a><a name=\"n2\"></a><b name=\"no\">x</b>"
      "</d></x></dialogToUser>";
  const std::string objs1 = "<additionalPdmObjsForSync>" + PdmEntry("additionalPdmObjForSync", "EXISTING", "AO1") +
                            "</additionalPdmObjsForSync>";
  const std::string rels1 = "<additionalPdmRelsForSync>" + PdmEntry("additionalPdmRelForSync", "EXISTING", "AR1", "DocStruct") +
                            "</additionalPdmRelsForSync>";
  // Gives the keys {"AO2", ""}: the second item has no node, and AO1 lies below "x" and so is no
  // direct item of the section.
  const std::string objs2 = "<additionalPdmObjsForSync>" + PdmEntry("additionalPdmObjForSync", "NEW_IN_TRANSACTION", "AO2") +
                            PdmEntry("additionalPdmObjForSync", "NOT_IN_PDM") + "<x>" +
                            PdmEntry("additionalPdmObjForSync", "EXISTING", "AO1") + "</x></additionalPdmObjsForSync>";
  const std::string first =
      Response("<catiaFileToUpload>P0</catiaFileToUpload>" + dialog0 + objs1 + rels1, "WAITING_FOR_USER");
  // The fields are what the state must show after the second answer. The upload text and the
  // dialog flag belong to that answer alone, while the dialog texts and the lists may still be
  // those of the first.
  struct Case {
    std::string name;
    std::string text;
    bool ok;
    std::string upload;
    bool dialog;
    std::string cls;
    std::vector<std::string> names, values, objs, rels;
    QKTTransactionStatus status;
  };
  const std::vector<std::string> n0 = {"n0"}, v0 = {"v0"}, o1 = {"AO1"}, r1 = {"AR1"};
  const QKTTransactionStatus working = QKT_TRANSACTION_STATUS_WORKING, waiting = QKT_TRANSACTION_STATUS_WAITING_FOR_USER;
  // The upload and dialog flags start anew with each answer; dialog texts and lists stay until a
  // single section of their kind replaces them. A doubled section counts as missing and is no
  // error, but a doubled status is. In "a dialog without d" the class is C2 and the lists are
  // empty although the reading fails, so a failure does not bring the former dialog back. The
  // status is stored last and therefore stays WAITING_FOR_USER in the failing cases.
  const std::vector<Case> cases = {
      {"the status alone", Response(""), true, "", false, "C0", n0, v0, o1, r1, working},
      {"an upload", Response("<catiaFileToUpload>P&amp;1</catiaFileToUpload>"), true, "P&1", false, "C0", n0, v0, o1,
       r1, working},
      {"two uploads", Response("<catiaFileToUpload>P1</catiaFileToUpload><x><catiaFileToUpload>P2</catiaFileToUpload></x>"),
       true, "", false, "C0", n0, v0, o1, r1, working},
      {"an empty upload", Response("<catiaFileToUpload/>"), true, "", false, "C0", n0, v0, o1, r1, working},
      {"another dialog", Response(dialog1), true, "", true, "C&1", {"n1", "n2"}, {"v<1", ""}, o1, r1, working},
      {"two dialogs", Response(dialog1 + dialog1), true, "", false, "C0", n0, v0, o1, r1, working},
      {"a dialog without entries", Response("<dialogToUser pdmClass=\"C2\"><d/></dialogToUser>"), true, "", true, "C2",
       {}, {}, o1, r1, working},
      {"a dialog without d", Response("<dialogToUser pdmClass=\"C2\"/>"), false, "", true, "C2", {}, {}, o1, r1,
       waiting},
      {"a dialog with two d", Response("<dialogToUser pdmClass=\"C2\"><d/><d/></dialogToUser>"), false, "", true,
       "C2", {}, {}, o1, r1, waiting},
      {"objects replaced, direct items only", Response(objs2), true, "", false, "C0", n0, v0, {"AO2", ""}, r1, working},
      {"objects emptied, relations kept",
       Response("<additionalPdmObjsForSync/>"), true, "", false, "C0", n0, v0, {}, r1, working},
      {"relations emptied", Response("<additionalPdmRelsForSync></additionalPdmRelsForSync>"), true, "", false, "C0",
       n0, v0, o1, {}, working},
      {"two object sections", Response(objs2 + objs2), true, "", false, "C0", n0, v0, o1, r1, working},
      {"no status: the rest is read", "<r><catiaFileToUpload>P3</catiaFileToUpload>" + objs2 + "</r>", false, "P3",
       false, "C0", n0, v0, {"AO2", ""}, r1, waiting},
      {"two statuses", Response("<x><transactionStatus>WORKING</transactionStatus></x>"), false, "", false,
       "C0", n0, v0, o1, r1, waiting}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QKTSynchronizePartState State;
    // The first answer fills all that the second may replace. Without it, a section that was kept
    // could not be told from one that was never read.
    HRESULT hr = Read(State, first);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    hr = Read(State, c.text);
    EXPECT_EQ(SUCCEEDED(hr), c.ok) << AttachedMessage(hr);
    unsigned char bUpload = 0;
    CATUnicodeString usUpload;
    ASSERT_EQ(State.PsnNodeFileNeedsToBeUploaded(&bUpload, &usUpload, NULL), S_OK);
    EXPECT_EQ(bUpload != 0, !c.upload.empty());
    // The path is compared only when the flag is set; otherwise the test makes no claim about what
    // usUpload contains.
    EXPECT_EQ(bUpload ? usUpload.StdString() : std::string(), c.upload);
    unsigned char bDialog = 0;
    CATUnicodeString usClass;
    CATListValCATUnicodeString Names, Values;
    ASSERT_EQ(State.GetDialogToUserInfo(&bDialog, &usClass, &Names, &Values), S_OK);
    EXPECT_EQ(bDialog != 0, c.dialog);
    EXPECT_EQ(usClass.StdString(), c.cls);
    EXPECT_EQ(TSTTexts(Names), c.names);
    EXPECT_EQ(TSTTexts(Values), c.values);
    CATListValQKTPdmNodeForSync *pObjs = NULL, *pRels = NULL;
    ASSERT_EQ(State.GetAdditionalPdmNodesForSyncPtr(&pObjs, &pRels), S_OK);
    EXPECT_EQ(Keys(*pObjs), c.objs);
    EXPECT_EQ(Keys(*pRels), c.rels);
    for (int i = 1; i <= pObjs->Size(); ++i) {
      // Items made from an answer must get the tag under which the next request writes them. This
      // includes the item without a node.
      EXPECT_EQ((*pObjs)[i].GetXmlTag().StdString(), "additionalPdmObjForSync");
    }
    EXPECT_EQ(StatusOf(State), c.status);
  }
}

// With the BOM part structure, items are matched by the part number in their "psnNode"; the
// removed child's record (no product) is never matched.
class BomMatchingTest : public SyncResponseTest {
 protected:
  // Prepares three auxiliary records: A and B from the assembly, and GONE from what the load
  // recorded. GONE gets its record because its file node is registered under that part number and
  // the list stored for TOP names it while the assembly no longer has it. If an ASSERT fails here,
  // gtest skips the test body.
  void SetUp() override {
    SyncResponseTest::SetUp();
    BomSession();
    TSTSyncProducts::Part("TOP").m_Bom = QKT_BOM_TYPE_BOM;
    m_spTop = Assembly({"A", "B"});
    CATBaseUnknown_var spGoneFile = Obj("FGONE", "Model", {{"CatiaPartNumber", "GONE"}, {"CatiaFileName", "GONE.CATPart"}, {"QktPdmFileObjInfo", "Model|FGONE"}});
    CATIProduct_var spGone = PartProduct("GONE", "GONE.CATPart");
    HRESULT hr = g_QKTLoadManager.AddCatiaFilePdmItem(QKTIPdmNode_var(spGoneFile), &spGone, "GONE", NULL_var);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    CATListValCATUnicodeString AtLoad;
    AtLoad.Append("GONE");
    hr = g_QKTLoadManager.SetNonBomRefChildPartNumbersAtLoad("TOP", AtLoad);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    // Files that the answers assign to A and B. FGONE is not among them, so where that key appears
    // it comes from the session and not from an answer.
    for (const char* key : {"FA1", "FA2", "FB1"}) Obj(key, "Model");
  }
  // Shared by the cases of a test. What an answer changes is in the state, and each case builds a
  // new one from this product.
  CATIProduct_var m_spTop;
};

TEST_F(BomMatchingTest, ItemsMatchedByPartNumber) {
  // FA1 and FA2 both claim the part A, so the key found afterwards tells which of the two items
  // was used.
  const std::string a1 = BomItem("A", "FA1"), a2 = BomItem("A", "FA2"), b1 = BomItem("B", "FB1");
  const std::string instanceProps = "<psnInstanceInformation>" + Props("CatiaPartNumber", "B") + "</psnInstanceInformation>";
  struct Case {
    std::string name;
    std::string section;
    bool ok;
    std::vector<std::string> keys;  // of the records A, B, GONE
  };
  // Reading takes two steps. First the key of every item is collected, and one item with a missing
  // or doubled key fails the section before a record changes, so "a1" followed by an empty item
  // leaves A without file. Then matching items are read into their records. The order b1, a1 shows
  // that position plays no part. An item that matches nothing is skipped without error.
  const std::vector<Case> cases = {
      {"each by its part number", b1 + a1, true, {"FA1", "FB1", "FGONE"}},
      {"an unknown part number is passed over", BomItem("X", "FA1") + b1, true, {"", "FB1", "FGONE"}},
      {"an empty part number matches no record without product", BomItem("", "FA1"), true, {"", "", "FGONE"}},
      {"the removed child's part number matches nothing", BomItem("GONE", "FA1"), true, {"", "", "FGONE"}},
      {"of two items with one key the first wins", a1 + a2, true, {"FA1", "", "FGONE"}},
      {"only direct items", "<x>" + a1 + "</x>", true, {"", "", "FGONE"}},
      {"catiaProperties also in psnInstanceInformation",
       "<auxPsnNodeForSync><psnNode>" + Props("CatiaPartNumber", "A") + "</psnNode>" +
           "<psnInstanceInformation>" + Props("CatiaPartNumber", "B") + "</psnInstanceInformation>" +
           PdmEntry("auxFilePdmNodeForSync", "EXISTING", "FA2") + "</auxPsnNodeForSync>",
       true, {"FA2", "", "FGONE"}},
      {"catiaProperties only outside psnNode",
       "<auxPsnNodeForSync><psnNode/>" + instanceProps + PdmEntry("auxFilePdmNodeForSync", "EXISTING", "FB1") +
           "</auxPsnNodeForSync>",
       false, {"", "", "FGONE"}},
      {"two catiaProperties in psnNode",
       "<auxPsnNodeForSync><psnNode>" + Props("CatiaPartNumber", "A") + Props("CatiaPartNumber", "A") +
           "</psnNode>" + PdmEntry("auxFilePdmNodeForSync", "EXISTING", "FA1") + "</auxPsnNodeForSync>",
       false, {"", "", "FGONE"}},
      {"two part numbers",
       "<auxPsnNodeForSync><psnNode><catiaProperties><a name=\"CatiaPartNumber\">A</a><a name=\"CatiaPartNumber\">A</a>"
       "</catiaProperties></psnNode>" + PdmEntry("auxFilePdmNodeForSync", "EXISTING", "FA1") + "</auxPsnNodeForSync>",
       false, {"", "", "FGONE"}},
      {"no psnNode", "<auxPsnNodeForSync>" + Props("CatiaPartNumber", "A") + "</auxPsnNodeForSync>", false,
       {"", "", "FGONE"}},
      {"a bad item fails the section before any record is read", a1 + "<auxPsnNodeForSync/>", false,
       {"", "", "FGONE"}},
      {"a matched item without file entry", "<auxPsnNodeForSync><psnNode>" + Props("CatiaPartNumber", "B") +
                                                "</psnNode></auxPsnNodeForSync>",
       false, {"", "", "FGONE"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QKTSynchronizePartState State;
    HRESULT hr = State.BuildStructure(m_spTop, NULL_var);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    // Checks the starting point: A and B have no file in the PDM, and the removed child already
    // has its own. An expected "" therefore means that the answer changed nothing.
    ASSERT_EQ(AuxFileKeys(State), (std::vector<std::string>{"", "", "FGONE"}));
    const QKTTransactionStatus before = StatusOf(State);
    hr = Read(State, Response("<auxPsnNodesForSync>" + c.section + "</auxPsnNodesForSync>", "CANCELLED_BY_USER"));
    EXPECT_EQ(SUCCEEDED(hr), c.ok) << AttachedMessage(hr);
    EXPECT_EQ(AuxFileKeys(State), c.keys);
    // The status is taken over only when the rest was read, so a failed answer leaves the one from
    // before. The caller can thus not take a partly read answer for a finished one.
    EXPECT_EQ(StatusOf(State), c.ok ? QKT_TRANSACTION_STATUS_CANCELLED_BY_USER : before);
  }
}

// With tracing on, the keys of the items that matched no record are printed, in document order.
TEST_F(BomMatchingTest, UnmatchedKeysAreTraced) {
  QKTSynchronizePartState State;
  HRESULT hr = State.BuildStructure(m_spTop, NULL_var);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  std::ostringstream out;
  // The stream is a global setting and "out" is local. No ASSERT may stand between here and the
  // line that restores the former stream, as its early return would leave a pointer to a destroyed
  // object behind; hr is checked afterwards for that reason.
  std::ostream* previous = QKTDebugUtil::SetOutputStream(&out);
  QKTDebugUtil::ResetForTest();
  {
    ScopedEnv debug("QKT_DEBUG", "ON");
    // A is matched, so two keys remain. X&amp;1 is unknown, and GONE belongs to a record without
    // product, which is never matched. The trace shows the parsed text X&1.
    hr = Read(State, Response("<auxPsnNodesForSync>" + BomItem("X&amp;1", "FA1") + BomItem("A", "FA1") +
                              BomItem("GONE", "FA2") + "</auxPsnNodesForSync>"));
  }
  // The inner block has ended, so this second reset runs when the scoped QKT_DEBUG setting is
  // over, and later tests do not start with tracing on.
  QKTDebugUtil::ResetForTest();
  QKTDebugUtil::SetOutputStream(previous);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  const std::string text = out.str();
  const std::string expected =
      "QKTSynchronizePartState::GetChildNodeInfoFromXml -> CatiaIdAttrsFromXmlNodes.Size():[2]:";
  const size_t at = text.find(expected);
  ASSERT_NE(at, std::string::npos) << text;
  // Only the text after the heading is searched, since the trace before it may well mention the
  // matched key A.
  const std::string rest = text.substr(at + expected.size());
  EXPECT_NE(rest.find("1.[X&1]"), std::string::npos) << rest;
  EXPECT_NE(rest.find("2.[GONE]"), std::string::npos) << rest;
  EXPECT_EQ(rest.find("[A]"), std::string::npos) << rest;
}

TEST_F(SyncResponseTest, ItemsMatchedByInstanceName) {
  NonBomSession();
  for (const char* key : {"FA1", "FB1"}) Obj(key, "Model");
  CATIProduct_var spTop = Assembly({"A", "B"});
  struct Case {
    std::string name;
    std::string section;
    bool ok;
    std::vector<std::string> keys;  // of the records of A.1 and B.2
  };
  // The key is the instance name below "psnInstanceInformation", at any depth, and a name in
  // "psnNode" is not considered: with B.2 there and A.1 in the right place, A.1 gets the file. A
  // different case or a trailing blank means no match but no error. A missing or doubled key is an
  // error, as with part numbers, so an item in the BOM form fails here.
  const std::vector<Case> cases = {
      {"each by its instance name", InstanceItem("B.2", "FB1") + InstanceItem("A.1", "FA1"), true, {"FA1", "FB1"}},
      {"a part number is no instance name", InstanceItem("A", "FA1"), true, {"", ""}},
      {"the instance name is exact", InstanceItem("a.1", "FA1") + InstanceItem("B.2 ", "FB1"), true, {"", ""}},
      {"the key sought below psnInstanceInformation",
       "<auxPsnNodeForSync><psnNode>" + Props("CatiaInstanceName", "B.2") + "</psnNode><psnInstanceInformation><x>" +
           Props("CatiaInstanceName", "A.1") + "</x></psnInstanceInformation>" +
           PdmEntry("auxFilePdmNodeForSync", "EXISTING", "FA1") + "</auxPsnNodeForSync>",
       true, {"FA1", ""}},
      {"two catiaProperties below psnInstanceInformation",
       "<auxPsnNodeForSync><psnInstanceInformation>" + Props("CatiaInstanceName", "A.1") +
           Props("CatiaInstanceName", "A.1") + "</psnInstanceInformation>" +
           PdmEntry("auxFilePdmNodeForSync", "EXISTING", "FA1") + "</auxPsnNodeForSync>",
       false, {"", ""}},
      {"no psnInstanceInformation", BomItem("A", "FA1"), false, {"", ""}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QKTSynchronizePartState State;
    HRESULT hr = State.BuildStructure(spTop, NULL_var);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    // One record for each instance and no third one, because nothing was recorded at the load in
    // this test.
    ASSERT_EQ(AuxFileKeys(State).size(), 2u);
    hr = Read(State, Response("<auxPsnNodesForSync>" + c.section + "</auxPsnNodesForSync>"));
    EXPECT_EQ(SUCCEEDED(hr), c.ok) << AttachedMessage(hr);
    EXPECT_EQ(AuxFileKeys(State), c.keys);
  }
}

// Without the BOM part structure, an instance the load left out of the update is not in the
// request at all: the session does not know its file in the PDM, and a record "not in the PDM"
// would ask for a file object the PDM may hold. The answer then has no item of it to match.
TEST_F(SyncResponseTest, AnInstanceLeftOutOfTheUpdateIsNotInTheRequest) {
  NonBomSession();
  Obj("FB1", "Model");
  CATIProduct_var spTop = Assembly({"A", "B"});
  CATIProduct_var spLeftOut = Child(spTop, 1);
  ASSERT_TRUE(!!spLeftOut);
  // The mark has to be set before BuildStructure, which decides which instances get a record.
  // Child 1 is A.1, as the checks on the request below show.
  ASSERT_EQ(g_QKTLoadManager.SetIgnoreAtUpdateInst(spLeftOut, 1), S_OK);
  QKTSynchronizePartState State;
  HRESULT hr = State.BuildStructure(spTop, NULL_var);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(AuxFileKeys(State).size(), 1u);
  CATUnicodeString usXml;
  hr = State.ToXml(&usXml);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  const std::string request = usXml.StdString();
  // With the angle brackets the search finds whole element texts. A bare "A" would also be found
  // inside tags and other names.
  EXPECT_EQ(request.find(">A.1<"), std::string::npos) << request;
  EXPECT_EQ(request.find(">A<"), std::string::npos) << request;
  EXPECT_NE(request.find(">B.2<"), std::string::npos) << request;
  hr = Read(State, Response("<auxPsnNodesForSync>" + InstanceItem("B.2", "FB1") + "</auxPsnNodesForSync>", "SUCCEEDED"));
  EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(AuxFileKeys(State), (std::vector<std::string>{"FB1"}));
}

// An answer whose item of a child holds no record of the child's file, or two, is refused naming
// the child's file and part number (the user's error, not an internal one); a record of the
// other child read before stays read.
TEST_F(SyncResponseTest, AnItemWithoutItsFileRecordIsRefusedNamingTheFile) {
  NonBomSession();
  for (const char* key : {"FA1", "FB1"}) Obj(key, "Model");
  CATIProduct_var spTop = Assembly({"A", "B"});
  // The key is complete, so the item does match A.1, and the refusal comes from reading its record
  // and not from collecting the keys.
  const std::string withoutRecord = "<auxPsnNodeForSync><psnInstanceInformation>" + Props("CatiaInstanceName", "A.1") +
                                    "</psnInstanceInformation></auxPsnNodeForSync>";
  const std::string twoRecords = "<auxPsnNodeForSync><psnInstanceInformation>" + Props("CatiaInstanceName", "A.1") +
                                 "</psnInstanceInformation>" + PdmEntry("auxFilePdmNodeForSync", "EXISTING", "FA1") +
                                 PdmEntry("auxFilePdmNodeForSync", "EXISTING", "FB1") + "</auxPsnNodeForSync>";
  // The item for A.1 stands first and the one for B.2 last. Items are applied from the end, so B.2
  // has its file before A.1 is refused.
  for (const std::string& item : {withoutRecord, twoRecords}) {
    QKTSynchronizePartState State;
    HRESULT hr = State.BuildStructure(spTop, NULL_var);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    hr = Read(State, Response("<auxPsnNodesForSync>" + item + InstanceItem("B.2", "FB1") + "</auxPsnNodesForSync>",
                              "SUCCEEDED"));
    ASSERT_TRUE(FAILED(hr)) << item;
    EXPECT_EQ(AttachedMessageId(hr), "QKTChildPsnNodeForSync.AnswerWithoutFileRecord_2720") << AttachedMessage(hr);
    const std::string text = AttachedMessage(hr);
    // C1-1.CATPart is the file of the first child in the first assembly of the test. The message
    // names it in quotes so that the user can find the document.
    EXPECT_NE(text.find("\"C1-1.CATPart\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"A\""), std::string::npos) << text;
    // With two file records neither is taken, so A stays empty instead of getting FA1 or FB1 by
    // chance. B keeps FB1, as a failure does not undo records read before.
    EXPECT_EQ(AuxFileKeys(State), (std::vector<std::string>{"", "FB1"}));
  }
}

// With the bill of material, an answer whose main item holds no record of the product's part, or
// two, is refused naming the product's file and part number (the user's error, not an internal one).
TEST_F(SyncResponseTest, AMainItemWithoutItsPartRecordIsRefusedNamingTheProduct) {
  BomSession();
  Obj("PTOP", "Part", {{"CatiaPartNumber", "TOP"}});
  // No children, so the main item is the one product record that the answer can concern.
  CATIProduct_var spTop = Assembly({});
  // The entry is good by itself, since PTOP is in the graph. Written twice it must still be
  // refused, so the count of entries matters and not their content.
  const std::string part = PdmEntry("partPdmNodeForSync", "EXISTING", "PTOP", "Part");
  for (const std::string& main : {std::string("<mainPsnNodeForSync></mainPsnNodeForSync>"),
                                  "<mainPsnNodeForSync>" + part + part + "</mainPsnNodeForSync>"}) {
    SCOPED_TRACE(main);
    QKTSynchronizePartState State;
    HRESULT hr = State.BuildStructure(spTop, NULL_var);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    hr = Read(State, Response(main, "SUCCEEDED"));
    ASSERT_TRUE(FAILED(hr));
    // The main product has a message of its own, apart from the one for a child without its file
    // record.
    EXPECT_EQ(AttachedMessageId(hr), "QKTMainPsnNodeForSync.AnswerWithoutPartRecord_2722") << AttachedMessage(hr);
    EXPECT_NE(AttachedMessage(hr).find("\"TOP\""), std::string::npos) << AttachedMessage(hr);
  }
}

// A state without auxiliary records reads no item of the section, even a malformed one.
TEST_F(SyncResponseTest, AStateWithoutAuxiliaryRecordsReadsNoItem) {
  BomSession();
  CATIProduct_var spTop = Assembly({});
  QKTSynchronizePartState State;
  ASSERT_EQ(State.BuildStructure(spTop, NULL_var), S_OK);
  // The same empty item makes the section fail when the state has records, as the part number
  // tests show. Here there is nothing to match, so its keys are not even collected, and the status
  // that follows is still read.
  const HRESULT hr = Read(State, Response("<auxPsnNodesForSync><auxPsnNodeForSync/></auxPsnNodesForSync>"
                                          "<auxDrwNodesForSync><auxDrwNodeForSync/></auxDrwNodesForSync>",
                                          "SUCCEEDED"));
  EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(StatusOf(State), QKT_TRANSACTION_STATUS_SUCCEEDED);
}

// The referenced files of an answer are merged into the records of the same part number, which
// keep their products: the next request of the transaction can be written.
TEST_F(SyncResponseTest, ReferencedFilesAreMergedAndTheNextRequestCanBeWritten) {
  BomSession();
  TSTSyncProducts::Part("TOP").m_Bom = QKT_BOM_TYPE_BOM;
  CATIProduct_var spTop = Assembly({"A"});
  Obj("FTOP", "Assembly");
  QKTSynchronizePartState State;
  HRESULT hr = State.BuildStructure(spTop, NULL_var);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  CATUnicodeString usBefore;
  // The request comes before the answer, as in a transaction. It also shows that the state can be
  // written before the merge, so a later failure would be due to the answer.
  ASSERT_EQ(State.ToXml(&usBefore), S_OK);
  // The item names TOP by part number and gives just the PDM side of the file. The product side
  // has to come from the record that the state already holds.
  const std::string item = "<refCatiaFileNodeForSync><psnNode>" + Props("CatiaPartNumber", "TOP") + "</psnNode>" +
                           PdmEntry("filePdmObj", "NEW_IN_TRANSACTION", "FTOP", "Assembly") + "</refCatiaFileNodeForSync>";
  hr = Read(State, Response("<refCatiaFileNodesForSync>" + item + "</refCatiaFileNodesForSync>"));
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  CATUnicodeString usAfter;
  hr = State.ToXml(&usAfter);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  // The file record of TOP now carries the new PDM item, still written with TOP's properties.
  const std::string request = usAfter.StdString();
  const size_t section = request.find("<refCatiaFileNodesForSync>");
  ASSERT_NE(section, std::string::npos);
  // Cut off from the start of the section, because TOP's properties can also stand earlier in the
  // request, where they would satisfy the search without any merge.
  const std::string files = request.substr(section);
  EXPECT_NE(files.find("<a name=\"CatiaPartNumber\">TOP</a>"), std::string::npos) << files;
  EXPECT_NE(files.find("pdmStatus=\"NEW_IN_TRANSACTION\""), std::string::npos) << files;
  EXPECT_NE(files.find("<a name=\"id\">FTOP</a>"), std::string::npos) << files;
  // An empty section changes nothing; a file the request did not send is refused.
  hr = Read(State, Response("<refCatiaFileNodesForSync/>"));
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  CATUnicodeString usAgain;
  ASSERT_EQ(State.ToXml(&usAgain), S_OK);
  // Reading the empty section must neither clear nor double the file records, so the whole request
  // is compared and not a part of it.
  EXPECT_EQ(usAgain.StdString(), request);
  for (const std::string& bad :
       {"<refCatiaFileNodeForSync><psnNode>" + Props("CatiaPartNumber", "OTHER") + "</psnNode>" +
            PdmEntry("filePdmObj", "NOT_IN_PDM") + "</refCatiaFileNodeForSync>"}) {
    // This is stricter than for auxiliary items, where an unknown part number is passed over. A
    // referenced file without a record in the request is an error that has a message for the user.
    EXPECT_THAT(Read(State, Response("<refCatiaFileNodesForSync>" + bad + "</refCatiaFileNodesForSync>")),
                FailsWithMessageId("QKTMessageUtil.SyncResponseFileWithoutRecord_1196"));
  }
  // An item without "psnNode" has no key at all and fails earlier, when the element is sought, so
  // the error is that of the XML helper and not the message above.
  EXPECT_THAT(Read(State, Response("<refCatiaFileNodesForSync><refCatiaFileNodeForSync>" +
                                   PdmEntry("filePdmObj", "NOT_IN_PDM") + "</refCatiaFileNodeForSync></refCatiaFileNodesForSync>")),
              IsFailedCall("QKTXmlUtil::GetSingleChildElement"));
}

// An entry that the answer marks as created or existing but whose key is not in the PDM graph
// (which the caller merged the answer into) is kept with its status and without a PDM item: the
// answer is read to its status, and the next request writes the entry without one.
TEST_F(SyncResponseTest, AnEntryWhoseKeyIsNotInTheGraphIsKeptWithoutItsItem) {
  // Design tables are switched on, so that an answer with a table entry is read in this session
  // too.
  BomSession({{"UseDesignTables", "true"}, {"CatiaDesignTableRelType", "DesTab"}, {"CATDesignTableType", "TableDoc"}});
  TSTSyncProducts::Part("TOP").m_Bom = QKT_BOM_TYPE_BOM;
  CATIProduct_var spTop = Assembly({"A"});
  // These four nodes are in the graph and NOPE is not. Every other key in the answers can be
  // found, so NOPE is the single entry left without a node in each case.
  Obj("PTOP", "Part", {{"CatiaPartNumber", "TOP"}});
  Obj("FA", "Model");
  Obj("FTOP", "Assembly");
  Obj("T1", "TableDoc");
  const std::string part = PdmEntry("partPdmNodeForSync", "EXISTING", "PTOP", "Part");
  const std::string fileOfTop = "<refCatiaFileNodeForSync><psnNode>" + Props("CatiaPartNumber", "TOP") + "</psnNode>";
  // An empty table list for the item of a referenced file, which leaves the file entry as the one
  // thing under test.
  const std::string noTables = "<designTableMgrForSync><designTableInfosForSync_All/></designTableMgrForSync>";
  struct Case {
    std::string name;
    std::string body;
    std::string section;  // where the entry stands in the next request ("" none)
    std::string tag;      // its element there
    std::string status;
  };
  // Sections and tags are those of the next request, not of the answer. "mainFilePdmNodeForSync"
  // and "auxFilePdmNodeForSync" are both read into records that are written as
  // "filePdmNodeForSync". The design table case has no section: it checks that the answer is read,
  // that the request can be written and that the unknown key is not in it.
  const std::vector<Case> cases = {
      {"main part", "<mainPsnNodeForSync>" + PdmEntry("partPdmNodeForSync", "EXISTING", "NOPE", "Part") +
                        "</mainPsnNodeForSync>", "<mainPsnNodeForSync", "partPdmNodeForSync", "EXISTING"},
      {"main file", "<mainPsnNodeForSync>" + part + PdmEntry("mainFilePdmNodeForSync", "NEW_IN_TRANSACTION", "NOPE") +
                        "</mainPsnNodeForSync>", "<mainPsnNodeForSync", "filePdmNodeForSync", "NEW_IN_TRANSACTION"},
      {"auxiliary file", "<auxPsnNodesForSync>" + BomItem("A", "NOPE") + "</auxPsnNodesForSync>", "<auxPsnNodesForSync>",
       "filePdmNodeForSync", "EXISTING"},
      {"auxiliary relation",
       "<auxPsnNodesForSync><auxPsnNodeForSync><psnNode>" + Props("CatiaPartNumber", "A") + "</psnNode>" +
           PdmEntry("auxFilePdmNodeForSync", "EXISTING", "FA") +
           PdmEntry("structRelPdmNodeForSync", "NEW_IN_TRANSACTION", "NOPE", "DocStruct") +
           "</auxPsnNodeForSync></auxPsnNodesForSync>",
       "<auxPsnNodesForSync>", "structRelPdmNodeForSync", "NEW_IN_TRANSACTION"},
      {"referenced file", "<refCatiaFileNodesForSync>" + fileOfTop + PdmEntry("filePdmObj", "EXISTING", "NOPE") +
                              noTables + "</refCatiaFileNodeForSync></refCatiaFileNodesForSync>",
       "<refCatiaFileNodesForSync>", "filePdmObj", "EXISTING"},
      {"a design table of a referenced file",
       "<refCatiaFileNodesForSync>" + fileOfTop + PdmEntry("filePdmObj", "EXISTING", "FTOP", "Assembly") +
           "<designTableMgrForSync><designTableInfosForSync_All><designTableInfoForSync>" +
           PdmEntry("designTablePdmRel", "NEW_IN_TRANSACTION", "NOPE", "DesTab") +
           PdmEntry("designTablePdmObj", "EXISTING", "T1", "TableDoc") +
           "</designTableInfoForSync></designTableInfosForSync_All></designTableMgrForSync>"
           "</refCatiaFileNodeForSync></refCatiaFileNodesForSync>",
       "", "", ""},
      {"additional object", "<additionalPdmObjsForSync>" + PdmEntry("additionalPdmObjForSync", "EXISTING", "NOPE") +
                                "</additionalPdmObjsForSync>", "<additionalPdmObjsForSync>", "additionalPdmObjForSync",
       "EXISTING"},
      {"additional relation", "<additionalPdmRelsForSync>" +
                                  PdmEntry("additionalPdmRelForSync", "NEW_IN_TRANSACTION", "NOPE", "DocStruct") +
                                  "</additionalPdmRelsForSync>", "<additionalPdmRelsForSync>", "additionalPdmRelForSync",
       "NEW_IN_TRANSACTION"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QKTSynchronizePartState State;
    HRESULT hr = State.BuildStructure(spTop, NULL_var);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    hr = Read(State, Response(c.body, "SUCCEEDED"));
    // An unknown key must not fail the answer. The status that ends the transaction would
    // otherwise be lost, since it is stored last.
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(StatusOf(State), QKT_TRANSACTION_STATUS_SUCCEEDED);
    CATUnicodeString usRequest;
    hr = State.ToXml(&usRequest);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    const std::string request = usRequest.StdString();
    EXPECT_EQ(request.find("NOPE"), std::string::npos) << request;
    if (c.section.empty()) continue;
    const size_t section = request.find(c.section);
    ASSERT_NE(section, std::string::npos) << request;
    // The search starts at the section, because "filePdmNodeForSync" is used for the main and the
    // auxiliary files alike. It relies on "pdmStatus" being the first attribute.
    const size_t entry = request.find("<" + c.tag + " pdmStatus=\"" + c.status + "\"", section);
    ASSERT_NE(entry, std::string::npos) << request;
    // Cut before the closing tag of this entry, so that a "pdmNode" of the next entry is not
    // counted as its own.
    const std::string element = request.substr(entry, request.find("</" + c.tag + ">", entry) - entry);
    EXPECT_EQ(element.find("<pdmNode>"), std::string::npos) << element;
  }
}

// A drawing group is matched by the drawing's file name; a file name from the server that is no
// plain name is refused before the drawing is saved under it, and the status is not read.
TEST_F(SyncResponseTest, AHostileDrawingFileNameIsRefused) {
  BomSession();
  CATDocument* pDrawing = Open("Sheet.CATDrawing", "<Document type=\"CATDrawing\"/>");
  ASSERT_NE(pDrawing, nullptr);
  // The file name in the item is the key for matching; the name under which the drawing would be
  // saved comes from the PDM node with the given key. The cases below set the two apart.
  auto Item = [](const std::string& iFileName, const std::string& iKey) {
    return "<auxDrwNodesForSync><auxDrwNodeForSync><drwNode>" + Props("CatiaFileName", iFileName) + "</drwNode>" +
           PdmEntry("auxFilePdmNodeForSync", "EXISTING", iKey, "Drawing") + "</auxDrwNodeForSync></auxDrwNodesForSync>";
  };
  Obj("DSAME", "Drawing", {{"CatiaFileName", "Sheet.CATDrawing"}});
  Obj("DUP", "Drawing", {{"CatiaFileName", "../Sheet.CATDrawing"}});
  Obj("DABS", "Drawing", {{"CatiaFileName", "/tmp/Sheet.CATDrawing"}});
  struct Case {
    std::string name;
    std::string body;
    const char* messageId;  // null: read
  };
  // The second case succeeds because "../Sheet.CATDrawing" equals no drawing name of the state, so
  // its node is never looked at. The last two cases match by the proper name, and then the node's
  // own CatiaFileName is refused, one for leading out of the directory and one for being absolute.
  const std::vector<Case> cases = {
      {"the same name", Item("Sheet.CATDrawing", "DSAME"), nullptr},
      {"a hostile key matches nothing", Item("../Sheet.CATDrawing", "DUP"), nullptr},
      {"a PDM name outside the exchange map", Item("Sheet.CATDrawing", "DUP"), "QKTMessageUtil.UnsafeFileName_1150"},
      {"an absolute PDM name", Item("Sheet.CATDrawing", "DABS"), "QKTMessageUtil.UnsafeFileName_1150"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QKTSynchronizePartState State;
    HRESULT hr = State.BuildStructure(NULL_var, CATIEditor_var(pDrawing));
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    const QKTTransactionStatus before = StatusOf(State);
    hr = Read(State, Response(c.body, "SUCCEEDED"));
    if (c.messageId) {
      EXPECT_THAT(hr, FailsWithMessageId(c.messageId));
      // The refused item stops the reading before the status, so SUCCEEDED is not taken over
      // although the answer contains it.
      EXPECT_EQ(StatusOf(State), before);
    } else {
      EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
      EXPECT_EQ(StatusOf(State), QKT_TRANSACTION_STATUS_SUCCEEDED);
    }
    // Holds for the accepted cases too: with the same name there is nothing to rename, and an item
    // without match touches no drawing.
    EXPECT_FALSE(pDrawing->IsDirty());
    // access returns 0 when the file exists, so any other value shows that nothing was written one
    // level above the exchange map.
    EXPECT_NE(access((m_ExMap + "/../Sheet.CATDrawing").c_str(), F_OK), 0);
  }
}

// Items are applied from the last to the first, each to the records as they are when it is
// read: once the later item has saved the drawing under the PDM's name, the earlier item, keyed
// by the old name, no longer matches it.
TEST_F(SyncResponseTest, ADrawingRenamedByOneItemIsNotMatchedByItsOldName) {
  BomSession();
  CATDocument* pDrawing = Open("Sheet.CATDrawing", "<Document type=\"CATDrawing\"/>");
  ASSERT_NE(pDrawing, nullptr);
  Obj("DOLD", "Drawing", {{"CatiaFileName", "Sheet.CATDrawing"}});
  Obj("DNEW", "Drawing", {{"CatiaFileName", "Renamed.CATDrawing"}});
  // Leaves out the section element, unlike the helper of the test before, because two items go
  // into one section here.
  auto Item = [](const std::string& iFileName, const std::string& iKey) {
    return "<auxDrwNodeForSync><drwNode>" + Props("CatiaFileName", iFileName) + "</drwNode>" +
           PdmEntry("auxFilePdmNodeForSync", "EXISTING", iKey, "Drawing") + "</auxDrwNodeForSync>";
  };
  QKTSynchronizePartState State;
  HRESULT hr = State.BuildStructure(NULL_var, CATIEditor_var(pDrawing));
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  // Both items have the key Sheet.CATDrawing. The last is applied first, sets DNEW and saves the
  // drawing as Renamed.CATDrawing. The first then looks for the old name, finds no record and is
  // skipped without error. If names taken before the saving were used, DOLD would replace DNEW.
  hr = Read(State, Response("<auxDrwNodesForSync>" + Item("Sheet.CATDrawing", "DOLD") +
                            Item("Sheet.CATDrawing", "DNEW") + "</auxDrwNodesForSync>"));
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  CATListPtrQKTCatiaNodeForSync* pDrw = NULL;
  ASSERT_EQ(State.GetAuxDrwNodesForSyncPtr(&pDrw), S_OK);
  ASSERT_EQ(pDrw->Size(), 1);
  QKTPdmNodeForSync* pFile = NULL;
  ASSERT_EQ((*pDrw)[1]->GetPdmNodesForSync(NULL, &pFile, NULL), S_OK);
  EXPECT_EQ(KeyOf(pFile), "DNEW");
  CATUnicodeString usName;
  // For a drawing the identifying value is its file name, and it follows the renaming. This is why
  // the old key no longer matches.
  ASSERT_EQ((*pDrw)[1]->GetIdentifyingCatiaAttributeValue(&usName), S_OK);
  EXPECT_EQ(usName.StdString(), "Renamed.CATDrawing");
  // The opposite of the test before: here the PDM name differs from the open document's, so the
  // drawing was changed.
  EXPECT_TRUE(pDrawing->IsDirty());
}

}  // namespace sync_response_tests
}  // namespace
