// Access to the session-wide services of the application frame: the information list, the PDM
// graph, the rep-node clipboard, copy and paste through the clipboard.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CATApplicationFrame.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTDiagTestSupport.h"
#include "QKTError.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIGlobal.h"
#include "QKTInformation.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTWarning.h"
#include "TSTGlobalOnFrame.h"
#include "TSTNodeDoubles.h"

namespace {

// The trace at level 1, the frame created, the frame's services reset.
class GlobalTest : public qkt_diag_test::DiagFixture {
 protected:
  void SetUp() override {
    // The base fixture is set up before the frame is created, and TearDown goes the other way
    // round, so the frame exists only while the trace set-up of DiagFixture is in place.
    DiagFixture::SetUp();
    CATApplicationFrame::CreateFrame();
  }
  void TearDown() override {
    // This also runs after a test that has already deleted the frame itself, so DeleteFrame has to
    // accept a call when no frame is left.
    CATApplicationFrame::DeleteFrame();
    DiagFixture::TearDown();
  }
  // A PDM graph and a clipboard container for the frame to hand out.
  void GiveGraphAndClipboard() {
    // Until this is called the frame has neither object, and the lookups of the graph and the
    // clipboard fail. Both are separate TSTRepNodeCont objects, so filling the clipboard leaves
    // the graph untouched.
    TSTGlobalOnFrame::s_spPdmNodeCont = TSTRepNodeCont::Create();
    TSTGlobalOnFrame::s_spRepNodeClipboard = TSTRepNodeCont::Create();
  }
  // Opens the print gate from now on (level 1).
  void TraceOn() {
    QKTDebugUtil::ResetForTest();
    // The variable is set after the reset and before the first QKTDebugUtil object is made, so
    // that this object already meets the new setting.
    SetEnv("QKT_DEBUG", "ON");
    { QKTDebugUtil first("GlobalTest::TraceOn", 0); }
    // The braces above end the first trace object before this call, so the lines of its start and
    // its end are both dropped and a test sees only what its own calls print.
    Clear();
  }
  // Lines of the trace that start at the listing title, with the scope lines left out.
  std::vector<std::string> Listing(const std::string& iTitle) {
    // The result runs from the first line with the title to the end of the trace, not to the end
    // of the listing. Call it before the next traced operation, or call Clear() in between.
    // Without the title in the trace the result is empty.
    std::vector<std::string> lines, all = TraceLines();
    bool inListing = false;
    for (const std::string& line : all) {
      if (line.find(iTitle) != std::string::npos) inListing = true;
      // Lines are trimmed but not dropped when blank, so the empty lines that close a listing
      // appear as "" entries in the expected vectors. A title on a line that also holds
      // "QKTGlobVarsUtil::" would switch the listing on but be left out itself.
      if (inListing && line.find("QKTGlobVarsUtil::") == std::string::npos) lines.push_back(Trimmed(line));
    }
    return lines;
  }
  static std::string Trimmed(const std::string& iLine) {
    // Only leading spaces go. Tabs stay, as in "1.:\tA", and a line made of spaces alone becomes
    // an empty string.
    const size_t start = iLine.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : iLine.substr(start);
  }

  static CATListValCATBaseUnknown_var& ClipboardRoots() {
    // Needs GiveGraphAndClipboard() first: the cast holds only for a TSTRepNodeCont. The result is
    // a reference to the container's own list, so a test can change the clipboard's content
    // through it.
    return static_cast<TSTRepNodeCont*>(TSTGlobalOnFrame::s_spRepNodeClipboard->GetImpl())->m_RootNodes;
  }
};

std::vector<std::string> Displays(const CATListValCATBaseUnknown_var& iNodes) {
  std::vector<std::string> texts;
  // CATIA lists count from 1, so list entry 1 becomes texts[0]. Each entry must be a TSTNode. The
  // text is read from the member and not through GetDisplayString, so it is available even for a
  // node whose display call fails.
  for (int i = 1; i <= iNodes.Size(); ++i) texts.push_back(static_cast<TSTNode*>(iNodes[i]->GetImpl())->m_Display);
  return texts;
}

}  // namespace

