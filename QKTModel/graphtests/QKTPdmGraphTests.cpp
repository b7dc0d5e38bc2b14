// The PDM graph ("QKTPdmNodeCont", reached through the dictionary as the add-in reaches it):
// merging responses, refusing bad ones whole, lookups and queries, removal with rep nodes, the
// registry of rep node containers, the default root node and cleanup.
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CATApplicationFrame.h"
#include "CATDialogDriver.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATFormat.h"
#include "CATIDocAlias.h"
#include "CATError.h"
#include "CATFrmEditor.h"
#include "CATI3DGeoVisu.h"
#include "CATIAlias.h"
#include "CATIEditor.h"
#include "CATMathPoint.h"
#include "CATRep.h"
#include "QKTIBndBox.h"
#include "CATIPersistent.h"
#include "CATInit.h"
#include "CATLib.h"
#include "CATSession.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTGlobVarsUtil.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTIGlobal.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTNodeAttributeClasses.h"
#include "QKTNodesToRetrieve.h"
#include "QKTPdmGraphText.h"
#include "QKTPlaceToAdd.h"
#include "QKTProcessTest.h"
#include "QKTTestSupport.h"
#include "TSTGraphResponses.h"
#include "QKTXmlUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTInterfaceStubs.h"
#include "TSTTexts.h"

// ---- Rep nodes and rep node containers as the graph sees them ----------------------------------

// A rep node shows one PDM node in one container; it keeps the PDM node to take the link away
// when its container removes it.
class TSTGraphRepNode : public CATBaseUnknown {
  CATDeclareClass
 public:
  // Handed out by GetRepNodeContainer, so whoever holds only the rep node can find the container
  // that has to remove it. Show sets it before the rep node is linked to its PDM node.
  CATBaseUnknown_var m_spCont;
  // The left end of the "PdmToRep" link. RecursiveRemoveRepTree calls RemoveRightNode on this
  // handle, because the link is stored on the PDM node and not on the rep node, whose own relation
  // methods keep nothing.
  CATBaseUnknown_var m_spPdmNode;
  // Ends up in the records of TSTGraphRepCont, for example "win remove p2w 1", so a test can tell
  // which rep node was removed and by which container.
  std::string m_Name;
};
// The QKTIRepNode side of TSTGraphRepNode. It holds no data of its own for an instance: what
// differs between rep nodes lies in the implementation object and is reached through Node().
// Methods not overridden here come from the stub base.
class TSTEGraphRepNode : public TSTStubRepNode {
  CATDeclareClass
 public:
  // The cast holds because this extension is declared for TSTGraphRepNode alone, so GetImpl() can
  // return no other class. Attaching the extension to a second implementation would break it.
  TSTGraphRepNode* Node() { return static_cast<TSTGraphRepNode*>(GetImpl()); }
  // The stored handle is a plain CATBaseUnknown_var, so the assignment asks the container for
  // QKTIRepNodeCont. A container without that interface would give the caller a null handle
  // together with S_OK.
  HRESULT GetRepNodeContainer(QKTIRepNodeCont_var* p) override {
    *p = Node()->m_spCont;
    return S_OK;
  }
  // Collects the text in one list for all rep nodes instead of in the rep node itself. The removal
  // test then searches that list for "Removing PDM node with Key [P2]" without caring which rep
  // node received it.
  HRESULT AddDebugInfoString(const CATUnicodeString& iusText, const unsigned char&) override {
    s_Debug.push_back(iusText.StdString());
    return S_OK;
  }
  // Static, so it outlives each rep node and each test of the process. SetUp empties it; otherwise
  // a text recorded by an earlier test could satisfy a later expectation.
  static std::vector<std::string> s_Debug;
};
std::vector<std::string> TSTEGraphRepNode::s_Debug;
// The reverse side of the "PdmToRep" link: accepted and forgotten.
class TSTEGraphRepNodeRelations : public TSTStubNodeRelations {
  CATDeclareClass
 public:
  // Answers 0 even after AddLeftNode has returned S_OK, since nothing is stored on this side. Only
  // the PDM node's right side can tell whether a rep node is linked.
  HRESULT LeftNodeExists(const CATUnicodeString&, const CATBaseUnknown_var&, unsigned char* p) override {
    *p = 0;
    return S_OK;
  }
  // Has to succeed although it stores nothing: Show asserts S_OK from AddRightNode on the PDM
  // node, which is the call that builds the link from the other end.
  HRESULT AddLeftNode(const CATUnicodeString&, const CATBaseUnknown_var&, QKTPlaceToAdd, const unsigned char&) override {
    return S_OK;
  }
  HRESULT RemoveLeftNode(const CATUnicodeString&, const CATBaseUnknown_var&) override { return S_OK; }
};

// A rep node container: records what the graph asks of it. A "stubborn" one reports removals
// as done without taking the rep node's link away.
class TSTGraphRepCont : public CATBaseUnknown {
  CATDeclareClass
 public:
  // First word of each record this container writes, so calls to several containers can be told
  // apart in the shared list.
  std::string m_Name;
  // Answer to QktFrmWindowPtrIsSet. The registry test depends on it: CheckRepNodeContainers cleans
  // up the container where it is false and leaves the one where it is true.
  bool m_bWindow = false;
  bool m_bStubborn = false;
  // One list for all containers, so the order of calls across containers shows as well: cleaning
  // up "a" and then "b" would read differently from the expected "b cleanup", "a cleanup". SetUp
  // clears it for each test.
  static std::vector<std::string> s_Calls;
};
std::vector<std::string> TSTGraphRepCont::s_Calls;
class TSTEGraphRepCont : public TSTStubRepNodeCont {
  CATDeclareClass
 public:
  TSTGraphRepCont* Cont() { return static_cast<TSTGraphRepCont*>(GetImpl()); }
  // Writes the three flags as digits behind the name: 1, 0, 1 gives "win update 101".
  // std::to_string takes an unsigned char as an integer, so the digits are readable and no raw
  // character gets into the record.
  HRESULT UpdateAllRepTrees(const unsigned char& b1, const unsigned char& b2, const QKTNodeRelationInfo&,
                            CATListValCATBaseUnknown_var*, CATListValCATBaseUnknown_var*, const unsigned char& b3) override {
    TSTGraphRepCont::s_Calls.push_back(Cont()->m_Name + " update " + std::to_string(b1) + std::to_string(b2) +
                                       std::to_string(b3));
    // A tree update counts as an action, so the index moves here too. Three recorded updates
    // therefore leave ActionIndex() at 3 in a test that merged nothing.
    return QKTGlobVarsUtil::IncActionIndex();
  }
  HRESULT QktFrmWindowPtrIsSet(unsigned char* p) override {
    *p = Cont()->m_bWindow ? 1 : 0;
    return S_OK;
  }
  // Records the call and then signs the container off from the graph's registry. The graph is
  // reached through TSTGlobalOnFrame, so that handle must still be set whenever a graph with
  // registered containers is cleaned up; TearDown keeps to this order.
  HRESULT Cleanup() override {
    TSTGraphRepCont::s_Calls.push_back(Cont()->m_Name + " cleanup");
    // A counted handle on the implementation, not on this extension. It keeps the container alive
    // until the call returns, even if the registry held the last other reference, and it gives
    // RemoveRepNodeContainer the handle address it takes.
    CATBaseUnknown_var spThis(GetImpl());
    return TSTGlobalOnFrame::s_spPdmNodeCont->RemoveRepNodeContainer(&spThis);
  }
  // Records the request with the report flag, then takes away the link from the PDM node to the
  // rep node. The cast relies on the graph passing rep nodes made by Show, the only kind these
  // tests link.
  HRESULT RecursiveRemoveRepTree(QKTIRepNode_var* pspIRepNode, const unsigned char& ibReport) override {
    TSTGraphRepNode* pRep = static_cast<TSTGraphRepNode*>(pspIRepNode->Impl());
    TSTGraphRepCont::s_Calls.push_back(Cont()->m_Name + " remove " + pRep->m_Name + " " + std::to_string(ibReport));
    // Comes after the record, so a test can still count how often a stubborn container was asked.
    // Returning S_OK with the link in place is what makes the graph notice a rep node left over
    // after a removal that claimed success.
    if (Cont()->m_bStubborn) return S_OK;
    // Removes the right node on the PDM node, where the link is kept. The raw pointer is wrapped
    // in a handle because relations are named by CATBaseUnknown_var.
    return QKTINodeRelations_var(pRep->m_spPdmNode)->RemoveRightNode("PdmToRep", CATBaseUnknown_var(pRep));
  }
};

// The two implementations stand on their own; each DataExtension names the implementation it is
// attached to, and each TIE line makes one interface available through its extension. Without the
// TIE for QKTINodeRelations, for example, asking a rep node for that interface would give a null
// handle.
CATImplementClass(TSTGraphRepNode, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTEGraphRepNode, DataExtension, CATBaseUnknown, TSTGraphRepNode)
CATImplementTIE(QKTIRepNode, TSTEGraphRepNode)
CATImplementClass(TSTEGraphRepNodeRelations, DataExtension, CATBaseUnknown, TSTGraphRepNode)
CATImplementTIE(QKTINodeRelations, TSTEGraphRepNodeRelations)
CATImplementClass(TSTGraphRepCont, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTEGraphRepCont, DataExtension, CATBaseUnknown, TSTGraphRepCont)
CATImplementTIE(QKTIRepNodeCont, TSTEGraphRepCont)

