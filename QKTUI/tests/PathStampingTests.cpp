// The stamping of the paths from parts to their CATIA files along the part's filtered-models
// PDM tree, on the PDM graph of the model library: which nodes carry the current action index.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CATIDOMDocument.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTDocUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPsnNode.h"
#include "QKTProcessTest.h"
#include "QKTShowPdmStructureCmd.h"
#include "QKTXmlUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphResponses.h"
#include "TSTInterfaceStubs.h"

// A product whose main CATIA file is a given PDM file node; it has no children.
class TSTStampProduct : public CATBaseUnknown {
  CATDeclareClass
 public:
  // May be null: the link then answers that no file exists, still with S_OK.
  QKTIPdmNode_var m_spFile;
  int m_FileAsked = 0;
};
class TSTEStampProductLink : public TSTStubLinkToQkt {
  CATDeclareClass
 public:
  HRESULT CatiaFilePdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspIPdmNode) override {
    // The extension is an object of its own, so the product's data is reached through GetImpl. The
    // cast holds because the extension is registered below for TSTStampProduct alone.
    TSTStampProduct* p = static_cast<TSTStampProduct*>(GetImpl());
    ++p->m_FileAsked;
    *pbExists = !!p->m_spFile ? 1 : 0;
    *pspIPdmNode = p->m_spFile;
    return S_OK;
  }
};
class TSTEStampProductPsn : public TSTStubPsnNode {
  CATDeclareClass
 public:
  HRESULT GetDirectChildren(CATListValCATBaseUnknown_var* pChildren, const unsigned char&, const unsigned char&,
                            const QKTBomType&, const unsigned char&) override {
    // The caller's list is emptied, not just left alone, so that entries it already held cannot
    // pass for children of this product.
    pChildren->RemoveAll();
    return S_OK;
  }
};
// The product carries no interface itself. Each extension is declared as a data extension of it
// and tied to one interface, which lets a handle of QKTILinkToQkt or QKTIPsnNode be obtained from
// a plain product pointer.
CATImplementClass(TSTStampProduct, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTEStampProductLink, DataExtension, CATBaseUnknown, TSTStampProduct)
CATImplementTIE(QKTILinkToQkt, TSTEStampProductLink)
CATImplementClass(TSTEStampProductPsn, DataExtension, CATBaseUnknown, TSTStampProduct)
CATImplementTIE(QKTIPsnNode, TSTEStampProductPsn)

