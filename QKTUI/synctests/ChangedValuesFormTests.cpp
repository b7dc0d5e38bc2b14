// The CATIA values of a product changed since the load, written into the PDM form of its node:
// which session attribute names the form's field of each property, the kinds of fields that take
// a value, and the forms that stay untouched (no change, another node shown).
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "CATDlgDialog.h"
#include "CATDlgEditor.h"
#include "CATIPrdProperties.h"
#include "QKTDialogElementContainer.h"
#include "QKTFormAttrListCont.h"
#include "QKTIPdmRelNode.h"
#include "QKTLoadManager.h"
#include "QKTSchema.h"
#include "QKTSchemaManager.h"
#include "QKTSchemaUtil.h"
#include "QKTUpdateUtil.h"
#include "SyncTestFixture.h"
#include "TSTGraphResponses.h"

namespace {

using synctest::SyncTest;

// The form of a model file: a field for the nomenclature, a value list for the definition, a
// name-value list for the revision (a kind that takes no CATIA value) and a field for the
// reference description after it.
const char* const kChangedValuesForm = R"(
    <attribute name="Title"/><attribute name="Notes"/><attribute name="Pairs"/><attribute name="Desc"/>
    <form name="ModelForm">
      <formAttribute name="Title" widgetType="SingleLineEditor" mode="update"/>
      <formAttribute name="Notes" widgetType="MultiLineEditor" mode="update"/>
      <formAttribute name="Pairs" widgetType="NameValueList" mode="update"/>
      <formAttribute name="Desc" widgetType="SingleLineEditor" mode="update"/>
    </form>
)";

class ChangedValuesFormTest : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    std::string schema = synctest::SyncSchema();
    const std::string login = "<form name=\"Login\"/>";
    schema.replace(schema.find(login), login.size(),
                   kChangedValuesForm +
                       std::string("<relation name=\"DocStruct\" displayName=\"DS\" icon=\"ds.bmp\" "
                                   "createAllowed=\"true\" expandAllowed=\"true\"><description><descAttribute "
                                   "name=\"Key\"/></description><leftToRightRelationship name=\"contains\"/>"
                                   "<rightToLeftRelationship name=\"in\"/><leftObject name=\"Assembly\"/>"
                                   "<rightObject name=\"Model\"/></relation>") +
                       login);
    ASSERT_TRUE(WriteTextFile(m_Folder.File("schema.xml"), schema));
    GlobalSchemaManager.Empty();
    // The session names the PDM attribute of each reference property and of the instance's
    // description.
    const std::vector<std::pair<std::string, std::string>> attrs = {
        {"UseBomPartStructure", "false"},          {"CATProductType", "Assembly"},
        {"CATPartType", "Model"},                  {"CATDrawingType", "Drawing"},
        {"CatiaDocStructRelType", "DocStruct"},    {"catiaNomenclatureAttribute", "Title"},
        {"catiaDefinitionAttribute", "Notes"},     {"catiaRevisionAttribute", "Pairs"},
        {"catiaReferenceDescriptionAttribute", "Desc"}, {"catiaInstanceDescriptionAttribute", "Title"}};
    CATIDOMDocument_var spDoc;
    ASSERT_TRUE(TSTSetPdmSessionAttributes(attrs, &spDoc));
    m_Docs.push_back(spDoc);
    m_pFormDialog = new CATDlgDialog(nullptr, "ChangedValuesFormDialog", 0);
  }
  void TearDown() override {
    if (m_pFormDialog) CATDialog::Destroy(m_pFormDialog);
    m_pFormDialog = nullptr;
    SyncTest::TearDown();
  }
  QKTFormAttrListCont* BuildModelForm() {
    QKTSchema* pSchema = nullptr;
    EXPECT_EQ(S_OK, QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema));
    QKTSchemaForm* pForm = nullptr;
    if (pSchema) {
      EXPECT_EQ(S_OK, pSchema->GetFormPtr("ModelForm", &pForm));
    }
    QKTFormAttrListCont* pCont = new QKTFormAttrListCont(m_pFormDialog, pForm, CATBaseUnknown_var());
    pCont->Build();
    return pCont;
  }
  // What the form shows: each field's text, lines joined by "|".
  static std::string Shown(QKTFormAttrListCont* pCont) {
    std::string text;
    for (const char* name : {"Title", "Notes", "Pairs", "Desc"}) {
      QKTDialogElementContainer* pField = nullptr;
      std::string value = "?";
      if (SUCCEEDED(pCont->GetSingleValueDialogElementPtr(name, &pField)) && pField) {
        CATDlgEditor* pEditor = dynamic_cast<CATDlgEditor*>(pField->GetDialogElement());
        value = "-";
        if (pEditor) {
          value.clear();
          for (int i = 0; i < pEditor->GetLineCount(); ++i) {
            CATUnicodeString usLine;
            pEditor->GetLine(usLine, i);
            value += (i ? "|" : "") + usLine.StdString();
          }
        }
      }
      text += std::string(text.empty() ? "" : " ") + name + "=" + value;
    }
    return text;
  }
  CATDlgDialog* m_pFormDialog = nullptr;
};

