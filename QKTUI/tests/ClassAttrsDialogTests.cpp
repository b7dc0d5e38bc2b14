// The class attributes dialog as it is built: the rows of its main frame, its buttons and title
// for each creation type, clipboard and refresh need; what it refuses; its forms filled from PDM
// nodes and from the clipboard; the embedded attributes of a relation.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "CATDlgCombo.h"
#include "CATDlgEditor.h"
#include "CATDlgFrame.h"
#include "CATDlgLabel.h"
#include "CATDlgPushButton.h"
#include "FormTestSupport.h"
#include "QKTCreateClassAttrsDialog.h"
#include "QKTDialogElementContainer.h"
#include "QKTFormAttrListCont.h"
#include "QKTIPdmNode.h"
#include "QKTUserInterfaceUtil.h"
#include "TSTGraphNodes.h"
#include "TSTPartPicker.h"
#include "TSTShownBoxes.h"
#include "TSTUserInterfaceHooks.h"

namespace {

// Each class serves one case. Part has all three forms, Formless has none, and Info has a form
// whose only field is for display. Doc is not listed among the part classes, and its Register form
// alone has the combo for the corresponding part. Changing a form here also changes the expected
// rows and callback counts below.
const char kBody[] = R"(
    <partClasses><partClassName name="Part" canHaveSubParts="false"/><partClassName name="Assembly" canHaveSubParts="true"/></partClasses>
    <object name="Part" displayName="Part" icon="p.bmp">
      <form name="Create"><formAttribute name="number" widgetType="SingleLineEditor" mode="update" required="true"/>
        <formAttribute name="title" widgetType="SingleLineEditor" mode="update"/>
        <formAttribute name="notes" widgetType="MultiLineEditor" mode="update"/></form>
      <form name="ContextCreate"><formAttribute name="title" widgetType="SingleLineEditor" mode="update"/></form>
      <form name="Register"><formAttribute name="title" widgetType="SingleLineEditor" mode="update"/></form>
    </object>
    <object name="Assembly" displayName="Assembly" icon="a.bmp">
      <form name="Create"><formAttribute name="number" widgetType="SingleLineEditor" mode="update"/></form>
    </object>
    <object name="Doc" displayName="Document" icon="d.bmp">
      <form name="Create"><formAttribute name="title" widgetType="SingleLineEditor" mode="update"/></form>
      <form name="ContextCreate"><formAttribute name="title" widgetType="SingleLineEditor" mode="update"/></form>
      <form name="Register"><formAttribute name="title" widgetType="SingleLineEditor" mode="update"/>
        <qktFormAttribute name="QktCorrespondingPart" widgetType="ComboBox" mode="update"/></form>
    </object>
    <object name="Info" displayName="Info" icon="i.bmp">
      <form name="Create"><formAttribute name="title" widgetType="SingleLineEditor" mode="output" displayOnly="true"/></form>
    </object>
    <object name="Formless" displayName="Formless" icon="f.bmp"/>
    <dataSource name="DSParts" type="ValueList"><value name="x"/></dataSource>
    <attribute name="number" displayName="Number" isPartNumber="true"/>
    <attribute name="title" displayName="Title"/>
    <attribute name="notes" displayName="Notes"/>
    <qktAttribute name="QktCorrespondingPart" displayName="Corresponding part" qktAttrInfo="CorrespondingPart" dataSource="DSParts"/>
)";

// The hook is a plain function pointer and can capture nothing, so the wanted answer is passed
// through this variable.
bool g_bRefreshFlag = false;
HRESULT RefreshFlag(QKTFormAttrListCont*, unsigned char* pbFlag) {
  *pbFlag = g_bRefreshFlag ? 1 : 0;
  return S_OK;
}
// Returns success without touching the output, so the caller's pointer stays as it was and no node
// counts as selected.
HRESULT SelectedRepNode(QKTIRepNode_var*) { return S_OK; }

class ClassAttrsDialogTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    UseSchema(kBody);
    // SetHooks returns the hooks it replaces, so setting empty ones is the way to read the current
    // ones. The copy then gets two replacements and is set again, which leaves every other hook
    // from the base class in force.
    QKTUserInterfaceHooks hooks = m_Previous = QKTUserInterfaceUtil::SetHooks(QKTUserInterfaceHooks());
    hooks.GetRefreshButtonFlag = &RefreshFlag;
    hooks.GetSelectedRepNode = &SelectedRepNode;
    QKTUserInterfaceUtil::SetHooks(hooks);
    g_bRefreshFlag = false;
  }
  void TearDown() override {
    // The hooks go back before the base class tears down, in the reverse order of SetUp.
    QKTUserInterfaceUtil::SetHooks(m_Previous);
    FormTest::TearDown();
  }

  // Creates and builds a dialog without relation objects. The caller must destroy it with
  // CATDialog::Destroy.
  QKTCreateClassAttrsDialog* Built(const char* iClass, QKTCreationType iType) {
    QKTCreateClassAttrsDialog* pDialog =
        new QKTCreateClassAttrsDialog(iClass, iType, QKTIRepNode_var(), QKTIRepNode_var(), nullptr);
    pDialog->Build();
    return pDialog;
  }
  static CATDialog* Child(CATDialog* ipParent, const char* iName) {
    // Looks at direct children only. An empty parent gives nullptr, so calls can be nested without
    // a check at each level.
    for (int i = 0; ipParent && i < ipParent->GetChildCount(); i++)
      if (ipParent->GetChild(i)->GetName() == CATString(iName)) return ipParent->GetChild(i);
    return nullptr;
  }
  // The main frame's rows: "row name" for each widget, "(hidden)" when hidden, the form as "form",
  // labels by their names, the buttons frame with its buttons "name@column 'text'".
  static std::vector<std::string> Rows(QKTCreateClassAttrsDialog* ipDialog) {
    std::vector<std::string> rows;
    // Without a main frame the list stays empty, and the comparison with the expected rows fails
    // instead of the test crashing.
    CATDialog* pMain = Child(ipDialog, "QKTCreateDialogMainFrame");
    for (int i = 0; pMain && i < pMain->GetChildCount(); i++) {
      CATDialog* pWidget = pMain->GetChild(i);
      std::string row = std::to_string(pWidget->GetGridConstraints().row) + " ";
      // The form is recognised first and shown as one word, so its many fields do not appear. What
      // is neither form nor label falls to the last branch, which also lists its children.
      if (dynamic_cast<QKTFormAttrListCont*>(pWidget)) {
        row += "form";
      } else if (dynamic_cast<CATDlgLabel*>(pWidget)) {
        row += "'" + std::string(pWidget->GetName().CastToCharPtr()) + "'";
      } else {
        row += pWidget->GetName().CastToCharPtr();
        for (int b = 0; b < pWidget->GetChildCount(); b++) {
          CATDialog* pButton = pWidget->GetChild(b);
          row += " " + std::string(pButton->GetName().CastToCharPtr()) + "@" +
                 std::to_string(pButton->GetGridConstraints().column) + " '" + pButton->GetTitle().StdString() + "'";
        }
      }
      // Hidden widgets are listed too, because they still take up a row in the grid.
      if (pWidget->GetVisibility() == CATDlgHide) row += " (hidden)";
      rows.push_back(row);
    }
    return rows;
  }

  QKTUserInterfaceHooks m_Previous;
};

struct LayoutRow {
  const char* name;
  const char* cls;
  QKTCreationType type;
  bool clipboard;
  bool refresh;
  std::vector<std::string> rows;
};

