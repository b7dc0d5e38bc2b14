// CATIA file nodes of the PDM graph against stand-in documents in a temporary exchange map:
// their file data, their session documents, the record of PDM time stamps after an update of
// file data, and the drawing attributes of the current window's drawing that differ from the PDM.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATFrmLayout.h"
#include "CATIEditor.h"
#include "CATIIniInteractiveSession.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATSession.h"
#include "QKTChangedCatiaPropertiesInfo.h"
#include "QKTDocUtil.h"
#include "QKTDrawingUtil.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNode.h"
#include "QKTPdmGraphUtil.h"
#include "QKTXmlUtil.h"
#include "PdmGraphTestSupport.h"
#include "TSTCommDouble.h"

namespace {

using graphtest::GraphTest;
using testing::ElementsAre;
using testing::HasSubstr;

const char* const kBolt = "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>";
// The title is stored under a path, "Drawing\Title", while the tests ask for it as "Title".
// "Maker" is left out on purpose of both drawings, as tests depend on its absence.
const char* const kDrawing =
    "<Document type=\"CATDrawing\"><Drawing><Sheet name=\"Sheet.1\"/>"
    "<Parameter name=\"Drawing\\Title\" type=\"String\" value=\"Bolt\"/>"
    "<Parameter name=\"Scale\" type=\"String\" value=\"1:1\"/>"
    "</Drawing></Document>";

class CatiaFileNodeTest : public GraphTest {
 protected:
  // The base class comes first, as X() builds its paths from the exchange map kept there. Both
  // drawings get the same content, so a test tells them apart by file name alone.
  void SetUp() override {
    GraphTest::SetUp();
    BomSession();
    ASSERT_TRUE(WriteTextFile(X("Bolt.CATPart"), kBolt));
    ASSERT_TRUE(WriteTextFile(X("Bolt.CATDrawing"), kDrawing));
    ASSERT_TRUE(WriteTextFile(X("Other.CATDrawing"), kDrawing));
  }
  // Runs in the reverse order of SetUp: the session and the window layout that a test may have
  // filled go before the base class takes down what they were built on.
  void TearDown() override {
    (void)Delete_Session("test");  // always succeeds
    CATFrmLayout::DeleteLayout();
    GraphTest::TearDown();
  }
  std::string X(const std::string& iName) const { return m_ExMap + "/" + iName; }
  // The files as an upload sends them: their stamps kept as the upload starts.
  void Sent(const std::vector<std::string>& iNames) {
    // Pairs the full path of a file with its byte stamp. The time stamp is fetched along with it
    // but not kept. The files must exist: a failed ASSERT leaves this helper before any stamp is
    // set, while the calling test runs on.
    std::vector<std::pair<CATUnicodeString, CATUnicodeString>> stamps;
    for (const std::string& name : iNames) {
      CATUnicodeString usTime, usBytes;
      ASSERT_EQ(QKTFileUtil::GetBytesStampOfFile(X(name).c_str(), &usTime, &usBytes), S_OK) << name;
      stamps.emplace_back(X(name).c_str(), usBytes);
    }
    QKTGlobVarsUtil::SetStampsOfFilesSent(stamps);
  }
  CATBaseUnknown_var FileNode(const std::string& iKey, const std::string& iClass, const std::string& iFileName,
                              std::map<std::string, std::string> iInfo = {}) {
    // The map is taken by value, so the caller's stays as it is. The file name is written last and
    // wins over a "CatiaFileName" in the map; an empty name gives an attribute that is present but
    // empty.
    iInfo["CatiaFileName"] = iFileName;
    CATBaseUnknown_var spNode = TSTGraphObj::Create(iKey, iClass, iInfo);
    Register(spNode);
    return spNode;
  }
  CATDocument* Open(const std::string& iName) {
    CATDocument* pDoc = nullptr;
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
    // Callers use the pointer without a further check.
    EXPECT_EQ(CATDocumentServices::OpenDocument(X(iName).c_str(), pDoc), S_OK);
    return pDoc;
  }
  // Shows the document in a window, which the comparison of drawing attributes looks at. Open()
  // above only loads a document into the session.
  void OpenInWindow(const std::string& iName) {
    CATSession* pSession = nullptr;
    ASSERT_EQ(QKTDocUtil::GetSessionPtr(&pSession), S_OK);
    CATIIniInteractiveSession_var spSession(pSession);
    CATIEditor* pEditor = nullptr;
    ASSERT_EQ(spSession->Open(X(iName).c_str(), FALSE, &pEditor), S_OK);
    // The editor is handed out with a reference of its own, which has to be given back here.
    pEditor->Release();
  }
  // An empty but valid answer is enough: the nodes an update sees come from m_ObjsToReturn and
  // m_RelsToReturn of the container double, not from this XML.
  CATIDOMDocument_var Response() {
    CATUnicodeString usXml("<response/>");
    CATIDOMDocument_var spDoc;
    EXPECT_EQ(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0), S_OK);
    return spDoc;
  }
  // The date is compared as the text QKTFileUtil makes of it, so no test has to know its format.
  static std::string ModTime(const std::string& iPath) {
    CATUnicodeString usTime;
    EXPECT_EQ(QKTFileUtil::GetLastModificationFromFile(iPath.c_str(), &usTime), S_OK);
    return usTime.StdString();
  }
  // Adds the result of each comparison as 0 or 1. The list is not cleared here, so a second call
  // in the same test would count the earlier entries again.
  static int Count(const std::string& iOperation) {
    int n = 0;
    for (const TSTInfoListEntry& e : TSTGlobalOnFrame::s_Entries) n += e.operation == iOperation;
    return n;
  }
  // As a member it exists before SetUp runs and goes away only after TearDown, so the
  // communication double covers both.
  TSTCommScope m_Comm;
};