namespace {

using tst::O;
using tst::R;

// The value matches the partType of the pdmTreeRef in the schema below, which ties these parts to
// the tree "Files"; change both together.
const std::string kPartType = tst::V("QktPartType", "P");

// Parts reach files through documents: PartDoc to a Doc (or Alt) object, DocFile to the file.
// A Doc object is searched below only through its first tree object.
std::string Schema() {
  // The two tree objects overlap on purpose: both list Doc, but the first leads on by DocFile and
  // the second by AltFile. A Doc linked to its file only by AltFile therefore shows which of the
  // two is used, while an Alt can match only the second.
  return tst::TestSchema(tst::StdSchemaHead(), R"(
    <form name="Login"/>
    <pdmTree name="Files">
      <pdmTreeRel class="PartDoc" direction="LEFT_TO_RIGHT">
        <pdmTreeObj class="Doc"><pdmTreeRel class="DocFile" direction="LEFT_TO_RIGHT"><pdmTreeObj class="File"/></pdmTreeRel></pdmTreeObj>
        <pdmTreeObj class="Doc|Alt"><pdmTreeRel class="AltFile" direction="LEFT_TO_RIGHT"><pdmTreeObj class="File"/></pdmTreeRel></pdmTreeObj>
      </pdmTreeRel>
    </pdmTree>
    <object name="Part" displayName="Part" icon="p.bmp">
      <getFilteredModelsForPart><pdmTreeRef name="Files" partType="P"/></getFilteredModelsForPart></object>
    <object name="Doc" displayName="Doc" icon="d.bmp"/>
    <object name="Alt" displayName="Alt" icon="a.bmp"/>
    <object name="File" displayName="File" icon="f.bmp"/>
    <relation name="PartDoc" displayName="PD" icon="r.bmp" createAllowed="true" expandAllowed="true">
      <leftObject name="Part"/><rightObject name="Doc|Alt"/></relation>
    <relation name="DocFile" displayName="DF" icon="r.bmp" createAllowed="true" expandAllowed="true">
      <leftObject name="Doc"/><rightObject name="File"/></relation>
    <relation name="AltFile" displayName="AF" icon="r.bmp" createAllowed="true" expandAllowed="true">
      <leftObject name="Doc|Alt"/><rightObject name="File"/></relation>
)");
}

class PathStamping : public QKTProcessTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Folder.Ok());
    SetEnv("QKT_XMAP", m_Folder.Path());
    // The file has to exist before the environment names it as the schema and the graph is
    // created.
    ASSERT_TRUE(WriteTextFile(m_Folder.File("schema.xml"), Schema()));
    if (getenv("TST_TRACE")) SetEnv("QKT_DEBUG", getenv("TST_TRACE"));
    SetEnv("QKT_SCHEMA_FILE", m_Folder.File("schema.xml"));
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    CATBaseUnknown* pGraph = nullptr;
    ASSERT_EQ(S_OK, CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph)));
    m_spGraph = pGraph;
    // CATInstantiateComponent hands over a reference and the handle took its own, so the first is
    // given back here and the graph lives as long as its handles.
    pGraph->Release();
    // The frame's double gives out this same graph, so code that asks the frame and the test's own
    // lookups work on the same nodes.
    TSTGlobalOnFrame::s_spPdmNodeCont = m_spGraph;
  }
  void TearDown() override {
    // TearDown also runs when an assertion stopped SetUp early, in which case there is no graph to
    // clean.
    if (!!m_spGraph) {
      EXPECT_EQ(S_OK, m_spGraph->Cleanup());
    }
    // The handle is static and would otherwise carry this test's graph into the next one.
    TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
  }
  // A failed assertion leaves only this helper, not the calling test, which then goes on with the
  // graph as it stands.
  void Merge(const std::string& iBody) {
    CATUnicodeString usXml(tst::Resp(iBody).c_str());
    CATIDOMDocument_var spDoc;
    ASSERT_EQ(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0), S_OK);
    ASSERT_EQ(m_spGraph->UpdatePdmGraph(spDoc, nullptr, nullptr), S_OK);
    ASSERT_EQ(QKTGlobVarsUtil::IncActionIndex(), S_OK);  // the merge's stamps are older
  }
  // An unknown key is recorded as a failure and gives a null handle, so callers have to expect
  // null.
  CATBaseUnknown_var Node(const std::string& iKey) {
    QKTIPdmNode_var spNode;
    unsigned char bFound = 0;
    EXPECT_EQ(m_spGraph->GetPdmNodeByKey(iKey.c_str(), &spNode, &bFound), S_OK);
    EXPECT_TRUE(bFound) << iKey;
    return spNode;
  }
  // The keys among iKeys whose nodes carry the current action index.
  std::vector<std::string> Stamped(const std::vector<std::string>& iKeys) {
    // The result keeps the order of iKeys, not the order of stamping, so expected lists must be
    // written in the order of the keys asked for.
    std::vector<std::string> stamped;
    for (const std::string& key : iKeys) {
      QKTIPdmNode_var spNode(Node(key));
      unsigned char bAffected = 0;
      if (!!spNode && SUCCEEDED(spNode->IsAffectedByCurrentAction(&bAffected)) && bAffected) stamped.push_back(key);
    }
    return stamped;
  }
  TempFolder m_Folder;
  TSTFrameScope m_Frame;
  QKTIPdmNodeCont_var m_spGraph;
};

// A command to call the stamping members on; given back at the end of each case.
struct ShowCmd {
  ShowCmd() : p(new QKTShowPdmStructureCmd()) {}
  // The command is reference counted: the reference that came with new is released, never deleted
  // directly.
  ~ShowCmd() { p->Release(); }
  QKTShowPdmStructureCmd* p;
};