namespace {

// SetUp writes this text to the schema file. The tables below count on it defining Assembly, Part
// and BOM and on it lacking Widget and Gizmo, so a change to the shared schema can alter which
// rows are accepted.
const char* const kSchema = tst::GraphSchema();

using tst::A;
using tst::Info;
using tst::O;
using tst::R;
using tst::Resp;
using tst::V;

// The starting graph of many tests: three objects and two relations. Relations are nodes with keys
// of their own, so it makes five nodes, which is the number NodeCount() is compared with.
const std::string kBase = Resp(O("A", "Assembly") + O("P1", "Part") + O("P2", "Part") + R("R1", "BOM", "A", "P1") +
                               R("R2", "BOM", "A", "P2"));
// In this text a relation stands below its left object and its right object below the relation,
// two blanks deeper each time. The number after # is the action index of the merge that brought
// the node in, so a first merge shows #1 throughout.
const char* const kBaseDump =
    "o A (Assembly) #1\n"
    "  r R1 (BOM) #1\n"
    "    o P1 (Part) #1\n"
    "  r R2 (BOM) #1\n"
    "    o P2 (Part) #1\n";

// Gives each test a fresh graph in its own temporary folder, with helpers to merge XML text, to
// print and look up nodes, and to attach recording rep nodes. The graph is also published through
// TSTGlobalOnFrame, because the rep node containers above call back into it from there.
class PdmGraphContTest : public QKTProcessTest {
 protected:
  // Order matters here: folder, environment and PDM names come first, then the frame, then the
  // graph. A failed ASSERT ends SetUp early and skips the test body, but TearDown still runs, so
  // it has to cope with a graph that was never made.
  void SetUp() override {
    ASSERT_TRUE(m_Folder.Ok());
    const std::string xmap = m_Folder.Path() + "/xmap";
    ASSERT_EQ(mkdir(xmap.c_str(), 0700), 0);
    SetEnv("QKT_XMAP", xmap);
    const std::string schema = m_Folder.File("schema.xml");
    ASSERT_TRUE(WriteTextFile(schema, kSchema));
    SetEnv("QKT_SCHEMA_FILE", schema);
    // System and customization are process-wide settings. A test that calls ResetProcessState sets
    // both again before it merges anything.
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    CATApplicationFrame::CreateFrame();
    CATBaseUnknown* pGraph = nullptr;
    // The component is created by its dictionary name and not with new, so a wrong or absent
    // dictionary entry already fails here.
    ASSERT_EQ(S_OK, CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph)));
    m_spGraph = pGraph;
    // Creation returned one reference and the handle has taken its own. Giving up the first leaves
    // m_spGraph in charge, and clearing that handle in TearDown leaves no reference behind from
    // this pointer.
    pGraph->Release();
    // The assignment above asks the component for QKTIPdmNodeCont. If it does not implement that
    // interface the handle is null although the creation succeeded, hence the separate check.
    ASSERT_FALSE(!m_spGraph);
    // Needed before any container is registered: TSTEGraphRepCont::Cleanup finds the graph through
    // this static handle and removes itself there.
    TSTGlobalOnFrame::s_spPdmNodeCont = m_spGraph;
    TSTGraphRepCont::s_Calls.clear();
    TSTEGraphRepNode::s_Debug.clear();
  }
  void TearDown() override {
    // The rep nodes hold handles on PDM nodes and containers, so the fixture lets go of them
    // before the graph is emptied.
    m_RepNodes.clear();
    // Null when SetUp stopped before the graph was created. Cleanup must run while the static
    // handle is still set, because each registered container calls back through it; only
    // afterwards are both handles cleared and the frame deleted.
    if (!!m_spGraph) {
      EXPECT_EQ(S_OK, m_spGraph->Cleanup());
    }
    TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
    m_spGraph = NULL_var;
    CATApplicationFrame::DeleteFrame();
  }

  // Returns the result of the merge alone; text that cannot be parsed is reported by the
  // expectation together with the XML. The two lists are optional, and a test passes them only
  // when it checks which objects and relations the merge handed back.
  HRESULT Merge(const std::string& iXml, CATListValCATBaseUnknown_var* pObjs = nullptr,
                CATListValCATBaseUnknown_var* pRels = nullptr) {
    CATUnicodeString usXml(iXml.c_str());
    CATIDOMDocument_var spDoc;
    EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0))) << iXml;
    return m_spGraph->UpdatePdmGraph(spDoc, pObjs, pRels);
  }
  std::string Dump() {
    CATUnicodeString usText;
    EXPECT_EQ(S_OK, QKTPdmGraphText(m_spGraph, &usText));
    return usText.StdString();
  }
  // Starts from -1, so a call that fails without writing the value cannot be taken for a real
  // index.
  int ActionIndex() {
    int i = -1;
    EXPECT_EQ(S_OK, QKTGlobVarsUtil::GetCurrentActionIndex(&i));
    return i;
  }
  // Counts relation nodes along with objects, and the default root node when there is one: the
  // base graph gives 5, and 6 with the placeholder.
  int NodeCount() {
    CATListValCATBaseUnknown_var All;
    EXPECT_EQ(S_OK, m_spGraph->GetAllPdmNodes(&All));
    return All.Size();
  }
  // An unknown key is not an error: the lookup returns S_OK and the handle comes back null. Tests
  // use this both to fetch a node and, with !Node(...), to see that it is gone.
  QKTIPdmNode_var Node(const char* iKey) {
    QKTIPdmNode_var spNode;
    unsigned char bFound = 0;
    EXPECT_EQ(S_OK, m_spGraph->GetPdmNodeByKey(iKey, &spNode, &bFound));
    return spNode;
  }
  // CATIA lists count from 1 and the resulting vector from 0, so the key of iNodes[i] is found at
  // [i - 1]. The order of the list is kept; tests that do not care about order sort the result
  // themselves.
  static std::vector<std::string> Keys(const CATListValCATBaseUnknown_var& iNodes) {
    std::vector<std::string> keys;
    for (int i = 1; i <= iNodes.Size(); ++i) {
      CATUnicodeString usKey;
      EXPECT_EQ(S_OK, QKTINodeAttributes_var(iNodes[i])->GetKey(&usKey));
      keys.push_back(usKey.StdString());
    }
    return keys;
  }
  // The object is born with one reference and the handle adds a second, so Release leaves the
  // returned handle as the only owner. The container is not registered here; a test that needs
  // that calls AddRepNodeContainer.
  CATBaseUnknown_var RepCont(const std::string& iName, bool iWindow = false, bool iStubborn = false) {
    TSTGraphRepCont* p = new TSTGraphRepCont;
    p->m_Name = iName;
    p->m_bWindow = iWindow;
    p->m_bStubborn = iStubborn;
    CATBaseUnknown_var sp(p);
    p->Release();
    return sp;
  }
  // A rep node of the container showing the PDM node.
  void Show(const char* iKey, const CATBaseUnknown_var& iCont, const std::string& iName) {
    // All three members are filled before the link is made, so a container asked to remove the rep
    // node finds its PDM node at once. The PDM node must already be in the graph, as Node() gives
    // a null handle otherwise.
    TSTGraphRepNode* p = new TSTGraphRepNode;
    p->m_spCont = iCont;
    p->m_spPdmNode = Node(iKey);
    p->m_Name = iName;
    CATBaseUnknown_var sp(p);
    p->Release();
    // Only this side stores the link. An ASSERT inside a helper leaves the helper and not the
    // test, so a failure here is reported while the calling test goes on.
    ASSERT_EQ(S_OK, QKTINodeRelations_var(p->m_spPdmNode)->AddRightNode("PdmToRep", sp, QKT_ADD_AT_END, 1));
    m_RepNodes.push_back(sp);
  }

  TempFolder m_Folder;
  QKTIPdmNodeCont_var m_spGraph;
  // Keeps the rep nodes alive for the whole test, also after the graph has dropped its links to
  // them. TearDown clears it first.
  std::vector<CATBaseUnknown_var> m_RepNodes;
};

// ---- Merging: accepted responses ----------------------------------------------------------------

TEST_F(PdmGraphContTest, MergesIntoTheGraphAsTheResponseSays) {
  struct Row {
    const char* name;
    std::string response;
    std::string dump;  // the graph after merging the base response, then this one
    // Objects and relations together: a new P3 with its relation R3 takes the base from 5 to 7,
    // while deleting P2 also takes R2 and leaves 3.
    int nodes;
  };
  // In the dumps #2 marks what the second merge made and #1 what it left alone. Superseding P1 by
  // P1b keeps R1 at #1 and only changes its right end. Sending R1 again with P2 as its right end
  // makes R1 #2, and P1, now without a relation, moves to the top level. Note the admitted
  // classes: W1 is shown as Part, but R3 keeps Special BOM.
  const std::vector<Row> rows = {
      {"new object and relation", Resp(O("P3", "Part") + R("R3", "BOM", "A", "P3")),
       std::string(kBaseDump) + "  r R3 (BOM) #2\n    o P3 (Part) #2\n", 7},
      {"changed object keeps its place", Resp(O("P1", "Part", V("Rev", "B"))),
       "o A (Assembly) #1\n  r R1 (BOM) #1\n    o P1 (Part) #2\n  r R2 (BOM) #1\n    o P2 (Part) #1\n", 5},
      {"superseded object", Resp(O("P1b", "Part", V("QktSupersedes", "P1"))),
       "o A (Assembly) #1\n  r R1 (BOM) #1\n    o P1b (Part) #2\n  r R2 (BOM) #1\n    o P2 (Part) #1\n", 5},
      {"superseding the item it is, as its \"QktKey\" states",
       Resp(O("P1b", "Part", V("QktSupersedes", "P1") + V("QktKey", "P1"))),
       std::string(kBaseDump) + "o P1b (Part) #2\n", 6},
      {"superseding under another \"QktKey\"", Resp(O("P1b", "Part", V("QktSupersedes", "P1") + V("QktKey", "P1b"))),
       "o A (Assembly) #1\n  r R1 (BOM) #1\n    o P1b (Part) #2\n  r R2 (BOM) #1\n    o P2 (Part) #1\n", 5},
      {"superseded relation", Resp(R("R2b", "BOM", "A", "P2", V("QktSupersedes", "R2"))),
       "o A (Assembly) #1\n  r R1 (BOM) #1\n    o P1 (Part) #1\n  r R2b (BOM) #2\n    o P2 (Part) #1\n", 5},
      {"replaced relation leads elsewhere", Resp(R("R1", "BOM", "A", "P2")),
       "o A (Assembly) #1\n  r R1 (BOM) #2\n    o P2 (Part) #1\n  r R2 (BOM) #1\n    o P2 (Part) #1\n"
       "o P1 (Part) #1\n",
       5},
      {"deleted object takes its relations", Resp("", "<x><objectToDelete>P2</objectToDelete></x>"),
       "o A (Assembly) #1\n  r R1 (BOM) #1\n    o P1 (Part) #1\n", 3},
      {"deleted relation", Resp("", "<relationToDelete>R2</relationToDelete>"),
       "o A (Assembly) #1\n  r R1 (BOM) #1\n    o P1 (Part) #1\no P2 (Part) #1\n", 4},
      {"deletion of an unknown key is passed over", Resp("", "<objectToDelete>NOPE</objectToDelete>"), kBaseDump, 5},
      {"same key twice is one node", Resp(O("P3", "Part", V("n", "1")) + O("P3", "Part", V("n", "2")) +
                                          R("R3", "BOM", "A", "P3")),
       std::string(kBaseDump) + "  r R3 (BOM) #2\n    o P3 (Part) #2\n", 7},
      {"relation admitted through its relevant base class",
       Resp(R("R3", "Special BOM", "A", "P1", V("QktRelevantBaseClass", "BOM"))),
       "o A (Assembly) #1\n  r R1 (BOM) #1\n    o P1 (Part) #1\n  r R2 (BOM) #1\n    o P2 (Part) #1\n"
       "  r R3 (Special BOM) #2\n    o P1 (Part) #1\n",
       6},
      {"object admitted through its relevant base class", Resp(O("W1", "Widget", V("QktRelevantBaseClass", "Part"))),
       std::string(kBaseDump) + "o W1 (Part) #2\n", 6},
      {"unknown classes are left out", Resp(O("G1", "Gizmo") + R("R9", "Gizmo BOM", "A", "P1") + O("P3", "Part")),
       std::string(kBaseDump) + "o P3 (Part) #2\n", 6},
      {"a key sent twice supersedes by its last element only",
       Resp(O("P1b", "Part", V("QktSupersedes", "P1")) + O("P1b", "Part")), std::string(kBaseDump) + "o P1b (Part) #2\n",
       6},
      {"a key sent twice supersedes when its last element says so",
       Resp(O("P1b", "Part") + O("P1b", "Part", V("QktSupersedes", "P1"))),
       "o A (Assembly) #1\n  r R1 (BOM) #1\n    o P1b (Part) #2\n  r R2 (BOM) #1\n    o P2 (Part) #1\n", 5},
      {"a node never supersedes itself", Resp(O("P1", "Part", V("QktSupersedes", "P1"))),
       "o A (Assembly) #1\n  r R1 (BOM) #1\n    o P1 (Part) #2\n  r R2 (BOM) #1\n    o P2 (Part) #1\n", 5},
      {"relation to a missing object is dropped", Resp(R("R3", "BOM", "A", "NOPE")), kBaseDump, 5},
      {"elements without one class or key are left out",
       Resp("<o>" + A("Key", "X1") + Info("") + "</o>" + "<o>" + A("Class", "Part") + Info("") + "</o>" +
            "<o>" + A("Key", "X2") + A("Key", "X3") + A("Class", "Part") + Info("") + "</o>"),
       kBaseDump, 5},
  };
  // All rows share the one graph of the fixture, so each starts by emptying it and resetting the
  // process state. Without that the second row would begin at a later index and its #1 and #2
  // would not match.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(S_OK, m_spGraph->Cleanup());
    QKTGlobVarsUtil::ResetProcessState();  // the action index starts again
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    const HRESULT hrBase = Merge(kBase);
    ASSERT_EQ(S_OK, hrBase) << AttachedMessage(hrBase);
    // Stops at a wrong starting point, so a difference after the second merge can only come from
    // the row's own response.
    ASSERT_EQ(kBaseDump, Dump());
    const HRESULT hr = Merge(row.response);
    ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
    EXPECT_EQ(row.dump, Dump());
    EXPECT_EQ(row.nodes, NodeCount());
    // The base merge is action 1 and the row's response action 2. That holds even for rows that
    // change nothing, such as the deletion of an unknown key: an accepted response uses up an
    // index regardless of its effect.
    EXPECT_EQ(2, ActionIndex());
  }
}