TEST_F(CatiaFileNodeTest, FileDataOfANode) {
  CATBaseUnknown_var spNode = FileNode("F1", "Model", "Bolt.CATPart", {{"QktLastUpdate", "2024-05-01 10:00:00"}});
  // Every output may be null, even all of them at once.
  EXPECT_EQ(QKTPdmGraphUtil::GetCatiaFileNodeInformation(spNode, nullptr, nullptr, nullptr, nullptr, nullptr), S_OK);
  CATUnicodeString usName, usType, usPdmDate, usLocalDate;
  // Starts at 7, which is neither of the two results checked, so the 0 below shows that the call
  // has written it.
  unsigned char bLoaded = 7;
  HRESULT hr = QKTPdmGraphUtil::GetCatiaFileNodeInformation(spNode, &usName, &usType, &usPdmDate, &usLocalDate, &bLoaded);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(usName, "Bolt.CATPart");
  EXPECT_EQ(usType, "CATPart");
  EXPECT_EQ(usPdmDate, "2024-05-01 10:00:00");
  EXPECT_EQ(usLocalDate, ModTime(X("Bolt.CATPart")));
  EXPECT_EQ(bLoaded, 0);

  CATDocument* pDoc = nullptr;
  // Nothing is open yet. The failure must also leave pDoc null, because the same variable is
  // passed again below, where a null pointer is required.
  EXPECT_THAT(QKTPdmGraphUtil::GetCatiaDocumentPtrInSession(spNode, &pDoc), IsPlainFailure());
  CATDocument* pBolt = Open("Bolt.CATPart");
  ASSERT_EQ(QKTPdmGraphUtil::GetCatiaFileNodeInformation(spNode, nullptr, nullptr, nullptr, nullptr, &bLoaded), S_OK);
  EXPECT_EQ(bLoaded, 1);
  ASSERT_EQ(QKTPdmGraphUtil::GetCatiaDocumentPtrInSession(spNode, &pDoc), S_OK);
  EXPECT_EQ(pDoc, pBolt);
  // pDoc still holds the document from the call before. A pointer that is not null on entry is
  // refused, even if it is the right one.
  EXPECT_THAT(QKTPdmGraphUtil::GetCatiaDocumentPtrInSession(spNode, &pDoc), IsPreconditionFailure("*ppDocument == NULL"));

  // Without its file in the exchange map the local date cannot be had.
  CATBaseUnknown_var spGone = FileNode("F2", "Model", "Gone.CATPart");
  EXPECT_TRUE(FAILED(QKTPdmGraphUtil::GetCatiaFileNodeInformation(spGone, nullptr, nullptr, nullptr, &usLocalDate, nullptr)));
}

