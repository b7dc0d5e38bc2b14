// The user messages about products that are refreshed or replaced: their keys and parameters
// from the instance attributes and the structure's root file.
#include <functional>

#include "PsnTreeTestSupport.h"
#include "QKTInformation.h"
#include "QKTMessageUtil.h"
#include "TSTTexts.h"

namespace {
namespace psn_tree_message_tests {

// The single instance Bolt.1 under ASM supplies the names expected below: path "ASM/Bolt.1",
// father "ASM" and root file "Asm.CATProduct".
const char* const kAsm =
    "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
    " <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/></Product></Document>";
const char* const kBolt = "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>";

std::vector<std::string> Params(CATError* pMessage) { return TSTTexts(pMessage->GetNLSParameters()); }

class PsnTreeMessageTest : public PsnTreeTest {
 protected:
  void SetUp() override {
    PsnTreeTest::SetUp();
    // Both files are written before the assembly is opened, because a part file missing at that
    // moment leaves its instance without a loaded reference.
    Write("Asm.CATProduct", kAsm);
    Write("Bolt.CATPart", kBolt);
    m_spAsm = Root(Open("Asm.CATProduct"));
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use the root
    // unchecked.
    ASSERT_TRUE(!!m_spAsm);
  }
  CATIProduct_var m_spAsm;
};

TEST_F(PsnTreeMessageTest, RefreshAndReplaceMessagesNameTheInstanceAndItsRoot) {
  const CATIProduct_var spBolt = Find(m_spAsm, "Bolt.1");
  const struct {
    const char* what;
    // Deferred so that each message is created inside the loop, under its own trace; the lambdas
    // capture spBolt by reference and must not outlive it.
    std::function<CATError*()> make;
    const char* id;
    // Order matters. An empty list gives "-" and one entry is passed as plain text, both under the
    // 1072 key; two entries switch to 1073 and are joined as "a, \nb\n". The replace message
    // carries the instance name and its father's part number, not the text passed in.
    std::vector<std::string> params;
  } cases[] = {
      {"one text", [&] { return QKTMessageUtil::RefreshPsnNode(spBolt, "new revision"); },
       "QKTMessageUtil.RefreshPsnNode1_1072", {"ASM/Bolt.1", "new revision", "Asm.CATProduct"}},
      {"empty list", [&] { return QKTMessageUtil::RefreshPsnNode(spBolt, CATListValCATUnicodeString()); },
       "QKTMessageUtil.RefreshPsnNode1_1072", {"ASM/Bolt.1", "-", "Asm.CATProduct"}},
      {"one entry", [&] { return QKTMessageUtil::RefreshPsnNode(spBolt, CATListValCATUnicodeString{"a"}); },
       "QKTMessageUtil.RefreshPsnNode1_1072", {"ASM/Bolt.1", "a", "Asm.CATProduct"}},
      {"two entries", [&] { return QKTMessageUtil::RefreshPsnNode(spBolt, CATListValCATUnicodeString{"a", "b"}); },
       "QKTMessageUtil.RefreshPsnNode2_1073", {"ASM/Bolt.1", "a, \nb\n", "Asm.CATProduct"}},
      {"replace", [&] { return QKTMessageUtil::ReplacePsnNode(spBolt, "ignored"); },
       "QKTMessageUtil.ReplacePsnNode_1076", {"Bolt.1", "ASM"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CATError* pMessage = c.make();
    ASSERT_NE(pMessage, nullptr);
    // Non-fatal checks from here on, so a mismatch still reaches the Release below.
    EXPECT_NE(dynamic_cast<QKTInformation*>(pMessage), nullptr);
    EXPECT_EQ(std::string(pMessage->GetMsgId()), c.id);
    EXPECT_EQ(Params(pMessage), c.params);
    pMessage->Release();
  }
  // A reference has no instance attributes: no message.
  EXPECT_EQ(QKTMessageUtil::RefreshPsnNode(m_spAsm, "x"), nullptr);
  EXPECT_EQ(QKTMessageUtil::ReplacePsnNode(m_spAsm, "x"), nullptr);
}

}  // namespace psn_tree_message_tests
}  // namespace

