// Rep nodes ("QKTRepNode", created by late-type name as the rep node container creates them) on
// small PDM graphs merged from responses: their state, the PDM node they show, their place in
// the tree, children and tree text, the pruning the update drivers call, the grouping and
// clean-up of children, redraw and highlight.
//
// The container is a small one of the test's own on the node container base, so that the rep
// node's link to its container is the one a real container gives it.
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CATApplicationFrame.h"
#include "CATFrmEditor.h"
#include "CATFrmWindow.h"
#include "CATHSO.h"
#include "CATPSO.h"
#include "CATPathElement.h"
#include "CATIDOMDocument.h"
#include "CATIRedrawEvent.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTChildRepNodeInfo.h"
#include "QKTDebugUtil.h"
#include "QKTERepNodeOnRepNode.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIGlobal.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTInfoUtil.h"
#include "QKTNodeContainer.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPlaceToAdd.h"
#include "QKTProcessTest.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphResponses.h"
#include "TSTInterfaceStubs.h"
#include "TSTSchema.h"

// ---- A rep node container on the node container base ---------------------------------------------

// Holds its rep nodes (one reference each) and removes subtrees as the container does: the rep
// nodes below first, each taken out with its relations. Records the removals.
class TSTRepCont : public QKTNodeContainer {
  CATDeclareClass
 public:
  // Rep() reaches this by casting the implementation pointer of a container handle, so each handle
  // given to Rep() must hold a TSTRepCont.
  HRESULT Add(const CATBaseUnknown_var& ispRepNode) { return AppendNode(ispRepNode); }
  // Raised by the constructor and lowered by the destructor, so a test can prove that dropping the
  // last handle really destroyed a container. The fixture's own container is counted too, so
  // compare with a value read beforehand rather than with 0.
  static int s_Alive;
  TSTRepCont() { ++s_Alive; }
  ~TSTRepCont() override { --s_Alive; }
  // Keys in the order of removal. A rep node is recorded after its descendants, so back() is the
  // top of the subtree removed last. The record is not emptied by itself: tests clear it just
  // before the step they look at.
  std::vector<std::string> m_Removed;
};
int TSTRepCont::s_Alive = 0;

// Gives the test container the interface through which a rep node talks to its container; what is
// not overridden here stays as the stub base has it. The extension holds no state: rep nodes and
// the record of removals live in the TSTRepCont it is attached to.
class TSTERepContOnRepCont : public TSTStubRepNodeCont {
  CATDeclareClass
 public:
  // GetImpl gives the object that carries this extension. The cast holds because the class is
  // registered below as an extension of TSTRepCont and of nothing else.
  TSTRepCont* Cont() { return static_cast<TSTRepCont*>(GetImpl()); }
  // A fixed number, different from the 0 the accessor test starts with, so that GetContainerId of
  // a rep node can be seen to pass it through.
  HRESULT GetId(int* pId) override {
    *pId = 42;
    return S_OK;
  }
  HRESULT GetRepNodeByKey(const CATUnicodeString& iusKey, QKTIRepNode_var* pspIRepNode, unsigned char* pbFound) override {
    CATBaseUnknown_var spNode;
    HRESULT hr = Cont()->GetNodeByKey(iusKey, &spNode, pbFound);
    // The output handle is written on a hit only. With an unknown key or a failed lookup the
    // caller's handle keeps what it held, so the flag has to be read first.
    if (SUCCEEDED(hr) && *pbFound) *pspIRepNode = spNode;
    return hr;
  }
  // The children are listed before anything is removed, so the loop runs over a list of its own
  // while the links between the rep nodes go. For R2 with P2 below it, P2 is removed and recorded
  // first, then R2. A failure ends the walk at once, and what was removed until then stays
  // removed.
  HRESULT RecursiveRemoveRepTree(QKTIRepNode_var* pspIRepNode, const unsigned char&) override {
    CATListValCATBaseUnknown_var Children;
    HRESULT hr = (*pspIRepNode)->GetDirectChildren(&Children);
    if (FAILED(hr)) return hr;
    for (int i = 1; i <= Children.Size(); ++i) {
      QKTIRepNode_var spChild(Children[i]);
      hr = RecursiveRemoveRepTree(&spChild, 0);
      if (FAILED(hr)) return hr;
    }
    CATUnicodeString usKey;
    QKTINodeAttributes_var(*pspIRepNode)->GetKey(&usKey);
    // Recorded before the removal itself, so a rep node whose removal fails is in the record as
    // well.
    Cont()->m_Removed.push_back(usKey.StdString());
    CATBaseUnknown_var spNode(*pspIRepNode);
    return Cont()->RemoveNodeFromContainer(&spNode, nullptr);
  }
};

// The extension names TSTRepCont as the class it extends, and the TIE binds QKTIRepNodeCont to it.
// Together they make the conversion QKTIRepNodeCont_var(spCont) in Rep() find the extension on a
// plain container handle.
CATImplementClass(TSTRepCont, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTERepContOnRepCont, DataExtension, CATBaseUnknown, TSTRepCont)
CATImplementTIE(QKTIRepNodeCont, TSTERepContOnRepCont)

