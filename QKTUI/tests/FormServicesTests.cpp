// The services around a built form: its values as request parameters, the checks of single
// values (length in characters, file-name characters), the refresh-button flag, prefilling an
// element from a PDM node, the remembered dialogs; and whether a PDM object is used as a part
// in a structure, on a PDM graph merged from responses.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CATDlgEditor.h"
#include "CATIDOMDocument.h"
#include "FormTestSupport.h"
#include "QKTAttributeValuesContainer.h"
#include "QKTDialogElementContainer.h"
#include "QKTFormAttrListCont.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNodeCont.h"
#include "QKTTestSupport.h"
#include "QKTUpdatePdmMgr.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTXmlUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphResponses.h"
#include "TSTInterfaceStubs.h"
#include "TSTPdmSession.h"
#include "TSTShownBoxes.h"

namespace {

const char* const kServiceForms = R"(
    <attribute name="Name" isFileName="true"/><attribute name="Title"/><attribute name="Flag"/>
    <attribute name="Tags"/><attribute name="Pairs"/><attribute name="Shown"/>
    <dataSource name="DSB" type="BooleanValueList">
      <value name="yes" booleanValue="true"/><value name="no" booleanValue="false"/>
    </dataSource>
    <form name="F">
      <formAttribute name="Shown" widgetType="SingleLineEditor" displayOnly="true"/>
      <formAttribute name="Name" widgetType="SingleLineEditor" mode="update" allowedLength="5"/>
      <formAttribute name="Sep" widgetType="HorizontalLineSeparator"/>
      <formAttribute name="Flag" widgetType="ComboBox" mode="update" dataSource="DSB"/>
      <formAttribute name="Tags" widgetType="MultiLineEditor" mode="update" embeddedObjAttr="obj" embeddedAttribute="tags"/>
      <formAttribute name="Pairs" widgetType="NameValueList" mode="update"/>
      <formAttribute name="Title" widgetType="SingleLineEditor" mode="update" allowedLength="3"/>
    </form>
    <form name="Required">
      <formAttribute name="Name" widgetType="SingleLineEditor" mode="update"/>
      <formAttribute name="Title" widgetType="SingleLineEditor" mode="update" required="true"/>
    </form>
    <form name="Ghost">
      <formAttribute name="Ghost" widgetType="SingleLineEditor" mode="update"/>
    </form>
)";

class FormServicesTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    CATDialogDriver::SetMode(CATDialogDriver::Default);
    UseSchema(kServiceForms);
  }
  QKTFormAttrListCont* Build(const char* iForm) {
    QKTFormAttrListCont* pCont = new QKTFormAttrListCont(m_pDialog, Form(iForm), CATBaseUnknown_var());
    pCont->Build();
    return pCont;
  }
  static QKTDialogElementContainer* Field(QKTFormAttrListCont* pCont, const char* iName) {
    QKTDialogElementContainer* pField = nullptr;
    EXPECT_EQ(pCont->GetSingleValueDialogElementPtr(iName, &pField), S_OK) << iName;
    return pField;
  }
  static void Type(QKTFormAttrListCont* pCont, const char* iName, const char* iText) {
    QKTDialogElementContainer* pField = Field(pCont, iName);
    CATDlgEditor* pEditor = pField ? dynamic_cast<CATDlgEditor*>(pField->GetDialogElement()) : nullptr;
    ASSERT_NE(pEditor, nullptr) << iName;
    pEditor->SetText(iText, 0);
  }
  // The message ids of the boxes shown since the last call.
  static std::vector<std::string> TakeBoxes() {
    std::vector<std::string> titles = TSTShownBoxTitles();
    CATDialogDriver::Reset();
    return titles;
  }
};

// A container as text: the kind flags, the value or lists, the embedded names.
std::string Describe(const CATUnicodeString& iName, QKTAttributeValuesContainer* pValue) {
  std::string text = iName.StdString() + ":";
  unsigned char bBoolean = 0;
  if (pValue->IsSingleAttributeValue(&bBoolean)) {
    CATUnicodeString usValue;
    EXPECT_EQ(pValue->GetAttributeValue(&usValue), S_OK);
    text += std::string("single") + (bBoolean ? "(boolean)" : "") + "=" + usValue.StdString();
  }
  if (pValue->IsAttributeValueSet()) text += "set";
  if (pValue->IsAttributeNameValueSet()) text += "names";
  CATUnicodeString usObj, usAttr;
  EXPECT_EQ(pValue->GetEmbeddedInformation(&usObj, &usAttr), S_OK);
  if (usObj != "") text += " in " + usObj.StdString() + "." + usAttr.StdString();
  return text;
}

}  // namespace

