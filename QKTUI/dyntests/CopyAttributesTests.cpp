// The two commands that change client-side state only: copy attributes keeps a PDM node as the
// session's clipboard node, set PDM node type gives the selected product its type. Neither sends
// anything, and their internal errors are traced, never shown.
#include <gmock/gmock.h>

#include <string>

#include "CATDialogDriver.h"
#include "CATDictionary.h"
#include "FormTestSupport.h"
#include "QKTCopyAttributesCmd.h"
#include "QKTGlobVarsUtil.h"
#include "TSTGraphNodes.h"
#include "TSTInterfaceStubs.h"

// A rep node that shows a PDM node, or fails to tell it.
class TSTCopyRepNode : public CATBaseUnknown {
  CATDeclareClass
 public:
  static CATBaseUnknown_var Create(const CATBaseUnknown_var& ispPdmNode, bool ibFails) {
    TSTCopyRepNode* p = new TSTCopyRepNode;
    p->m_spPdmNode = ispPdmNode;
    p->m_bFails = ibFails;
    CATBaseUnknown_var sp(p);
    p->Release();
    return sp;
  }
  CATBaseUnknown_var m_spPdmNode;
  bool m_bFails = false;
};

class TSTECopyRepNodeOnRepNode : public TSTStubRepNode {
  CATDeclareClass
 public:
  HRESULT GetPdmNode(QKTIPdmNode_var* pspIPdmNode, unsigned char, unsigned char* pbFound) override {
    TSTCopyRepNode* pNode = static_cast<TSTCopyRepNode*>(GetImpl());
    if (pNode->m_bFails) return E_FAIL;
    *pspIPdmNode = pNode->m_spPdmNode;
    if (pbFound) *pbFound = pNode->m_spPdmNode != NULL_var ? 1 : 0;
    return S_OK;
  }
};

CATImplementClass(TSTCopyRepNode, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTECopyRepNodeOnRepNode, DataExtension, CATBaseUnknown, TSTCopyRepNode)
CATImplementTIE(QKTIRepNode, TSTECopyRepNodeOnRepNode)

namespace {

class ClientStateCmdTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    UseSchema("");
  }
  // Runs the command through its factory; true when it ended itself or was ended.
  static bool Run(const char* iClass, void* ipArgument) {
    CATBaseUnknown* pCmd = CATCreateCommandByName(iClass, ipArgument);
    EXPECT_NE(pCmd, nullptr) << iClass;
    if (!pCmd) return false;
    pCmd->AddRef();
    CATDialogDriver::EndEvent();
    return pCmd->Release() == 0;
  }
  static std::string ClipboardKey() {
    QKTIPdmNode_var spNode;
    EXPECT_EQ(QKTGlobVarsUtil::GetClipboardPdmNode(&spNode), S_OK);
    if (!spNode) return "<none>";
    return static_cast<TSTGraphObj*>(spNode->GetImpl())->m_State.key;
  }
};

// A target rep node's PDM node replaces the clipboard node; a node without PDM node clears it;
// a failing rep node and a selection of no node leave it as it was, and the command's internal
// failure is shown in the one box 1510.
TEST_F(ClientStateCmdTest, CopyAttributesKeepsTheNodeOfItsTarget) {
  const CATBaseUnknown_var spFirst = TSTGraphObj::Create("K-1", "Part");
  const CATBaseUnknown_var spSecond = TSTGraphObj::Create("K-2", "Part");
  struct Row {
    const char* name;
    CATBaseUnknown_var repNode;  // NULL_var: the current selection (none)
    std::string clipboard;
    bool box1510;
  } rows[] = {
      {"first node", TSTCopyRepNode::Create(spFirst, false), "K-1", false},
      {"second node replaces it", TSTCopyRepNode::Create(spSecond, false), "K-2", false},
      {"failing rep node", TSTCopyRepNode::Create(spFirst, true), "K-2", true},
      {"nothing selected", NULL_var, "K-2", true},
      {"rep node without PDM node", TSTCopyRepNode::Create(NULL_var, false), "<none>", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CATDialogDriver::Reset();
    if (row.box1510) CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK, "1510");
    EXPECT_TRUE(Run("QKTCopyAttributesCmd", static_cast<CATBaseUnknown*>(row.repNode)));
    EXPECT_EQ(ClipboardKey(), row.clipboard);
    EXPECT_EQ(CATDialogDriver::GetShownBoxes().size(), row.box1510 ? 1u : 0u);
    EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
  }
}

// Without a selected product the type goes nowhere: an internal error, shown in the box 1510.
TEST_F(ClientStateCmdTest, SetPdmNodeTypeWithoutASelectedProductChangesNothing) {
  const CATUnicodeString usType("Part");
  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK, "1510");
  EXPECT_TRUE(Run("QKTSetPdmNodeTypeCmd", const_cast<CATUnicodeString*>(&usType)));
  EXPECT_EQ(CATDialogDriver::GetShownBoxes().size(), 1u);
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
}

}  // namespace