TEST_F(CatiaFileNodeTest, FileDataUpdateRecordsTimeStampsAndWritesOpenDrawings) {
  CATBaseUnknown_var spBolt = FileNode("F1", "Model", "Bolt.CATPart", {{"QktLastUpdate", "2024-05-01"}});
  CATBaseUnknown_var spDrw = FileNode("D1", "Drawing", "Bolt.CATDrawing",
                                      {{"QktLastUpdate", "2024-05-02"},
                                       {"CatiaDrwAttrNames", "{Title}{Maker}"},
                                       {"CatiaDrwAttrValues", "{Washer}{ACME}"}});
  // This drawing has attributes from the PDM as well, but it is not opened, so its file must come
  // out of the update unchanged.
  CATBaseUnknown_var spClosed = FileNode("D2", "Drawing", "Other.CATDrawing", {{"QktLastUpdate", "2024-05-03"},
                                         {"CatiaDrwAttrNames", "{Title}"}, {"CatiaDrwAttrValues", "{X}"}});
  CATBaseUnknown_var spGone = FileNode("F2", "Model", "Gone.CATPart", {{"QktLastUpdate", "2024-05-04"}});
  // An empty file name is a case of its own: unlike the missing file of F2 it brings no warning.
  CATBaseUnknown_var spNameless = FileNode("F3", "Model", "", {{"QktLastUpdate", "2024-05-05"}});
  CATBaseUnknown_var spPart = TSTGraphObj::Create("P1", "Part");
  CATBaseUnknown_var spRel = TSTGraphRel::Create("R1", "DocStruct");
  // Six objects and one relation, which together make the seven entries counted further down.
  TSTGraphContOf(m_spCont)->m_ObjsToReturn = {spBolt, spDrw, spClosed, spGone, spNameless, spPart};
  TSTGraphContOf(m_spCont)->m_RelsToReturn = {spRel};
  CATDocument* pDrw = Open("Bolt.CATDrawing");

  // Taken before the update, as the comparison below needs the text the file had until then.
  const std::string otherBefore = ReadTextFile(X("Other.CATDrawing"));
  // Gone.CATPart cannot be in this list, since a stamp can only be had from a file that exists.
  Sent({"Bolt.CATPart", "Bolt.CATDrawing", "Other.CATDrawing"});
  HRESULT hr = QKTPdmGraphUtil::UpdateCatiaFileAttrsFromPdm(Response(), 1, 1);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  const std::string record = ReadTextFile(X("QKTDownloadedFiles.xml"));
  EXPECT_THAT(record, HasSubstr("2024-05-01"));
  EXPECT_THAT(record, HasSubstr(ModTime(X("Bolt.CATPart"))));
  EXPECT_THAT(record, HasSubstr("2024-05-02"));
  EXPECT_THAT(record, testing::Not(HasSubstr("2024-05-04")));  // no file: a warning instead
  EXPECT_THAT(record, testing::Not(HasSubstr("2024-05-05")));  // no file name: nothing recorded
  EXPECT_EQ(Count("AddWarningToInfoListDialog"), 1);
  // 6 objects + 1 relation = 7: the nodes without a file, without a file name or without any file
  // data are reported as updated too.
  EXPECT_EQ(Count("AddUpdatedPdmNodeInfo"), 7);
  EXPECT_EQ(TSTGraph(spPart).redraws, 1);
  EXPECT_EQ(ReadTextFile(X("Other.CATDrawing")), otherBefore);

  CATListValCATUnicodeString values;
  // "Title" goes from "Bolt" to "Washer". "Maker" was not in the drawing, so reading "ACME" here
  // shows that the update adds a missing parameter.
  ASSERT_EQ(QKTDrawingUtil::GetParameterFromDrawing(pDrw, CATListValCATUnicodeString({"Title", "Maker"}), &values,
                                                    nullptr),
            S_OK);
  EXPECT_THAT(values.Vector(), ElementsAre(CATUnicodeString("Washer"), CATUnicodeString("ACME")));
  // The new values are in the open document only; the user still has to save it.
  EXPECT_TRUE(pDrw->IsDirty());
}