// The form's values as request parameters: one name and one container per element with a
// value, in form order, appended to what the lists held; display-only and kind-less elements
// give nothing.
TEST_F(FormServicesTest, ValueElementsBecomeRequestParameters) {
  QKTFormAttrListCont* pCont = Build("F");
  Type(pCont, "Name", "bolt");
  CATListValCATUnicodeString Names;
  Names.Append("kept");
  CATListPtrQKTAttributeValuesContainer Values;
  Values.Append(new QKTAttributeValuesContainer());
  unsigned char bFilled = 0;
  CATListPtrQKTDialogElementContainer Elements;
  CATUnicodeString usMissing;
  HRESULT hr = QKTUserInterfaceUtil::GetAllDialogContainerAttributes(pCont, &Names, &Values, &bFilled, &Elements,
                                                                     &usMissing);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_TRUE(bFilled);
  ASSERT_EQ(Names.Size(), Values.Size());
  std::vector<std::string> got;
  for (int i = 1; i <= Names.Size(); i++) got.push_back(i == 1 ? Names[i].StdString() : Describe(Names[i], Values[i]));
  EXPECT_EQ(got, (std::vector<std::string>{"kept", "Name:single=bolt", "Flag:single(boolean)=", "Tags:set in obj.tags",
                                           "Pairs:names", "Title:single="}));
  EXPECT_GT(Elements.Size(), 0);
  for (int i = 1; i <= Values.Size(); i++) delete Values[i];

  EXPECT_THAT(QKTUserInterfaceUtil::GetAllDialogContainerAttributes(NULL, &Names, &Values, &bFilled, NULL, NULL),
              IsPreconditionFailure("pFormAttrListCont != NULL"));
  EXPECT_THAT(QKTUserInterfaceUtil::GetAllDialogContainerAttributes(pCont, &Names, &Values, NULL, NULL, NULL),
              IsPreconditionFailure("pbRequiredAttrsFilled != NULL"));
}

// A required value missing: the flag is FALSE, the display name of the element comes back and
// nothing is appended.
TEST_F(FormServicesTest, AMissingRequiredValueAppendsNothing) {
  QKTFormAttrListCont* pCont = Build("Required");
  Type(pCont, "Name", "bolt");
  CATListValCATUnicodeString Names;
  CATListPtrQKTAttributeValuesContainer Values;
  unsigned char bFilled = 1;
  CATUnicodeString usMissing;
  ASSERT_EQ(QKTUserInterfaceUtil::GetAllDialogContainerAttributes(pCont, &Names, &Values, &bFilled, NULL, &usMissing),
            S_OK);
  EXPECT_FALSE(bFilled);
  EXPECT_NE(usMissing.StdString().find("Title"), std::string::npos) << usMissing.StdString();
  EXPECT_EQ(Names.Size(), 0);
  EXPECT_EQ(Values.Size(), 0);
}