// The changed reference properties go into the fields the session names; a field of another kind
// is skipped and the fields after it are still written; a product without change, or a form of
// another node than the one the changes belong to, stays as it was.
TEST_F(ChangedValuesFormTest, ChangedReferenceValuesGoIntoTheirFields) {
  const struct {
    const char* what;
    const char* nomenclature;  // the product's, against "pdm title" in the PDM
    const char* definition;    // against "pdm notes"
    bool otherNode;            // the form shows another object than the product's file
    std::string shown;
  } rows[] = {
      {"unchanged", "pdm title", "pdm notes", false, "Title= Notes= Pairs=- Desc="},
      {"changed", "local & <title>", "local notes", false,
       "Title=local & <title> Notes=local notes Pairs=- Desc=local desc"},
      {"changed, another node shown", "local title", "local notes", true, "Title= Notes= Pairs=- Desc="},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string pn = "PLATE" + std::to_string(++n);
    Write(pn + ".CATPart", "<Document type=\"CATPart\"><Product partNumber=\"" + pn + "\"/></Document>");
    CATIProduct_var spPlate = Open(pn + ".CATPart");
    ASSERT_TRUE(!!spPlate);
    const std::string desc = std::string(row.nomenclature) == "pdm title" ? "pdm desc" : "local desc";
    CATIPrdProperties_var spProps(spPlate);
    ASSERT_TRUE(!!spProps);
    ASSERT_EQ(S_OK, spProps->SetNomenclature(row.nomenclature));
    ASSERT_EQ(S_OK, spProps->SetDefinition(row.definition));
    ASSERT_EQ(S_OK, spProps->SetDescriptionRef(desc.c_str()));
    ASSERT_EQ(S_OK, spProps->SetRevision("A"));
    Merge(tst::O("F-" + pn, "Model",
                 tst::V("CatiaFileName", pn + ".CATPart") + tst::V("CatiaPartNumber", pn) +
                     tst::V("QktPdmFileObjInfo", pn + "/Model") + tst::V("CatiaNomenclature", "pdm title") +
                     tst::V("CatiaDefinition", "pdm notes") + tst::V("CatiaDescriptionReference", "pdm desc") +
                     tst::V("CatiaRevision", "B")) +
          tst::O("F-OTHER" + std::to_string(n), "Model"));
    ASSERT_EQ(S_OK, g_QKTLoadManager.AddCatiaFilePdmItem(Pdm("F-" + pn), &spPlate, pn.c_str(), QKTIPdmNode_var()));
    QKTFormAttrListCont* pForm = BuildModelForm();
    ASSERT_TRUE(pForm != nullptr);
    const QKTIPdmNode_var spShown = Pdm(row.otherNode ? "F-OTHER" + std::to_string(n) : "F-" + pn);
    const HRESULT hr = QKTUpdateUtil::WriteChangedCatPropValsToUpdDialog(spPlate, spShown, pForm);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(Shown(pForm), row.shown);
  }
}