// The session index keeps no link to a node that a merged response deleted; the other links
// stay.
TEST_F(PdmGraphContTest, NodesAResponseDeletesLeaveTheSessionIndex) {
  // Session information that names Part as the CATPartType and Assembly as the CATProductType. It
  // is set before the file infos are requested and the nodes are added to the load manager.
  CATUnicodeString usSession(
      "<response><function name=\"getQktSessionInformation\"><o><a name=\"CATPartType\">Part</a>"
      "<a name=\"CATProductType\">Assembly</a></o></function></response>");
  CATIDOMDocument_var spSessionDoc;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usSession, &spSessionDoc, 0)));
  CATIDOMElement_var spSessionObject;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetSingleObjectXmlNode(spSessionDoc, &spSessionObject)));
  ASSERT_EQ(S_OK, QKTPdmSessionUtil::SetPdmSessionInfoNode(spSessionObject));

  CATUnicodeString usInfo1, usInfo2;
  // The same text plays two roles: it is written into the node's QktPdmFileObjInfo value below,
  // and it is later the key with which CheckPdmObjNameToFileLink looks for the node.
  ASSERT_EQ(S_OK, QKTInfoUtil::GetPdmFileObjInfo(CATUnicodeString("P1.CATPart"), &usInfo1));
  ASSERT_EQ(S_OK, QKTInfoUtil::GetPdmFileObjInfo(CATUnicodeString("P2.CATPart"), &usInfo2));
  const auto FileInfo = [](const char* iFileName, const CATUnicodeString& iusInfo) {
    return V("CatiaFileName", iFileName) + V("QktPdmFileObjInfo", iusInfo.StdString());
  };
  ASSERT_EQ(S_OK, Merge(Resp(O("A", "Assembly") + O("P1", "Part", FileInfo("P1.CATPart", usInfo1)) +
                             O("P2", "Part", FileInfo("P2.CATPart", usInfo2)) + R("R1", "BOM", "A", "P1") +
                             R("R2", "BOM", "A", "P2"))));
  // Merging alone does not prove a link in the index, so both nodes are added to the load manager
  // explicitly. Only P2 is deleted afterwards; P1 serves as the control.
  for (const char* key : {"P1", "P2"}) {
    CATIProduct_var spNoProduct;
    const HRESULT hr = g_QKTLoadManager.AddCatiaFilePdmItem(Node(key), &spNoProduct, "", QKTIPdmNode_var());
    ASSERT_EQ(S_OK, hr) << key << AttachedMessage(hr);
  }
  unsigned char bLinked = 0, bInGraph = 0;
  QKTIPdmNode_var spLinked;
  // Establishes that the link to P2 exists before the deletion. Otherwise the false result further
  // down could just as well mean that it was never entered.
  ASSERT_EQ(S_OK, g_QKTLoadManager.CheckPdmObjNameToFileLink(usInfo2, &bLinked, &bInGraph, &spLinked));
  ASSERT_TRUE(bLinked && bInGraph);

  const HRESULT hr = Merge(Resp("", "<x><objectToDelete>P2</objectToDelete></x>"));
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  ASSERT_EQ(S_OK, g_QKTLoadManager.CheckPdmObjNameToFileLink(usInfo2, &bLinked, &bInGraph, NULL));
  EXPECT_FALSE(bLinked);
  // P1 was not named by the deletion, so its link must still lead to the very node the graph
  // holds, which is compared by identity and not by key.
  ASSERT_EQ(S_OK, g_QKTLoadManager.CheckPdmObjNameToFileLink(usInfo1, &bLinked, &bInGraph, &spLinked));
  EXPECT_TRUE(bLinked && bInGraph);
  EXPECT_TRUE(CATBaseUnknown_var(spLinked) == CATBaseUnknown_var(Node("P1")));
  // The load manager is a global that lives on after the graph of this test, so it is initialised
  // again before the fixture is taken down.
  g_QKTLoadManager.Init();
}

TEST_F(PdmGraphContTest, AResponseThatFailsTheCheckChangesNothing) {
  struct Row {
    const char* name;
    std::string response;
    const char* messageId;
  };
  // Many rows put a good object, usually P3, in front of the bad part. A merge that applied
  // elements while reading them would leave P3 behind, and the comparison with the earlier dump
  // would show it.
  const std::vector<Row> rows = {
      {"relation with an object's key", Resp(R("P1", "BOM", "A", "P2")), "QKTMessageUtil.ResponseKindMismatch_1192"},
      {"object with a relation's key", Resp(O("R1", "Part")), "QKTMessageUtil.ResponseKindMismatch_1192"},
      {"one key as object and relation", Resp(O("X", "Part") + R("X", "BOM", "A", "P1")),
       "QKTMessageUtil.ResponseKindMismatch_1192"},
      {"object deletion naming a relation", Resp(O("P3", "Part"), "<objectToDelete>R1</objectToDelete>"),
       "QKTMessageUtil.ResponseKindMismatch_1192"},
      {"no function", "<response><o/></response>", "QKTMessageUtil.ResponseFunctionCount_1190"},
      {"two functions", "<response><function name=\"a\"/><function name=\"b\"/></response>",
       "QKTMessageUtil.ResponseFunctionCount_1190"},
      {"empty key", Resp(O("P3", "Part") + O("", "Part")), "QKTMessageUtil.ResponseEmptyValue_1191"},
      {"empty class", Resp(O("P3", "Part") + O("P4", "")), "QKTMessageUtil.ResponseEmptyValue_1191"},
      {"empty deletion after a valid one",
       Resp(O("P3", "Part"), "<objectToDelete>P1</objectToDelete><objectToDelete/>"),
       "QKTMessageUtil.ResponseEmptyValue_1191"},
      {"relevant base class the schema lacks", Resp(O("P3", "Part", V("QktRelevantBaseClass", "Widget"))),
       "QKTMessageUtil.ResponseClassNotDefined_1193"},
      // Attributes no node can hold, on a key the graph holds, after a good object.
      {"attribute name twice", Resp(O("P3", "Part") + O("P1", "Part", V("Rev", "B"), A("Rev", "B") + A("Rev", "C"))),
       "QKTMessageUtil.ResponseAttributeRefused_1195"},
      {"attribute of an unknown type",
       Resp(O("P3", "Part") + O("P1", "Part", V("Rev", "B"), "<a name=\"Weight\" type=\"GenericReal\">2.5</a>")),
       "QKTMessageUtil.ResponseAttributeRefused_1195"},
      {"object attribute without its object",
       Resp(O("P3", "Part") + R("R1", "BOM", "A", "P1", "", "<a name=\"Owner\" type=\"GenericObject\"></a>")),
       "QKTMessageUtil.ResponseAttributeRefused_1195"},
  };
  ASSERT_EQ(S_OK, Merge(kBase));
  // Adds a sixth node to the five of the base. An accepted merge removes this placeholder, so its
  // survival through the refused ones shows that they stopped before that step too.
  ASSERT_EQ(S_OK, m_spGraph->CreateDefaultRootNode());
  const std::string before = Dump();
  // Handles taken before the refused merges. P1 and R1 are keys several rows send again, and
  // comparing the nodes themselves detects a replacement directly.
  const CATBaseUnknown_var spP1(Node("P1")), spR1(Node("R1"));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CATListValCATBaseUnknown_var Objs, Rels;
    // The list starts with one entry, so a merge that emptied it or appended to it would both be
    // noticed by the size check below.
    Objs.Append(CATBaseUnknown_var(Node("A")));
    EXPECT_THAT(Merge(row.response, &Objs, &Rels), FailsWithMessageId(row.messageId));
    EXPECT_EQ(before, Dump());
    // The nodes the response names stay the graph's, untouched.
    EXPECT_TRUE(CATBaseUnknown_var(Node("P1")) == spP1);
    EXPECT_TRUE(CATBaseUnknown_var(Node("R1")) == spR1);
    EXPECT_EQ(6, NodeCount());  // the default root node is still there too
    // Still 1 after each row: a refused response uses up no index. That is why the good response
    // after the loop stamps P3 with #2, however many rows the table has.
    EXPECT_EQ(1, ActionIndex());
    EXPECT_EQ(1, Objs.Size());  // the caller's lists are left alone
  }
  // The graph stays usable: the next good response goes in, and takes the placeholder out.
  ASSERT_EQ(S_OK, Merge(Resp(O("P3", "Part"))));
  EXPECT_EQ(std::string(kBaseDump) + "o P3 (Part) #2\n", Dump());
}

TEST_F(PdmGraphContTest, ResponseFilesAndNullDocuments) {
  const std::string file = m_Folder.File("resp.xml");
  ASSERT_TRUE(WriteTextFile(file, kBase));
  CATListValCATBaseUnknown_var Objs, Rels;
  // The overload that takes a path and reads the response itself. The lists receive objects and
  // relations separately, three and two here.
  ASSERT_EQ(S_OK, m_spGraph->UpdatePdmGraph(CATUnicodeString(file.c_str()), &Objs, &Rels));
  EXPECT_EQ(kBaseDump, Dump());
  EXPECT_EQ((std::vector<std::string>{"A", "P1", "P2"}), Keys(Objs));
  EXPECT_EQ((std::vector<std::string>{"R1", "R2"}), Keys(Rels));
  // A file that cannot be read or parsed changes nothing, the action index included.
  ASSERT_TRUE(WriteTextFile(m_Folder.File("broken.xml"), "<response><function>"));
  // One path does not exist and the other leads to XML whose elements are never closed. Both fail
  // before a new action begins, so the index stays at 1 and the lists keep what the good file put
  // there.
  for (const std::string& bad : {m_Folder.File("none.xml"), m_Folder.File("broken.xml")}) {
    EXPECT_TRUE(FAILED(m_spGraph->UpdatePdmGraph(CATUnicodeString(bad.c_str()), &Objs, &Rels))) << bad;
    EXPECT_EQ(1, ActionIndex());
    EXPECT_EQ(3, Objs.Size());
  }
  // No document: a new action, nothing read, the lists left as they were.
  EXPECT_EQ(S_OK, m_spGraph->UpdatePdmGraph(CATUnicodeString(""), &Objs, &Rels));
  EXPECT_EQ(2, ActionIndex());
  EXPECT_EQ(3, Objs.Size());
  EXPECT_EQ(kBaseDump, Dump());
}

