// The node container base, through a container derived the way the PDM graph and the rep node
// containers derive theirs.
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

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

// A node keeps the entry of the key it was filed with: a later key of its own does not move it
// (it is found under the old key only, and the new key is free for another node), and removing
// it by its handle still takes it out.
TEST_F(NodeContainerTest, AFiledNodeStaysUnderTheKeyItWasFiledWith) {
  m_pCont->Add("before");
  CATBaseUnknown_var spNode = m_pCont->Add("K");
  m_pCont->Add("after");
  ASSERT_EQ(S_OK, QKTINodeAttributes_var(spNode)->SetKey("L"));
  EXPECT_TRUE(m_pCont->NodeExists("K"));
  EXPECT_FALSE(m_pCont->NodeExists("L"));
  CATBaseUnknown_var spFound;
  unsigned char bFound = 0;
  ASSERT_EQ(S_OK, m_pCont->GetNodeByKey("K", &spFound, &bFound));
  EXPECT_TRUE(bFound && spFound == spNode);

  CATBaseUnknown_var spOther = m_pCont->Add("L");
  EXPECT_EQ(4u, m_pCont->Keys().size());
  ASSERT_EQ(S_OK, m_pCont->RemoveNodeFromContainer(&spNode, nullptr));
  EXPECT_FALSE(m_pCont->NodeExists("K"));
  ASSERT_EQ(S_OK, m_pCont->GetNodeByKey("L", &spFound, &bFound));
  EXPECT_TRUE(bFound && spFound == spOther);
  std::vector<std::string> keys = m_pCont->Keys();
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ((std::vector<std::string>{"L", "after", "before"}), keys);
}

// Random appends, removals (by key and by node, filed or not), replacements in one step and
// emptyings against a plain model of what the container holds: after every step each key finds
// its node or nothing, and the walk goes bucket by bucket, each in order of filing. Few keys
// make small tables that grow, shrink to nothing and wrap around their end often.
TEST_F(NodeContainerTest, RandomStepsAgreeWithAModel) {
  struct Case {
    unsigned seed;
    int keys;
    int steps;
  } cases[] = {{1, 24, 3000}, {2, 60, 3000}, {3, 400, 4000}};
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed) + ", keys " + std::to_string(c.keys));
    TSTContainer* pCont = new TSTContainer;
    CATBaseUnknown_var spHold(pCont);
    pCont->Release();
    struct Filed {
      CATBaseUnknown_var spNode;
      unsigned long long seq;
    };
    std::map<std::string, Filed> model;
    std::vector<CATBaseUnknown_var> gone;  // nodes once filed, no more
    unsigned long long seq = 0;
    std::mt19937 random(c.seed);
    auto keyOf = [&](int i) { return "key-" + std::to_string(i); };
    for (int step = 0; step < c.steps; ++step) {
      const std::string key = keyOf(static_cast<int>(random() % static_cast<unsigned>(c.keys)));
      const auto it = model.find(key);
      const unsigned what = random() % 100;
      if (it == model.end()) {
        if (what < 10 && !gone.empty()) {
          // A node that is not filed: nothing to do.
          CATBaseUnknown_var spLoose = gone[random() % gone.size()];
          ASSERT_EQ(S_OK, pCont->RemoveNodeFromContainer(&spLoose, nullptr));
        } else {
          model[key] = Filed{pCont->Add(key.c_str()), ++seq};
        }
      } else if (what < 25) {
        ASSERT_EQ(S_OK, pCont->RemoveNodeFromContainer(key.c_str()));
        gone.push_back(it->second.spNode);
        model.erase(it);
      } else if (what < 40) {
        CATBaseUnknown_var spNode = it->second.spNode;
        ASSERT_EQ(S_OK, pCont->RemoveNodeFromContainer(&spNode, nullptr));
        gone.push_back(spNode);
        model.erase(it);
      } else if (what < 60) {
        CATBaseUnknown_var spNew = TSTContainer::Make(key.c_str());
        ASSERT_EQ(S_OK, pCont->ReplaceNode(it->second.spNode, spNew));
        gone.push_back(it->second.spNode);
        it->second = Filed{spNew, ++seq};
      } else if (what < 62) {
        for (const std::string& filed : pCont->Keys()) ASSERT_EQ(S_OK, pCont->RemoveNodeFromContainer(filed.c_str()));
        for (auto& entry : model) gone.push_back(entry.second.spNode);
        model.clear();
      }
      if (gone.size() > 64) gone.erase(gone.begin(), gone.begin() + 32);
      for (int i = 0; i < c.keys; ++i) {
        const std::string probe = keyOf(i);
        const auto filed = model.find(probe);
        CATBaseUnknown_var spFound;
        unsigned char bFound = 0;
        ASSERT_EQ(S_OK, pCont->GetNodeByKey(probe.c_str(), &spFound, &bFound));
        ASSERT_EQ(filed != model.end(), !!bFound) << "step " << step << ", " << probe;
        if (bFound) {
          ASSERT_TRUE(spFound == filed->second.spNode) << "step " << step << ", " << probe;
        }
      }
      std::vector<std::pair<std::pair<unsigned int, unsigned long long>, std::string>> order;
      for (const auto& entry : model) order.push_back({{Hash(entry.first.c_str()) & 0xFF, entry.second.seq}, entry.first});
      std::sort(order.begin(), order.end());
      std::vector<std::string> expected;
      for (const auto& o : order) expected.push_back(o.second);
      ASSERT_EQ(expected, pCont->Keys()) << "step " << step;
    }
  }
}

}  // namespace
