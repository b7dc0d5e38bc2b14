// The part-to-file groups and their request fragment "partToFileInfo".
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "QKTDialogObjContainer.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmObjNode.h"
#include "QKTIRepNode.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPartToFileInfo.h"
#include "QKTPartToFileUtil.h"
#include "QKTPdmTree.h"
#include "PdmGraphTestSupport.h"
#include "TSTNodeDoubles.h"

using graphtest::GraphTest;
using graphtest::Keys;

namespace {

const char* const kTreeName = "Files & \"Docs\"";

// The "pdmTree" element of the tree as the schema writes it.
std::string TreeXml(const char* iName) {
  QKTPdmTree* pTree = NULL;
  EXPECT_EQ(QKTSchemaUtil::GetPdmTreePtr(iName, &pTree), S_OK);
  CATUnicodeString usXml;
  EXPECT_EQ(pTree->ToXmlString(&usXml), S_OK);
  return usXml.StdString();
}

TEST_F(GraphTest, GroupFragmentEscapesTheTreeNameAndWritesKeyAndClassOfEachPart) {
  QKTPartToFilePdmTreeInfo Group(kTreeName);
  CATBaseUnknown_var spP1 = TSTGraphObj::Create("P&1", "Part");
  CATBaseUnknown_var spP2 = TSTGraphObj::Create("P\"2", "Part");
  ASSERT_EQ(Group.AppendPdmObjNode(spP1), S_OK);
  ASSERT_EQ(Group.AppendPdmObjNode(spP2), S_OK);
  ASSERT_EQ(Group.AppendPdmObjNode(spP1), S_OK);  // given twice, written twice
  ASSERT_EQ(Group.AppendRepNode(TSTNode::Create("rep")), S_OK);  // rep nodes are not written
  CATUnicodeString usXml("old");
  const HRESULT hr = Group.ToXmlString(&usXml);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  const std::string p1 = "<o><a name=\"id\">P&amp;1</a><a name=\"type\">Part</a></o>";
  const std::string p2 = "<o><a name=\"id\">P&quot;2</a><a name=\"type\">Part</a></o>";
  EXPECT_EQ(usXml.StdString(), "<partToFilePdmTreeInfo pdmTreeName=\"Files &amp; &quot;Docs&quot;\">" + p1 + p2 + p1 +
                                   TreeXml(kTreeName) + "</partToFilePdmTreeInfo>");
  // The fragment is well formed: it parses, and the name reads back as it stands.
  CATIDOMDocument_var spDoc;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
  CATIDOMElement_var spRoot;
  ASSERT_TRUE(SUCCEEDED(spDoc->GetDocumentElement(spRoot)));
  CATUnicodeString usName;
  ASSERT_TRUE(SUCCEEDED(spRoot->GetAttribute("pdmTreeName", usName)));
  EXPECT_EQ(usName.StdString(), kTreeName);
}

TEST_F(GraphTest, GroupFailuresAreClear) {
  QKTPartToFilePdmTreeInfo Unknown("NoSuchTree");
  CATUnicodeString usXml;
  EXPECT_THAT(Unknown.ToXmlString(&usXml), FailsWithMessageId("QKTMessageUtil.XmlElementMissing_1006"));
  QKTPartToFilePdmTreeInfo Group("Plain");
  CATBaseUnknown_var spPart = TSTGraphObj::Create("P", "Part");
  TSTGraph(spPart).strings.erase("type");  // no class attribute
  ASSERT_EQ(Group.AppendPdmObjNode(spPart), S_OK);
  EXPECT_TRUE(FAILED(Group.ToXmlString(&usXml)));
  EXPECT_THAT(Group.AppendPdmObjNode(QKTIPdmObjNode_var()), FailsWithMessageId(QKT_NO_INTERFACE_ERR));
  // Equal groups are those of one tree name.
  EXPECT_TRUE(Group == QKTPartToFilePdmTreeInfo("Plain"));
  EXPECT_TRUE(Group != Unknown);
}

TEST_F(GraphTest, AnEmptyPartListGivesAnEmptyFragment) {
  QKTPartToFileInfo Info;
  ASSERT_EQ(QKTPartToFileUtil::GetPartToFileInfo(CATListValCATBaseUnknown_var(), &Info), S_OK);
  CATUnicodeString usXml("old");
  ASSERT_EQ(Info.ToXmlString(&usXml), S_OK);
  EXPECT_EQ(usXml.StdString(), "<partToFileInfo></partToFileInfo>");
  CATListValQKTNodeRelationInfo Relations;
  Relations.Append(QKTNodeRelationInfo("R", "LEFT_TO_RIGHT"));
  Relations.Append(QKTNodeRelationInfo("R", "LEFT_TO_RIGHT"));
  ASSERT_EQ(QKTPartToFileUtil::GetAllPartToFileRelations(CATListValCATBaseUnknown_var(), &Relations), S_OK);
  EXPECT_EQ(Relations.Size(), 1);
}

// A part whose filtered-models tree cannot be chosen is left out with one warning; a list that
// changes from PDM object nodes to rep nodes fails at the rep node.
TEST_F(GraphTest, PartsWithoutAFittingTreeAreLeftOutWithAWarning) {
  BomSession();
  CATListValCATBaseUnknown_var Parts;
  CATBaseUnknown_var spPart = TSTGraphObj::Create("P1", "Part", {{"QktPartType", "NoSuchType"}});
  TSTGraph(spPart).schemaObject = SchemaObject("Part");
  Parts.Append(spPart);
  Parts.Append(TSTGraphObj::Create("M1", "Model"));  // no part: no tree
  QKTPartToFileInfo Info;
  const HRESULT hr = Info.SetPartNodes(Parts);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  CATListValQKTPartToFilePdmTreeInfo Groups;
  ASSERT_EQ(Info.GetPartToFilePdmTreeInfoList(&Groups), S_OK);
  EXPECT_EQ(Groups.Size(), 0);
  ASSERT_EQ(TSTGlobalOnFrame::s_Entries.size(), 2u);
  for (const TSTInfoListEntry& e : TSTGlobalOnFrame::s_Entries) {
    EXPECT_EQ(e.kind, "warning");
    EXPECT_THAT(e.text, testing::HasSubstr("could not be found"));
  }
  Parts.Append(TSTNode::Create("rep"));
  EXPECT_THAT(Info.SetPartNodes(Parts), FailsWithMessageId(QKT_NO_INTERFACE_ERR));
}

// Parts of one tree given apart end up together; groups follow the first appearance of their tree.
TEST_F(GraphTest, PartsAreGroupedByTheirFilteredModelsTree) {
  BomSession();
  CATListValCATBaseUnknown_var Parts;
  for (const auto& p : std::vector<std::pair<const char*, const char*>>{{"P1", "Doc"}, {"P3", ""}, {"P2", "Doc"}}) {
    std::map<std::string, std::string> info;
    if (*p.second) info["QktPartType"] = p.second;
    CATBaseUnknown_var spPart = TSTGraphObj::Create(p.first, "Part", info);
    TSTGraph(spPart).schemaObject = SchemaObject("Part");
    Parts.Append(spPart);
  }
  QKTPartToFileInfo Info;
  HRESULT hr = QKTPartToFileUtil::GetPartToFileInfo(Parts, &Info);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_TRUE(TSTGlobalOnFrame::s_Entries.empty());
  CATListValQKTPartToFilePdmTreeInfo Groups;
  ASSERT_EQ(Info.GetPartToFilePdmTreeInfoList(&Groups), S_OK);
  ASSERT_EQ(Groups.Size(), 2);
  CATListValCATBaseUnknown_var Nodes;
  ASSERT_EQ(Groups[1].GetPdmObjNodes(&Nodes), S_OK);
  EXPECT_EQ(Keys(Nodes), std::vector<std::string>({"P1", "P2"}));
  CATUnicodeString usXml;
  ASSERT_EQ(Info.ToXmlString(&usXml), S_OK);
  auto O = [](const char* iKey) {
    return std::string("<o><a name=\"id\">") + iKey + "</a><a name=\"type\">Part</a></o>";
  };
  EXPECT_EQ(usXml.StdString(), "<partToFileInfo><partToFilePdmTreeInfo pdmTreeName=\"Files &amp; &quot;Docs&quot;\">" +
                                   O("P1") + O("P2") + TreeXml(kTreeName) +
                                   "</partToFilePdmTreeInfo><partToFilePdmTreeInfo pdmTreeName=\"Plain\">" + O("P3") +
                                   TreeXml("Plain") + "</partToFilePdmTreeInfo></partToFileInfo>");
  // A second call adds to the groups it holds.
  ASSERT_EQ(Info.SetPartNodes(Parts), S_OK);
  ASSERT_EQ(Info.GetPartToFilePdmTreeInfoList(&Groups), S_OK);
  ASSERT_EQ(Groups[2].GetPdmObjNodes(&Nodes), S_OK);
  EXPECT_EQ(Keys(Nodes), std::vector<std::string>({"P3", "P3"}));

  // The relations of both trees, nested ones included, each once; an earlier entry stays first.
  CATListValQKTNodeRelationInfo Relations;
  Relations.Append(QKTNodeRelationInfo("PartNote", "LEFT_TO_RIGHT"));
  hr = QKTPartToFileUtil::GetAllPartToFileRelations(Parts, &Relations);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  std::vector<std::string> pairs;
  for (int i = 1; i <= Relations.Size(); ++i)
    pairs.push_back(Relations[i].GetRelationName().StdString() + " " + Relations[i].GetRelationDirection().StdString());
  EXPECT_EQ(pairs, std::vector<std::string>({"PartNote LEFT_TO_RIGHT", "PartDoc LEFT_TO_RIGHT",
                                             "DocStruct LEFT_TO_RIGHT", "DocDrw right_to_left"}));
}

// Built from rep nodes, the groups hold the rep nodes and write no "o" elements.
TEST_F(GraphTest, RepNodesAreGroupedByTheTreeOfThePartTheyShow) {
  BomSession();
  CATBaseUnknown_var spPart = TSTGraphObj::Create("P1", "Part", {{"QktPartType", "Doc"}});
  TSTGraph(spPart).schemaObject = SchemaObject("Part");
  CATListValCATBaseUnknown_var Reps;
  Reps.Append(TSTNode::Create("rep 1", spPart));
  Reps.Append(TSTNode::Create("rep 2", spPart));
  QKTPartToFileInfo Info;
  const HRESULT hr = Info.SetPartNodes(Reps);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  CATListValQKTPartToFilePdmTreeInfo Groups;
  ASSERT_EQ(Info.GetPartToFilePdmTreeInfoList(&Groups), S_OK);
  ASSERT_EQ(Groups.Size(), 1);
  CATListValCATBaseUnknown_var Nodes;
  ASSERT_EQ(Groups[1].GetRepNodes(&Nodes), S_OK);
  EXPECT_EQ(Nodes.Size(), 2);
  CATUnicodeString usXml;
  ASSERT_EQ(Info.ToXmlString(&usXml), S_OK);
  EXPECT_EQ(usXml.StdString(), "<partToFileInfo><partToFilePdmTreeInfo pdmTreeName=\"Files &amp; &quot;Docs&quot;\">" +
                                   TreeXml(kTreeName) + "</partToFilePdmTreeInfo></partToFileInfo>");
  // A rep node that shows no PDM node fails the call.
  Reps.Append(TSTNode::Create("orphan"));
  EXPECT_TRUE(FAILED(Info.SetPartNodes(Reps)));
}

// The request of the filtered models of a part set: the envelope around the part-to-file groups
// of the container's node list, whatever node the request is written for.
TEST_F(GraphTest, TheFilteredModelsRequestCarriesThePartToFileGroupsOfTheContainersParts) {
  BomSession();
  CATListValCATBaseUnknown_var Parts;
  for (const auto& p : std::vector<std::pair<const char*, const char*>>{{"P&1", "Doc"}, {"P2", ""}}) {
    std::map<std::string, std::string> info;
    if (*p.second) info["QktPartType"] = p.second;
    CATBaseUnknown_var spPart = TSTGraphObj::Create(p.first, "Part", info);
    TSTGraph(spPart).schemaObject = SchemaObject("Part");
    Parts.Append(spPart);
  }
  QKTDialogObjContainer Container;
  ASSERT_EQ(Container.SetQktNodeList(Parts), S_OK);
  CATUnicodeString usRequest;
  HRESULT hr = QKTXmlUtil::CreateRequestXml("getFilteredModelsForPartSet", QKTINodeAttributes_var(Parts[2]),
                                            Container, &usRequest);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  CATUnicodeString usHead;
  ASSERT_EQ(QKTXmlUtil::OpenXmlRequest("getFilteredModelsForPartSet", &usHead, ""), S_OK);
  auto O = [](const char* iKey) {
    return std::string("<o><a name=\"id\">") + iKey + "</a><a name=\"type\">Part</a></o>";
  };
  EXPECT_EQ(usRequest.StdString(),
            usHead.StdString() + "<partToFileInfo><partToFilePdmTreeInfo pdmTreeName=\"Files &amp; &quot;Docs&quot;\">" +
                O("P&amp;1") + TreeXml(kTreeName) + "</partToFilePdmTreeInfo><partToFilePdmTreeInfo pdmTreeName=\"Plain\">" +
                O("P2") + TreeXml("Plain") + "</partToFilePdmTreeInfo></partToFileInfo></function></request>");
  // An empty part set still writes the (empty) fragment.
  usRequest = "";
  ASSERT_EQ(QKTXmlUtil::CreateRequestXml("getFilteredModelsForPartSet", QKTINodeAttributes_var(),
                                         QKTDialogObjContainer(), &usRequest),
            S_OK);
  EXPECT_EQ(usRequest.StdString(), usHead.StdString() + "<partToFileInfo></partToFileInfo></function></request>");
}

}  // namespace