TEST_F(PdmGraphContTest, DynamicInvokeReadsItsOutArgumentsAsObjects) {
  // P7 and P8 lie inside the output argument, one as an o element and one as an item, and both are
  // read as objects. P9 is a well-formed object next to the output, so its absence shows that only
  // the arguments are looked at.
  const std::string response =
      "<response><function name=\"dynamicInvoke\"><output><argument>" + O("P7", "Part") +
      "<item>" + A("Key", "P8") + A("Class", "Part") + Info("") + "</item></argument></output>" + O("P9", "Part") +
      "</function></response>";
  CATListValCATBaseUnknown_var Objs;
  ASSERT_EQ(S_OK, Merge(response, &Objs));
  EXPECT_EQ((std::vector<std::string>{"P7", "P8"}), Keys(Objs));
  EXPECT_EQ("o P7 (Part) #1\no P8 (Part) #1\n", Dump());
}

// ---- Action index and the node filters ----------------------------------------------------------

TEST_F(PdmGraphContTest, EachMergeStampsItsNodesAndTheFiltersSelectByIt) {
  ASSERT_EQ(S_OK, Merge(kBase));
  ASSERT_EQ(S_OK, Merge(Resp(O("P3", "Part") + R("R3", "BOM", "A", "P3"))));
  QKTINodeRelations_var spA(Node("A"));
  ASSERT_FALSE(!spA);
  struct Row {
    QKTNodesToRetrieve filter;
    std::vector<std::string> keys;
  };
  // Sorted because the filters decide which relations come back, not in which order. The ASSERT
  // leaves only the lambda, so the steps after a failed check still run.
  auto check = [&](const std::vector<Row>& iRows) {
    for (const Row& row : iRows) {
      CATListValCATBaseUnknown_var Rels;
      ASSERT_EQ(S_OK, spA->GetRightNodeList("BOM", &Rels, row.filter));
      std::vector<std::string> keys = Keys(Rels);
      std::sort(keys.begin(), keys.end());
      EXPECT_EQ(row.keys, keys) << int(row.filter);
    }
  };
  // After two merges R1 and R2 carry index 1 and R3 carries 2. The highest stamp and the current
  // index are both 2 here, so the two narrower filters agree and cannot yet be told apart.
  check({{ALL_NODES, {"R1", "R2", "R3"}}, {MOST_RECENTLY_UPDATED_NODES, {"R3"}}, {ONLY_CURRENT_NODES, {"R3"}}});
  // A later action (a rep tree update) leaves the newest nodes newest, but no longer current.
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::IncActionIndex());
  check({{ALL_NODES, {"R1", "R2", "R3"}}, {MOST_RECENTLY_UPDATED_NODES, {"R3"}}, {ONLY_CURRENT_NODES, {}}});
  // Starts at 1, so the expected 0 must really have been written by the call.
  unsigned char bAffected = 1;
  ASSERT_EQ(S_OK, Node("P3")->IsAffectedByCurrentAction(&bAffected));
  EXPECT_EQ(0, bAffected);
}

// ---- Lookups, creation, refresh ---------------------------------------------------------------

TEST_F(PdmGraphContTest, LookupsCreationAndRefresh) {
  QKTIPdmNode_var spNode = Node("P1");
  // Set to the opposite of the expected answer, so the check fails if the lookup does not write
  // it.
  unsigned char bFound = 1;
  ASSERT_EQ(S_OK, m_spGraph->GetPdmNodeByKey("P1", &spNode, &bFound));
  EXPECT_EQ(0, bFound);
  EXPECT_TRUE(!spNode);
  EXPECT_THAT(m_spGraph->GetAllPdmNodes(nullptr), IsPreconditionFailure("pListOfNodes != NULL"));

  // A node made aside is nowhere in the graph.
  QKTIPdmObjNode_var spAside;
  // The node exists and can be used, but it is not filed: the count stays 0 and no key leads to
  // it.
  ASSERT_EQ(S_OK, m_spGraph->CreatePdmObjNode("ASIDE", &spAside, 0));
  ASSERT_FALSE(!spAside);
  EXPECT_EQ(0, NodeCount());

  ASSERT_EQ(S_OK, Merge(kBase));
  QKTIPdmNode_var spOld = Node("P1"), spNew;
  // Nothing was merged in between, so refreshing gives the same object back. This is the
  // counterpart to the next step, where the result must be a different one.
  ASSERT_EQ(S_OK, m_spGraph->RefreshPdmNode(&spOld, &spNew));
  EXPECT_EQ(spOld.Impl(), spNew.Impl());
  // Read again: a fresh node under the key, bound to the new element; the old handle refreshes to it.
  ASSERT_EQ(S_OK, Merge(Resp(O("P1", "Part", "", A("Rev", "B")))));
  // Refreshing goes by key. The second merge filed a new node under P1, and the old handle, which
  // still names P1, leads to it; the changed Rev shows that the new content is read.
  ASSERT_EQ(S_OK, m_spGraph->RefreshPdmNode(&spOld, &spNew));
  EXPECT_NE(spOld.Impl(), spNew.Impl());
  CATUnicodeString usRev;
  ASSERT_EQ(S_OK, QKTINodeAttributes_var(spNew)->GetStringAttributeValue("Rev", &usRev, 0, 0));
  EXPECT_EQ("B", usRev.StdString());
  // Superseded: the old key is gone.
  ASSERT_EQ(S_OK, Merge(Resp(O("P1b", "Part", V("QktSupersedes", "P1")))));
  // P1b has replaced P1, so the key of the old handle finds nothing. That is a failed precondition
  // and not an empty result, and callers that keep handles across merges have to expect it.
  EXPECT_THAT(m_spGraph->RefreshPdmNode(&spOld, &spNew), IsPreconditionFailure("bNodeExists"));
}

TEST_F(PdmGraphContTest, QueriesByClassAndAttributeValues) {
  ASSERT_EQ(S_OK, Merge(Resp(O("P1", "Part", "", A("Name", "Bolt")) + O("P2", "Part", "", A("Name", "")) +
                             O("P3", "Part") + O("A", "Assembly", "", A("Name", "Bolt")))));
  // Merged separately so that P9 carries index 2 and the others 1. The query for the newest node
  // below depends on this difference.
  ASSERT_EQ(S_OK, Merge(Resp(O("P9", "Part", "", A("Name", "Bolt")))));
  struct Row {
    std::vector<const char*> classes;
    const char* name;
    const char* value;
    std::vector<std::string> keys;
  };
  const std::vector<Row> rows = {
      {{"Part"}, "", "ignored", {"P1", "P2", "P3", "P9"}},
      {{"Part"}, "Name", "Bolt", {"P1", "P9"}},
      {{"Part", "Assembly"}, "Name", "Bolt", {"A", "P1", "P9"}},
      {{"Part"}, "Name", "", {"P2"}},  // an empty value, not a missing attribute
      {{"PART"}, "", "", {}},          // case counts
      {{}, "", "", {}},
  };
  for (const Row& row : rows) {
    CATListValCATUnicodeString Classes, Names, Values;
    for (const char* c : row.classes) Classes.Append(c);
    // An empty name in the table means no attribute condition: neither name nor value is passed,
    // so "ignored" never reaches the query and the class alone decides.
    if (*row.name) {
      Names.Append(row.name);
      Values.Append(row.value);
    }
    CATListValCATBaseUnknown_var Found;
    ASSERT_EQ(S_OK, m_spGraph->GetPdmNodes(Classes, Names, Values, &Found));
    std::vector<std::string> keys = Keys(Found);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(row.keys, keys) << row.name << "=" << row.value;
  }
  CATListValCATUnicodeString Classes, Names, NoValues;
  Classes.Append("Part");
  Names.Append("Name");
  CATListValCATBaseUnknown_var Found;
  Found.Append(CATBaseUnknown_var(Node("A")));
  // One name and no value: the two lists must have the same length. The query refuses before
  // touching the output list, which still holds the one node put in above.
  EXPECT_THAT(m_spGraph->GetPdmNodes(Classes, Names, NoValues, &Found),
              IsPreconditionFailure("PdmAttributeNames.Size() == PdmAttributeValues.Size()"));
  EXPECT_EQ(1, Found.Size());

  // One node: the newest of several.
  QKTIPdmNode_var spNode;
  // P1 and P9 both are Parts named Bolt, with action indexes 1 and 2, so the answer is P9. The
  // Assembly of the same name is ruled out by its class.
  ASSERT_EQ(S_OK, m_spGraph->GetPdmNode("Part", "Name", "Bolt", &spNode));
  EXPECT_EQ(Node("P9").Impl(), spNode.Impl());
  QKTIPdmNode_var spKept = Node("A");
  // No Part is named Nut. The single-node query fails then, unlike GetPdmNodes, which returns S_OK
  // and an empty list, and it leaves the caller's handle pointing to A.
  EXPECT_THAT(m_spGraph->GetPdmNode("Part", "Name", "Nut", &spKept), IsPlainFailure());
  EXPECT_EQ(Node("A").Impl(), spKept.Impl());
  EXPECT_THAT(m_spGraph->GetPdmPartByPartNumber("", &spKept), IsPreconditionFailure("usPartNumber != \"\""));
}

// ---- Removal ----------------------------------------------------------------------------------

TEST_F(PdmGraphContTest, RemovingANodeRemovesItsRepNodesEverywhereAndItsRelations) {
  ASSERT_EQ(S_OK, Merge(kBase));
  // An older relation to P2 and a newer one: both go with P2.
  ASSERT_EQ(S_OK, Merge(Resp(R("R3", "BOM", "A", "P2"))));
  const CATBaseUnknown_var spWin = RepCont("win"), spClip = RepCont("clip");
  Show("P2", spWin, "p2w");
  Show("P2", spClip, "p2c");
  Show("R2", spWin, "r2w");
  // P2 is named, but R2 and R3 lead to it and go as well, and with R2 its rep node r2w. The last
  // flag reaches the containers as the report flag, hence the 1 at the end of each record. The
  // order of removal is left open by the check.
  ASSERT_EQ(S_OK, m_spGraph->RemoveNodeFromPdmGraph("P2", 0, 0, 1, nullptr));
  EXPECT_EQ("o A (Assembly) #1\n  r R1 (BOM) #1\n    o P1 (Part) #1\n", Dump());
  EXPECT_THAT(TSTGraphRepCont::s_Calls, ::testing::UnorderedElementsAre("win remove r2w 1", "clip remove p2c 1",
                                                                        "win remove p2w 1"));
  EXPECT_THAT(TSTEGraphRepNode::s_Debug, ::testing::Contains("Removing PDM node with Key [P2]"));

  // Rep nodes only: the PDM node stays.
  TSTGraphRepCont::s_Calls.clear();
  Show("P1", spWin, "p1w");
  // The second flag limits the call to the rep nodes, so P1 stays in the graph. The report flag is
  // 0 this time and shows as such in the record.
  ASSERT_EQ(S_OK, m_spGraph->RemoveNodeFromPdmGraph("P1", 0, 1, 0, nullptr));
  EXPECT_EQ((std::vector<std::string>{"win remove p1w 0"}), TSTGraphRepCont::s_Calls);
  EXPECT_FALSE(!Node("P1"));

  EXPECT_THAT(m_spGraph->RemoveNodeFromPdmGraph("NOPE", 0, 0, 0, nullptr), IsPreconditionFailure("bNodeExists"));
}