TEST_F(PathStamping, FirstPathFromPartToFileIsStamped) {
  struct Row {
    const char* name;
    std::string body;
    // Expected keys in the order of the list below. The starting part "P" is asked for as well but
    // expected in no row: the path begins with its first relation and ends with the file.
    std::vector<std::string> stamped;
  };
  const std::vector<std::string> keys = {"P", "PD1", "D1", "D1F", "PD2", "D2", "D2F", "F", "D1A", "A1"};
  // In the first row PD1 precedes PD2 in the response, so the path over D1 is stamped and D2 stays
  // untouched. In the third row D1 is a Doc, whose first tree object looks for DocFile; there is
  // only an AltFile relation, so nothing is stamped although the file is linked. In the fourth row
  // A1 is an Alt, which only the second tree object lists, and its AltFile relation leads to F.
  const Row rows[] = {
      {"two paths: only the first the graph gives (in the order of the response)",
       O("P", "Part", kPartType) + O("D1", "Doc") + O("D2", "Doc") + O("F", "File") + R("PD1", "PartDoc", "P", "D1") +
           R("PD2", "PartDoc", "P", "D2") + R("D1F", "DocFile", "D1", "F") + R("D2F", "DocFile", "D2", "F"),
       {"PD1", "D1", "D1F", "F"}},
      {"a dead end beside the path",
       O("P", "Part", kPartType) + O("D1", "Doc") + O("D2", "Doc") + O("F", "File") + R("PD1", "PartDoc", "P", "D1") +
           R("PD2", "PartDoc", "P", "D2") + R("D2F", "DocFile", "D2", "F"),
       {"PD2", "D2", "D2F", "F"}},
      {"a class listed by two tree objects is searched through the first only",
       O("P", "Part", kPartType) + O("D1", "Doc") + O("F", "File") + R("PD1", "PartDoc", "P", "D1") +
           R("D1A", "AltFile", "D1", "F"),
       {}},
      {"the second tree object serves the class only it lists",
       O("P", "Part", kPartType) + O("A1", "Alt") + O("F", "File") + R("PD1", "PartDoc", "P", "A1") + R("D1A", "AltFile", "A1", "F"),
       {"PD1", "F", "D1A", "A1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows reuse the same keys, so relations left from an earlier row would offer paths that
    // the current one does not have.
    ASSERT_EQ(m_spGraph->Cleanup(), S_OK);
    Merge(row.body);
    ShowCmd cmd;
    CATBaseUnknown_var spPart = Node("P"), spFile = Node("F");
    const HRESULT hr = cmd.p->UpdateActionIndexOnPartToFilePdmPath(spPart, &spFile);
    // A part without a path to the file is no error: the third row expects S_OK and an empty list.
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    std::vector<std::string> present;
    // Only keys of this row are asked for, since Node records a failure for an unknown one. The
    // brackets make the match whole: ">D1<" does not match "D1F".
    for (const std::string& key : keys)
      if (row.body.find(">" + key + "<") != std::string::npos) present.push_back(key);
    EXPECT_EQ(Stamped(present), row.stamped);
  }
}

// Two products share one file: once its path is stamped, the second product's part does not
// search it again.
TEST_F(PathStamping, ASharedFileIsSearchedOnce) {
  // Two separate paths end at the same file: P1 over D1 and P2 over D2.
  Merge(O("P1", "Part", kPartType) + O("P2", "Part", kPartType) + O("D1", "Doc") + O("D2", "Doc") + O("F", "File") +
        R("PD1", "PartDoc", "P1", "D1") + R("PD2", "PartDoc", "P2", "D2") + R("D1F", "DocFile", "D1", "F") +
        R("D2F", "DocFile", "D2", "F"));
  // Parallel lists: the product and the part at the same position belong together, so both are
  // filled in the same pass.
  CATListValCATBaseUnknown_var products, parts;
  for (const char* part : {"P1", "P2"}) {
    TSTStampProduct* pProduct = new TSTStampProduct;
    pProduct->m_spFile = Node("F");
    products.Append(pProduct);
    // The list's handle keeps the product alive, so the reference from new is given up.
    pProduct->Release();
    parts.Append(Node(part));
  }
  ShowCmd cmd;
  EXPECT_EQ(cmd.p->UpdateActionIndexOnPartToFileStructure(products, parts), S_OK);
  // Both products are handled in one call under one action index. The path from P1 stamps F, so
  // when P2 comes with the same file the search is skipped and PD2, D2 and D2F keep their older
  // index, although that path exists.
  EXPECT_EQ(Stamped({"PD1", "D1", "D1F", "F", "PD2", "D2", "D2F"}), (std::vector<std::string>{"PD1", "D1", "D1F", "F"}));
}

}  // namespace