// Missing arguments fail before anything is read.
TEST_F(ChangedValuesFormTest, MissingArgumentsFail) {
  Write("Rod.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"ROD\"/></Document>");
  CATIProduct_var spRod = Open("Rod.CATPart");
  Merge(tst::O("F-ROD", "Model", tst::V("CatiaPartNumber", "ROD")));
  QKTFormAttrListCont* pForm = BuildModelForm();
  EXPECT_THAT(QKTUpdateUtil::WriteChangedCatPropValsToUpdDialog(CATIProduct_var(), Pdm("F-ROD"), pForm),
              IsNullHandleFailure("spIProductToBeChecked"));
  EXPECT_THAT(QKTUpdateUtil::WriteChangedCatPropValsToUpdDialog(spRod, QKTIPdmNode_var(), pForm),
              IsNullHandleFailure("spIPdmNode"));
  EXPECT_THAT(QKTUpdateUtil::WriteChangedCatPropValsToUpdDialog(spRod, Pdm("F-ROD"), nullptr),
              IsPreconditionFailure("pUpdItemDlgAttrListCont != NULL"));
}

// The form of a relation takes the changed description of its instance; the reference's changed
// values are no business of the relation's form.
TEST_F(ChangedValuesFormTest, ARelationsFormTakesItsInstancesDescription) {
  Write("Plate.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"PLATE\" nomenclature=\"local\"/></Document>");
  Write("Frame.CATProduct", "<Document type=\"CATProduct\"><Product partNumber=\"FRAME\">"
                            "<Instance name=\"Plate.1\" partNumber=\"PLATE\" file=\"Plate.CATPart\" "
                            "descriptionInst=\"local instance\"/></Product></Document>");
  CATIProduct_var spFrame = Open("Frame.CATProduct");
  ASSERT_TRUE(!!spFrame);
  std::unique_ptr<CATListValCATBaseUnknown_var> pChildren(spFrame->GetChildren());
  ASSERT_TRUE(pChildren && pChildren->Size() == 1);
  CATIProduct_var spInstance((*pChildren)[1]);
  ASSERT_TRUE(!!spInstance);
  Merge(tst::O("F-FRAME", "Assembly",
               tst::V("CatiaPartNumber", "FRAME") + tst::V("CatiaFileName", "Frame.CATProduct") +
                   tst::V("QktPdmFileObjInfo", "Frame/Assembly")) +
        tst::O("F-PLATE", "Model",
               tst::V("CatiaPartNumber", "PLATE") + tst::V("CatiaFileName", "Plate.CATPart") +
                   tst::V("QktPdmFileObjInfo", "Plate/Model") + tst::V("CatiaNomenclature", "pdm")) +
        "<r>" + tst::A("Key", "R-1") + tst::A("Class", "DocStruct") + tst::A("Left", "F-FRAME") +
        tst::A("Right", "F-PLATE") + tst::A("Class1", "Assembly") + tst::A("Class2", "Model") +
        tst::Info(tst::V("CatiaInstanceName", "Plate.1") + tst::V("CatiaDescriptionInstance", "pdm instance")) + "</r>");
  CATIProduct_var spPlate = spInstance->GetReferenceProduct();
  ASSERT_EQ(S_OK, g_QKTLoadManager.AddCatiaFilePdmItem(Pdm("F-FRAME"), &spFrame, "FRAME", QKTIPdmNode_var()));
  ASSERT_EQ(S_OK, g_QKTLoadManager.AddCatiaFilePdmItem(Pdm("F-PLATE"), &spPlate, "PLATE", QKTIPdmNode_var()));
  QKTIPdmRelNode_var spRelation(Pdm("R-1"));
  ASSERT_TRUE(!!spRelation);
  ASSERT_EQ(S_OK, g_QKTLoadManager.AddStructurePdmRelation(spRelation, spInstance));
  QKTFormAttrListCont* pForm = BuildModelForm();
  const HRESULT hr = QKTUpdateUtil::WriteChangedCatPropValsToUpdDialog(spInstance, Pdm("R-1"), pForm);
  EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(Shown(pForm), "Title=local instance Notes= Pairs=- Desc=");
}

}  // namespace