TEST_F(ClassAttrsDialogTest, EachCreationTypeGetsItsFormAndTheButtonsItsClipboardAndRefreshCallFor) {
  // The four rows that each dialog in this test has; further rows follow only when there is a
  // button to show.
  const std::vector<std::string> plain = {"0 'CreateLabel'", "1 'empty' (hidden)", "2 form", "3 'empty' (hidden)"};
  // With both buttons the insert button takes column 0 and the refresh button column 1.
  const std::string both = "4 QKTButtonsFrame InsertFromClipButton@0 'Insert from clipboard' RefreshButton@1 ' Refresh  '";
  // The insert button needs a filled clipboard, but that alone is not enough: a plain create of
  // Doc, which is no part class, does not get it, while its context create and register do. When
  // only refresh is wanted, that button moves up to column 0 and leaves no gap.
  const LayoutRow rows[] = {
      {"create, nothing to offer", "Part", CREATE_OBJECT, false, false, plain},
      {"create of a part class, clipboard and refresh", "Part", CREATE_OBJECT, true, true,
       {plain[0], plain[1], plain[2], plain[3], both, "5 '  ' (hidden)"}},
      {"create of a part class, refresh only: column 0", "Part", CREATE_OBJECT, false, true,
       {plain[0], plain[1], plain[2], plain[3], "4 QKTButtonsFrame RefreshButton@0 ' Refresh  '", "5 '  ' (hidden)"}},
      {"create of another class: no insert", "Doc", CREATE_OBJECT, true, false,
       {plain[0], plain[1], plain[2], plain[3]}},
      {"context create of another class: insert", "Doc", CONTEXT_CREATE_OBJECT, true, false,
       {plain[0], plain[1], plain[2], plain[3],
        "4 QKTButtonsFrame InsertFromClipButton@0 'Insert from clipboard'", "5 '  ' (hidden)"}},
      {"register of another class: insert", "Doc", REGISTER_OBJECT, true, false,
       {plain[0], plain[1], plain[2], plain[3],
        "4 QKTButtonsFrame InsertFromClipButton@0 'Insert from clipboard'", "5 '  ' (hidden)"}},
  };
  for (const LayoutRow& row : rows) {
    SCOPED_TRACE(row.name);
    g_bRefreshFlag = row.refresh;
    // The clipboard is global and keeps its node from row to row, so it is emptied explicitly when
    // a row wants none. It must be set before the dialog is built, because the building decides on
    // the buttons.
    QKTGlobVarsUtil::SetClipboardPdmNode(row.clipboard ? QKTIPdmNode_var(TSTGraphObj::Create("C1", "Part"))
                                                       : QKTIPdmNode_var());
    QKTCreateClassAttrsDialog* pDialog = Built(row.cls, row.type);
    EXPECT_EQ(Rows(pDialog), row.rows);
    EXPECT_EQ(pDialog->GetTitle().StdString(), "Create");
    EXPECT_FALSE(pDialog->IsDestructionRequested());
    EXPECT_TRUE(TSTShownBoxTitles().empty());
    // OK, Apply, Cancel, Close, the close box, one per button shown, and the combo of the
    // corresponding part that the register form has.
    EXPECT_EQ(pDialog->GetAnalyseNotificationCBCount(), 5 + (row.refresh ? 1 : 0) +
                                                            (row.clipboard && row.rows.size() > 4 ? 1 : 0) +
                                                            (row.type == REGISTER_OBJECT ? 1 : 0));
    CATDialog::Destroy(pDialog);
  }
}

TEST_F(ClassAttrsDialogTest, AClassOrFormTheSchemaLacksEndsTheDialogWithOneBox) {
  CATDialogDriver::SetMode(CATDialogDriver::Default);
  // Ghost is no object of the schema at all, while Formless is one but has no form. Both must end
  // the same way.
  for (const char* cls : {"Ghost", "Formless"}) {
    SCOPED_TRACE(cls);
    CATDialogDriver::Reset();
    QKTCreateClassAttrsDialog* pDialog = Built(cls, CREATE_OBJECT);
    // The dialog only asks for its destruction and still exists, so it can be questioned here and
    // has to be destroyed by the test.
    EXPECT_TRUE(pDialog->IsDestructionRequested());
    EXPECT_EQ(pDialog->GetFormAttrListCont(), nullptr);
    CATDialog::Destroy(pDialog);
  }
}