// The checks of single values: control characters, the allowed length in characters, then
// file-name characters; the first violation is shown and ends the check.
TEST_F(FormServicesTest, SingleValuesAreCheckedForLengthAndFileNameCharacters) {
  struct Case {
    const char* name;
    const char* fileName;  // Name: a file name, at most 5 characters
    const char* title;     // Title: no file name, at most 3 characters
    bool pass;
    std::vector<std::string> boxes;
  };
  const std::string kTooLong = "Error 1140", kInvalid = "Warning 1039", kControl = "Warning 1956";
  const Case cases[] = {
      {"at the limit", "abcde", "abc", true, {}},
      {"one character over", "abcdef", "", false, {kTooLong}},
      {"characters, not bytes", "\xC3\xA4""bcd", "", false, {kInvalid}},
      {"five letters of two bytes are five characters", "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4", "", false,
       {kInvalid}},
      {"a star in a file name", "a*b", "", false, {kInvalid}},
      {"a star elsewhere", "ab", "a*b", true, {}},
      {"too long and invalid: the length only", "a*bcdef", "", false, {kTooLong}},
      {"a later element too long", "ab", "abcd", false, {kTooLong}},
      {"empty values", "", "", true, {}},
      // A control character, in any field, is refused before its value goes anywhere; tab, line
      // feed and carriage return are text.
      {"a control character", "ab", "a\x01", false, {kControl}},
      {"a bell in a file name", "a\x07", "", false, {kControl}},
      {"a delete character", "ab", "\x7f", false, {kControl}},
      {"a tab", "ab", "a\tb", true, {}},
  };
  QKTFormAttrListCont* pCont = Build("F");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Type(pCont, "Name", c.fileName);
    Type(pCont, "Title", c.title);
    unsigned char bFilled = 0;
    CATListPtrQKTDialogElementContainer Elements;
    ASSERT_EQ(pCont->GetAllDialogAttributes(&Elements, &bFilled, NULL), S_OK);  // reads the widgets
    TakeBoxes();
    unsigned char bPass = !c.pass;
    const HRESULT hr = QKTUserInterfaceUtil::CheckAttributeValues(pCont, &bPass);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(bPass != 0, c.pass);
    EXPECT_EQ(TakeBoxes(), c.boxes);
  }
  // Without a limit of the form, a file name is held to what a file system holds: 255 bytes.
  Field(pCont, "Name")->SetVisibleAndAllowedLength(15, 0);
  for (const auto& [length, boxes] : {std::pair<size_t, std::vector<std::string>>{255, {}},
                                      std::pair<size_t, std::vector<std::string>>{256, {"Warning 1957"}}}) {
    SCOPED_TRACE(length);
    Type(pCont, "Name", std::string(length, 'n').c_str());
    Type(pCont, "Title", "");
    unsigned char bFilled = 0, bPass = 0;
    CATListPtrQKTDialogElementContainer Elements;
    ASSERT_EQ(pCont->GetAllDialogAttributes(&Elements, &bFilled, NULL), S_OK);
    TakeBoxes();
    ASSERT_EQ(QKTUserInterfaceUtil::CheckAttributeValues(pCont, &bPass), S_OK);
    EXPECT_EQ(bPass != 0, boxes.empty());
    EXPECT_EQ(TakeBoxes(), boxes);
  }
  Field(pCont, "Name")->SetVisibleAndAllowedLength(15, 5);
  // The length message names the element, the value and the limit.
  Type(pCont, "Name", "abcdef");
  CATListPtrQKTDialogElementContainer Elements;
  unsigned char bFilled = 0, bPass = 1;
  ASSERT_EQ(pCont->GetAllDialogAttributes(&Elements, &bFilled, NULL), S_OK);
  CATDialogDriver::Reset();
  ASSERT_EQ(QKTUserInterfaceUtil::CheckAttributeValues(pCont, &bPass), S_OK);
  const std::vector<std::string> messages = BoxMessages();
  ASSERT_EQ(messages.size(), 1u);
  for (const char* part : {"abcdef", "5"}) EXPECT_NE(messages[0].find(part), std::string::npos) << part;
}

// No limit for 0 or less; an attribute unknown to the schema fails the check; a NULL form too.
TEST_F(FormServicesTest, CheckLimitsAndFailures) {
  QKTFormAttrListCont* pUnlimited = Build("Required");
  Type(pUnlimited, "Title", "a rather long title without any limit");
  CATListPtrQKTDialogElementContainer Elements;
  unsigned char bFilled = 0, bPass = 0;
  ASSERT_EQ(pUnlimited->GetAllDialogAttributes(&Elements, &bFilled, NULL), S_OK);
  for (int limit : {0, -1}) {
    SCOPED_TRACE(limit);
    Field(pUnlimited, "Title")->SetVisibleAndAllowedLength(15, limit);
    bPass = 0;
    ASSERT_EQ(QKTUserInterfaceUtil::CheckAttributeValues(pUnlimited, &bPass), S_OK);
    EXPECT_TRUE(bPass);
  }

  QKTFormAttrListCont* pGhost = Build("Ghost");
  EXPECT_THAT(QKTUserInterfaceUtil::CheckAttributeValues(pGhost, &bPass), IsFailedCall("pSchemata->GetAttributePtr"));
  EXPECT_THAT(QKTUserInterfaceUtil::CheckAttributeValues(NULL, &bPass), IsPreconditionFailure("pFormAttrListCont"));
  EXPECT_TRUE(TakeBoxes().empty());
}