TEST_F(PdmGraphContTest, ARepNodeContainerThatKeepsItsLinkMakesTheRemovalFailInsteadOfLooping) {
  ASSERT_EQ(S_OK, Merge(kBase));
  const CATBaseUnknown_var spStubborn = RepCont("stubborn", false, true);
  Show("P1", spStubborn, "p1s");
  // The container says S_OK but keeps the link, so a loop that ran until no rep node was left
  // would never end. One recorded request and the failed check on what is left show that the graph
  // asks once and then gives up, with P1 still in place.
  const HRESULT hr = m_spGraph->RemoveNodeFromPdmGraph("P1", 0, 0, 0, nullptr);
  EXPECT_THAT(hr, IsPreconditionFailure("nLeft == 0"));
  EXPECT_EQ((std::vector<std::string>{"stubborn remove p1s 0"}), TSTGraphRepCont::s_Calls);
  EXPECT_FALSE(!Node("P1"));
}

// ---- Registry, default root node, cleanup -----------------------------------------------------

TEST_F(PdmGraphContTest, RegistryOfRepNodeContainers) {
  CATBaseUnknown_var spWin = RepCont("win", true), spWork = RepCont("work"), spOther = RepCont("other");
  ASSERT_EQ(S_OK, m_spGraph->AddRepNodeContainer(&spWin));
  ASSERT_EQ(S_OK, m_spGraph->AddRepNodeContainer(&spWork));
  // The same container is registered twice on purpose. The registry does not merge the entries, so
  // the update below reaches "work" twice.
  ASSERT_EQ(S_OK, m_spGraph->AddRepNodeContainer(&spWork));
  ASSERT_EQ(S_OK, m_spGraph->RemoveRepNodeContainer(&spOther));  // not registered: nothing happens
  CATBaseUnknown_var spNull;
  EXPECT_THAT(m_spGraph->AddRepNodeContainer(&spNull), FailsWithMessageId("NoInterfaceERR_1002"));
  // The argument arrives as the third flag of UpdateAllRepTrees: 0 gives "update 100" here, and 1
  // gives "update 101" further down.
  ASSERT_EQ(S_OK, m_spGraph->UpdateAllRepNodeContainers(0));
  EXPECT_EQ((std::vector<std::string>{"win update 100", "work update 100", "work update 100"}), TSTGraphRepCont::s_Calls);
  EXPECT_EQ(3, ActionIndex());  // each tree update is an action of its own

  // The window-less container goes, with both its entries; the windowed one stays.
  TSTGraphRepCont::s_Calls.clear();
  // Though "work" has two entries, only one cleanup is recorded. The container removes itself
  // during that call, and the update that follows shows that neither entry is left.
  ASSERT_EQ(S_OK, m_spGraph->CheckRepNodeContainers());
  EXPECT_EQ((std::vector<std::string>{"work cleanup"}), TSTGraphRepCont::s_Calls);
  TSTGraphRepCont::s_Calls.clear();
  ASSERT_EQ(S_OK, m_spGraph->UpdateAllRepNodeContainers(1));
  EXPECT_EQ((std::vector<std::string>{"win update 101"}), TSTGraphRepCont::s_Calls);
}

TEST_F(PdmGraphContTest, DefaultRootNodeAndCleanup) {
  // Two PDM windows share one placeholder.
  ASSERT_EQ(S_OK, m_spGraph->CreateDefaultRootNode());
  ASSERT_EQ(S_OK, m_spGraph->CreateDefaultRootNode());
  CATListValCATBaseUnknown_var Found, Roots;
  // The placeholder uses the same text as class and as key: the query asks by class, and the root
  // nodes are compared by key. The empty name and value mean no attribute condition.
  ASSERT_EQ(S_OK, m_spGraph->GetPdmNodes("DEFAULT_ROOT_NODE", "", "", &Found));
  EXPECT_EQ(1, Found.Size());
  ASSERT_EQ(S_OK, m_spGraph->GetPdmRootNodes(&Roots));
  EXPECT_EQ((std::vector<std::string>{"DEFAULT_ROOT_NODE"}), Keys(Roots));
  // The next merge removes it wholly.
  ASSERT_EQ(S_OK, Merge(kBase));
  // Finding nothing is a success with an empty list. The list still held the placeholder from the
  // query above, so the size of 0 also shows that the query emptied it.
  EXPECT_FALSE(m_spGraph->GetPdmNodes("DEFAULT_ROOT_NODE", "", "", &Found) != S_OK);
  EXPECT_EQ(0, Found.Size());
  EXPECT_EQ(kBaseDump, Dump());

  // Logout's cleanup: containers cleaned last first, graph and placeholder flag emptied; the next
  // login's first merge works.
  CATBaseUnknown_var spA = RepCont("a", true), spB = RepCont("b", true);
  ASSERT_EQ(S_OK, m_spGraph->AddRepNodeContainer(&spA));
  ASSERT_EQ(S_OK, m_spGraph->AddRepNodeContainer(&spB));
  // Made again after a merge, so Cleanup meets a full graph, two registered containers and a
  // placeholder at once.
  ASSERT_EQ(S_OK, m_spGraph->CreateDefaultRootNode());
  ASSERT_EQ(S_OK, m_spGraph->Cleanup());
  EXPECT_EQ((std::vector<std::string>{"b cleanup", "a cleanup"}), TSTGraphRepCont::s_Calls);
  EXPECT_EQ(0, NodeCount());
  TSTGraphRepCont::s_Calls.clear();
  // Cleanup also has to empty the registry. If an entry had stayed behind, this update would leave
  // a record.
  ASSERT_EQ(S_OK, m_spGraph->UpdateAllRepNodeContainers(0));
  EXPECT_TRUE(TSTGraphRepCont::s_Calls.empty());
  const HRESULT hr = Merge(kBase);
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_EQ(5, NodeCount());
}

// ---- The PDM window document ------------------------------------------------------------------

TEST_F(PdmGraphContTest, APdmWindowDocumentMakesTheDefaultRootNodeOnceAndIsNeverDirty) {
  CATDocument* pDoc1 = nullptr;
  CATDocument* pDoc2 = nullptr;
  // Two documents stand for two PDM windows. Creating each one initialises it, and the check below
  // finds a single default root node for both.
  ASSERT_EQ(S_OK, CATDocumentServices::New("QKTDoc", pDoc1));
  ASSERT_EQ(S_OK, CATDocumentServices::New("QKTDoc", pDoc2));
  EXPECT_STREQ("QKTDoc", pDoc1->GetLateType());
  // The document's alias, and the clipboard format of rep nodes bound as native.
  CATIDocAlias_var spAlias(pDoc1);
  ASSERT_FALSE(!spAlias);
  EXPECT_EQ("QKTDoc", spAlias->GiveDocSuffix());
  ASSERT_NE(nullptr, CATFormat::FindRegisteredFormat("QKTRepNode"));
  EXPECT_TRUE(CATFormat::FindRegisteredFormat("QKTRepNode")->IsNative());
  // Both windows show the same placeholder.
  CATListValCATBaseUnknown_var Found;
  ASSERT_EQ(S_OK, m_spGraph->GetPdmNodes("DEFAULT_ROOT_NODE", "", "", &Found));
  EXPECT_EQ(1, Found.Size());
  // A second initialisation of the same document adds nothing.
  CATInit_var spInit(pDoc1);
  ASSERT_FALSE(!spInit);
  // Creation has already initialised this document. A repeated call must leave the graph with the
  // one placeholder.
  spInit->Init(FALSE);
  EXPECT_EQ(1, NodeCount());
  // The document's root container is a rep node container that shows the placeholder once.
  // The root container comes with a reference of its own for the caller.
  CATBaseUnknown* pRootCont = spInit->GetRootContainer("QKTIRepNodeCont");
  QKTIRepNodeCont_var spRootCont(pRootCont);
  if (pRootCont) pRootCont->Release();
  ASSERT_FALSE(!spRootCont);
  CATListValCATBaseUnknown_var RootRepNodes;
  ASSERT_EQ(S_OK, spRootCont->GetRepRootNodes(&RootRepNodes, FALSE, TRUE));
  EXPECT_EQ(1, RootRepNodes.Size());
  CATIPersistent_var spPersistent(pDoc1);
  ASSERT_FALSE(!spPersistent);
  EXPECT_EQ(FALSE, spPersistent->Dirty());
  CATIEditor_var spEditor(pDoc1);
  ASSERT_FALSE(!spEditor);
  CATFrmEditor* pEditor = spEditor->GetEditor();
  EXPECT_NE(nullptr, pEditor);
  // The editor belongs to the document: asking twice gives the same pointer, not a second editor.
  EXPECT_EQ(pEditor, spEditor->GetEditor());
  EXPECT_EQ(pDoc1, pEditor->GetDocument());
  // The next merge takes the placeholder out wholly; the containers' updates have moved the
  // action index on, so the merge stamps the index after theirs.
  const std::string stamp = "#" + std::to_string(ActionIndex() + 1);
  std::string expected = kBaseDump;
  // The search goes on behind the text just inserted. Starting again from the same place would
  // find the "#1" inside a stamp such as "#12" and never come to an end.
  for (size_t at = expected.find("#1"); at != std::string::npos; at = expected.find("#1", at + stamp.size()))
    expected.replace(at, 2, stamp);
  ASSERT_EQ(S_OK, Merge(kBase));
  EXPECT_EQ(expected, Dump());
  (void)Delete_Session("test");  // always succeeds
}

TEST_F(PdmGraphContTest, SavingAPdmWindowDocumentIsRefusedWithAMessageAndWritesNothing) {
  // Both save attempts below queue an answer of their own. The test finally checks that no box
  // appeared beyond the expected ones.
  CATDialogDriver::SetMode(CATDialogDriver::Strict);
  const std::string placeholder = m_Folder.File("1.QKTDoc");
  ASSERT_TRUE(WriteTextFile(placeholder, "<dummy/>"));
  CATDocument* pDoc = nullptr;
  ASSERT_EQ(S_OK, CATDocumentServices::OpenDocument(placeholder.c_str(), pDoc));
  EXPECT_EQ(1, NodeCount());  // opened documents are initialised too
  const std::string target = m_Folder.File("2.QKTDoc");
  // The first pass saves under the present name and the second under a new one. Each has to show
  // its own message, so one answer is queued per pass.
  for (int i = 0; i < 2; ++i) {
    CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
    const HRESULT hr = i == 0 ? CATDocumentServices::Save(*pDoc) : CATDocumentServices::SaveAs(*pDoc, target.c_str());
    // S_FALSE passes SUCCEEDED(), so a caller that tests only for failure will not notice the
    // refusal; it has to compare with S_OK.
    EXPECT_EQ(S_FALSE, hr);
  }
  ASSERT_EQ(2u, CATDialogDriver::GetShownBoxes().size());
  for (const CATDialogDriver::Box& box : CATDialogDriver::GetShownBoxes()) {
    EXPECT_EQ("PDM window", box.title.StdString());
    EXPECT_THAT(box.message.StdString(), ::testing::HasSubstr("PDM window documents are not saved"));
  }
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
  // Shows that Save did not rewrite the existing file. The next check covers SaveAs: a result
  // other than 0 from CATFileAccess means that the target was not created.
  EXPECT_EQ("<dummy/>", ReadTextFile(placeholder));
  EXPECT_NE(0, CATFileAccess(target.c_str(), 0));
  CATDialogDriver::EndEvent();
  (void)Delete_Session("test");  // always succeeds
}