// ---- The frame and its services -----------------------------------------------------------------

TEST_F(GlobalTest, EveryOperationNeedsTheApplicationFrame) {
  // Takes away the frame that SetUp created. The out-parameters below are valid, so the missing
  // frame is the one precondition left to break.
  CATApplicationFrame::DeleteFrame();
  CATListValCATBaseUnknown_var nodes;
  QKTIGlobal_var spIGlobal;
  QKTIPdmNodeCont_var spGraph;
  QKTIRepNodeCont_var spClipboard;
  QKTIPdmNode_var spOld, spNew;
  // The calls are wrapped in functions so that they run one by one in the loop, each under its own
  // name in the failure output. The handlers and the list are captured by reference and must
  // outlive the loop.
  const std::vector<std::pair<const char*, std::function<HRESULT()>>> cases = {
      {"GetGlobalInterface", [&] { return QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal); }},
      {"AddInformationToInfoListDialog", [] { return QKTGlobVarsUtil::AddInformationToInfoListDialog("i"); }},
      {"AddWarningToInfoListDialog", [] { return QKTGlobVarsUtil::AddWarningToInfoListDialog("w"); }},
      {"AddErrorToInfoListDialog", [] { return QKTGlobVarsUtil::AddErrorToInfoListDialog("e"); }},
      {"AddMessageToInfoListDialog",
       [] {
         // A real message is needed here, because a null one returns S_OK before the frame is
         // checked.
         QKTError message("QKTMessageUtil.Test_1234", "QKTUserMessages");
         return QKTGlobVarsUtil::AddMessageToInfoListDialog(&message);
       }},
      {"DeleteGlobalInfoListDialog", [] { return QKTGlobVarsUtil::DeleteGlobalInfoListDialog(); }},
      {"GetGlobalPdmNodeContainer", [&] { return QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spGraph); }},
      {"GetRepNodeClipboard", [&] { return QKTGlobVarsUtil::GetRepNodeClipboard(&spClipboard); }},
      {"RefreshPdmNode", [&] { return QKTGlobVarsUtil::RefreshPdmNode(&spOld, &spNew); }},
      {"SetExtractedRepNodes", [&] { return QKTGlobVarsUtil::SetExtractedRepNodes(nodes); }},
      {"GetExtractedRepNodes", [&] { return QKTGlobVarsUtil::GetExtractedRepNodes(&nodes); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_THAT(c.second(), IsPreconditionFailure("pApplicationFrame != NULL"));
  }
  // The failed call has left the caller's handler empty.
  EXPECT_TRUE(spIGlobal == NULL_var);
  // A null message is skipped before the frame is looked for.
  EXPECT_EQ(QKTGlobVarsUtil::AddMessageToInfoListDialog(nullptr), S_OK);
  EXPECT_TRUE(TSTGlobalOnFrame::s_Entries.empty());
}

// The frame exists in this test, so the failures come from the pointer checks. The expected texts
// are the checked conditions word for word, which ties them to the parameter names in
// QKTGlobVarsUtil.
TEST_F(GlobalTest, NullOutParametersAreBrokenPreconditions) {
  EXPECT_THAT(QKTGlobVarsUtil::GetGlobalInterface(nullptr), IsPreconditionFailure("pspIGlobal != NULL"));
  EXPECT_THAT(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(nullptr), IsPreconditionFailure("pspIPdmNodeCont != NULL"));
  EXPECT_THAT(QKTGlobVarsUtil::GetRepNodeClipboard(nullptr), IsPreconditionFailure("pspIRepNodeContOnClipboard != NULL"));
  EXPECT_THAT(QKTGlobVarsUtil::GetExtractedRepNodes(nullptr), IsPreconditionFailure("pExtractedRepNodes != NULL"));
}

