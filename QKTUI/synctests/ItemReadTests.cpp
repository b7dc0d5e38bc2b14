// The read before write of the items of many documents as the service receives it: one query per
// class and group of part numbers, each node answered by the items of exactly its number; a
// number that a pattern's answer leaves out (deleted, or left out by a service that answers a
// limited number of items) is asked for alone.
#include <map>
#include <string>
#include <vector>

#include "CATListOfCATBaseUnknown.h"
#include "PdmServer.h"
#include "QKTUpdateUtil.h"
#include "SyncServiceFixture.h"
#include "TSTGraphResponses.h"
#include "TSTPdmSession.h"

namespace {

class ItemReadTest : public synctest::SyncServiceTest {
 protected:
  // The session names the attribute of the part number, as a login to the PDM does.
  void PartNumberSession() {
    const std::map<std::string, std::string> attrs = {{"UseBomPartStructure", "true"},
                                                      {"BomPartStructRelType", "PartStruct"},
                                                      {"CATProductType", "Assembly"},
                                                      {"CATPartType", "Model"},
                                                      {"catiaPartNumberAttribute", "item_number"}};
    CATIDOMDocument_var spDoc;
    ASSERT_TRUE(TSTSetPdmSessionAttributes(attrs, &spDoc));
    m_Docs.push_back(spDoc);
  }
  // Answers the queries whose request holds the text with the objects (none: no object found).
  void AnswerQuery(const std::string& iAsked, const std::string& iObjects) {
    for (const char* operation : {"invoke", "query"}) {
      pdmserver::PdmRule rule;
      rule.operation = operation;
      rule.function = "query";
      rule.contains = "<a name=\"item_number\">" + iAsked + "</a>";
      rule.returnText = "<response><function name=\"query\">" +
                        (iObjects.empty() ? std::string("<return>NO_OBJECTS_FOUND</return>") : iObjects) +
                        "</function></response>";
      m_Server.AddRule(rule);
    }
  }
  static std::string Model(const std::string& iKey, const std::string& iNumber) {
    return tst::O(iKey, "Model", tst::V("CatiaPartNumber", iNumber), tst::A("item_number", iNumber));
  }
  // The part numbers the queries the service received asked for, in their order.
  std::vector<std::string> Asked() const {
    std::vector<std::string> asked;
    const std::string open = "<a name=\"item_number\">";
    for (const auto& received : m_Server.Received())
      for (const auto& part : received.parts) {
        const std::string request = part.second.value_or("");
        const size_t at = request.find(open);
        if (request.find("\"query\"") == std::string::npos || at == std::string::npos) continue;
        asked.push_back(request.substr(at + open.size(), request.find("</a>", at) - at - open.size()));
      }
    return asked;
  }
};

TEST_F(ItemReadTest, OneQueryPerClassAndGroupAnswersRevisedAndDeletedItems) {
  PartNumberSession();
  // Four models of one class and an assembly, as the session loaded them.
  Merge(Model("D-300", "P-300") + Model("D-301", "P-301") + Model("D-302", "P-302") + Model("D-303", "P-303") +
        tst::O("D-200", "Assembly", tst::V("CatiaPartNumber", "A-200"), tst::A("item_number", "A-200")));
  CATListValCATBaseUnknown_var Nodes;
  for (const char* key : {"D-200", "D-300", "D-301", "D-302", "D-303"}) Nodes.Append(CATBaseUnknown_var(Pdm(key)));
  // The models' query answers P-300 as loaded, a newer revision of P-301 and another number that
  // begins alike; it leaves out P-302, which the PDM holds no more, and P-303, which it holds
  // still (a service that answers a limited number of items).
  AnswerQuery("P-30*", Model("D-300", "P-300") + Model("D-301B", "P-301") + Model("D-309", "P-309"));
  AnswerQuery("P-302", "");
  AnswerQuery("P-303", Model("D-303", "P-303"));
  AnswerQuery("A-200", tst::O("D-200", "Assembly", tst::V("CatiaPartNumber", "A-200"), tst::A("item_number", "A-200")));
  m_Server.ClearReceived();
  std::vector<QKTUpdateUtil::PdmChangeFound> Changes;
  const HRESULT hr = QKTUpdateUtil::ReadPdmChanges(Nodes, &Changes, QKTUpdateUtil::PdmReadItems);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(Asked(), std::vector<std::string>({"A-200", "P-30*", "P-302", "P-303"}));
  ASSERT_EQ(Changes.size(), 2u);
  EXPECT_EQ(Changes[0].position, 3);
  EXPECT_EQ(Changes[0].change, QKTUpdateUtil::PdmNewerRevision);
  EXPECT_EQ(Changes[1].position, 4);
  EXPECT_EQ(Changes[1].change, QKTUpdateUtil::PdmItemDeleted);

  // Inside one action's read, a second read asks nothing again, the parts below a product neither.
  QKTUpdateUtil::PdmReadOnce ReadOnce;
  ASSERT_EQ(S_OK, QKTUpdateUtil::ReadPdmChanges(Nodes, &Changes, QKTUpdateUtil::PdmReadItems));
  m_Server.ClearReceived();
  ASSERT_EQ(S_OK, QKTUpdateUtil::ReadPdmChanges(Nodes, &Changes, QKTUpdateUtil::PdmReadItems));
  EXPECT_EQ(Asked(), std::vector<std::string>());
  EXPECT_EQ(Changes.size(), 2u);
}

}  // namespace