TEST_F(ClassAttrsDialogTest, ARelationNeedsBothObjectsAndTheInstance) {
  const QKTIRepNode_var none;
  CATIProduct_var spProduct;
  bool bThrew = false;
  try {
    // The check sits in the constructor, so the dialog never comes into being and there is nothing
    // to destroy.
    QKTCreateClassAttrsDialog dialog("Part", CREATE_RELATION, none, none, &spProduct);
  } catch (CATError* pError) {
    bThrew = true;
    EXPECT_EQ(std::string(pError->GetMsgId()), "NoInterfaceERR_1002");
  }
  // Without this flag the test would also pass if nothing were thrown, because the check of the
  // message stands inside the catch block.
  EXPECT_TRUE(bThrew);
  // The other types ignore the objects.
  QKTCreateClassAttrsDialog dialog("Part", CREATE_OBJECT, none, none, nullptr);
  EXPECT_EQ(dialog.GetCreationType(), CREATE_OBJECT);
}

TEST_F(ClassAttrsDialogTest, OnlyAFormWithEditableFieldsHasAttributes) {
  struct Row {
    const char* cls;
    bool has;
  } rows[] = {{"Part", true}, {"Info", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cls);
    QKTCreateClassAttrsDialog* pDialog = Built(row.cls, CREATE_OBJECT);
    // The flag starts with the opposite of the expected answer, so a call that returns S_OK
    // without setting it is noticed.
    unsigned char bHas = !row.has;
    EXPECT_EQ(pDialog->HasAttributes(&bHas), S_OK);
    EXPECT_EQ(bHas != 0, row.has);
    CATDialog::Destroy(pDialog);
  }
  // The form comes into being in Build. Before that the question has no answer and fails as a
  // broken precondition, rather than reporting "no attributes".
  QKTCreateClassAttrsDialog unbuilt("Part", CREATE_OBJECT, QKTIRepNode_var(), QKTIRepNode_var(), nullptr);
  unsigned char bHas = 0;
  EXPECT_THAT(unbuilt.HasAttributes(&bHas), IsPreconditionFailure("m_pFormAttrListCont != NULL"));
}

TEST_F(ClassAttrsDialogTest, OnlyNamesWithAnEmbeddedAttributeAreReplaced) {
  // The list below holds pointers to these two local objects, so they have to live as long as it
  // is used.
  QKTAttributeValuesContainer plain, embedded;
  ASSERT_EQ(embedded.SetEmbeddedInformation("Owner", "OwnerName"), S_OK);
  CATListPtrQKTAttributeValuesContainer values;
  values.Append(&plain);
  values.Append(&embedded);
  CATListValCATUnicodeString names;
  names.Append("a");
  names.Append("b");
  QKTCreateClassAttrsDialog dialog("Part", CREATE_OBJECT, QKTIRepNode_var(), QKTIRepNode_var(), nullptr);
  // Names and values are matched by position: "a" belongs to the container without embedded
  // information and stays, while "b" belongs to the second one and becomes "OwnerName".
  EXPECT_EQ(dialog.CheckForEmbeddedAttributes(values, &names), S_OK);
  EXPECT_EQ(names[1].StdString(), "a");
  EXPECT_EQ(names[2].StdString(), "OwnerName");
  // Now one name stands against two values. Matching by position needs lists of equal length, so
  // the call must refuse.
  names.RemovePosition(2);
  EXPECT_THAT(dialog.CheckForEmbeddedAttributes(values, &names),
              IsPreconditionFailure("pAttrNameList->Size() == AttrValuesList.Size()"));
}