// ---- The bounding-box object ----------------------------------------------------------------

TEST(BndBox, ANewBoxIsTheUnmarkedUnitCubeAndItsRepresentationFollowsItsData) {
  CATBaseUnknown* pBox = nullptr;
  ASSERT_EQ(S_OK, CATInstantiateComponent("QKTBndBox", IID_QKTIBndBox, reinterpret_cast<void**>(&pBox)));
  QKTIBndBox_var spBox(pBox);
  pBox->Release();
  ASSERT_FALSE(!spBox);
  // Starts away from zero, because the expected origin is (0, 0, 0) and a call that wrote nothing
  // would otherwise pass unnoticed.
  CATMathPoint Origin(9, 9, 9);
  CATMathVector V1, V2, V3;
  ASSERT_EQ(S_OK, spBox->GetOrigin(Origin));
  ASSERT_EQ(S_OK, spBox->GetVector1(V1));
  ASSERT_EQ(S_OK, spBox->GetVector2(V2));
  ASSERT_EQ(S_OK, spBox->GetVector3(V3));
  EXPECT_EQ(CATMathPoint(0, 0, 0), Origin);
  EXPECT_EQ(CATMathVector(1, 0, 0), V1);
  EXPECT_EQ(CATMathVector(0, 1, 0), V2);
  EXPECT_EQ(CATMathVector(0, 0, 1), V3);
  EXPECT_EQ(0, spBox->IsMarked());
  EXPECT_EQ("", spBox->GetRepNodeId().StdString());
  CATIAlias_var spAlias(spBox);
  ASSERT_FALSE(!spAlias);
  EXPECT_EQ("", spAlias->GetAlias().StdString());
  CATI3DGeoVisu_var spVisu(spBox);
  ASSERT_FALSE(!spVisu);

  struct Row {
    unsigned char marked;
    int color;
  };
  // The third row goes back to unmarked, so the colour has to return from 245 to 244 and cannot
  // just stay at the last marked value.
  for (const Row& row : {Row{0, 244}, Row{1, 245}, Row{0, 244}}) {
    ASSERT_EQ(S_OK, spBox->SetMarked(row.marked));
    CATRep* pRep = spVisu->BuildRep();
    ASSERT_NE(nullptr, pRep);
    EXPECT_EQ(row.color, pRep->GetColor());
    EXPECT_EQ(row.marked, spBox->IsMarked());
    // The caller owns the representation BuildRep returns, and each pass asks for a new one, so
    // each is destroyed before the next.
    pRep->Destroy();
  }
  // The representation is built from the data as it stands.
  ASSERT_EQ(S_OK, spBox->SetOrigin(CATMathPoint(10, 20, 30)));
  ASSERT_EQ(S_OK, spBox->SetVector1(CATMathVector(5, 0, 0)));
  ASSERT_EQ(S_OK, spBox->SetVector3(CATMathVector(0, 0, -2)));
  ASSERT_EQ(S_OK, spBox->SetRepNodeId("1|A/B"));
  spAlias->SetAlias("Bolt.1");
  EXPECT_EQ("1|A/B", spBox->GetRepNodeId().StdString());
  EXPECT_EQ("Bolt.1", spAlias->GetAlias().StdString());
  CATRep* pRep = spVisu->BuildRep();
  ASSERT_NE(nullptr, pRep);
  CATMathPointf v[8];
  // The first vertex is the origin and the last is the origin plus all three vectors: x is 10 + 5
  // = 15, y is 20 + 1 = 21 and z is 30 - 2 = 28. The cast requires BuildRep to return a cuboid.
  static_cast<CAT3DCuboidRep*>(pRep)->GetVertices(v);
  EXPECT_FLOAT_EQ(10, v[0].x);
  EXPECT_FLOAT_EQ(15, v[7].x);
  EXPECT_FLOAT_EQ(21, v[7].y);
  EXPECT_FLOAT_EQ(28, v[7].z);
  pRep->Destroy();
}


// The graph the responses of the test below leave, in the order of OrderedDump.
const char* const kOrderedGraph = R"(o A
  a Key GenericString <a name="Key">A</a>
  a Class GenericString <a name="Class">Assembly</a>
  a Name GenericString <a name="Name">Asm 2</a>
  a Tags GenericSimpleList <a name="Tags" type="GenericSimpleList"><v>t1</v><v>t2</v></a>
  a QktInfo GenericNameValueList <a name="QktInfo" type="GenericNameValueList"><v name="CatiaPartNumber">PN-A2</v><v name="QktActionIndex">3</v></a>
  right BOM: R9 R1
o B
  a Key GenericString <a name="Key">B</a>
  a Class GenericString <a name="Class">Assembly</a>
  a Name GenericString <a name="Name">Second</a>
  a QktInfo GenericNameValueList <a name="QktInfo" type="GenericNameValueList"><v name="QktActionIndex">2</v></a>
  right BOM: R6 R8 R10
r R1
  a Key GenericString <a name="Key">R1</a>
  a Class GenericString <a name="Class">BOM</a>
  a Left GenericString <a name="Left">A</a>
  a Right GenericString <a name="Right">P1b</a>
  a QktInfo GenericNameValueList <a name="QktInfo" type="GenericNameValueList"><v name="QktActionIndex">3</v></a>
  right BOM: P1b
  left BOM: A
r R6
  a Key GenericString <a name="Key">R6</a>
  a Class GenericString <a name="Class">BOM</a>
  a Left GenericString <a name="Left">B</a>
  a Right GenericString <a name="Right">P2</a>
  a QktInfo GenericNameValueList <a name="QktInfo" type="GenericNameValueList"><v name="QktActionIndex">2</v></a>
  right BOM: P2
  left BOM: B
r R8
  a Key GenericString <a name="Key">R8</a>
  a Class GenericString <a name="Class">BOM</a>
  a Left GenericString <a name="Left">B</a>
  a Right GenericString <a name="Right">P4</a>
  a QktInfo GenericNameValueList <a name="QktInfo" type="GenericNameValueList"><v name="QktActionIndex">2</v></a>
  right BOM: P4
  left BOM: B
r R9
  a Key GenericString <a name="Key">R9</a>
  a Class GenericString <a name="Class">BOM</a>
  a Left GenericString <a name="Left">A</a>
  a Right GenericString <a name="Right">P4</a>
  a QktInfo GenericNameValueList <a name="QktInfo" type="GenericNameValueList"><v name="QktActionIndex">2</v></a>
  right BOM: P4
  left BOM: A
r R10
  a Key GenericString <a name="Key">R10</a>
  a Class GenericString <a name="Class">BOM</a>
  a Left GenericString <a name="Left">B</a>
  a Right GenericString <a name="Right">P5</a>
  a QktInfo GenericNameValueList <a name="QktInfo" type="GenericNameValueList"><v name="QktActionIndex">3</v></a>
  right BOM: P5
  left BOM: B
o P1b
  a Key GenericString <a name="Key">P1b</a>
  a Class GenericString <a name="Class">Part</a>
  a QktInfo GenericNameValueList <a name="QktInfo" type="GenericNameValueList"><v name="QktSupersedes">P1</v><v name="QktActionIndex">2</v></a>
  left BOM: R1
o P2
  a Key GenericString <a name="Key">P2</a>
  a Class GenericString <a name="Class">Part</a>
  a Colour GenericString <a name="Colour">red</a>
  a QktInfo GenericNameValueList <a name="QktInfo" type="GenericNameValueList"><v name="CatiaPartNumber">PN-2b</v><v name="QktActionIndex">2</v></a>
  left BOM: R6
o P4
  a Key GenericString <a name="Key">P4</a>
  a Class GenericString <a name="Class">Part</a>
  a QktInfo GenericNameValueList <a name="QktInfo" type="GenericNameValueList"><v name="n">2</v><v name="QktActionIndex">2</v></a>
  left BOM: R8 R9
o P5
  a Key GenericString <a name="Key">P5</a>
  a Class GenericString <a name="Class">Part</a>
  a QktInfo GenericNameValueList <a name="QktInfo" type="GenericNameValueList"><v name="QktActionIndex">3</v></a>
  left BOM: R10
)";

// ---- The graph in document order --------------------------------------------------------------

// Every node in the graph's order with its attributes (name, data type, XML as written) in the
// order of its element, and its relations on both sides with their nodes in order.
std::string OrderedDump(const QKTIPdmNodeCont_var& ispGraph) {
  std::string out;
  CATListValCATBaseUnknown_var All;
  EXPECT_EQ(S_OK, ispGraph->GetAllPdmNodes(&All));
  // Returns "?" instead of failing, so a null node or one without a key shows up in the text at
  // the place where it occurs.
  const auto KeyOf = [](const CATBaseUnknown_var& ispNode) {
    CATUnicodeString usKey;
    QKTINodeAttributes_var spAttrs(ispNode);
    if (!spAttrs || FAILED(spAttrs->GetKey(&usKey))) return std::string("?");
    return usKey.StdString();
  };
  for (int i = 1; i <= All.Size(); ++i) {
    QKTINodeAttributes_var spAttrs(All[i]);
    QKTINodeRelations_var spRels(All[i]);
    if (!spAttrs || !spRels) {
      out += "node without attributes or relations\n";
      continue;
    }
    // Objects and relations come in one list. Only an object answers QKTIPdmObjNode, so a null
    // handle from that conversion marks a relation.
    out += (QKTIPdmObjNode_var(All[i]) != NULL_var ? "o " : "r ") + KeyOf(All[i]) + "\n";
    CATListValCATUnicodeString Names;
    EXPECT_EQ(S_OK, spAttrs->GetAllAttributeNames(&Names));
    for (int a = 1; a <= Names.Size(); ++a) {
      CATUnicodeString usType, usXml;
      // Filled with a pointer into the node's own attributes; it is neither released nor deleted
      // here. If it stays null, the line is still written, just without XML.
      QKTNodeAttr* pAttr = nullptr;
      EXPECT_EQ(S_OK, spAttrs->GetAttributeDataType(Names[a], &usType));
      EXPECT_EQ(S_OK, spAttrs->GetAttribute(Names[a], &pAttr));
      if (pAttr) {
        EXPECT_EQ(S_OK, pAttr->WriteXmlToString(&usXml, 0));
      }
      out += "  a " + Names[a].StdString() + " " + usType.StdString() + " " + usXml.StdString() + "\n";
    }
    // Runs twice, first for the right side and then for the left. A side without relations adds no
    // line, which is why a Part in the expected text shows only its left one.
    for (int side = 0; side < 2; ++side) {
      CATListValCATUnicodeString RelNames;
      EXPECT_EQ(S_OK, side == 0 ? spRels->GetRightRelationNames(&RelNames, 0)
                                : spRels->GetLeftRelationNames(&RelNames, 0));
      for (int n = 1; n <= RelNames.Size(); ++n) {
        CATListValCATBaseUnknown_var Nodes;
        EXPECT_EQ(S_OK, side == 0 ? spRels->GetRightNodeList(RelNames[n], &Nodes, ALL_NODES)
                                  : spRels->GetLeftNodeList(RelNames[n], &Nodes, ALL_NODES));
        out += std::string(side == 0 ? "  right " : "  left ") + RelNames[n].StdString() + ":";
        for (int k = 1; k <= Nodes.Size(); ++k) out += " " + KeyOf(Nodes[k]);
        out += "\n";
      }
    }
  }
  return out;
}