// The refresh button: only a form with an element that points to a data source (another
// element's values depend on it) needs one; having a data source is not enough.
TEST_F(FormServicesTest, RefreshButtonOnlyForDataSourcePointers) {
  QKTFormAttrListCont* pPointing = Build("F");
  Field(pPointing, "Title")->SetPointsToDataSource();
  QKTFormAttrListCont* pUnbuilt = new QKTFormAttrListCont(m_pDialog, Form("F"), CATBaseUnknown_var());
  struct Case {
    const char* name;
    QKTFormAttrListCont* form;
    bool flag;
  };
  const Case cases[] = {{"no form", nullptr, false},
                        {"a form whose frame was not built", pUnbuilt, false},
                        {"no pointers", Build("F"), false},
                        {"an element points to a data source", pPointing, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned char bFlag = !c.flag;
    EXPECT_EQ(QKTUserInterfaceUtil::GetRefreshButtonFlag(c.form, &bFlag), S_OK);
    EXPECT_EQ(bFlag != 0, c.flag);
  }
}

// The attributes of a PDM node for prefilling: "Title" only.
class TSTFormPdm : public CATBaseUnknown {
  CATDeclareClass
};
CATImplementClass(TSTFormPdm, Implementation, CATBaseUnknown, CATNull)
class TSTFormPdmNode : public TSTStubPdmNode {
  CATDeclareClass
};
CATImplementClass(TSTFormPdmNode, DataExtension, CATBaseUnknown, TSTFormPdm)
CATImplementTIE(QKTIPdmNode, TSTFormPdmNode)
class TSTFormPdmAttributes : public TSTStubNodeAttributes {
  CATDeclareClass
 public:
  HRESULT AttributeIsDefined(const CATUnicodeString& iusAttrName, unsigned char* pbDefined) override {
    *pbDefined = iusAttrName == "Title";
    return S_OK;
  }
  HRESULT GetStringAttributeValue(const CATUnicodeString& iusAttrName, CATUnicodeString* pusValue, unsigned char,
                                  unsigned char) override {
    if (iusAttrName != "Title") return E_FAIL;
    *pusValue = "Bolt M8";
    return S_OK;
  }
};
CATImplementClass(TSTFormPdmAttributes, DataExtension, CATBaseUnknown, TSTFormPdm)
CATImplementTIE(QKTINodeAttributes, TSTFormPdmAttributes)

// Prefilling from a PDM node: the element's value (not its widget) takes the attribute; with
// the only-if-defined flag an attribute the node lacks leaves the element as it was.
TEST_F(FormServicesTest, ElementsArePrefilledFromThePdmNode) {
  QKTFormAttrListCont* pCont = Build("Required");
  TSTFormPdm* pPdm = new TSTFormPdm();
  QKTIPdmNode_var spPdm(pPdm);
  pPdm->Release();
  QKTDialogElementContainer* pTitle = Field(pCont, "Title");
  QKTDialogElementContainer* pName = Field(pCont, "Name");
  ASSERT_TRUE(pTitle && pName);
  ASSERT_EQ(pName->SetValue("kept", FALSE), S_OK);
  EXPECT_EQ(QKTUserInterfaceUtil::GetAttributeValueFromPdmNode(pTitle, spPdm, TRUE), S_OK);
  EXPECT_EQ(pTitle->GetValue(), "Bolt M8");
  EXPECT_EQ(dynamic_cast<CATDlgEditor*>(pTitle->GetDialogElement())->GetText(), "");
  EXPECT_EQ(QKTUserInterfaceUtil::GetAttributeValueFromPdmNode(pName, spPdm, TRUE), S_OK);
  EXPECT_EQ(pName->GetValue(), "kept");
  EXPECT_TRUE(FAILED(QKTUserInterfaceUtil::GetAttributeValueFromPdmNode(pName, spPdm, FALSE)));
  EXPECT_EQ(pName->GetValue(), "kept");
  EXPECT_THAT(QKTUserInterfaceUtil::GetAttributeValueFromPdmNode(NULL, spPdm, TRUE),
              IsPreconditionFailure("pDialogElementContainer != NULL"));
}

TEST_F(FormServicesTest, RememberedDialogsAreForgottenOnReset) {
  QKTUpdateParamsDialog* pUpdate = reinterpret_cast<QKTUpdateParamsDialog*>(this);
  QKTQueryDialog* pQuery = reinterpret_cast<QKTQueryDialog*>(m_pDialog);
  QKTUserInterfaceUtil::SetUpdateParamsDialogPtr(pUpdate);
  QKTUserInterfaceUtil::SetQueryDialog(pQuery);
  QKTUpdateParamsDialog* pGotUpdate = nullptr;
  QKTQueryDialog* pGotQuery = nullptr;
  QKTUserInterfaceUtil::GetUpdateParamsDialog(&pGotUpdate);
  QKTUserInterfaceUtil::GetQueryDialog(&pGotQuery);
  EXPECT_EQ(pGotUpdate, pUpdate);
  EXPECT_EQ(pGotQuery, pQuery);
  QKTUserInterfaceUtil::GetUpdateParamsDialog(NULL);  // ignored
  QKTUserInterfaceUtil::SetQueryDialog(NULL);
  QKTUserInterfaceUtil::GetQueryDialog(&pGotQuery);
  EXPECT_EQ(pGotQuery, nullptr);
  ResetProcessState();
  QKTUserInterfaceUtil::GetUpdateParamsDialog(&pGotUpdate);
  EXPECT_EQ(pGotUpdate, nullptr);
}

namespace {

// A PDM graph: parts A, B, C, D; A uses B (part-to-part), C describes D through another relation
// class, and E uses... nothing.
class UsedInStructureTest : public QKTProcessTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Folder.Ok());
    SetEnv("QKT_XMAP", m_Folder.Path());
    const std::string schema = m_Folder.File("schema.xml");
    ASSERT_TRUE(WriteTextFile(schema, tst::TestSchema(tst::StdSchemaHead(), R"(
      <form name="Login"/>
      <object name="Part" displayName="Part" icon="part.bmp"/>
      <object name="Model" displayName="Model" icon="model.bmp"/>
      <relation name="PartStruct" displayName="PS" icon="ps.bmp" createAllowed="true" expandAllowed="true">
        <leftObject name="Part"/><rightObject name="Part"/>
      </relation>
      <relation name="PartDoc" displayName="PD" icon="pd.bmp" createAllowed="true" expandAllowed="true">
        <leftObject name="Part"/><rightObject name="Model|Part"/>
      </relation>)")));
    SetEnv("QKT_SCHEMA_FILE", schema);
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    CATBaseUnknown* pGraph = nullptr;
    ASSERT_EQ(S_OK, CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph)));
    m_spGraph = pGraph;
    pGraph->Release();
    ASSERT_FALSE(!m_spGraph);
    TSTGlobalOnFrame::s_spPdmNodeCont = m_spGraph;
    using tst::O;
    using tst::R;
    const std::string xml = tst::Resp(O("A", "Part") + O("B", "Part") + O("C", "Part") + O("D", "Part") +
                                      R("AB", "PartStruct", "A", "B") + R("CD", "PartDoc", "C", "D"));
    CATUnicodeString usXml(xml.c_str());
    CATIDOMDocument_var spDoc;
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
    const HRESULT hr = m_spGraph->UpdatePdmGraph(spDoc, NULL, NULL);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  }
  void TearDown() override {
    if (!!m_spGraph) {
      EXPECT_EQ(S_OK, m_spGraph->Cleanup());
    }
    TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
    m_spGraph = NULL_var;
  }
  void Session(bool iBom) {
    const std::map<std::string, std::string> attrs = {{"UseBomPartStructure", iBom ? "true" : "false"},
                                                      {"BomPartStructRelType", "PartStruct"}};
    ASSERT_TRUE(TSTSetPdmSessionAttributes(attrs, &m_spSessionDoc));
  }
  QKTIPdmNode_var Pdm(const char* iKey) {
    QKTIPdmNode_var spNode;
    unsigned char bFound = 0;
    EXPECT_EQ(S_OK, m_spGraph->GetPdmNodeByKey(iKey, &spNode, &bFound)) << iKey;
    return spNode;
  }

  TempFolder m_Folder;
  TSTFrameScope m_Frame;
  QKTIPdmNodeCont_var m_spGraph;
  CATIDOMDocument_var m_spSessionDoc;
};

}  // namespace

TEST_F(UsedInStructureTest, APartIsUsedWhenAPartToPartRelationHasItOnTheRight) {
  struct Case {
    const char* key;
    bool bom;
    bool used;
  };
  const Case cases[] = {
      {"B", true, true},    // the right end of the part-to-part relation
      {"A", true, false},   // its left end
      {"D", true, false},   // only a relation of another class on its left
      {"AB", true, false},  // a relation is never used
      {"B", false, false},  // no BOM part structure in the session
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.bom ? " BOM" : " non-BOM"));
    Session(c.bom);
    unsigned char bUsed = !c.used;
    const HRESULT hr = QKTUpdatePdmMgr::CheckIfNodeIsUsedInStructure(Pdm(c.key), &bUsed);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(bUsed != 0, c.used);
  }
  unsigned char bUsed = 0;
  EXPECT_THAT(QKTUpdatePdmMgr::CheckIfNodeIsUsedInStructure(QKTIPdmNode_var(), &bUsed),
              IsPreconditionFailure("spIPdmNodeOnSourcePartObj != NULL"));
}