TEST_F(GlobalTest, TheServicesAreTheFramesOwnAndFoundAnewAtEveryCall) {
  QKTIGlobal_var spFirst, spSecond;
  ASSERT_EQ(QKTGlobVarsUtil::GetGlobalInterface(&spFirst), S_OK);
  ASSERT_EQ(QKTGlobVarsUtil::GetGlobalInterface(&spSecond), S_OK);
  // Compares object identity: the interface is implemented on the frame object itself, not on a
  // helper behind it.
  EXPECT_EQ(spFirst->GetImpl(), CATApplicationFrame::GetFrame());
  EXPECT_TRUE(spFirst == spSecond);

  // A new frame brings new services; the call finds them without any cached state.
  CATApplicationFrame::DeleteFrame();
  // Both handlers are emptied before the new frame is made, so nothing of the old frame is left in
  // them and the check below depends on a fresh lookup.
  spFirst = QKTIGlobal_var();
  spSecond = QKTIGlobal_var();
  CATApplicationFrame::CreateFrame();
  ASSERT_EQ(QKTGlobVarsUtil::GetGlobalInterface(&spFirst), S_OK);
  EXPECT_EQ(spFirst->GetImpl(), CATApplicationFrame::GetFrame());
}

TEST_F(GlobalTest, GraphAndClipboardAreTheOnesTheFrameKeeps) {
  QKTIPdmNodeCont_var spGraph;
  QKTIRepNodeCont_var spClipboard;
  // The frame's failure to give them is passed on with the called operation's text.
  HRESULT hr = QKTGlobVarsUtil::GetRepNodeClipboard(&spClipboard);
  // The frame is there but has no clipboard yet, so the precondition holds and the inner call is
  // what fails. The attached parameter names that inner call, which tells this case from the
  // missing frame.
  EXPECT_THAT(hr, FailsWithMessageId("HResultFailedERR_1001"));
  EXPECT_EQ(AttachedParameter(hr), "spIGlobal->GetRepNodeClipboard");
  hr = QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spGraph);
  EXPECT_EQ(AttachedParameter(hr), "spIGlobal->GetGlobalPdmNodeContainer");

  GiveGraphAndClipboard();
  QKTIRepNodeCont_var spAgain;
  ASSERT_EQ(QKTGlobVarsUtil::GetRepNodeClipboard(&spClipboard), S_OK);
  ASSERT_EQ(QKTGlobVarsUtil::GetRepNodeClipboard(&spAgain), S_OK);
  EXPECT_TRUE(spClipboard == TSTGlobalOnFrame::s_spRepNodeClipboard);
  EXPECT_TRUE(spClipboard == spAgain);
  QKTIPdmNodeCont_var spGraphAgain;
  ASSERT_EQ(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spGraph), S_OK);
  ASSERT_EQ(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spGraphAgain), S_OK);
  EXPECT_TRUE(spGraph == TSTGlobalOnFrame::s_spPdmNodeCont);
  EXPECT_TRUE(spGraph == spGraphAgain);
}

// ---- Information list ---------------------------------------------------------------------------

