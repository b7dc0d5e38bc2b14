// The node container base, through a container derived the way the PDM graph and the rep node
// containers derive theirs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CATIDOMNode.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTHashTableAttribute.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeRelations.h"
#include "QKTNodeContainer.h"
#include "QKTProcessTest.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"

namespace {

class TSTContainer : public QKTNodeContainer {
 public:
  using QKTNodeContainer::AppendNode;
  using QKTNodeContainer::ReplaceNode;
  // A node of the key, not filed.
  static CATBaseUnknown_var Make(const char* iKey) {
    CATBaseUnknown* p = nullptr;
    EXPECT_EQ(S_OK, CATInstantiateComponent("QKTNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&p)));
    CATBaseUnknown_var spNode(p);
    p->Release();
    EXPECT_EQ(S_OK, QKTINodeAttributes_var(spNode)->SetKey(iKey));
    return spNode;
  }
  CATBaseUnknown_var Add(const char* iKey, bool iWithElement = false) {
    CATBaseUnknown* p = nullptr;
    EXPECT_EQ(S_OK, CATInstantiateComponent("QKTNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&p)));
    CATBaseUnknown_var spNode(p);
    p->Release();
    QKTINodeAttributes_var spAttrs(spNode);
    EXPECT_EQ(S_OK, spAttrs->SetKey(iKey));
    if (iWithElement) {
      CATIDOMElement_var spRoot, spChild;
      EXPECT_EQ(S_OK, GetXmlDocumentRootElement(&spRoot));
      EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::CreateChildNode("n", "", &spRoot, &spChild)));
      EXPECT_EQ(S_OK, spAttrs->SetXmlElement(spChild));
    }
    EXPECT_EQ(S_OK, AppendNode(spNode));
    return spNode;
  }
  std::vector<std::string> Keys() {
    CATListValCATBaseUnknown_var nodes;
    EXPECT_EQ(S_OK, GetAllNodes(&nodes));
    std::vector<std::string> keys;
    for (int i = 1; i <= nodes.Size(); ++i) {
      CATUnicodeString usKey;
      EXPECT_EQ(S_OK, QKTINodeAttributes_var(nodes[i])->GetKey(&usKey));
      keys.push_back(usKey.ConvertToChar());
    }
    return keys;
  }
};

unsigned int Hash(const char* iText) {
  unsigned int h = 0;
  h %= CATUnicodeString(iText);
  return h;
}

class NodeContainerTest : public QKTProcessTest {
 protected:
  NodeContainerTest() : m_pCont(new TSTContainer), m_spHold(m_pCont) { m_pCont->Release(); }
  TSTContainer* m_pCont;
  CATBaseUnknown_var m_spHold;
};

TEST_F(NodeContainerTest, LookupIsExactAndWalkFollowsBucketsThenAppendOrder) {
  // Keys of one bucket and keys of others, appended out of bucket order.
  std::vector<const char*> keys = {"b", "a", "A", "", "ab", "ba"};
  for (const char* k : keys) m_pCont->Add(k);
  std::vector<std::pair<unsigned int, int>> order;
  for (int i = 0; i < static_cast<int>(keys.size()); ++i) order.push_back({Hash(keys[i]) & 0xFF, i});
  std::stable_sort(order.begin(), order.end(),
                   [](const std::pair<unsigned int, int>& x, const std::pair<unsigned int, int>& y) { return x.first < y.first; });
  std::vector<std::string> expected;
  for (auto& o : order) expected.push_back(keys[o.second]);
  EXPECT_EQ(expected, m_pCont->Keys());

  EXPECT_TRUE(m_pCont->NodeExists("A"));
  EXPECT_TRUE(m_pCont->NodeExists(""));
  EXPECT_FALSE(m_pCont->NodeExists("B"));
  CATBaseUnknown_var spPrevious = m_pCont->Add("keep");
  unsigned char bFound = 1;
  ASSERT_EQ(S_OK, m_pCont->GetNodeByKey("absent", &spPrevious, &bFound));
  EXPECT_EQ(0, bFound);
  EXPECT_FALSE(!spPrevious);  // untouched
  EXPECT_THAT(m_pCont->GetNodeByKey("a", nullptr, &bFound), IsPreconditionFailure("pspBaseUnknownOnNode != NULL"));
}

TEST_F(NodeContainerTest, RemovalDetachesElementAndKeepsOrder) {
  m_pCont->Add("x1");
  CATBaseUnknown_var spNode = m_pCont->Add("x2", true);
  m_pCont->Add("x3");
  CATIDOMElement_var spElement;
  ASSERT_EQ(S_OK, QKTINodeAttributes_var(spNode)->GetXmlElement(&spElement));
  const std::vector<std::string> before = m_pCont->Keys();

  ASSERT_EQ(S_OK, m_pCont->RemoveNodeFromContainer("x2"));
  EXPECT_FALSE(m_pCont->NodeExists("x2"));
  std::vector<std::string> after = before;
  after.erase(std::find(after.begin(), after.end(), "x2"));
  EXPECT_EQ(after, m_pCont->Keys());
  CATIDOMNode_var spParent;
  ASSERT_TRUE(SUCCEEDED(CATIDOMNode_var(spElement)->GetParentNode(spParent)));
  EXPECT_TRUE(!spParent);

  EXPECT_THAT(m_pCont->RemoveNodeFromContainer("x2"), IsPlainFailure());
  // A node outside the container is accepted: its relations still go.
  EXPECT_EQ(S_OK, m_pCont->RemoveNodeFromContainer(&spNode, nullptr));
}

TEST_F(NodeContainerTest, RemovingANodeDropsOrTransfersItsRelations) {
  CATBaseUnknown_var spParent = m_pCont->Add("p"), spChild = m_pCont->Add("c"), spNew = m_pCont->Add("n");
  ASSERT_EQ(S_OK, QKTINodeRelations_var(spParent)->AddRightNode("Rel", spChild, QKT_ADD_AT_END, 1));
  ASSERT_EQ(S_OK, m_pCont->RemoveNodeFromContainer(&spParent, &spNew));
  unsigned char bExists = 0;
  ASSERT_EQ(S_OK, QKTINodeRelations_var(spChild)->LeftNodeExists("Rel", spNew, &bExists));
  EXPECT_EQ(1, bExists);
  ASSERT_EQ(S_OK, QKTINodeRelations_var(spChild)->LeftNodeExists("Rel", spParent, &bExists));
  EXPECT_EQ(0, bExists);
  // spParent is held here only: it can go. Related nodes left in the container are freed with
  // it (the sanitizer build reports a leak otherwise).
  EXPECT_EQ(1u, spParent->GetRefCount());
}


TEST_F(NodeContainerTest, ManyKeysThroughGrowthRemovalAndRefill) {
  // Enough keys for the indexes to grow several times and share buckets; every second one is
  // removed and every fourth put back, so lookups run past removed places.
  const int n = 3000;
  for (int i = 0; i < n; ++i) m_pCont->Add(("K" + std::to_string(i)).c_str());
  for (int i = 1; i < n; i += 2) ASSERT_EQ(S_OK, m_pCont->RemoveNodeFromContainer(("K" + std::to_string(i)).c_str()));
  for (int i = 1; i < n; i += 4) m_pCont->Add(("K" + std::to_string(i)).c_str());
  std::vector<std::string> expected;
  for (int i = 0; i < n; ++i) {
    const std::string key = "K" + std::to_string(i);
    const bool bHeld = i % 2 == 0 || i % 4 == 1;
    EXPECT_EQ(bHeld, !!m_pCont->NodeExists(key.c_str())) << key;
    if (!bHeld) continue;
    expected.push_back(key);
    CATBaseUnknown_var spNode;
    unsigned char bFound = 0;
    ASSERT_EQ(S_OK, m_pCont->GetNodeByKey(key.c_str(), &spNode, &bFound));
    CATUnicodeString usKey;
    ASSERT_EQ(S_OK, QKTINodeAttributes_var(spNode)->GetKey(&usKey));
    EXPECT_EQ(key, usKey.ConvertToChar());
  }
  // The walk holds each node once, bucket by bucket, re-added ones at the end of their bucket.
  std::vector<std::string> walked = m_pCont->Keys();
  EXPECT_EQ(expected.size(), walked.size());
  for (size_t i = 1; i < walked.size(); ++i)
    EXPECT_LE(Hash(walked[i - 1].c_str()) & 0xFF, Hash(walked[i].c_str()) & 0xFF);
  std::sort(walked.begin(), walked.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, walked);
}

// Replacing a node in one step leaves the container as removing it (its relations handed on)
// and appending its successor would: the same walk, the key finding the successor, the old node
// out. An emptied container finds nothing and takes nodes again.
TEST_F(NodeContainerTest, ReplacingANodeActsAsRemovingItAndAppendingItsSuccessor) {
  TSTContainer* pTwoSteps = new TSTContainer;
  CATBaseUnknown_var spHoldTwoSteps(pTwoSteps);
  pTwoSteps->Release();
  std::vector<std::string> keys;
  for (int i = 0; i < 600; ++i) keys.push_back("R" + std::to_string(i));
  std::vector<CATBaseUnknown_var> oneStepOld, twoStepsOld;
  for (const std::string& key : keys) {
    oneStepOld.push_back(m_pCont->Add(key.c_str()));
    twoStepsOld.push_back(pTwoSteps->Add(key.c_str()));
  }
  ASSERT_EQ(S_OK, QKTINodeRelations_var(oneStepOld[0])->AddRightNode("Rel", oneStepOld[1], QKT_ADD_AT_END, 1));
  CATBaseUnknown_var spSuccessorOf0;
  for (size_t i = 0; i < keys.size(); i += 3) {
    SCOPED_TRACE(keys[i]);
    CATBaseUnknown_var spNew = TSTContainer::Make(keys[i].c_str());
    if (i == 0) spSuccessorOf0 = spNew;
    ASSERT_EQ(S_OK, m_pCont->ReplaceNode(oneStepOld[i], spNew));
    CATBaseUnknown_var spOld(twoStepsOld[i]), spNewToo(TSTContainer::Make(keys[i].c_str()));
    ASSERT_EQ(S_OK, pTwoSteps->RemoveNodeFromContainer(&spOld, &spNewToo));
    ASSERT_EQ(S_OK, pTwoSteps->AppendNode(spNewToo));
    CATBaseUnknown_var spFound;
    unsigned char bFound = 0;
    ASSERT_EQ(S_OK, m_pCont->GetNodeByKey(keys[i].c_str(), &spFound, &bFound));
    EXPECT_TRUE(bFound && spFound == spNew);
  }
  EXPECT_EQ(pTwoSteps->Keys(), m_pCont->Keys());
  // The relation went over to the successor; the old node is no member any more.
  unsigned char bExists = 0;
  ASSERT_EQ(S_OK, QKTINodeRelations_var(oneStepOld[1])->LeftNodeExists("Rel", spSuccessorOf0, &bExists));
  EXPECT_EQ(1, bExists);
  EXPECT_EQ(S_OK, m_pCont->RemoveNodeFromContainer(&oneStepOld[0], nullptr));  // not filed: nothing to do
  EXPECT_TRUE(m_pCont->NodeExists(keys[0].c_str()));
  // A successor of another key is filed under its own key, as the two steps file it.
  ASSERT_EQ(S_OK, m_pCont->ReplaceNode(oneStepOld[1], TSTContainer::Make("other")));
  EXPECT_FALSE(m_pCont->NodeExists(keys[1].c_str()));
  EXPECT_TRUE(m_pCont->NodeExists("other"));

  for (const std::string& key : m_pCont->Keys()) ASSERT_EQ(S_OK, m_pCont->RemoveNodeFromContainer(key.c_str()));
  EXPECT_TRUE(m_pCont->Keys().empty());
  for (const std::string& key : keys) EXPECT_FALSE(m_pCont->NodeExists(key.c_str())) << key;
  m_pCont->Add("again");
  EXPECT_TRUE(m_pCont->NodeExists("again"));
  EXPECT_EQ(std::vector<std::string>{"again"}, m_pCont->Keys());
}

}  // namespace