// File data sent ahead of the files' upload show no file of the exchange map held by the PDM:
// the open drawing takes the PDM's attributes, and no record is made.
TEST_F(CatiaFileNodeTest, FileDataSentAheadOfTheFilesRecordNoFileButWriteOpenDrawings) {
  CATBaseUnknown_var spBolt = FileNode("F1", "Model", "Bolt.CATPart", {{"QktLastUpdate", "2024-05-01"}});
  CATBaseUnknown_var spDrw = FileNode("D1", "Drawing", "Bolt.CATDrawing",
                                      {{"QktLastUpdate", "2024-05-02"},
                                       {"CatiaDrwAttrNames", "{Title}"},
                                       {"CatiaDrwAttrValues", "{Washer}"}});
  TSTGraphContOf(m_spCont)->m_ObjsToReturn = {spBolt, spDrw};
  CATDocument* pDrw = Open("Bolt.CATDrawing");
  HRESULT hr = QKTPdmGraphUtil::UpdateCatiaFileAttrsFromPdm(Response(), QKTPdmGraphUtil::kFileDataDrawingsOnly, 0);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  struct stat st;
  EXPECT_NE(::stat(X("QKTDownloadedFiles.xml").c_str(), &st), 0) << ReadTextFile(X("QKTDownloadedFiles.xml"));
  CATListValCATUnicodeString names;
  // The missing file alone would not prove enough: the process keeps its own copy of the entries,
  // and that has to be empty as well.
  ASSERT_EQ(QKTGlobVarsUtil::GetDownloadedFileInformation(&names, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(names.Size(), 0);
  CATListValCATUnicodeString values;
  ASSERT_EQ(QKTDrawingUtil::GetParameterFromDrawing(pDrw, CATListValCATUnicodeString({"Title"}), &values, nullptr), S_OK);
  EXPECT_THAT(values.Vector(), ElementsAre(CATUnicodeString("Washer")));
}

TEST_F(CatiaFileNodeTest, FileDataUpdateAsksTheServerOnlyForNodes) {
  CATListValCATBaseUnknown_var nodes;
  CATIDOMDocument_var spResponse;
  // An empty node list is a success without a request: the server double sees no call and the
  // response stays null.
  HRESULT hr = QKTPdmGraphUtil::UpdatePdmFileData(&nodes, &spResponse, "UpdateAfterFileUpload");
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_TRUE(tstcomm::g_FileDataCalls.empty());
  EXPECT_TRUE(!spResponse);

  CATBaseUnknown_var spBolt = FileNode("F1", "Model", "Bolt.CATPart", {{"QktLastUpdate", "2024-05-01"}});
  // The same file under another key and with a later date, so the checks can tell the node passed
  // in (F1, 2024-05-01) from the one that came back (F1-2, 2024-06-01).
  CATBaseUnknown_var spNew = FileNode("F1-2", "Model", "Bolt.CATPart", {{"QktLastUpdate", "2024-06-01"}});
  TSTGraphContOf(m_spCont)->m_ObjsToReturn = {spNew};
  nodes.Append(spBolt);
  tstcomm::g_FileDataResponse = Response();
  Sent({"Bolt.CATPart"});
  hr = QKTPdmGraphUtil::UpdatePdmFileData(&nodes, &spResponse, "UpdateAfterFileUpload");
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  ASSERT_EQ(tstcomm::g_FileDataCalls.size(), 1u);
  EXPECT_EQ(tstcomm::g_FileDataCalls[0].information, "UpdateAfterFileUpload");
  EXPECT_EQ(tstcomm::g_FileDataCalls[0].partNodes, 0);
  EXPECT_TRUE(spResponse == tstcomm::g_FileDataResponse);
  EXPECT_THAT(graphtest::Keys(nodes), ElementsAre("F1"));  // the short form keeps the caller's list
  // The date is that of the returned node, although the caller's list still holds F1.
  EXPECT_THAT(ReadTextFile(X("QKTDownloadedFiles.xml")), HasSubstr("2024-06-01"));

  // The long form replaces the caller's list with the returned nodes, so F1 becomes F1-2. It also
  // accepts null where the short form was given a response pointer.
  ASSERT_EQ(QKTPdmGraphUtil::UpdatePdmFileData(&nodes, CATListValCATUnicodeString(), CATListValCATBaseUnknown_var(),
                                               CATListValCATUnicodeString(), 0, 0, 1, nullptr, "Refresh", nullptr),
            S_OK);
  EXPECT_THAT(graphtest::Keys(nodes), ElementsAre("F1-2"));

  // Success of the request without a response document is not enough; the update then fails.
  tstcomm::g_FileDataResponse = NULL_var;
  EXPECT_TRUE(FAILED(QKTPdmGraphUtil::UpdatePdmFileData(&nodes, &spResponse, "x")));
}

// A refresh that records nothing (file attributes not asked for) leaves no empty record behind
// where there was none; a record that exists is written again as it stands, and one that another
// process removed stays removed.
TEST_F(CatiaFileNodeTest, ARefreshThatRecordsNothingWritesNoNewRecord) {
  CATBaseUnknown_var spBolt = FileNode("F1", "Model", "Bolt.CATPart", {{"QktLastUpdate", "2024-05-01"}});
  TSTGraphContOf(m_spCont)->m_ObjsToReturn = {spBolt};
  // The 0 in second place means that file attributes are not asked for. The node has a date and
  // its file exists, yet nothing may be recorded.
  HRESULT hr = QKTPdmGraphUtil::UpdateCatiaFileAttrsFromPdm(Response(), 0, 0);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  struct stat st;
  EXPECT_NE(::stat(X("QKTDownloadedFiles.xml").c_str(), &st), 0) << "an empty record was written";

  Sent({"Bolt.CATPart"});
  hr = QKTPdmGraphUtil::UpdateCatiaFileAttrsFromPdm(Response(), 1, 0);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  const std::string record = ReadTextFile(X("QKTDownloadedFiles.xml"));
  EXPECT_THAT(record, HasSubstr("2024-05-01"));
  hr = QKTPdmGraphUtil::UpdateCatiaFileAttrsFromPdm(Response(), 0, 0);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  // The whole text is compared, so the second write must neither drop the entry nor change its
  // form.
  EXPECT_EQ(ReadTextFile(X("QKTDownloadedFiles.xml")), record);  // the record holds an entry
  // A record another process removed is the record as it stands: not written back from this
  // process's copy.
  ASSERT_EQ(::unlink(X("QKTDownloadedFiles.xml").c_str()), 0);
  hr = QKTPdmGraphUtil::UpdateCatiaFileAttrsFromPdm(Response(), 0, 0);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_NE(::stat(X("QKTDownloadedFiles.xml").c_str(), &st), 0) << "a removed record was written back";
}

TEST_F(CatiaFileNodeTest, DrawingAttributesThatDifferFromThePdmAreRecorded) {
  // Names and values are lists in braces that belong together by position: Title is "bolt", Scale
  // is "1:1", Maker is "ACME".
  CATBaseUnknown_var spDrw = FileNode("D1", "Drawing", "Bolt.CATDrawing",
                                      {{"CatiaDrwAttrNames", "{Title}{Scale}{Maker}"},
                                       {"CatiaDrwAttrValues", "{bolt}{1:1}{ACME}"}});
  OpenInWindow("Other.CATDrawing");
  QKTChangedCatiaPropertiesInfo record;
  ASSERT_EQ(QKTPdmGraphUtil::CheckCatDrawingProperties(spDrw, &record), S_OK);
  CATListValCATUnicodeString names, values;
  ASSERT_EQ(record.GetChangedCatiaProperties(&names, &values), S_OK);
  EXPECT_EQ(names.Size(), 0);  // the window shows another drawing

  OpenInWindow("Bolt.CATDrawing");
  ASSERT_EQ(QKTPdmGraphUtil::CheckCatDrawingProperties(spDrw, &record), S_OK);
  ASSERT_EQ(record.GetChangedCatiaProperties(&names, &values), S_OK);
  // Only the title differs (in case only); the drawing lacks "Maker", which is not reported.
  EXPECT_THAT(names.Vector(), ElementsAre(CATUnicodeString("CatiaDrwAttrNames"), CATUnicodeString("CatiaDrwAttrValues")));
  // The value recorded is the drawing's own "Bolt", not the "bolt" of the PDM. Scale is equal on
  // both sides and is left out.
  EXPECT_THAT(values.Vector(), ElementsAre(CATUnicodeString("{Title}"), CATUnicodeString("{Bolt}")));
  QKTIPdmNode_var spRecorded;
  ASSERT_EQ(record.GetPdmProdStrucNode(&spRecorded), S_OK);
  EXPECT_TRUE(spRecorded == spDrw);

  // Equal values leave a fresh record as it was.
  CATBaseUnknown_var spSame = FileNode("D2", "Drawing", "Bolt.CATDrawing",
                                       {{"CatiaDrwAttrNames", "{Title}"}, {"CatiaDrwAttrValues", "{Bolt}"}});
  // A new record is needed here, because the one above already holds the title and would hide
  // whether this call adds something.
  QKTChangedCatiaPropertiesInfo fresh;
  ASSERT_EQ(QKTPdmGraphUtil::CheckCatDrawingProperties(spSame, &fresh), S_OK);
  ASSERT_EQ(fresh.GetChangedCatiaProperties(&names, &values), S_OK);
  EXPECT_EQ(names.Size(), 0);
  EXPECT_THAT(QKTPdmGraphUtil::CheckCatDrawingProperties(spSame, nullptr), IsPreconditionFailure());
}

}  // namespace