TEST_F(GlobalTest, TextsAndMessagesReachTheInformationList) {
  // The first three classes are recognised and listed under their own kind. CATInternalError is
  // none of them and arrives as "other". All four live on the stack, so a reference kept or
  // released by the call would do harm; the counts are checked at the end.
  QKTError error("QKTMessageUtil.TestError_1234", "QKTUserMessages");
  QKTWarning warning("QKTMessageUtil.TestWarning_1235", "QKTUserMessages");
  QKTInformation information("QKTMessageUtil.TestInformation_1236", "QKTUserMessages");
  CATInternalError internal("HResultFailedERR_1001", "QKTDebugErrors");
  struct MessageCase {
    std::function<HRESULT()> call;
    TSTInfoListEntry expected;
  };
  // Plain texts arrive with an empty kind, messages with their NLS text. The case with "" shows
  // that an empty text is still added as an entry and not skipped.
  const std::vector<MessageCase> cases = {
      {[] { return QKTGlobVarsUtil::AddInformationToInfoListDialog("loaded"); },
       {"AddInformationToInfoListDialog", "", "loaded"}},
      {[] { return QKTGlobVarsUtil::AddWarningToInfoListDialog("careful"); },
       {"AddWarningToInfoListDialog", "", "careful"}},
      {[] { return QKTGlobVarsUtil::AddErrorToInfoListDialog(""); }, {"AddErrorToInfoListDialog", "", ""}},
      {[&] { return QKTGlobVarsUtil::AddMessageToInfoListDialog(&error); },
       {"AddMessageToInfoListDialog", "error", error.GetNLSMessage().ConvertToChar()}},
      {[&] { return QKTGlobVarsUtil::AddMessageToInfoListDialog(&warning); },
       {"AddMessageToInfoListDialog", "warning", warning.GetNLSMessage().ConvertToChar()}},
      {[&] { return QKTGlobVarsUtil::AddMessageToInfoListDialog(&information); },
       {"AddMessageToInfoListDialog", "information", information.GetNLSMessage().ConvertToChar()}},
      {[&] { return QKTGlobVarsUtil::AddMessageToInfoListDialog(&internal); },
       {"AddMessageToInfoListDialog", "other", internal.GetNLSMessage().ConvertToChar()}},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.expected.operation + " " + c.expected.kind);
    // Emptied for each case, so that the size of 1 below means one entry per call and not a
    // running total.
    TSTGlobalOnFrame::s_Entries.clear();
    ASSERT_EQ(c.call(), S_OK);
    ASSERT_EQ(TSTGlobalOnFrame::s_Entries.size(), 1u);
    EXPECT_EQ(TSTGlobalOnFrame::s_Entries[0].operation, c.expected.operation);
    EXPECT_EQ(TSTGlobalOnFrame::s_Entries[0].kind, c.expected.kind);
    EXPECT_EQ(TSTGlobalOnFrame::s_Entries[0].text, c.expected.text);
  }
  // The message objects are neither kept nor released.
  EXPECT_EQ(error.GetRefCount(), 1u);
  EXPECT_EQ(internal.GetRefCount(), 1u);

  ASSERT_EQ(QKTGlobVarsUtil::DeleteGlobalInfoListDialog(), S_OK);
  EXPECT_EQ(TSTGlobalOnFrame::s_DeleteInfoListCount, 1);
}

TEST_F(GlobalTest, ANullMessageIsSkippedAndTracedOnlyWithTracingOn) {
  const std::string line = "QKTGlobVarsUtil::AddMessageToInfoListDialog -> pMessage == NULL -> not adding message";
  StartLevel(nullptr);
  EXPECT_EQ(QKTGlobVarsUtil::AddMessageToInfoListDialog(nullptr), S_OK);
  EXPECT_EQ(Output().find(line), std::string::npos);
  // TraceOn() also clears the captured output, so the line found below can only come from the
  // second call.
  TraceOn();
  EXPECT_EQ(QKTGlobVarsUtil::AddMessageToInfoListDialog(nullptr), S_OK);
  EXPECT_NE(Output().find(line), std::string::npos);
  EXPECT_TRUE(TSTGlobalOnFrame::s_Entries.empty());
}