// A node with a single text, a simple list, an attribute of another kind and none for "number":
// the fields it names take its values, the others keep theirs.
TEST_F(ClassAttrsDialogTest, ANodeFillsTheFieldsItHasValuesFor) {
  QKTCreateClassAttrsDialog* pDialog = Built("Part", CREATE_OBJECT);
  QKTFormAttrListCont* pForm = pDialog->GetFormAttrListCont();
  ASSERT_NE(pForm, nullptr);
  CATListValCATUnicodeString names, values;
  // The number is filled beforehand because the node will have no value for it; that way an
  // overwritten field can be told from an untouched one.
  names.Append("number");
  values.Append("typed");
  ASSERT_EQ(pForm->SetDialogAttributeValues(names, values), S_OK);

  CATBaseUnknown_var spObj = TSTGraphObj::Create("K1", "Part");
  // The interface pointer does not reach the test object's own state, hence the cast down to the
  // concrete class.
  TSTGraphObj* pObj = dynamic_cast<TSTGraphObj*>(static_cast<CATBaseUnknown*>(spObj));
  ASSERT_NE(pObj, nullptr);
  // The ampersand and the quotes show that the text reaches the field unchanged, without XML
  // escapes.
  pObj->m_State.strings["title"] = "A & \"B\"";
  EXPECT_EQ(pDialog->UpdateFromPdmNodes(QKTIPdmNode_var(spObj), QKTIPdmNode_var()), S_OK);
  CATListValCATUnicodeString readNames, readValues;
  ASSERT_EQ(pForm->GetDialogAttributeValues(&readNames, &readValues), S_OK);
  // The form reports all three of its fields, filled or not, in the order of the schema: number,
  // title, notes.
  ASSERT_EQ(readNames.Size(), 3);
  EXPECT_EQ(readValues[1].StdString(), "typed");
  EXPECT_EQ(readValues[2].StdString(), "A & \"B\"");

  // Two empty nodes change nothing; a part node without a part form fails.
  EXPECT_EQ(pDialog->UpdateFromPdmNodes(QKTIPdmNode_var(), QKTIPdmNode_var()), S_OK);
  // The second argument is the node for the part form. This dialog was built with the class form
  // alone, so a node there has no form to go to.
  EXPECT_THAT(pDialog->UpdateFromPdmNodes(QKTIPdmNode_var(), QKTIPdmNode_var(spObj)),
              IsPreconditionFailure("pFormAttrListCont != NULL"));
  CATDialog::Destroy(pDialog);
}

// The insert button fills the class form of a create dialog and of a dialog that has only the
// class form; a clipboard emptied meanwhile does nothing.
TEST_F(ClassAttrsDialogTest, TheInsertButtonFillsTheClassFormFromTheClipboard) {
  struct Row {
    const char* cls;
    // The node on the clipboard is a Part in all three cases, although two of the dialogs are for
    // Doc. The title still arrives, because both forms have an attribute of that name.
    QKTCreationType type;
  } rows[] = {{"Part", CREATE_OBJECT}, {"Doc", CONTEXT_CREATE_OBJECT}, {"Doc", REGISTER_OBJECT}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    CATBaseUnknown_var spObj = TSTGraphObj::Create("K1", "Part");
    dynamic_cast<TSTGraphObj*>(static_cast<CATBaseUnknown*>(spObj))->m_State.strings["title"] = "from clipboard";
    // This has to come before Built: with an empty clipboard the dialog would have no insert
    // button to press.
    QKTGlobVarsUtil::SetClipboardPdmNode(QKTIPdmNode_var(spObj));
    QKTCreateClassAttrsDialog* pDialog = Built(row.cls, row.type);
    CATDlgPushButton* pInsert =
        dynamic_cast<CATDlgPushButton*>(Child(Child(Child(pDialog, "QKTCreateDialogMainFrame"), "QKTButtonsFrame"),
                                              "InsertFromClipButton"));
    ASSERT_NE(pInsert, nullptr);
    QKTDialogElementContainer* pTitle = nullptr;
    // The element belongs to the form, so the pointer is good only until the dialog is destroyed.
    ASSERT_EQ(pDialog->GetFormAttrListCont()->GetSingleValueDialogElementPtr("title", &pTitle), S_OK);
    pInsert->Press();
    EXPECT_EQ(pTitle->GetValue().StdString(), "from clipboard");
    EXPECT_FALSE(pDialog->IsDestructionRequested());

    // The button is still there, since it was made when the dialog was built. Pressing it
    // therefore has to cope with a clipboard that has become empty.
    QKTGlobVarsUtil::SetClipboardPdmNode(QKTIPdmNode_var());
    // A new value replaces the one inserted before, so the last check can tell "left alone" from
    // "filled again".
    ASSERT_EQ(pTitle->SetValue("typed", TRUE), S_OK);
    pInsert->Press();
    EXPECT_EQ(pTitle->GetValue().StdString(), "typed");
    // An empty clipboard is no error for the user, so no message box may appear either.
    EXPECT_TRUE(TSTShownBoxTitles().empty());
    CATDialog::Destroy(pDialog);
  }
}

}  // namespace
