// The expand seam: which rep node an expand starts on, and the result-list hook filled by the
// recording double or left unfilled.
#include <gtest/gtest.h>

#include <string>

#include "CATCommand.h"
#include "CATIProgressTask.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTExpDlgRelExpandInfo.h"
#include "QKTExpandCmd.h"
#include "QKTExpandSeam.h"
#include "QKTGlobVarsUtil.h"
#include "QKTProcessTest.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaUtil.h"
#include "TSTSchema.h"
#include "TSTExpandSeam.h"
#include "TSTInterfaceStubs.h"
#include "TSTUserInterfaceHooks.h"

// A rep node known by its display string.
class TSTSeamRepNode : public CATBaseUnknown {
  CATDeclareClass
 public:
  std::string m_Name;
};
// The name lives on the implementation object and the extension holds no data of its own.
// GetImpl() leads back to that object, and the cast holds because the extension is declared for
// TSTSeamRepNode alone.
class TSTESeamRepNode : public TSTStubRepNode {
  CATDeclareClass
 public:
  HRESULT GetDisplayString(CATUnicodeString* pusText) override {
    *pusText = static_cast<TSTSeamRepNode*>(GetImpl())->m_Name.c_str();
    return S_OK;
  }
};
CATImplementClass(TSTSeamRepNode, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTESeamRepNode, DataExtension, CATBaseUnknown, TSTSeamRepNode)
CATImplementTIE(QKTIRepNode, TSTESeamRepNode)