// A sequence of responses (new nodes, replaced nodes, superseding nodes, the same key twice,
// relations to missing objects, deletions) leaves the graph with its nodes, attributes and
// relations in exactly this order: an object's relations in the order the responses name them
// (B: R6 and R8 of the second response, then R10 of the third; P4: R8 before R9).
TEST_F(PdmGraphContTest, MergedGraphKeepsTheOrderOfItsNodesAttributesAndRelations) {
  const std::string list = "<a name=\"Tags\" type=\"GenericSimpleList\"><v>t1</v><v>t2</v></a>";
  // Traced: R4, R5, R7 and R11 each lack an end and are dropped. R3 is deleted by the second
  // response. R2 is sent again there with P3 as its right end and goes when the third deletes P3.
  // R1 arrives again in the third, so A lists R9 before R1. A is replaced as a whole, so its
  // earlier QktIsEditAllowed does not survive.
  const std::vector<std::string> responses = {
      Resp(O("A", "Assembly", V("QktIsEditAllowed", "true") + V("CatiaPartNumber", "PN-A"), A("Name", "Asm")) +
           O("P1", "Part", V("CatiaPartNumber", "PN-1"), list + A("Name", "Bolt")) +
           O("P2", "Part", V("CatiaPartNumber", "PN-2")) + O("P3", "Part") + R("R1", "BOM", "A", "P1") +
           R("R2", "BOM", "A", "P2", V("Qty", "2")) + R("R3", "BOM", "A", "P3") + R("R4", "BOM", "A", "GONE") +
           R("R5", "BOM", "GONE", "P1")),
      Resp(O("B", "Assembly", "", A("Name", "Second")) + O("P1b", "Part", V("QktSupersedes", "P1")) +
           O("P2", "Part", V("CatiaPartNumber", "PN-2b"), A("Colour", "red")) + O("P4", "Part", V("n", "1")) +
           O("P4", "Part", V("n", "2")) + R("R6", "BOM", "B", "P2") + R("R2", "BOM", "A", "P3") +
           R("R7", "BOM", "B", "MISSING") + R("R8", "BOM", "B", "P4") + R("R9", "BOM", "A", "P4"),
           "<relationToDelete>R3</relationToDelete>"),
      Resp(O("A", "Assembly", V("CatiaPartNumber", "PN-A2"), A("Name", "Asm 2") + list) + O("P5", "Part") +
           R("R10", "BOM", "B", "P5") + R("R1", "BOM", "A", "P1b") + R("R11", "BOM", "A", "NOPE"),
           "<objectToDelete>P3</objectToDelete>"),
  };
  for (size_t i = 0; i < responses.size(); ++i) {
    SCOPED_TRACE(i);
    const HRESULT hr = Merge(responses[i]);
    ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  }
  EXPECT_EQ(kOrderedGraph, OrderedDump(m_spGraph));
}

// Attributes of every kind on one node: each keeps its place in the element's order, answers its
// data type, and is found by the lookup of its own kind only; an object list is accepted and not
// kept.
TEST_F(PdmGraphContTest, AttributesOfEveryKindKeepTheirOrderTypeAndKind) {
  const std::string table =
      "<a name=\"Grid\" type=\"GenericTable\"><v row=\"0\">h1</v><v row=\"0\">h2</v><v row=\"1\">c1</v>"
      "<v row=\"1\">c2</v></a>";
  const std::string list = "<a name=\"Tags\" type=\"GenericSimpleList\"><v>t1</v><v>t2</v></a>";
  const std::string object = "<a name=\"Doc\" type=\"GenericObject\"><o>" + A("Key", "D1") + A("Class", "Part") +
                             Info("") + "</o></a>";
  // This type is the exception: the merge accepts it without an error, but the node does not keep
  // it. It stands between Doc and Tags, so the list of names also shows that leaving it out
  // disturbs no neighbour.
  const std::string objects = "<a name=\"Docs\" type=\"GenericObjectList\"><o>" + A("Key", "D2") + "</o></a>";
  const HRESULT hr = Merge(Resp(O("P", "Part", V("n", "1"), table + A("Name", "Bolt") + object + objects + list)));
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  QKTINodeAttributes_var spAttrs(Node("P"));
  ASSERT_FALSE(!spAttrs);

  CATListValCATUnicodeString Names;
  ASSERT_EQ(S_OK, spAttrs->GetAllAttributeNames(&Names));
  EXPECT_EQ(TSTTexts(Names), (std::vector<std::string>{"Key", "Class", "Grid", "Name", "Doc", "Tags", "QktInfo"}));

  struct Row {
    const char* name;
    const char* type;
    const char* kind;  // the one lookup that finds it
  };
  const std::vector<Row> rows = {
      {"Key", "GenericString", "string"},        {"Grid", "GenericTable", "table"},
      {"Name", "GenericString", "string"},       {"Doc", "GenericObject", "object"},
      {"Tags", "GenericSimpleList", "list"},     {"QktInfo", "GenericNameValueList", "name-value"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CATUnicodeString usType;
    EXPECT_EQ(S_OK, spAttrs->GetAttributeDataType(row.name, &usType));
    EXPECT_EQ(row.type, usType.StdString());
    unsigned char bDefined = 0;
    EXPECT_EQ(S_OK, spAttrs->AttributeIsDefined(row.name, &bDefined));
    EXPECT_EQ(1, bDefined);
    QKTStringAttr* pString = nullptr;
    QKTSimpleListAttr* pList = nullptr;
    QKTNameValueListAttr* pNv = nullptr;
    QKTTableAttr* pTable = nullptr;
    QKTObjectAttr* pObject = nullptr;
    // Tries all five lookups and joins the names of those that succeed. Comparing with a single
    // kind thus also proves that the other four failed: a string also found as a list would give
    // "stringlist".
    const std::string found = std::string(SUCCEEDED(spAttrs->GetStringAttributePtr(row.name, &pString)) ? "string" : "") +
                              (SUCCEEDED(spAttrs->GetSimpleListAttributePtr(row.name, &pList)) ? "list" : "") +
                              (SUCCEEDED(spAttrs->GetNameValueListAttributePtr(row.name, &pNv)) ? "name-value" : "") +
                              (SUCCEEDED(spAttrs->GetTableAttributePtr(row.name, &pTable)) ? "table" : "") +
                              (SUCCEEDED(spAttrs->GetObjectAttributePtr(row.name, &pObject)) ? "object" : "");
    // In each row four of the lookups are meant to fail. The last error is cleared so that these
    // expected failures do not carry over into later steps.
    CATError::CATCleanLastError();
    EXPECT_EQ(row.kind, found);
    QKTNodeAttr* pAny = nullptr;
    EXPECT_EQ(S_OK, spAttrs->GetAttribute(row.name, &pAny));
    EXPECT_TRUE(pAny == pString || pAny == pList || pAny == pNv || pAny == pTable || pAny == pObject);
  }
  unsigned char bDefined = 1;
  EXPECT_EQ(S_OK, spAttrs->AttributeIsDefined("Docs", &bDefined));
  EXPECT_EQ(0, bDefined);
  CATUnicodeString usType;
  EXPECT_TRUE(FAILED(spAttrs->GetAttributeDataType("Docs", &usType)));

  // The views read their element: a table cell, the object's own key, the string values in order.
  QKTTableAttr* pTable = nullptr;
  ASSERT_EQ(S_OK, spAttrs->GetTableAttributePtr("Grid", &pTable));
  CATUnicodeString usCell;
  // Row and column count from 0, unlike the CATIA lists: row 1, column 1 is the second cell of the
  // row marked 1, which is c2.
  EXPECT_EQ(S_OK, pTable->GetValue(1, 1, &usCell));
  EXPECT_EQ("c2", usCell.StdString());
  QKTObjectAttr* pObject = nullptr;
  ASSERT_EQ(S_OK, spAttrs->GetObjectAttributePtr("Doc", &pObject));
  CATUnicodeString usObjectKey;
  EXPECT_EQ(S_OK, QKTINodeAttributes_var(pObject->GetObject())->GetStringAttributeValue("Key", &usObjectKey, 0, 0));
  EXPECT_EQ("D1", usObjectKey.StdString());
  CATListValCATUnicodeString Values, StringNames;
  EXPECT_EQ(S_OK, spAttrs->GetStringAttributeValues(&Values));
  EXPECT_EQ(S_OK, spAttrs->GetStringAttributeNames(&StringNames));
  // Key and Class are string attributes like Name, hence three. Values and names run side by side,
  // so position 3 is Name in one list and Bolt in the other.
  ASSERT_EQ(3, Values.Size());
  ASSERT_EQ(3, StringNames.Size());
  EXPECT_EQ("P", Values[1].StdString());
  EXPECT_EQ("Part", Values[2].StdString());
  EXPECT_EQ("Bolt", Values[3].StdString());
  EXPECT_EQ("Name", StringNames[3].StdString());
  CATListPtrQKTTableAttr Tables;
  CATListPtrQKTObjectAttr Objects;
  EXPECT_EQ(S_OK, spAttrs->GetTableAttributes(&Tables));
  EXPECT_EQ(S_OK, spAttrs->GetObjectAttributes(&Objects));
  ASSERT_EQ(1, Tables.Size());
  ASSERT_EQ(1, Objects.Size());
  // The list access returns the same attribute object as the lookup by name, not a second one, so
  // a change through one is a change through the other.
  EXPECT_EQ(pTable, Tables[1]);
  EXPECT_EQ(pObject, Objects[1]);
}

// A merged graph keeps nothing of the response's document: after the merge the document is held
// by no more references than before it (no component of its nodes is left), and once it is
// dropped the nodes still answer every kind of attribute, write their XML and take changes.
TEST_F(PdmGraphContTest, AMergedGraphKeepsNoElementOfTheResponse) {
  const std::string more =
      A("Name", "A&amp;B &lt;x&gt;") + "<a name=\"Tags\" type=\"GenericSimpleList\"><v>t1</v><v>t2</v></a>" +
      "<a name=\"Grid\" type=\"GenericTable\"><v row=\"0\">h1</v><v row=\"0\">h2</v><v row=\"1\">c1</v>"
      "<v row=\"1\">c2</v></a>" +
      "<a name=\"Doc\" type=\"GenericObject\"><o>" + A("Key", "D1") + A("Class", "Part") + "</o></a>";
  const std::string relation = "<r>" + A("Key", "R1") + A("Class", "BOM") + A("Left", "A") + A("Right", "P") + Info("") +
                               "<parentClasses><class>Link</class></parentClasses></r>";
  const std::string text =
      Resp(O("A", "Assembly") + O("P", "Part", V("QktIsEditAllowed", "true") + "<v name=\"Len\" unit=\"mm\">3</v>", more) +
           relation);
  CATUnicodeString usXml(text.c_str());
  CATIDOMDocument_var spDoc;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
  // Taken with the test's own handle in place. Any element, node or view that held on to the
  // document after the merge would raise the count above this number.
  const ULONG refsBefore = spDoc->GetRefCount();
  const HRESULT hr = m_spGraph->UpdatePdmGraph(spDoc, nullptr, nullptr);
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_EQ(refsBefore, spDoc->GetRefCount());
  // Gives up the test's handle on the document. What is read from here on has to come from the
  // nodes themselves.
  spDoc = NULL_var;

  QKTINodeAttributes_var spAttrs(Node("P"));
  ASSERT_FALSE(!spAttrs);
  CATUnicodeString usValue;
  EXPECT_EQ(S_OK, spAttrs->GetStringAttributeValue("Name", &usValue, 0, 0));
  // The value is returned with its entities resolved, while the written XML further down has them
  // again. Escaping is thus a matter of reading and writing XML, not of the stored text.
  EXPECT_EQ("A&B <x>", usValue.StdString());
  QKTSimpleListAttr* pTags = nullptr;
  ASSERT_EQ(S_OK, spAttrs->GetSimpleListAttributePtr("Tags", &pTags));
  CATListValCATUnicodeString Tags;
  EXPECT_EQ(S_OK, pTags->GetValues(&Tags));
  EXPECT_EQ((std::vector<CATUnicodeString>{"t1", "t2"}), Tags.Vector());
  QKTNameValueListAttr* pInfo = nullptr;
  ASSERT_EQ(S_OK, spAttrs->GetNameValueListAttributePtr("QktInfo", &pInfo));
  EXPECT_EQ(S_OK, pInfo->GetNvValue("Len", &usValue));
  EXPECT_EQ("3", usValue.StdString());
  // The entry had an XML attribute beside its text. It is kept as well, so name, value and unit
  // all outlive the document.
  EXPECT_EQ(S_OK, pInfo->GetNvEntryXmlAttrVal("Len", "unit", &usValue));
  EXPECT_EQ("mm", usValue.StdString());
  QKTTableAttr* pGrid = nullptr;
  ASSERT_EQ(S_OK, spAttrs->GetTableAttributePtr("Grid", &pGrid));
  EXPECT_EQ(S_OK, pGrid->GetValue(1, 1, &usValue));
  EXPECT_EQ("c2", usValue.StdString());
  QKTObjectAttr* pDoc = nullptr;
  ASSERT_EQ(S_OK, spAttrs->GetObjectAttributePtr("Doc", &pDoc));
  QKTINodeAttributes_var spDocNode(pDoc->GetObject());
  ASSERT_FALSE(!spDocNode);
  EXPECT_EQ(S_OK, spDocNode->GetStringAttributeValue("Key", &usValue, 0, 0));
  EXPECT_EQ("D1", usValue.StdString());
  unsigned char bIsA = 0;
  // Link occurs only in the parentClasses of the relation's element, not as its class, so a yes
  // means that this list was taken over as well.
  EXPECT_EQ(S_OK, QKTIPdmRelNode_var(Node("R1"))->IsA("Link", &bIsA));
  EXPECT_EQ(1, bIsA);

  CATListValCATUnicodeString Names;
  for (const char* name : {"Name", "Tags", "Doc"}) Names.Append(name);
  CATUnicodeString usWritten;
  // Writes only the listed attributes, in an element of the given name. The object attribute
  // appears as a bare o element here, without the surrounding a element it had in the response.
  EXPECT_EQ(S_OK, spAttrs->ToXmlString(Names, &usWritten, "", "", "o"));
  EXPECT_EQ("<o><a name=\"Name\">A&amp;B &lt;x&gt;</a><a name=\"Tags\" type=\"GenericSimpleList\"><v>t1</v><v>t2</v>"
            "</a><o><a name=\"Key\">D1</a><a name=\"Class\">Part</a></o></o>",
            usWritten.StdString());

  EXPECT_EQ(S_OK, spAttrs->SetStringAttributeValue("Name", "new & <changed>"));
  // Positions in the simple list start at 1, so this replaces t2. The three changes go through the
  // node, a list view and the nested object, and all have to appear in the node's next XML.
  EXPECT_EQ(S_OK, pTags->SetValue(2, "t3"));
  EXPECT_EQ(S_OK, spDocNode->SetStringAttributeValue("Key", "D2"));
  // Emptied so that the text of the first writing cannot have any part in the second comparison.
  usWritten = "";
  EXPECT_EQ(S_OK, spAttrs->ToXmlString(Names, &usWritten, "", "", "o"));
  EXPECT_EQ("<o><a name=\"Name\">new &amp; &lt;changed&gt;</a><a name=\"Tags\" type=\"GenericSimpleList\"><v>t1</v>"
            "<v>t3</v></a><o><a name=\"Key\">D2</a><a name=\"Class\">Part</a></o></o>",
            usWritten.StdString());

  // The element the node hands out is built from what it holds, changes included.
  CATIDOMElement_var spElement;
  ASSERT_EQ(S_OK, spAttrs->GetXmlElement(&spElement));
  CATUnicodeString usElement;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::WriteElementToString(spElement, &usElement)));
  // Here, unlike in ToXmlString, the object attribute keeps its a element with name and type. The
  // search for a part of the text leaves the remaining content of the element open.
  EXPECT_NE(std::string::npos, usElement.StdString().find("<a name=\"Name\">new &amp; &lt;changed&gt;</a>"));
  EXPECT_NE(std::string::npos, usElement.StdString().find("<a name=\"Doc\" type=\"GenericObject\"><o><a name=\"Key\">D2</a>"));
}

}  // namespace