namespace {

using tst::A;
using tst::Info;
using tst::O;
using tst::R;
using tst::Resp;
using tst::V;

// The expected tree texts come from here. Objects are described by Name and BOM by Qty, while
// Describes has no description and shows its bare relationship name. BOM leads from Assembly to
// Part; Describes accepts Assembly or Part on its left. The test of relations to display depends
// on these sides.
const std::string kSchema = tst::TestSchema(tst::StdSchemaHead(), R"(
    <maximumDescriptionAttributeLength value="40"/>
    <form name="Login"/>
    <object name="Part" displayName="Part" icon="p.bmp"><description><descAttribute name="Name"/></description></object>
    <object name="Assembly" displayName="Assembly" icon="a.bmp"><description><descAttribute name="Name"/></description></object>
    <object name="Doc" displayName="Doc" icon="d.bmp"><description><descAttribute name="Name"/></description></object>
    <relation name="BOM" displayName="BOM" icon="b.bmp" createAllowed="true" expandAllowed="true">
      <description><descAttribute name="Qty"/></description>
      <leftToRightRelationship name="uses"/>
      <rightToLeftRelationship name="used in"/>
      <leftObject name="Assembly"/>
      <rightObject name="Part"/>
    </relation>
    <relation name="Describes" displayName="Describes" icon="x.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="described by"/>
      <rightToLeftRelationship name="describes"/>
      <leftObject name="Assembly"/>
      <leftObject name="Part"/>
      <rightObject name="Doc"/>
    </relation>
)");

// A relation of the response with a quantity (its description).
std::string RQ(const std::string& iKey, const std::string& iLeft, const std::string& iRight, const std::string& iQty) {
  // Qty stands as a plain attribute beside the key and the two ends. It comes back in the tree
  // text: a BOM relation with quantity 2, shown from its left end, prints as "uses (2)".
  return "<r>" + A("Key", iKey) + A("Class", "BOM") + A("Left", iLeft) + A("Right", iRight) + A("Qty", iQty) +
         Info("") + "</r>";
}

// The rights every object of the graph carries.
const std::string kEditable = V("QktIsEditAllowed", "true");

// An assembly with two parts and a manual; the wheel is used twice (R1 and R3).
const std::string kGraph =
    Resp(O("A", "Assembly", kEditable, A("Name", "Bike")) + O("P1", "Part", kEditable, A("Name", "Wheel")) +
         O("P2", "Part", kEditable, A("Name", "Frame")) + O("D1", "Doc", kEditable, A("Name", "Manual")) +
         RQ("R1", "A", "P1", "2") +
         R("R2", "BOM", "A", "P2") + RQ("R3", "A", "P1", "1") + R("X1", "Describes", "A", "D1"));

// The direction says from which end the relation is walked: kBomDown goes from the assembly to the
// part and is titled "uses", kBomUp goes back and is titled "used in". Two infos are equal only
// when name and direction both agree, so these two are different entries in a list.
const QKTNodeRelationInfo kBomDown("BOM", "LEFT_TO_RIGHT");
const QKTNodeRelationInfo kBomUp("BOM", "RIGHT_TO_LEFT");
const QKTNodeRelationInfo kDocDown("Describes", "LEFT_TO_RIGHT");

// Sets up a schema, an application frame, a PDM graph merged from kGraph and an empty rep node
// container for each test. The tests then hang their trees by hand with Rep and Hang. Nothing
// builds rep nodes on its own, so the order of those calls fixes both the order of children and
// the keys.
class RepNodeTest : public QKTProcessTest {
 protected:
  void SetUp() override {
    // A failed ASSERT leaves SetUp at once, so later steps can count on the folder, the directory
    // and the schema file. TearDown runs even then, which is why it asks whether there is a graph
    // before cleaning it up.
    ASSERT_TRUE(m_Folder.Ok());
    const std::string xmap = m_Folder.Path() + "/xmap";
    ASSERT_EQ(mkdir(xmap.c_str(), 0700), 0);
    SetEnv("QKT_XMAP", xmap);
    const std::string schema = m_Folder.File("schema.xml");
    ASSERT_TRUE(WriteTextFile(schema, kSchema));
    SetEnv("QKT_SCHEMA_FILE", schema);
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    CATApplicationFrame::CreateFrame();
    CATBaseUnknown* pGraph = nullptr;
    ASSERT_EQ(S_OK, CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph)));
    m_spGraph = pGraph;
    // The instantiation handed over a reference and the handle has taken its own. Without this
    // release the graph would outlive the handles dropped in TearDown.
    pGraph->Release();
    // The static handle of the frame double must name the same graph as m_spGraph, so that both
    // ways to the graph lead to the same PDM nodes. Being static it would survive the test, so
    // TearDown clears it.
    TSTGlobalOnFrame::s_spPdmNodeCont = m_spGraph;
    m_spCont = NewCont();
    ASSERT_EQ(S_OK, Merge(kGraph));
  }
  void TearDown() override {
    // The order matters. The rep node container goes while the graph its rep nodes are linked to
    // still exists, Cleanup needs the graph alive, and only then are the two handles to the graph
    // dropped. The frame is deleted last.
    m_spCont = NULL_var;
    if (!!m_spGraph) {
      EXPECT_EQ(S_OK, m_spGraph->Cleanup());
    }
    TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
    m_spGraph = NULL_var;
    CATApplicationFrame::DeleteFrame();
  }

  // A new container starts with one reference, the handle adds a second and Release takes the
  // first away. The returned handle is then the sole owner, so setting it to null destroys the
  // container. RepNodeDoesNotKeepItsContainerAlive depends on that.
  static CATBaseUnknown_var NewCont() {
    TSTRepCont* p = new TSTRepCont;
    CATBaseUnknown_var sp(p);
    p->Release();
    return sp;
  }
  // A text that does not parse is reported together with the text, but the helper goes on to the
  // update. The result is that of UpdatePdmGraph, and the caller has to check it.
  HRESULT Merge(const std::string& iXml) {
    CATUnicodeString usXml(iXml.c_str());
    CATIDOMDocument_var spDoc;
    EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0))) << iXml;
    return m_spGraph->UpdatePdmGraph(spDoc, nullptr, nullptr);
  }
  // An unknown key is not a failure: the lookup answers S_OK with the flag at 0, and the caller
  // gets a null handle. Rep() uses this to make rep nodes that show nothing, such as Rep("NOPE").
  QKTIPdmNode_var Pdm(const std::string& iKey) {
    QKTIPdmNode_var spNode;
    unsigned char bFound = 0;
    EXPECT_EQ(S_OK, m_spGraph->GetPdmNodeByKey(iKey.c_str(), &spNode, &bFound));
    return spNode;
  }
  // A rep node as the container makes it: key, container, window, stored PDM key, the link from
  // its PDM node, and below a parent the link from the parent and the relation it hangs under.
  QKTIRepNode_var Rep(const std::string& iPdmKey, const QKTIRepNode_var& ispParent = NULL_var,
                      const QKTNodeRelationInfo& iRelation = QKTNodeRelationInfo(),
                      const CATBaseUnknown_var& ispCont = NULL_var) {
    CATBaseUnknown* pRep = nullptr;
    EXPECT_EQ(S_OK, CATInstantiateComponent("QKTRepNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&pRep)));
    CATBaseUnknown_var spRep(pRep);
    pRep->Release();
    // The counter is raised before use and is shared by all containers of a test. Rep("A")
    // followed by Hang(spA, "R1", "P1", kBomDown) gives A-Rep-1, R1-Rep-2 and P1-Rep-3. An extra
    // call in a test therefore shifts the numbers of the rep nodes made after it, and with them
    // the expected keys.
    const std::string key = iPdmKey + "-Rep-" + std::to_string(++m_Counter);
    EXPECT_EQ(S_OK, QKTINodeAttributes_var(spRep)->SetKey(key.c_str()));
    // Without a container argument the rep node goes into the fixture's container. Tests that need
    // two containers pass the second one here.
    const CATBaseUnknown_var spCont = !ispCont ? m_spCont : ispCont;
    EXPECT_EQ(S_OK, static_cast<TSTRepCont*>(spCont.Impl())->Add(spRep));
    QKTIRepNode_var spIRepNode(spRep);
    EXPECT_EQ(S_OK, spIRepNode->SetRepNodeContainer(QKTIRepNodeCont_var(spCont)));
    EXPECT_EQ(S_OK, spIRepNode->SetFrmWindowPtr(nullptr));
    EXPECT_EQ(S_OK, spIRepNode->AddPdmNodeKeyForDebug(iPdmKey.c_str()));
    QKTIPdmNode_var spPdm = Pdm(iPdmKey);
    // The link is made from the PDM side, with the rep node as right node. For a key the graph
    // does not know there is no link, and the stored key finds nothing either, so the rep node has
    // no PDM node at all.
    if (!!spPdm) {
      EXPECT_EQ(S_OK, QKTINodeRelations_var(spPdm)->AddRightNode("PdmToRep", spRep, QKT_ADD_AT_END, 1));
    }
    if (!!ispParent) {
      EXPECT_EQ(S_OK, QKTINodeRelations_var(ispParent)->AddRightNode("RepToRep", spRep, QKT_ADD_AT_END, 1));
      EXPECT_EQ(S_OK, spIRepNode->SetPdmRelationToLeftNode(iRelation));
      // RepresentsPdmRelNode has to find the PDM node, so this can only come after the link and
      // the stored key are set. A relation rep node gets its one relation here, which its title
      // and the grouping of children read. An object rep node keeps an empty list until a test
      // fills it.
      unsigned char bRel = 0;
      if (SUCCEEDED(spIRepNode->RepresentsPdmRelNode(&bRel, nullptr)) && bRel) {
        EXPECT_EQ(S_OK, spIRepNode->SetSinglePdmRelationToBeDisplayed(iRelation));
      }
    }
    return spIRepNode;
  }
  // A relation rep node below the parent and the object rep node below it.
  QKTIRepNode_var Hang(const QKTIRepNode_var& ispParent, const std::string& iRelKey, const std::string& iObjKey,
                       const QKTNodeRelationInfo& iRelation, QKTIRepNode_var* pspRel = nullptr) {
    // Takes two numbers of the counter, first for the relation, then for the object. Both rep
    // nodes carry the same relation to their left node, but only the relation rep node also gets
    // it as the relation to display.
    QKTIRepNode_var spRel = Rep(iRelKey, ispParent, iRelation);
    if (pspRel) *pspRel = spRel;
    return Rep(iObjKey, spRel, iRelation);
  }
  static std::string Text(const QKTIRepNode_var& ispNode) {
    CATUnicodeString usText;
    EXPECT_EQ(S_OK, ispNode->GetDisplayString(&usText));
    return usText.StdString();
  }
  static std::string Key(const CATBaseUnknown_var& ispNode) {
    CATUnicodeString usKey;
    EXPECT_EQ(S_OK, QKTINodeAttributes_var(ispNode)->GetKey(&usKey));
    return usKey.StdString();
  }
  static std::vector<std::string> Keys(const CATListValCATBaseUnknown_var& iNodes) {
    std::vector<std::string> keys;
    // The host's lists are indexed from 1 to Size() inclusive, the vector returned here from 0.
    for (int i = 1; i <= iNodes.Size(); ++i) keys.push_back(Key(iNodes[i]));
    return keys;
  }
  // The tree below a rep node, one rep node a line, indented by depth.
  static std::string Print(const QKTIRepNode_var& ispNode, int iDepth = 0) {
    // The text of the rep node itself comes first, then each child with two more blanks, in the
    // order the children were linked. The recursion ends at rep nodes without children, so it must
    // not be used on a tree with a link back to an ancestor.
    std::string text = std::string(2 * iDepth, ' ') + Text(ispNode) + "\n";
    CATListValCATBaseUnknown_var Children;
    EXPECT_EQ(S_OK, ispNode->GetDirectChildren(&Children));
    for (int i = 1; i <= Children.Size(); ++i) text += Print(QKTIRepNode_var(Children[i]), iDepth + 1);
    return text;
  }
  static int CurrentActionIndex() {
    int i = -1;
    EXPECT_EQ(S_OK, QKTGlobVarsUtil::GetCurrentActionIndex(&i));
    return i;
  }
  // Tracing back off, as the test started.
  void QuietAgain() {
    // Clearing the variable is only half of it. Each change of QKT_DEBUG in these tests is
    // followed by ResetForTest, and leaving out either step here could carry the tracing over into
    // the next test.
    SetEnv("QKT_DEBUG", static_cast<const char*>(nullptr));
    QKTDebugUtil::ResetForTest();
  }
  // Sets the age of a PDM node directly, where a merge could only give it the current index. The
  // index belongs to the PDM node, so all rep nodes showing it age together. A failed ASSERT
  // returns from this helper only, not from the test.
  void Stamp(const std::string& iPdmKey, int iIndex) {
    QKTIPdmNode_var spPdm = Pdm(iPdmKey);
    ASSERT_EQ(S_OK, QKTInfoUtil::SetActionIndex(iIndex, &spPdm));
  }

  TempFolder m_Folder;
  QKTIPdmNodeCont_var m_spGraph;
  CATBaseUnknown_var m_spCont;
  int m_Counter = 0;
};

// ---- State and accessors -------------------------------------------------------------------------

TEST_F(RepNodeTest, NewRepNodeStartsEmpty) {
  // Made without Rep(), which would already set key, container and stored PDM key and so hide the
  // initial state.
  CATBaseUnknown* pRep = nullptr;
  ASSERT_EQ(S_OK, CATInstantiateComponent("QKTRepNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&pRep)));
  QKTIRepNode_var spRep(pRep);
  pRep->Release();
  ASSERT_FALSE(!spRep);

  CATFrmWindow* pWindow = nullptr;
  EXPECT_THAT(spRep->GetFrmWindowPtr(&pWindow), IsPlainFailure());
  EXPECT_EQ(nullptr, pWindow);
  // The flags start at 1 so that a getter which returns S_OK without writing would be noticed.
  unsigned char bFlag = 1;
  EXPECT_EQ(S_OK, spRep->FrmWindowPtrExists(&bFlag));
  EXPECT_EQ(0, bFlag);
  bFlag = 1;
  EXPECT_EQ(S_OK, spRep->GetMarkForRemoval(&bFlag));
  EXPECT_EQ(0, bFlag);
  CATListValQKTNodeRelationInfo Relations;
  // The list starts with one entry, so a size of 0 below proves that the getter replaces the
  // content instead of appending to it.
  Relations.Append(kBomDown);
  EXPECT_EQ(S_OK, spRep->GetPdmRelationsToBeDisplayed(&Relations));
  EXPECT_EQ(0, Relations.Size());
  QKTNodeRelationInfo Left(kBomDown);
  EXPECT_EQ(S_OK, spRep->GetPdmRelationToLeftNode(&Left));
  EXPECT_EQ("", Left.GetRelationName().StdString());
  EXPECT_EQ("UNDEFINED", Left.GetRelationDirection().StdString());
  QKTIRepNodeCont_var spCont;
  EXPECT_THAT(spRep->GetRepNodeContainer(&spCont), IsNullHandleFailure("m_spIRepNodeCont"));
  int Id = 0;
  EXPECT_THAT(spRep->GetContainerId(&Id), IsNullHandleFailure("m_spIRepNodeCont"));
  // Shows no PDM node and stores no key: a plain failure, without a lookup.
  QKTIPdmNode_var spPdm;
  EXPECT_THAT(spRep->GetPdmNode(&spPdm, 1, nullptr), IsPlainFailure());
  // A value that is neither 0 nor 1, to show that a failing call leaves the output as it was.
  unsigned char bObj = 7;
  EXPECT_THAT(spRep->RepresentsPdmObjNode(&bObj), IsPlainFailure());
  EXPECT_EQ(7, bObj);
}

TEST_F(RepNodeTest, RelationsToBeDisplayedKeepTheirEntriesAsTold) {
  QKTIRepNode_var spRep = Rep("A");
  const QKTNodeRelationInfo kOther("Other", "LEFT_TO_RIGHT");
  // BOM is listed twice on purpose. Removing it once must turn BOM, Describes, BOM into Describes,
  // BOM: one entry goes, and the rest keep their order.
  CATListValQKTNodeRelationInfo Three;
  Three.Append(kBomDown);
  Three.Append(kDocDown);
  Three.Append(kBomDown);
  ASSERT_EQ(S_OK, spRep->SetPdmRelationsToBeDisplayed(Three));

  // The first equal entry goes; the same name in the other direction and an absent one stay.
  EXPECT_EQ(S_OK, spRep->RemovePdmRelationToBeDisplayed(kBomUp));
  EXPECT_EQ(S_OK, spRep->RemovePdmRelationToBeDisplayed(kOther));
  EXPECT_EQ(S_OK, spRep->RemovePdmRelationToBeDisplayed(kBomDown));
  CATListValQKTNodeRelationInfo Now;
  ASSERT_EQ(S_OK, spRep->GetPdmRelationsToBeDisplayed(&Now));
  ASSERT_EQ(2, Now.Size());
  EXPECT_TRUE(Now[1] == kDocDown);
  EXPECT_TRUE(Now[2] == kBomDown);
  // Starts with a relation that is not in the list. With two entries there is no single one, so
  // the call is refused, and the old value must survive.
  QKTNodeRelationInfo Single(kOther);
  EXPECT_THAT(spRep->GetSinglePdmRelationToBeDisplayed(&Single),
              IsPreconditionFailure("m_PdmRelationsToBeDisplayed.Size() == 1"));
  EXPECT_TRUE(Single == kOther);

  // Replaces both remaining entries by one, and with exactly one entry the single getter is
  // allowed again.
  ASSERT_EQ(S_OK, spRep->SetSinglePdmRelationToBeDisplayed(kBomUp));
  EXPECT_EQ(S_OK, spRep->GetSinglePdmRelationToBeDisplayed(&Single));
  EXPECT_TRUE(Single == kBomUp);
  EXPECT_THAT(spRep->GetSinglePdmRelationToBeDisplayed(nullptr), IsPreconditionFailure("pNodeRelationInfo != NULL"));
}

TEST_F(RepNodeTest, WindowContainerAndDebugAccessors) {
  QKTIRepNode_var spRep = Rep("A");
  CATFrmEditor* pEditor = new CATFrmEditor(nullptr);
  CATFrmWindow* pWindow = new CATFrmWindow(pEditor, "PDM");
  // The window keeps the editor from here on, so the test gives up its own reference and uses
  // pEditor only as a plain pointer.
  pEditor->Release();
  ASSERT_EQ(S_OK, spRep->SetFrmWindowPtr(pWindow));
  unsigned char bExists = 0;
  EXPECT_EQ(S_OK, spRep->FrmWindowPtrExists(&bExists));
  EXPECT_EQ(1, bExists);
  CATFrmWindow* pOut = nullptr;
  EXPECT_EQ(S_OK, spRep->GetFrmWindowPtr(&pOut));
  EXPECT_EQ(pWindow, pOut);
  // The getter insists on an output pointer that is null. Calling it again with the pointer still
  // set is refused and leaves the pointer alone, so callers must reset it between calls, as is
  // done for the editor further down.
  EXPECT_THAT(spRep->GetFrmWindowPtr(&pOut), IsPreconditionFailure("*ppFrmWindow == NULL"));
  EXPECT_EQ(pWindow, pOut);
  CATFrmEditor* pEditorOut = nullptr;
  EXPECT_EQ(S_OK, spRep->GetFrmEditorPtr(&pEditorOut));
  EXPECT_EQ(pEditor, pEditorOut);
  EXPECT_THAT(spRep->GetFrmEditorPtr(&pEditorOut), IsPreconditionFailure("*ppFrmEditor == NULL"));
  // A window that lost its editor gives none, as no window does.
  pWindow->Detach();
  pEditorOut = nullptr;
  EXPECT_THAT(spRep->GetFrmEditorPtr(&pEditorOut), IsPlainFailure());
  // The rep node is made to forget the window before the test releases it, so that it cannot be
  // left pointing at a window that is gone.
  ASSERT_EQ(S_OK, spRep->SetFrmWindowPtr(nullptr));
  EXPECT_EQ(S_OK, spRep->FrmWindowPtrExists(&bExists));
  EXPECT_EQ(0, bExists);
  pWindow->Release();

  // A null container keeps the one stored before.
  EXPECT_THAT(spRep->SetRepNodeContainer(NULL_var), IsNullHandleFailure("spIRepNodeCont"));
  int Id = 0;
  EXPECT_EQ(S_OK, spRep->GetContainerId(&Id));
  EXPECT_EQ(42, Id);

  // Debug attributes pile up in order; the print finds the rep node and its PDM node again.
  EXPECT_EQ(S_OK, spRep->AddDebugAttribute("n", "1"));
  EXPECT_EQ(S_OK, spRep->AddDebugAttribute("n", "2"));
  EXPECT_EQ(S_OK, spRep->AddDebugInfoString("made", 0));
  SetEnv("QKT_DEBUG", "ON3");
  QKTDebugUtil::ResetForTest();
  std::ostringstream out;
  // The result is kept in a variable, and the former stream and the quiet state are restored
  // before the first check. No check can then leave the debug output pointing at the local stream.
  std::ostream* pPrevious = QKTDebugUtil::SetOutputStream(&out);
  const HRESULT hr = spRep->PrintDebugInfo();
  QKTDebugUtil::SetOutputStream(pPrevious);
  QuietAgain();
  EXPECT_EQ(S_OK, hr);
  const std::string text = out.str();
  EXPECT_THAT(text, testing::HasSubstr("Debug Info for Rep Node:[A-Rep-1]"));
  EXPECT_THAT(text, testing::HasSubstr("1: \tn:1"));
  EXPECT_THAT(text, testing::HasSubstr("2: \tn:2"));
  EXPECT_THAT(text, testing::HasSubstr("1: made"));
  EXPECT_THAT(text, testing::HasSubstr("Searching Rep Node in Rep Container: found"));
  EXPECT_THAT(text, testing::HasSubstr("Searching PDM Node in PDM Container: found"));
}

// The container holds its rep nodes; a rep node does not hold its container, and forgets it when
// the container goes.
TEST_F(RepNodeTest, RepNodeDoesNotKeepItsContainerAlive) {
  const int alive = TSTRepCont::s_Alive;
  CATBaseUnknown_var spSecond = NewCont();
  EXPECT_EQ(alive + 1, TSTRepCont::s_Alive);
  QKTIRepNode_var spRep = Rep("P2", NULL_var, QKTNodeRelationInfo(), spSecond);
  // This was the only counted handle, although Rep() had given the container to the rep node. Had
  // the rep node taken a reference, the count below would stay one too high and the container
  // would not be destroyed.
  spSecond = NULL_var;
  EXPECT_EQ(alive, TSTRepCont::s_Alive);
  QKTIRepNodeCont_var spCont;
  EXPECT_THAT(spRep->GetRepNodeContainer(&spCont), IsNullHandleFailure("m_spIRepNodeCont"));
  QKTERepNodeOnRepNode* pExt = QKTERepNodeOnRepNode::FromRepNode(spRep);
  ASSERT_NE(nullptr, pExt);
  QKTIRepNode_var spFound;
  unsigned char bFound = 0;
  EXPECT_THAT(pExt->GetRepNodeByKey(&spFound, &bFound), IsNullHandleFailure("m_spIRepNodeCont"));
  // A PDM node carries no such extension, so the static lookup answers with null. Callers can use
  // it to tell rep nodes from other nodes.
  EXPECT_EQ(nullptr, QKTERepNodeOnRepNode::FromRepNode(Pdm("A")));
}

// ---- The PDM node shown --------------------------------------------------------------------------

TEST_F(RepNodeTest, PdmNodeThroughTheLinkElseThroughTheStoredKey) {
  QKTIRepNode_var spRep = Rep("P1");
  QKTIPdmNode_var spPdm;
  unsigned char bFound = 0;
  ASSERT_EQ(S_OK, spRep->GetPdmNode(&spPdm, 1, &bFound));
  // The flag tells by which way the node was found: 1 through the link, 0 through the stored key.
  // The result is S_OK in both cases, so it cannot replace the flag.
  EXPECT_EQ(1, bFound);
  EXPECT_EQ("P1", Key(spPdm));

  // The link gone, the stored key still finds the node.
  ASSERT_EQ(S_OK, QKTINodeRelations_var(Pdm("P1"))->RemoveRightNode("PdmToRep", CATBaseUnknown_var(spRep)));
  spPdm = NULL_var;
  // Set to 1 so that the 0 expected below must have been written by the call.
  bFound = 1;
  ASSERT_EQ(S_OK, spRep->GetPdmNode(&spPdm, 1, &bFound));
  EXPECT_EQ(0, bFound);
  EXPECT_EQ("P1", Key(spPdm));
  CATUnicodeString usKey;
  EXPECT_EQ(S_OK, spRep->GetPdmNodeKey(&usKey));
  EXPECT_EQ("P1", usKey.StdString());

  // Neither link nor a key that is found: a plain failure from the plain accessors, an error
  // naming the lookup from the value accessors; the default rep node prints no second line.
  ASSERT_EQ(S_OK, spRep->AddPdmNodeKeyForDebug("GONE"));
  // The new stored key has replaced P1, so the fallback that worked a moment ago is gone too. The
  // strings and flags in the following calls start with values of their own, to show that the
  // plain accessors leave them untouched when they fail.
  usKey = "kept";
  EXPECT_THAT(spRep->GetPdmNodeKey(&usKey), IsPlainFailure());
  EXPECT_EQ("kept", usKey.StdString());
  unsigned char bRel = 5;
  EXPECT_THAT(spRep->RepresentsPdmRelNode(&bRel, nullptr), IsPlainFailure());
  EXPECT_EQ(5, bRel);
  CATUnicodeString usValue;
  EXPECT_THAT(spRep->GetPdmNodeAttributeValue("Name", &usValue), IsFailedCall("GetPdmNode"));
  int Index = 0;
  EXPECT_THAT(spRep->GetPdmNodeActionIndex(&Index), IsFailedCall("GetPdmNode"));
  EXPECT_THAT(spRep->GetPdmNodeActionIndex(nullptr), IsPreconditionFailure("pActionIndex != NULL"));
  // The text names the key of the rep node itself, not the stored PDM key, which is GONE by now.
  EXPECT_EQ("P1-Rep-1: PDM node not found!", Text(spRep));

  // At trace level 3 the rep node says so, twice, each time with its debug information.
  SetEnv("QKT_DEBUG", "ON3");
  QKTDebugUtil::ResetForTest();
  std::ostringstream out;
  std::ostream* pPrevious = QKTDebugUtil::SetOutputStream(&out);
  const HRESULT hr = spRep->GetPdmNode(&spPdm, 1, nullptr);
  QKTDebugUtil::SetOutputStream(pPrevious);
  QuietAgain();
  EXPECT_THAT(hr, IsPlainFailure());
  EXPECT_THAT(out.str(), testing::HasSubstr("GetPdmNode -> Could not retrieve PDM Node (1)"));
  EXPECT_THAT(out.str(), testing::HasSubstr("GetPdmNode -> Could not retrieve PDM Node (2)"));
  EXPECT_THAT(out.str(), testing::HasSubstr("Searching PDM Node in PDM Container: NOT found"));
}

TEST_F(RepNodeTest, TwoPdmNodesLinkedIsAnError) {
  QKTIRepNode_var spRep = Rep("P1");
  // The second link as such is accepted. The rule of at most one PDM node per rep node is checked
  // only when the rep node is asked for it, so a wrong link shows up later than it was made.
  ASSERT_EQ(S_OK, QKTINodeRelations_var(Pdm("P2"))->AddRightNode("PdmToRep", CATBaseUnknown_var(spRep), QKT_ADD_AT_END, 1));
  QKTIPdmNode_var spPdm;
  EXPECT_THAT(spRep->GetPdmNode(&spPdm, 0, nullptr), IsPreconditionFailure("Size <= 1"));
}

TEST_F(RepNodeTest, ValuesOfThePdmNodeShown) {
  QKTIRepNode_var spA = Rep("A");
  QKTIRepNode_var spR1;
  QKTIRepNode_var spP1 = Hang(spA, "R1", "P1", kBomDown, &spR1);
  struct Row {
    const char* name;
    QKTIRepNode_var rep;
    bool obj;
    bool rel;
    const char* className;
  };
  const std::vector<Row> rows = {{"object", spA, true, false, "Assembly"},
                                 {"relation", spR1, false, true, "BOM"},
                                 {"object below a relation", spP1, true, false, "Part"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // 9 stands for "not written". The last flag check relies on it: for the two object rows bMulti
    // must still be 9 afterwards.
    unsigned char bObj = 9, bRel = 9, bMulti = 9;
    EXPECT_EQ(S_OK, row.rep->RepresentsPdmObjNode(&bObj));
    EXPECT_EQ(S_OK, row.rep->RepresentsPdmRelNode(&bRel, &bMulti));
    EXPECT_EQ(row.obj, bObj == 1);
    EXPECT_EQ(row.rel, bRel == 1);
    // The second flag is written for relations only.
    EXPECT_EQ(row.rel ? 0 : 9, bMulti);
    CATUnicodeString usClass;
    EXPECT_EQ(S_OK, row.rep->GetPdmNodeClassName(&usClass));
    EXPECT_EQ(row.className, usClass.StdString());
    CATUnicodeString usPdmClass;
    EXPECT_EQ(S_OK, row.rep->GetPdmClass(&usPdmClass));
    EXPECT_EQ(row.className, usPdmClass.StdString());
  }
  CATUnicodeString usValue;
  EXPECT_EQ(S_OK, spP1->GetPdmNodeAttributeValue("Name", &usValue));
  EXPECT_EQ("Wheel", usValue.StdString());
  EXPECT_THAT(spP1->GetPdmNodeAttributeValue("Nope", &usValue), FailsWithMessageId("QKTMessageUtil.AttributeNotDefined_1007"));

  const int current = CurrentActionIndex();
  // A node counts as affected when it carries the index of the current action. Stamped with that
  // index the flag is 1, stamped with one less it is 0.
  Stamp("P1", current);
  int Index = -1;
  EXPECT_EQ(S_OK, spP1->GetPdmNodeActionIndex(&Index));
  EXPECT_EQ(current, Index);
  unsigned char bAffected = 0;
  EXPECT_EQ(S_OK, spP1->PdmNodeIsIsAffectedByCurrentAction(&bAffected));
  EXPECT_EQ(1, bAffected);
  Stamp("P1", current - 1);
  EXPECT_EQ(S_OK, spP1->PdmNodeIsIsAffectedByCurrentAction(&bAffected));
  EXPECT_EQ(0, bAffected);
}

TEST_F(RepNodeTest, DebugTextForEveryRepNodeOfThePdmNode) {
  CATBaseUnknown_var spSecond = NewCont();
  QKTIRepNode_var spFirst = Rep("P2");
  QKTIRepNode_var spOther = Rep("P2", NULL_var, QKTNodeRelationInfo(), spSecond);
  QKTIRepNode_var spElse = Rep("P1");
  // Added to one rep node only, with 1 as last argument. The other rep node of P2, though in
  // another container, is expected to print it as well.
  ASSERT_EQ(S_OK, spFirst->AddDebugInfoString("merged", 1));
  SetEnv("QKT_DEBUG", "ON");
  QKTDebugUtil::ResetForTest();
  for (const QKTIRepNode_var& sp : {spFirst, spOther, spElse}) {
    std::ostringstream out;
    std::ostream* pPrevious = QKTDebugUtil::SetOutputStream(&out);
    EXPECT_EQ(S_OK, sp->PrintDebugInfo());
    QKTDebugUtil::SetOutputStream(pPrevious);
    // The expected value is 1 for both rep nodes of P2 and 0 for the one of P1, so the text
    // belongs to the PDM node shown and not to a rep node or a container.
    EXPECT_EQ(sp == spElse ? 0u : 1u, static_cast<unsigned>(out.str().find("1: merged") != std::string::npos))
        << out.str();
  }
  QuietAgain();
}

}  // namespace

namespace {

// ---- Place in the tree, tree text ----------------------------------------------------------------

TEST_F(RepNodeTest, TreeOfObjectAndRelationRepNodesPrintsAsShown) {
  // The default PDM node has to be in the graph before its rep node is made, since Rep() looks it
  // up to set the link.
  ASSERT_EQ(S_OK, m_spGraph->CreateDefaultRootNode());
  QKTIRepNode_var spDefault = Rep("DEFAULT_ROOT_NODE");
  QKTIRepNode_var spA = Rep("A");
  QKTIRepNode_var spR1, spR2, spX1;
  QKTIRepNode_var spP1 = Hang(spA, "R1", "P1", kBomDown, &spR1);
  Hang(spA, "R2", "P2", kBomDown, &spR2);
  QKTIRepNode_var spD1 = Hang(spA, "X1", "D1", kDocDown, &spX1);
  // Upwards from the wheel: the relation shown from its right end.
  QKTIRepNode_var spUp;
  // R1 and A are shown a second time by new rep nodes. The PDM structure may therefore repeat
  // itself downwards while the rep nodes still form a proper tree, which Print needs.
  Hang(spP1, "R1", "A", kBomUp, &spUp);
  // The number in brackets is the quantity of R1 and appears in both directions. R2 was merged
  // without a quantity and Describes has no description in the schema, so both lines show the
  // title alone.
  EXPECT_EQ(
      "Bike\n"
      "  uses (2)\n"
      "    Wheel\n"
      "      used in (2)\n"
      "        Bike\n"
      "  uses\n"
      "    Frame\n"
      "  described by\n"
      "    Manual\n",
      Print(spA));
  EXPECT_EQ("Default Rep Node\n", Print(spDefault));
  CATUnicodeString usText;
  EXPECT_EQ(S_OK, spA->GetNodeDescriptionString(&usText));
  EXPECT_EQ("Bike", usText.StdString());

  struct Row {
    const char* name;
    QKTIRepNode_var rep;
    bool root;
    QKTIRepNode_var parent;
    QKTIRepNode_var parentObject;
  };
  // The parent object skips a relation rep node: for the wheel the parent is R1 but the parent
  // object is A. Above a relation rep node stands an object already, so there both answers are the
  // same.
  const std::vector<Row> rows = {{"root", spA, true, NULL_var, NULL_var},
                                 {"relation below a root", spR1, false, spA, spA},
                                 {"object below a relation", spP1, false, spR1, spA},
                                 {"relation below an object below a relation", spUp, false, spP1, spP1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    unsigned char bRoot = 9;
    EXPECT_EQ(S_OK, row.rep->IsRepRootNode(&bRoot));
    EXPECT_EQ(row.root, bRoot == 1);
    QKTIRepNode_var spParent, spParentObject;
    const HRESULT hrParent = row.rep->GetParent(&spParent);
    const HRESULT hrParentObject = row.rep->GetParentObject(&spParentObject);
    if (row.root) {
      EXPECT_THAT(hrParent, IsPlainFailure());
      EXPECT_THAT(hrParentObject, IsPlainFailure());
    } else {
      EXPECT_EQ(S_OK, hrParent);
      EXPECT_EQ(S_OK, hrParentObject);
    }
    // Compared for the root as well, where both calls failed and must have left the handles null.
    EXPECT_TRUE(spParent == row.parent);
    EXPECT_TRUE(spParentObject == row.parentObject);
  }
  EXPECT_THAT(spA->IsRepRootNode(nullptr), IsPreconditionFailure("pbIsRepRootNode != NULL"));
}

TEST_F(RepNodeTest, DefaultRepNodeIsKnownByItsKey) {
  // The key has to begin with DEFAULT_ROOT_NODE-Rep-, in capitals as written, while the number
  // behind it may be missing. The bare name, the lower-case form and a prefix in front all fail
  // the test.
  const std::vector<std::pair<const char*, bool>> rows = {{"DEFAULT_ROOT_NODE-Rep-1", true},
                                                          {"DEFAULT_ROOT_NODE-Rep-123456", true},
                                                          {"DEFAULT_ROOT_NODE-Rep-", true},
                                                          {"DEFAULT_ROOT_NODE", false},
                                                          {"default_root_node-Rep-1", false},
                                                          {"X-DEFAULT_ROOT_NODE-Rep-1", false},
                                                          {"", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.first);
    CATBaseUnknown* pRep = nullptr;
    ASSERT_EQ(S_OK, CATInstantiateComponent("QKTRepNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&pRep)));
    QKTIRepNode_var spRep(pRep);
    pRep->Release();
    ASSERT_EQ(S_OK, QKTINodeAttributes_var(spRep)->SetKey(row.first));
    unsigned char bDefault = 9;
    EXPECT_EQ(S_OK, spRep->IsRepDefaultNode(&bDefault));
    EXPECT_EQ(row.second, bDefault == 1);
    // No PDM node is involved in either text. Even an empty key is no failure and gives ": PDM
    // node not found!".
    EXPECT_EQ(row.second ? "Default Rep Node" : std::string(row.first) + ": PDM node not found!", Text(spRep));
  }
}

TEST_F(RepNodeTest, RelationshipTitleFollowsTheDisplayedDirection) {
  QKTIRepNode_var spA = Rep("A");
  QKTIRepNode_var spR1;
  Hang(spA, "R1", "P1", kBomDown, &spR1);
  // The extension is that of the assembly, yet it answers for the rep node passed to it. That is
  // why one extension can serve for spR1 and, further down, for spA itself.
  QKTERepNodeOnRepNode* pExt = QKTERepNodeOnRepNode::FromRepNode(spA);
  ASSERT_NE(nullptr, pExt);
  // The rows change only the direction to be displayed, while the PDM relation behind spR1 stays
  // the same. An undefined direction is not a failure but gives a fixed text.
  const std::vector<std::pair<QKTNodeRelationInfo, const char*>> rows = {
      {kBomDown, "uses"}, {kBomUp, "used in"}, {QKTNodeRelationInfo("BOM", "UNDEFINED"), "RELATIONSHIP_UNDEFINED"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.second);
    ASSERT_EQ(S_OK, spR1->SetSinglePdmRelationToBeDisplayed(row.first));
    CATUnicodeString usName;
    EXPECT_EQ(S_OK, pExt->GetRelationshipName(spR1, &usName));
    EXPECT_EQ(row.second, usName.StdString());
  }
  // An object rep node shows no single relation: the title is refused, the text unchanged.
  CATUnicodeString usName("kept");
  EXPECT_THAT(pExt->GetRelationshipName(spA, &usName), IsPreconditionFailure("m_PdmRelationsToBeDisplayed.Size() == 1"));
  EXPECT_EQ("kept", usName.StdString());
  // The call returns the text itself and no HRESULT, so a null argument can only be reported
  // through the text.
  EXPECT_EQ("Error", pExt->GetSchemaRelationshipDisplayName(nullptr).StdString());
}

// ---- Children ------------------------------------------------------------------------------------

TEST_F(RepNodeTest, ChildrenAsListedAndFiltered) {
  // The keys expected below follow from the order of creation: A is 1, R1 and P1 are 2 and 3, R2
  // and P2 are 4 and 5, X1 and D1 are 6 and 7.
  QKTIRepNode_var spA = Rep("A");
  QKTIRepNode_var spR1, spR2, spX1;
  QKTIRepNode_var spP1 = Hang(spA, "R1", "P1", kBomDown, &spR1);
  QKTIRepNode_var spP2 = Hang(spA, "R2", "P2", kBomDown, &spR2);
  QKTIRepNode_var spD1 = Hang(spA, "X1", "D1", kDocDown, &spX1);

  CATListValCATBaseUnknown_var Rels, Objs;
  // With two lists the relations and the objects below them come out side by side, so the same
  // position in both belongs together. The question makes sense for an object rep node only, and a
  // relation rep node is refused.
  ASSERT_EQ(S_OK, spA->GetDirectChildren(&Rels, &Objs));
  EXPECT_EQ((std::vector<std::string>{"R1-Rep-2", "R2-Rep-4", "X1-Rep-6"}), Keys(Rels));
  EXPECT_EQ((std::vector<std::string>{"P1-Rep-3", "P2-Rep-5", "D1-Rep-7"}), Keys(Objs));
  EXPECT_THAT(spR1->GetDirectChildren(&Rels, &Objs), IsPreconditionFailure("bRepresentsPdmObjNode"));

  struct Row {
    const char* name;
    QKTIRepNode_var rep;
    std::string filterClass;
    std::vector<std::string> keys;
  };
  // The filter looks at the class of each child's PDM node. Below an assembly the children are
  // relations, below a relation they are objects, so the name must fit the level. A class that
  // matches nothing, or is unknown, gives an empty list and S_OK.
  const std::vector<Row> rows = {{"relation class", spA, "BOM", {"R1-Rep-2", "R2-Rep-4"}},
                                 {"object class, exact", spR1, "Part", {"P1-Rep-3"}},
                                 {"object class, other", spR1, "Assembly", {}},
                                 {"unknown class", spA, "Nope", {}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CATListValCATBaseUnknown_var Found;
    EXPECT_EQ(S_OK, row.rep->GetFilteredDirectChildren(row.filterClass.c_str(), &Found));
    EXPECT_EQ(row.keys, Keys(Found));
  }
  // By attribute value: a child whose attribute cannot be read is passed over.
  CATListValCATBaseUnknown_var Found;
  EXPECT_EQ(S_OK, spA->GetFilteredDirectChildren("Qty", "2", &Found));
  EXPECT_EQ((std::vector<std::string>{"R1-Rep-2"}), Keys(Found));
  // An empty value does not mean "without a quantity": R2 was merged without one and is still not
  // found.
  EXPECT_EQ(S_OK, spA->GetFilteredDirectChildren("Qty", "", &Found));
  EXPECT_EQ((std::vector<std::string>{}), Keys(Found));

  // All descendants, child block first, then child by child; appended to what the list holds.
  CATListValCATBaseUnknown_var All;
  ASSERT_EQ(S_OK, spA->GetAllChildren(&All));
  const std::vector<std::string> once = {"R1-Rep-2", "R2-Rep-4", "X1-Rep-6", "P1-Rep-3", "P2-Rep-5", "D1-Rep-7"};
  EXPECT_EQ(once, Keys(All));
  // The same list again: the six descendants are added a second time and nothing is dropped as a
  // duplicate. A caller who wants them once must pass an empty list.
  ASSERT_EQ(S_OK, spA->GetAllChildren(&All));
  EXPECT_EQ(12, All.Size());
}

TEST_F(RepNodeTest, AllChildrenEndsOnALinkBackUpTheTree) {
  QKTIRepNode_var spA = Rep("A");
  QKTIRepNode_var spR1;
  QKTIRepNode_var spP1 = Hang(spA, "R1", "P1", kBomDown, &spR1);
  // A broken tree: the wheel's rep node holds the root as a child.
  ASSERT_EQ(S_OK, QKTINodeRelations_var(spP1)->AddRightNode("RepToRep", CATBaseUnknown_var(spA), QKT_ADD_AT_END, 1));
  CATListValCATBaseUnknown_var All;
  // The root is listed where it turns up as child of the wheel, but the walk does not enter it
  // again. Without that stop it would go round R1, P1 and A for ever.
  ASSERT_EQ(S_OK, spA->GetAllChildren(&All));
  EXPECT_EQ((std::vector<std::string>{"R1-Rep-2", "P1-Rep-3", "A-Rep-1"}), Keys(All));
  // Redraw goes down the same tree and must come to an end on the loop too.
  EXPECT_EQ(S_OK, spA->Redraw(1));
}

TEST_F(RepNodeTest, RelationsToDisplayAreCheckedAgainstThePdmNode) {
  QKTIRepNode_var spA = Rep("A");
  QKTIRepNode_var spR1;
  QKTIRepNode_var spP1 = Hang(spA, "R1", "P1", kBomDown, &spR1);
  struct Row {
    const char* name;
    QKTIRepNode_var rep;
    QKTNodeRelationInfo relation;
    bool added;
  };
  // The rows build on one another: the second is turned down only because the first has added the
  // relation. BOM fits the right side of an assembly and the left side of a part, as the schema
  // lays down. A relation that does not fit is left out quietly, with S_OK and an unchanged list.
  const std::vector<Row> rows = {
      {"relation on the right of an assembly", spA, kBomDown, true},
      {"the same again", spA, kBomDown, false},
      {"subclass name of nothing on the right", spA, QKTNodeRelationInfo("Other", "LEFT_TO_RIGHT"), false},
      {"nothing on the left of the assembly", spA, kBomUp, false},
      {"second relation on the right", spA, kDocDown, true},
      {"relation on the left of a part", spP1, kBomUp, true},
      {"relation rep node shows its one relation only", spR1, kDocDown, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CATListValQKTNodeRelationInfo Before, After;
    ASSERT_EQ(S_OK, row.rep->GetPdmRelationsToBeDisplayed(&Before));
    EXPECT_EQ(S_OK, row.rep->AddPdmRelationToBeDisplayed(row.relation));
    ASSERT_EQ(S_OK, row.rep->GetPdmRelationsToBeDisplayed(&After));
    EXPECT_EQ(Before.Size() + (row.added ? 1 : 0), After.Size());
    if (row.added) {
      EXPECT_TRUE(After[After.Size()] == row.relation);
    }
  }
  unsigned char bShow = 9;
  // Unlike a relation that does not fit, an undefined direction is a failure. The flag is still
  // written, from 9 to 0, so a caller who reads only the flag shows nothing.
  EXPECT_THAT(spA->CheckPdmRelationToBeDisplayed(QKTNodeRelationInfo("Describes", "UNDEFINED"), &bShow),
              IsPlainFailure());
  EXPECT_EQ(0, bShow);
  // Adding runs the same check first and passes its failure on as a failed call, instead of
  // quietly leaving the relation out.
  EXPECT_THAT(spA->AddPdmRelationToBeDisplayed(QKTNodeRelationInfo("Describes", "UNDEFINED")),
              IsFailedCall("CheckPdmRelationToBeDisplayed"));
}

// Listing never prunes; the update drivers prune a relation rep node to one child.
TEST_F(RepNodeTest, SurplusChildrenArePrunedOnlyOnRequest) {
  struct Row {
    const char* name;
    int first;
    int second;
    const char* kept;
    const char* removed;
  };
  // The first number is stamped on P2, which hangs below R1 first, the second on P1. With 4 and 7
  // the later action wins and P1 stays. With 7 and 7, or 0 and 0, no child is newer than the
  // first, so P2 stays.
  const std::vector<Row> rows = {{"newer second child", 4, 7, "P1", "P2"},
                                 {"equal indexes keep the first", 7, 7, "P2", "P1"},
                                 {"no index above 0 keeps the first", 0, 0, "P2", "P1"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row builds a new tree in the same container, and the counter runs on. The checks
    // therefore compare only the first two characters of the keys.
    QKTIRepNode_var spA = Rep("A");
    QKTIRepNode_var spR1;
    // The rep tree is set by hand and need not follow the graph: P2 hangs below R1 although the
    // relation R1 leads to P1.
    QKTIRepNode_var spFirst = Hang(spA, "R1", "P2", kBomDown, &spR1);
    Hang(spA, "R2", "P2", kBomDown);
    QKTIRepNode_var spSecond = Rep("P1", spR1, kBomDown);
    Rep("R1", spSecond, kBomUp);  // a subtree that goes with its rep node
    Stamp("P2", row.first);
    Stamp("P1", row.second);
    CATListValCATBaseUnknown_var Children;
    ASSERT_EQ(S_OK, spR1->GetDirectChildren(&Children));
    EXPECT_EQ(2, Children.Size());
    TSTRepCont* pCont = static_cast<TSTRepCont*>(m_spCont.Impl());
    pCont->m_Removed.clear();
    CATListValCATBaseUnknown_var Kept;
    ASSERT_EQ(S_OK, QKTERepNodeOnRepNode::FromRepNode(spR1)->RemoveSurplusChildren(&Kept));
    ASSERT_EQ(1, Kept.Size());
    EXPECT_EQ(row.kept, Key(Kept[1]).substr(0, 2));
    // Children still held the two entries from before. It must now equal Kept, so this getter
    // replaces the content of the list, where GetAllChildren appends.
    ASSERT_EQ(S_OK, spR1->GetDirectChildren(&Children));
    EXPECT_EQ(Keys(Kept), Keys(Children));
    ASSERT_FALSE(pCont->m_Removed.empty());
    // When P1 goes, the R1 rep node below it goes first and is recorded first. The last entry is
    // thus the surplus child itself.
    EXPECT_EQ(row.removed, pCont->m_Removed.back().substr(0, 2));
    // An object rep node keeps all its children.
    ASSERT_EQ(S_OK, QKTERepNodeOnRepNode::FromRepNode(spA)->RemoveSurplusChildren(&Kept));
    EXPECT_EQ(2, Kept.Size());
  }
}

// ---- Groups of children, marking and clean-up -----------------------------------------------------

TEST_F(RepNodeTest, ChildrenGroupedByTheRelationTheyShow) {
  QKTIRepNode_var spA = Rep("A");
  QKTIRepNode_var spR1, spR2, spX1;
  Hang(spA, "R1", "P1", kBomDown, &spR1);
  // Placed between R1 and R2, so that the BOM group has to be gathered across a child of another
  // relation.
  Hang(spA, "X1", "D1", kDocDown, &spX1);
  Hang(spA, "R2", "P2", kBomDown, &spR2);
  QKTERepNodeOnRepNode* pExt = QKTERepNodeOnRepNode::FromRepNode(spA);
  CATListValCATBaseUnknown_var Children;
  ASSERT_EQ(S_OK, spA->GetDirectChildren(&Children));
  CATListValQKTNodeRelationInfo Relations;
  // The groups follow the order of this list and not that of the children, so Describes comes
  // first. No child shows BOM upwards, and a relation without children gets no group: three
  // relations give two groups.
  Relations.Append(kDocDown);
  Relations.Append(kBomDown);
  Relations.Append(kBomUp);
  CATListValQKTChildRepNodeInfo Groups;
  ASSERT_EQ(S_OK, pExt->GetChildRepNodeInfo(Children, Relations, &Groups));
  ASSERT_EQ(2, Groups.Size());
  EXPECT_TRUE(Groups[1].GetNodeRelationInfo() == kDocDown);
  EXPECT_TRUE(Groups[2].GetNodeRelationInfo() == kBomDown);
  CATListValCATBaseUnknown_var Group;
  ASSERT_EQ(S_OK, Groups[2].GetChildRepNodes(&Group));
  EXPECT_EQ((std::vector<std::string>{"R1-Rep-2", "R2-Rep-6"}), Keys(Group));

  // Equal groups hold the same rep nodes in the same order.
  QKTChildRepNodeInfo Swapped(kBomDown);
  Swapped.AppendChildRepNode(spR2);
  Swapped.AppendChildRepNode(spR1);
  EXPECT_TRUE(Groups[2] != Swapped);
  QKTChildRepNodeInfo Same(kBomDown);
  Same.AppendChildRepNode(spR1);
  Same.AppendChildRepNode(spR2);
  EXPECT_TRUE(Groups[2] == Same);
  EXPECT_FALSE(QKTChildRepNodeInfo(kBomDown).HasChildRepNodes());

  // An empty relation list reads no child; an object rep node among the children fails.
  ASSERT_EQ(S_OK, pExt->GetChildRepNodeInfo(Children, CATListValQKTNodeRelationInfo(), &Groups));
  // Groups held two entries from the first call, so the call empties the list even when there is
  // nothing to group.
  EXPECT_EQ(0, Groups.Size());
  Children.Append(spA);
  EXPECT_THAT(pExt->GetChildRepNodeInfo(Children, Relations, &Groups),
              IsPreconditionFailure("m_PdmRelationsToBeDisplayed.Size() == 1"));
}

TEST_F(RepNodeTest, ChildrenSplitByAgeOfTheirPdmNodes) {
  QKTIRepNode_var spA = Rep("A");
  QKTIRepNode_var spR1, spR2, spR3, spX1;
  Hang(spA, "R1", "P1", kBomDown, &spR1);
  Hang(spA, "R2", "P2", kBomDown, &spR2);
  Hang(spA, "R3", "P1", kBomDown, &spR3);
  Hang(spA, "X1", "D1", kDocDown, &spX1);
  while (CurrentActionIndex() < 7) ASSERT_EQ(S_OK, QKTGlobVarsUtil::IncActionIndex());
  ASSERT_EQ(7, CurrentActionIndex());
  // Recent reaches back one action. With 7 as current index, the stamps 7, 8 and 6 count as recent
  // and only 5 as older. A change of this limit would move X1 to the other list.
  Stamp("R1", 7);
  Stamp("R2", 5);
  Stamp("R3", 8);
  Stamp("X1", 6);
  QKTChildRepNodeInfo Group(kBomDown);
  // X1 shows Describes and still goes into the BOM group: appending does not compare the child
  // with the relation of the group.
  for (const QKTIRepNode_var& sp : {spR1, spR2, spR3, spX1}) Group.AppendChildRepNode(sp);
  CATListValCATBaseUnknown_var Recent, Older;
  // Put in beforehand to show that the split empties its output lists; A must not be among the
  // older ones.
  Older.Append(spA);
  ASSERT_EQ(S_OK, Group.GetChildRepNodes(&Recent, &Older));
  EXPECT_EQ((std::vector<std::string>{"R1-Rep-2", "R3-Rep-6", "X1-Rep-8"}), Keys(Recent));
  EXPECT_EQ((std::vector<std::string>{"R2-Rep-4"}), Keys(Older));
  // The form with two lists needs both of them. To get the children without a split there is the
  // form with one list.
  EXPECT_THAT(Group.GetChildRepNodes(&Recent, nullptr), IsPreconditionFailure("pOlderChildNodes != NULL"));
  // A child whose PDM node cannot be found makes the split fail.
  Group.AppendChildRepNode(QKTIRepNode_var(Rep("NOPE")));
  EXPECT_THAT(Group.GetChildRepNodes(&Recent, &Older), IsFailedCall("GetPdmNode"));
}

// Mark the children of a relation, merge a response that brings back some of them, clean up:
// the marked children the merge did not touch go, with their subtrees.
TEST_F(RepNodeTest, MarkMergeAndCleanUpRemovesWhatTheMergeLeftOld) {
  QKTIRepNode_var spA = Rep("A");
  QKTIRepNode_var spR1, spR2, spR3, spX1;
  QKTIRepNode_var spP1 = Hang(spA, "R1", "P1", kBomDown, &spR1);
  Hang(spA, "R2", "P2", kBomDown, &spR2);
  Hang(spA, "R3", "P1", kBomDown, &spR3);
  Hang(spA, "X1", "D1", kDocDown, &spX1);
  QKTIRepNode_var spUp;
  QKTIRepNode_var spTop = Hang(spP1, "R1", "A", kBomUp, &spUp);
  CATListValQKTNodeRelationInfo Shown;
  Shown.Append(kBomDown);
  Shown.Append(kDocDown);
  // Rep() fills this list for relation rep nodes only, so the object rep nodes that have children
  // here are given theirs by hand.
  ASSERT_EQ(S_OK, spA->SetPdmRelationsToBeDisplayed(Shown));
  ASSERT_EQ(S_OK, spP1->SetPdmRelationsToBeDisplayed(CATListValQKTNodeRelationInfo({kBomUp})));
  ASSERT_EQ(S_OK, spTop->SetPdmRelationsToBeDisplayed(Shown));
  // Everything was merged long ago.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(S_OK, QKTGlobVarsUtil::IncActionIndex());

  // One action back still counts as recent in the split by age, which is why the index was raised
  // three times and not once. The mark goes to the children showing exactly this relation: X1
  // shows another one, and spUp shows BOM upwards and hangs further down.
  ASSERT_EQ(S_OK, spA->MarkChildrenForRemoval(kBomDown, 1));
  for (const auto& row : std::vector<std::pair<QKTIRepNode_var, int>>{
           {spR1, 1}, {spR2, 1}, {spR3, 1}, {spX1, 0}, {spUp, 0}}) {
    unsigned char bMark = 9;
    EXPECT_EQ(S_OK, row.first->GetMarkForRemoval(&bMark));
    EXPECT_EQ(row.second, bMark) << Key(row.first);
  }
  // Marking starts from an object rep node, and a relation rep node is refused.
  EXPECT_THAT(spR1->MarkChildrenForRemoval(kBomDown, 0), IsPreconditionFailure("bRepresentsPdmObjNode"));

  // The merge brings R1 and R3 again (stamped with the current index); R2 stays old.
  ASSERT_EQ(S_OK, Merge(Resp(RQ("R1", "A", "P1", "2") + RQ("R3", "A", "P1", "1"))));
  TSTRepCont* pCont = static_cast<TSTRepCont*>(m_spCont.Impl());
  pCont->m_Removed.clear();
  ASSERT_EQ(S_OK, spA->CleanUpChildren(1));
  // Mark and age must come together for a removal. R2 is marked and old and goes, its object P2
  // before it. R1 and R3 are marked but fresh from the merge, and X1 is old but was never marked.
  EXPECT_EQ((std::vector<std::string>{"P2-Rep-5", "R2-Rep-4"}), pCont->m_Removed);
  EXPECT_EQ(
      "Bike\n"
      "  uses (2)\n"
      "    Wheel\n"
      "      used in (2)\n"
      "        Bike\n"
      "  uses (1)\n"
      "    Wheel\n"
      "  described by\n"
      "    Manual\n",
      Print(spA));
  unsigned char bMark = 9;
  // Clean-up also takes the mark off a child that stays. Otherwise R1 would go into a later round
  // already marked.
  EXPECT_EQ(S_OK, spR1->GetMarkForRemoval(&bMark));
  EXPECT_EQ(0, bMark);
}

// ---- Redraw and highlight --------------------------------------------------------------------------

TEST_F(RepNodeTest, RedrawReachesEveryDescendantOnce) {
  QKTIRepNode_var spA = Rep("A");
  QKTIRepNode_var spR1, spR2;
  QKTIRepNode_var spP1 = Hang(spA, "R1", "P1", kBomDown, &spR1);
  QKTIRepNode_var spP2 = Hang(spA, "R2", "P2", kBomDown, &spR2);
  // The wheel is redrawn once on its own and once with the whole tree, hence the 2 in its row. R1
  // above it stays at 1, so a redraw goes down the tree and never up.
  ASSERT_EQ(S_OK, spP1->Redraw(1));
  ASSERT_EQ(S_OK, spA->Redraw(1));
  for (const auto& row : std::vector<std::pair<QKTIRepNode_var, int>>{
           {spA, 1}, {spR1, 1}, {spP1, 2}, {spR2, 1}, {spP2, 1}})
    EXPECT_EQ(row.second, CATIRedrawEvent_var(row.first)->GetRedrawCount()) << Key(row.first);
}

TEST_F(RepNodeTest, HighlightWithoutWindowDoesNothing) {
  QKTIRepNode_var spA = Rep("A");
  QKTIRepNode_var spR1;
  Hang(spA, "R1", "P1", kBomDown, &spR1);
  // Without a window there is nothing to highlight in, and that is a success, so callers need not
  // ask for a window first.
  EXPECT_EQ(S_OK, spA->Highlight(1, 1));
  EXPECT_EQ(S_OK, spR1->Highlight(1, 1));
  EXPECT_EQ(S_OK, spR1->Preselect(1));
  // With a second child the relation no longer has one object to hand the highlight to. With 1 as
  // second argument the call is refused, even without a window. With 0 the relation itself is
  // meant and the number of children does not matter.
  Rep("P2", spR1, kBomDown);
  EXPECT_THAT(spR1->Highlight(1, 1), IsPreconditionFailure("DirectChildren.Size() == 1"));
  EXPECT_EQ(S_OK, spR1->Highlight(1, 0));
}

// Highlighting starts by emptying the preselection of the rep node's window; the highlight itself
// never fails the caller.
TEST_F(RepNodeTest, HighlightInAWindowEmptiesItsPreselection) {
  QKTIRepNode_var spA = Rep("A");
  CATFrmEditor* pEditor = new CATFrmEditor(nullptr);
  CATFrmWindow* pWindow = new CATFrmWindow(pEditor, "PDM");
  pEditor->Release();
  ASSERT_EQ(S_OK, spA->SetFrmWindowPtr(pWindow));
  CATPathElement* pPath = new CATPathElement(spA);
  pEditor->GetPSO()->AddElement(pPath);
  // The set keeps the path once it is added, so the test's own reference can go.
  pPath->Release();
  ASSERT_EQ(1, pEditor->GetPSO()->GetSize());
  // The 1 asks for emptying first. It is the preselection that must be empty afterwards, although
  // the call is for the highlight.
  EXPECT_EQ(S_OK, spA->Highlight(1, 0));
  EXPECT_EQ(0, pEditor->GetPSO()->GetSize());
  EXPECT_EQ(S_OK, spA->SetFrmWindowPtr(nullptr));
  pWindow->Release();
}

// The last object of the path the set holds at the index; nullptr when there is none.
CATBaseUnknown* PathEnd(const CATSO& iSet, int iIndex) {
  // Selection sets and paths are indexed from 0, unlike the lists of rep nodes. An entry that is
  // no path, or a path without objects, gives null instead of a bad access.
  CATPathElement* pPath = dynamic_cast<CATPathElement*>(iSet[iIndex]);
  if (pPath == nullptr || pPath->GetSize() == 0) return nullptr;
  return (*pPath)[pPath->GetSize() - 1];
}

// A rep node in a window puts its path into the editor's preselected or highlighted set; a
// relation rep node hands the highlight to its object when asked to; emptying first leaves only
// the newest path.
TEST_F(RepNodeTest, PreselectAndHighlightInAWindowPutTheRepNodesPathIntoTheEditorsSets) {
  QKTIRepNode_var spA = Rep("A");
  QKTIRepNode_var spR1;
  QKTIRepNode_var spP1 = Hang(spA, "R1", "P1", kBomDown, &spR1);
  CATFrmEditor* pEditor = new CATFrmEditor(nullptr);
  CATFrmWindow* pWindow = new CATFrmWindow(pEditor, "PDM");
  pEditor->Release();
  // All three share one window and so one pair of sets, which lets the rows below build on each
  // other.
  for (const QKTIRepNode_var& sp : {spA, spR1, spP1}) ASSERT_EQ(S_OK, sp->SetFrmWindowPtr(pWindow));
  enum Op { kPreselect, kHighlight };
  struct Row {
    const char* name;
    Op op;
    QKTIRepNode_var node;
    unsigned char emptyFirst, relationChildren;
    QKTIRepNode_var expectedEnd;  // the newest path of the set ends here
    int psoSize, hsoSize;
  };
  // The rows run in this order on the same sets, and each size depends on the rows before. The
  // preselection goes 1, 2, then 1 after emptying, and 0 from the first highlight on. The
  // highlighted set goes 1, 2 and back to 1. The fifth row hands the highlight to the object, so
  // its path ends at the wheel.
  const std::vector<Row> rows = {
      {"preselect the root", kPreselect, spA, 1, 0, spA, 1, 0},
      {"preselect a relation as well", kPreselect, spR1, 0, 0, spR1, 2, 0},
      {"preselect emptying first", kPreselect, spP1, 1, 0, spP1, 1, 0},
      {"highlight the root empties the preselection", kHighlight, spA, 1, 0, spA, 0, 1},
      {"highlight a relation's object", kHighlight, spR1, 0, 1, spP1, 0, 2},
      {"highlight the relation itself", kHighlight, spR1, 1, 0, spR1, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const HRESULT hr = row.op == kPreselect ? row.node->Preselect(row.emptyFirst)
                                            : row.node->Highlight(row.emptyFirst, row.relationChildren);
    ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
    EXPECT_EQ(row.psoSize, pEditor->GetPSO()->GetSize());
    EXPECT_EQ(row.hsoSize, pEditor->GetHSO()->GetSize());
    // The two sets have different types, and the casts to their common base let one reference
    // stand for either. The newest path is the last entry.
    const CATSO& set = row.op == kPreselect ? static_cast<const CATSO&>(*pEditor->GetPSO())
                                            : static_cast<const CATSO&>(*pEditor->GetHSO());
    CATBaseUnknown* pEnd = PathEnd(set, set.GetSize() - 1);
    ASSERT_NE(pEnd, nullptr);
    // The implementations are compared because the path and the handle may hold the same object
    // through different interface pointers.
    EXPECT_EQ(pEnd->GetImpl(), row.expectedEnd->GetImpl());
  }
  // All three rep nodes let go of the window before the test's reference to it is released.
  for (const QKTIRepNode_var& sp : {spA, spR1, spP1}) EXPECT_EQ(S_OK, sp->SetFrmWindowPtr(nullptr));
  pWindow->Release();
}

}  // namespace