namespace {

// Builds a node whose only remaining reference is the returned handler's. The object starts with
// the creation reference, the handler takes its own, and Release then gives up the first.
// Releasing before the handler exists would destroy the node.
QKTIRepNode_var MakeRepNode(const std::string& iName) {
  TSTSeamRepNode* p = new TSTSeamRepNode;
  p->m_Name = iName;
  QKTIRepNode_var sp(p);
  p->Release();
  return sp;
}

std::string Name(const QKTIRepNode_var& spIRepNode) {
  if (!spIRepNode) return "<none>";
  CATUnicodeString usText;
  EXPECT_EQ(spIRepNode->GetDisplayString(&usText), S_OK);
  return usText.ConvertToChar();
}

// The command's creation reference, given back at the end of the test.
struct CommandRef {
  explicit CommandRef(QKTExpandCmd* ipCmd) : p(ipCmd) {}
  ~CommandRef() {
    // The pointer may be null, because CreateExpandCmd answers nullptr when it gets no node.
    if (p) p->Release();
  }
  QKTExpandCmd* p;
};

class ExpandSeam : public QKTProcessTest {
 protected:
  TSTUserInterfaceHooksScope m_Hooks;
  QKTExpDlgRelExpandInfo m_Info;
};

// Explicit node, then a node the query dialog stored, then the selection; the stored node is
// taken by the command made after it and serves no later command.
TEST_F(ExpandSeam, StartNodeExplicitThenStoredThenSelected) {
  // An empty string in one of the three node columns means that no node of that kind exists. The
  // node is then left out or set to a null handler.
  struct Row {
    const char* name;
    const char* explicitNode;
    const char* storedNode;
    const char* selectedNode;
    const char* expected;
  };
  // The letters tell which source won: E explicit, S stored, P selected. In the first row all
  // three exist and E is expected; without E the stored S comes before P.
  const Row rows[] = {
      {"explicit wins over stored and selected", "E", "S", "P", "E"},
      {"stored wins over the selection", "", "S", "P", "S"},
      {"selected without stored node", "", "", "P", "P"},
      {"none", "", "", "", "<none>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both globals are written for each row, with a null handler where the row has no node, so
    // that nothing carries over from the row before.
    QKTGlobVarsUtil::SetExpandSourceRepNode(*row.storedNode ? MakeRepNode(row.storedNode) : QKTIRepNode_var());
    tstui::g_SelectedRepNode = *row.selectedNode ? MakeRepNode(row.selectedNode) : QKTIRepNode_var();
    CommandRef cmd(*row.explicitNode ? new QKTExpandCmd(m_Info, MakeRepNode(row.explicitNode), 0)
                                     : new QKTExpandCmd(&m_Info, 0));
    // The stored node is gone as soon as the command is constructed, before anyone asks for the
    // start node. This holds for the first row too, where the explicit node wins and S is taken
    // without being used.
    EXPECT_TRUE(!QKTGlobVarsUtil::GetExpandSourceRepNode());
    QKTIRepNode_var spStart;
    EXPECT_EQ(cmd.p->GetStartRepNode(&spStart), S_OK);
    EXPECT_EQ(Name(spStart), row.expected);
    // Made while the first command is still alive, without an explicit node. As the stored node
    // has been consumed, it must fall back to the selection: in the first two rows it starts on P
    // although the first command started on E or S.
    CommandRef later(new QKTExpandCmd(&m_Info, 0));
    QKTIRepNode_var spLater;
    EXPECT_EQ(later.p->GetStartRepNode(&spLater), S_OK);
    EXPECT_EQ(Name(spLater), *row.selectedNode ? row.selectedNode : "<none>");
  }
  // The global would otherwise keep a reference to the last selected node beyond this test.
  tstui::g_SelectedRepNode = NULL_var;
}

TEST_F(ExpandSeam, CreatorStartsOnTheGivenNodeWithItsOwnExpandInformation) {
  // Without a node there is nothing to start on, so the creator makes no command at all.
  EXPECT_EQ(QKTExpandSeam::CreateExpandCmd(m_Info, QKTIRepNode_var()), nullptr);
  // Allocated on the heap so that it can be deleted while the command is still in use. A command
  // that kept only the address would be left with a dangling pointer.
  QKTExpDlgRelExpandInfo* pInfo = new QKTExpDlgRelExpandInfo(nullptr, false, true, true);
  CommandRef cmd(QKTExpandSeam::CreateExpandCmd(*pInfo, MakeRepNode("N")));
  delete pInfo;  // the command holds its own copy
  ASSERT_NE(cmd.p, nullptr);
  // Creating the command only requests its activation; it has not run yet.
  EXPECT_TRUE(cmd.p->IsActivationPending());
  QKTIRepNode_var spStart;
  EXPECT_EQ(cmd.p->GetStartRepNode(&spStart), S_OK);
  EXPECT_EQ(Name(spStart), "N");
  // With a given node the selection must not even be asked for, which a comparison of names alone
  // would not show.
  EXPECT_EQ(tstui::g_SelectedRepNodeCalls, 0);
  // The double negation turns the handler into a bool: the command must answer for
  // CATIProgressTask.
  EXPECT_FALSE(!CATIProgressTask_var(cmd.p));
  // The host activates it at the end of the event; a diverting pre-Execute hook keeps the
  // expand itself out of this test.
  const QKTCmdPreExecuteHook previous = QKTCmd::SetPreExecuteHook([](QKTCmd*, unsigned char* obDiverted) -> HRESULT {
    *obDiverted = 1;
    return S_OK;
  });
  // The pending activation is delivered here, so the diverting hook has to be in place before this
  // call and may be removed only after it.
  CATCommand::ProcessEndOfEvent();
  QKTCmd::SetPreExecuteHook(previous);
  EXPECT_FALSE(cmd.p->IsActivationPending());
}

// Three cases in turn: the recording hook accepts the list, the same hook fails, and no hook is
// set at all.
TEST_F(ExpandSeam, ResultListThroughTheHookOrAnErrorNamingIt) {
  CATListValCATBaseUnknown_var nodes;
  nodes.Append(MakeRepNode("A-1"));
  nodes.Append(MakeRepNode("A-2"));
  {
    TSTExpandSeamScope seam;
    EXPECT_EQ(QKTExpandSeam::ShowResultList("Part", nodes, "T (uses)"), S_OK);
    // An assertion rather than an expectation, because the lines below read element 0.
    ASSERT_EQ(tstexpand::g_ShownLists.size(), 1u);
    EXPECT_EQ(tstexpand::g_ShownLists[0].className, "Part");
    EXPECT_EQ(tstexpand::g_ShownLists[0].title, "T (uses)");
    EXPECT_EQ(tstexpand::g_ShownLists[0].nodes, (std::vector<std::string>{"A-1", "A-2"}));
    // A failure returned by the hook must come out of ShowResultList as a failure and not be
    // swallowed.
    tstexpand::g_HookResult = E_FAIL;
    EXPECT_TRUE(FAILED(QKTExpandSeam::ShowResultList("Part", nodes, "T")));
  }
  // The library's own hook (the query-expand dialog) is back; emptied, the call fails.
  EXPECT_NE(QKTExpandSeam::GetResultListHook(), nullptr);
  // SetResultListHook hands back the hook it replaces. It is kept here because it has to be put
  // back at the end.
  const QKTExpandResultListHook own = QKTExpandSeam::SetResultListHook(nullptr);
  EXPECT_THAT(QKTExpandSeam::ShowResultList("Part", nodes, "T"),
              IsFailedCall("QKTExpandSeam result-list hook (not filled)"));
  // The hook is shared by the whole process, so leaving it empty would make later result lists
  // fail in other tests.
  QKTExpandSeam::SetResultListHook(own);
}

// The relation an expand sends: class, relationship of the direction, direction text, info, and
// for a right-to-left expand the relation's first left object class (none without left objects).
TEST_F(ExpandSeam, RelationInfoByDirection) {
  TempFolder folder;
  ASSERT_TRUE(folder.Ok());
  // The environment and the schema file are set up before the first schema lookup in the loop, so
  // that the relations come from this test's own schema.
  SetEnv("QKT_XMAP", folder.Path());
  ASSERT_TRUE(WriteTextFile(folder.File("schema.xml"), tst::TestSchema(tst::StdSchemaHead(), R"(
    <form name="Login"/>
    <relation name="PS" displayName="PS" icon="r.bmp" createAllowed="true" expandAllowed="true" info="bom">
      <leftToRightRelationship name="uses"/><rightToLeftRelationship name="used in"/>
      <leftObject name="Part"/><leftObject name="Assembly"/><rightObject name="Part"/></relation>
    <relation name="Free" displayName="F" icon="r.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="links"/><rightToLeftRelationship name="linked by"/></relation>
)")));
  SetEnv("QKT_SCHEMA_FILE", folder.File("schema.xml"));
  QKTGlobVarsUtil::SetPdmSystem("Aras");
  QKTGlobVarsUtil::SetPdmCustomization("Std");
  struct Row {
    const char* relation;
    bool leftToRight;
    const char* relationship;
    const char* direction;
    const char* expected;  // "<unset>": not written
    const char* info;
  };
  // PS has the left objects Part and Assembly, in this order. From right to left the first one,
  // Part, is expected; from left to right nothing is written. Free has no left objects and no info
  // attribute, so its class stays unset and its info is empty.
  const Row rows[] = {
      {"PS", true, "uses", "LEFT_TO_RIGHT", "<unset>", "bom"},
      {"PS", false, "used in", "RIGHT_TO_LEFT", "Part", "bom"},
      {"Free", false, "linked by", "RIGHT_TO_LEFT", "<unset>", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.relation) + (row.leftToRight ? " ->" : " <-"));
    QKTSchemaRelation* pRelation = nullptr;
    ASSERT_EQ(QKTSchemaUtil::GetSchemaRelationPtr(row.relation, &pRelation), S_OK);
    QKTExpDlgRelExpandInfo info(pRelation, row.leftToRight, false, false);
    CommandRef cmd(new QKTExpandCmd(&info, 0));
    // usExpected is filled beforehand with a marker. If the call leaves the parameter alone the
    // marker survives, which tells "not written" from "written as empty".
    CATUnicodeString usClass, usRelationship, usDirection, usExpected("<unset>"), usInfo;
    EXPECT_EQ(cmd.p->GetRelationInfo(&info, &usClass, &usRelationship, &usDirection, &usExpected, &usInfo), S_OK);
    EXPECT_EQ(usClass, CATUnicodeString(row.relation));
    EXPECT_EQ(usRelationship, CATUnicodeString(row.relationship));
    EXPECT_EQ(usDirection, CATUnicodeString(row.direction));
    EXPECT_EQ(usExpected, CATUnicodeString(row.expected));
    EXPECT_EQ(usInfo, CATUnicodeString(row.info));
  }
  // Default-constructed information carries no relation. The call must report that as a failed
  // precondition, even with all its outputs null.
  QKTExpDlgRelExpandInfo none;
  CommandRef cmd(new QKTExpandCmd(&none, 0));
  EXPECT_THAT(cmd.p->GetRelationInfo(&none, nullptr, nullptr, nullptr, nullptr, nullptr),
              IsPreconditionFailure("pSchemaRelation != NULL"));
}

}  // namespace