// ---- The communication component answers the update of file data ------------------------------

// "QKTComm" of this program: its update of file data hands out the response the test set and
// counts the requests.
class TSTGraphComm : public CATBaseUnknown {
  CATDeclareClass
};
class TSTEGraphCommServices : public TSTStubCommunicationServices {
  // Answers only the request for file data; the other services come from the stub base. The answer
  // is kept in static members, so a test can set it without having the component instance in hand.
  CATDeclareClass
 public:
  HRESULT UpdatePdmFileData(CATListValCATBaseUnknown_var*, const CATListValCATUnicodeString&,
                            const CATListValCATBaseUnknown_var&, const CATListValCATUnicodeString&,
                            CATIDOMDocument_var* pspIDOMDocumentOnResponse, const CATUnicodeString&,
                            const CATListValCATBaseUnknown_var*) override {
    // Counted before the outcome is known, so a request that fails for want of a response counts
    // too.
    ++s_Requests;
    *pspIDOMDocumentOnResponse = s_spResponse;
    // With no response set the call fails and the caller's document handle is null. A test
    // therefore has to fill s_spResponse before it triggers a request.
    return !s_spResponse ? E_FAIL : S_OK;
  }
  static CATIDOMDocument_var s_spResponse;
  static int s_Requests;
};
CATIDOMDocument_var TSTEGraphCommServices::s_spResponse;
int TSTEGraphCommServices::s_Requests = 0;
CATImplementClass(TSTGraphComm, Implementation, CATBaseUnknown, QKTComm)
CATImplementClass(TSTEGraphCommServices, DataExtension, CATBaseUnknown, QKTComm)
CATImplementTIE(QKTICommunicationServices, TSTEGraphCommServices)

namespace {

class PdmFileDataTest : public PdmGraphContTest {
 protected:
  // The static response and counter would otherwise carry over into the next test. They are reset
  // first, and the graph is then taken down by the base fixture.
  void TearDown() override {
    TSTEGraphCommServices::s_spResponse = NULL_var;
    TSTEGraphCommServices::s_Requests = 0;
    PdmGraphContTest::TearDown();
  }
};

// The file data the server sends back are merged into the graph once, and the list handed back
// holds the graph's own nodes.
TEST_F(PdmFileDataTest, TheReplacedListHoldsTheNodesOfOneMerge) {
  ASSERT_EQ(S_OK, Merge(kBase));
  const std::string answer = Resp(O("P1", "Part", V("QktLastUpdate", "2024-06-01")) + O("P3", "Part") +
                                  R("R3", "BOM", "A", "P3"));
  CATUnicodeString usAnswer(answer.c_str());
  // Parsed straight into the static handle that UpdatePdmFileData hands out, so the identity check
  // further down can compare with this very document.
  ASSERT_EQ(S_OK, QKTXmlUtil::GetDomDocumentFromXmlString(&usAnswer, &TSTEGraphCommServices::s_spResponse, 0));
  CATListValCATBaseUnknown_var Nodes;
  Nodes.Append(Node("P1"));
  // The index is 1 after the base merge. The expectations below are relative to it, as the point
  // is how many merges happen and not their absolute number.
  const int before = ActionIndex();
  CATIDOMDocument_var spResponse;
  // The seventh argument, 1, asks for the caller's list to be replaced by the nodes of the
  // response. The list goes in with the old P1 and comes back with P1 and P3; the relation R3 is
  // not put into it.
  const HRESULT hr = QKTPdmGraphUtil::UpdatePdmFileData(&Nodes, CATListValCATUnicodeString(),
                                                        CATListValCATBaseUnknown_var(), CATListValCATUnicodeString(),
                                                        0, 0, 1, &spResponse, "Refresh", nullptr);
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_EQ(1, TSTEGraphCommServices::s_Requests);
  // Exactly one step further: merging the response a second time, for instance to fill the list,
  // would give before + 2.
  EXPECT_EQ(before + 1, ActionIndex());
  EXPECT_TRUE(spResponse == TSTEGraphCommServices::s_spResponse);
  EXPECT_EQ((std::vector<std::string>{"P1", "P3"}), Keys(Nodes));
  for (int i = 1; i <= Nodes.Size(); ++i) {
    const std::string key = Keys(Nodes)[i - 1];
    SCOPED_TRACE(key);
    // Equal keys would not be enough: a node built from the response outside the graph would have
    // the same key. The comparison by identity shows that the list holds the filed nodes.
    EXPECT_TRUE(Nodes[i] == CATBaseUnknown_var(Node(key.c_str())));
    int index = -1;
    EXPECT_EQ(S_OK, QKTInfoUtil::GetActionIndex(QKTIPdmNode_var(Nodes[i]), &index));
    EXPECT_EQ(before + 1, index);
  }
  EXPECT_EQ("o A (Assembly) #1\n  r R1 (BOM) #1\n    o P1 (Part) #2\n  r R2 (BOM) #1\n    o P2 (Part) #1\n"
            "  r R3 (BOM) #2\n    o P3 (Part) #2\n",
            Dump());

  // Without the flag the caller's list stays as it was; the response is merged once as well.
  CATListValCATBaseUnknown_var Kept;
  Kept.Append(Node("P2"));
  // The same response again, now with the flag at 0 and no place for the document. The merge still
  // happens and moves the index to before + 2, but the list keeps P2, which the response does not
  // even name.
  ASSERT_EQ(S_OK, QKTPdmGraphUtil::UpdatePdmFileData(&Kept, CATListValCATUnicodeString(),
                                                     CATListValCATBaseUnknown_var(), CATListValCATUnicodeString(), 0,
                                                     0, 0, nullptr, "Refresh", nullptr));
  EXPECT_EQ(before + 2, ActionIndex());
  EXPECT_EQ((std::vector<std::string>{"P2"}), Keys(Kept));
}

}  // namespace