TEST_F(GlobalTest, FailuresOfTheFrameArePassedOnWithTheCalledOperation) {
  // The frame is found but its operations now fail, so each error arises in the inner call. The
  // inner name can differ from the outer one: DeleteGlobalInfoListDialog reports
  // DeleteInfoListDialog.
  TSTGlobalOnFrame::s_Result = E_FAIL;
  QKTWarning warning("QKTMessageUtil.TestWarning_1235", "QKTUserMessages");
  const std::vector<std::pair<const char*, std::function<HRESULT()>>> cases = {
      {"spIGlobal->AddInformationToInfoListDialog", [] { return QKTGlobVarsUtil::AddInformationToInfoListDialog("i"); }},
      {"spIGlobal->AddWarningToInfoListDialog", [] { return QKTGlobVarsUtil::AddWarningToInfoListDialog("w"); }},
      {"spIGlobal->AddErrorToInfoListDialog", [] { return QKTGlobVarsUtil::AddErrorToInfoListDialog("e"); }},
      {"spIGlobal->AddMessageToInfoListDialog", [&] { return QKTGlobVarsUtil::AddMessageToInfoListDialog(&warning); }},
      {"spIGlobal->DeleteInfoListDialog", [] { return QKTGlobVarsUtil::DeleteGlobalInfoListDialog(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    const HRESULT hr = c.second();
    EXPECT_THAT(hr, FailsWithMessageId("HResultFailedERR_1001"));
    EXPECT_EQ(AttachedParameter(hr), c.first);
  }
}

// ---- Copy and paste through the clipboard -----------------------------------------------------------

TEST_F(GlobalTest, CopyFillsTheClipboardWithNewRepNodesAndPasteHandsThemOut) {
  GiveGraphAndClipboard();
  // Each rep node gets its own PDM node with a different text, so a listing that shows "A" and not
  // "pdm A" proves that the rep nodes are listed.
  CATBaseUnknown_var spPdmA = TSTNode::Create("pdm A"), spPdmB = TSTNode::Create("pdm B");
  CATListValCATBaseUnknown_var copied;
  copied.Append(TSTNode::Create("A", spPdmA));
  copied.Append(TSTNode::Create("B", spPdmB));
  TraceOn();
  ASSERT_EQ(QKTGlobVarsUtil::SetExtractedRepNodes(copied), S_OK);
  // A listing is the title, one line per node as number, ".:", tab and text, then two empty lines.
  // Two nodes thus give five entries.
  EXPECT_EQ(Listing("Copy: Clipboard Content:"),
            std::vector<std::string>({"Copy: Clipboard Content:", "1.:\tA", "2.:\tB", "", ""}));

  Clear();
  CATListValCATBaseUnknown_var pasted;
  ASSERT_EQ(QKTGlobVarsUtil::GetExtractedRepNodes(&pasted), S_OK);
  ASSERT_EQ(pasted.Size(), 2);
  // The clipboard's own rep nodes, made at the copy, for the same PDM nodes.
  const CATListValCATBaseUnknown_var& roots = ClipboardRoots();
  for (int i = 1; i <= 2; ++i) {
    // Paste hands out the very objects held by the clipboard, which are not the ones given to the
    // copy. Only the PDM node behind them is shared with the copied nodes.
    EXPECT_TRUE(pasted[i] == roots[i]);
    EXPECT_FALSE(pasted[i] == copied[i]);
  }
  EXPECT_TRUE(static_cast<TSTNode*>(pasted[1]->GetImpl())->m_spPdmNode == spPdmA);
  EXPECT_EQ(Listing("Paste: Clipboard Content:"),
            std::vector<std::string>({"Paste: Clipboard Content:", "1.:\tA", "2.:\tB", "", ""}));
}

TEST_F(GlobalTest, CopyOfNothingEmptiesTheClipboard) {
  GiveGraphAndClipboard();
  CATListValCATBaseUnknown_var copied;
  copied.Append(TSTNode::Create("A", TSTNode::Create("pdm A")));
  // Fills the clipboard first, so that the empty copy below has something to remove. A copy
  // replaces the old content and does not add to it.
  ASSERT_EQ(QKTGlobVarsUtil::SetExtractedRepNodes(copied), S_OK);
  TraceOn();
  ASSERT_EQ(QKTGlobVarsUtil::SetExtractedRepNodes(CATListValCATBaseUnknown_var()), S_OK);
  EXPECT_EQ(Listing("Copy: Clipboard Content:"), std::vector<std::string>({"Copy: Clipboard Content:", "", ""}));
  CATListValCATBaseUnknown_var pasted;
  ASSERT_EQ(QKTGlobVarsUtil::GetExtractedRepNodes(&pasted), S_OK);
  EXPECT_EQ(pasted.Size(), 0);
}

TEST_F(GlobalTest, PasteAppendsAfterTheCallersNodesAndSkipsRootsWithoutPdmNode) {
  GiveGraphAndClipboard();
  // The roots are filled directly because a copy would fail on the node without a PDM node, as the
  // last test shows.
  CATListValCATBaseUnknown_var& roots = ClipboardRoots();
  roots.Append(TSTNode::Create("with", TSTNode::Create("pdm")));
  roots.Append(TSTNode::Create("without"));
  roots.Append(TSTNode::Create("with too", TSTNode::Create("pdm 2")));
  CATListValCATBaseUnknown_var list;
  list.Append(TSTNode::Create("earlier 1"));
  list.Append(TSTNode::Create("earlier 2"));
  TraceOn();
  ASSERT_EQ(QKTGlobVarsUtil::GetExtractedRepNodes(&list), S_OK);
  // Two earlier nodes plus three roots less the skipped one give four entries, in order. The
  // skipped root does not turn the result into a failure; it only leaves the trace line checked
  // next.
  EXPECT_EQ(Displays(list), std::vector<std::string>({"earlier 1", "earlier 2", "with", "with too"}));
  EXPECT_NE(Output().find("QKTGlobVarsUtil::GetExtractedRepNodes -> spIRepNode->GetPdmNode !"), std::string::npos);
  // The listing numbers the whole list from 1.
  EXPECT_EQ(Listing("Paste: Clipboard Content:"),
            std::vector<std::string>({"Paste: Clipboard Content:", "1.:\tearlier 1", "2.:\tearlier 2", "3.:\twith",
                                      "4.:\twith too", "", ""}));
}

TEST_F(GlobalTest, ARepNodeWithoutDisplayTextFailsCopyAndPasteAfterTheirWork) {
  GiveGraphAndClipboard();
  // The clipboard's new node cannot show its text; tracing is off, the text is fetched anyway.
  CATListValCATBaseUnknown_var copied;
  // The last argument makes GetDisplayString fail on this node and on the one the clipboard makes
  // from it.
  copied.Append(TSTNode::Create("A", TSTNode::Create("pdm A"), true));
  HRESULT hr = QKTGlobVarsUtil::SetExtractedRepNodes(copied);
  EXPECT_THAT(hr, FailsWithMessageId("HResultFailedERR_1001"));
  EXPECT_EQ(AttachedParameter(hr), "spIRepNode->GetDisplayString");
  // The listing is built after the clipboard is filled, so a failed copy does not mean an
  // unchanged clipboard.
  EXPECT_EQ(Displays(ClipboardRoots()), std::vector<std::string>({"A"}));  // the clipboard is filled

  CATListValCATBaseUnknown_var pasted;
  hr = QKTGlobVarsUtil::GetExtractedRepNodes(&pasted);
  EXPECT_EQ(AttachedParameter(hr), "spIRepNode->GetDisplayString");
  EXPECT_EQ(pasted.Size(), 1);  // the caller's list is filled

  // A failure of the container is passed on with its call.
  CATListValCATBaseUnknown_var noPdm;
  // Here the container refuses the node before any display text is asked for, so the error names
  // AddAsRepRootNodes and not GetDisplayString.
  noPdm.Append(TSTNode::Create("no pdm"));
  EXPECT_EQ(AttachedParameter(QKTGlobVarsUtil::SetExtractedRepNodes(noPdm)),
            "spIRepNodeContOnClipboard->AddAsRepRootNodes");
}
