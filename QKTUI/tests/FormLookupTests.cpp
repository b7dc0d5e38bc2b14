// Finding a form's fields by name and by the role of their attribute definition, and the
// values those lookups hand out (what the fields hold, never what the widgets show).
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "CATDlgEditor.h"
#include "FormTestSupport.h"
#include "QKTFormAttrListCont.h"

namespace {

// Builds forms from one schema and looks their fields up, first by role and then by name,
// comparing the names and values that come back. The schema places "pn" on form L twice and
// "lines" in a multi-line editor, so that order, repetition and the single-value filter all show
// in the results. Build fills the fields with values that carry their position, which lets a later
// check tell which write a field ended up with. Form Unknown names an attribute that the schema
// does not declare, for the failing case.
const char* const kForm = R"(
    <attribute name="pn" isPartNumber="TRUE"/><attribute name="pn2" isPartNumber="true"/>
    <attribute name="file" isFileName="true"/><attribute name="auto" autoName="true"/>
    <attribute name="derived" isDerived="true"/><attribute name="info" qktAttrInfo="CorrespondingPart"/>
    <attribute name="other" qktAttrInfo="PdmClassAttr"/><attribute name="plain"/><attribute name="lines" isPartNumber="true"/>
    <form name="L">
      <formAttribute name="plain" widgetType="SingleLineEditor" mode="update"/>
      <formAttribute name="pn" widgetType="SingleLineEditor" mode="update"/>
      <formAttribute name="lines" widgetType="MultiLineEditor" mode="update"/>
      <formAttribute name="file" widgetType="SingleLineEditor" mode="update"/>
      <formAttribute name="auto" widgetType="SingleLineEditor" mode="update"/>
      <formAttribute name="derived" widgetType="SingleLineEditor" mode="update"/>
      <formAttribute name="info" widgetType="SingleLineEditor" mode="update"/>
      <formAttribute name="other" widgetType="SingleLineEditor" mode="update"/>
      <formAttribute name="pn2" widgetType="SingleLineEditor" mode="update"/>
      <formAttribute name="pn" widgetType="SingleLineEditor" mode="update"/>
    </form>
    <form name="Unknown"><formAttribute name="nobody" widgetType="SingleLineEditor" mode="update"/></form>
)";

class FormLookupTest : public FormTest {
 protected:
  // Takes the names from the built form itself, so the values line up with its fields in form
  // order. Form Unknown is expected to get through here as well: reading and writing by name must
  // work without a schema attribute.
  QKTFormAttrListCont* Build(const char* iForm) {
    QKTFormAttrListCont* pCont = new QKTFormAttrListCont(m_pDialog, Form(iForm), CATBaseUnknown_var());
    pCont->Build();
    CATListValCATUnicodeString Names, Values;
    EXPECT_EQ(pCont->GetDialogAttributeValues(&Names, &Values), S_OK);
    // The lists count from 1. The index tells fields of one name apart: on form L the two "pn"
    // entries become "pn-2" and "pn-10", and "other" becomes "other-8".
    for (int i = 1; i <= Names.Size(); i++) Values[i] = Names[i] + "-" + CATUnicodeString(std::to_string(i).c_str());
    EXPECT_EQ(pCont->SetDialogAttributeValues(Names, Values), S_OK);
    return pCont;
  }
};

// Joins in list order and keeps repetitions, so one string compares members, order and count; an
// empty list gives "".
std::string NamesOf(const CATListPtrQKTDialogElementContainer& iList) {
  std::string names;
  for (QKTDialogElementContainer* p : iList) names += (names.empty() ? "" : " ") + p->GetName().StdString();
  return names;
}

TEST_F(FormLookupTest, FieldsByTheRoleOfTheirAttribute) {
  UseSchema(kForm);
  QKTFormAttrListCont* pCont = Build("L");
  struct Row {
    QKTSpecialAttrType type;
    bool singleOnly;
    const char* expected;
    const char* info;
  };
  // Expected names follow form order, not schema order: "pn2" is declared second but comes after
  // "lines". The flags "TRUE" and "true" both count, whereas the info text is matched with its
  // case. An empty info text accepts both info fields, and types 0 and 6 succeed with nothing
  // found.
  const Row rows[] = {
      {QKTSpecialAttrPartNumber, true, "pn pn2 pn", ""},
      {QKTSpecialAttrPartNumber, false, "pn lines pn2 pn", ""},
      {QKTSpecialAttrFileName, true, "file", ""},
      {QKTSpecialAttrAutoName, true, "auto", ""},
      {QKTSpecialAttrDerived, true, "derived", ""},
      {QKTSpecialAttrInfoText, true, "info other", ""},
      {QKTSpecialAttrInfoText, true, "other", "PdmClassAttr"},
      {QKTSpecialAttrInfoText, true, "", "pdmclassattr"},
      {0, true, "", ""},
      {6, true, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + (row.singleOnly ? " single " : " all ") + row.info);
    CATListPtrQKTDialogElementContainer Found;
    EXPECT_EQ(pCont->GetSpecialDialogElements(row.type, row.singleOnly ? 1 : 0, &Found, row.info), S_OK);
    EXPECT_EQ(NamesOf(Found), row.expected);
  }
  // The first single-value part number's stored value, not what its editor shows now; writing
  // by name reached the first "pn" twice, so it holds the value written for the second.
  QKTDialogElementContainer* pPn = nullptr;
  ASSERT_EQ(pCont->GetSingleValueDialogElementPtr("pn", &pPn), S_OK);
  dynamic_cast<CATDlgEditor*>(pPn->GetDialogElement())->SetText("typed", 0);
  CATUnicodeString usValue;
  EXPECT_EQ(pCont->GetSpecialDialogElementValue(QKTSpecialAttrPartNumber, &usValue), S_OK);
  EXPECT_EQ(usValue, "pn-10");
  CATListValCATUnicodeString Values;
  EXPECT_EQ(pCont->GetQktAttrInfoDialogElementValues("PdmClassAttr", &Values), S_OK);
  EXPECT_EQ(Values, CATListValCATUnicodeString({"other-8"}));
  usValue = "kept";
  // A lookup without a match must fail and leave the caller's string untouched, which the preset
  // "kept" shows.
  EXPECT_EQ(pCont->GetQktAttrInfoDialogElementValue("Nobody", &usValue), E_FAIL);
  EXPECT_EQ(usValue, "kept");
  QKTDialogElementContainer* pField = nullptr;
  // Field names are matched with their case, so "PN" does not reach "pn".
  EXPECT_EQ(pCont->GetSingleValueDialogElementPtr("PN", &pField), E_FAIL);
  EXPECT_EQ(pField, nullptr);
}

TEST_F(FormLookupTest, AFieldOfNoSchemaAttributeFailsTheRoleLookup) {
  UseSchema(kForm);
  QKTFormAttrListCont* pCont = Build("Unknown");
  CATListPtrQKTDialogElementContainer Found;
  // "nobody" has no attribute definition to read a role from, so the lookup must report the failed
  // schema call instead of an empty list.
  EXPECT_THAT(pCont->GetSpecialDialogElements(QKTSpecialAttrPartNumber, 1, &Found, ""),
              IsFailedCall("QKTSchemaUtil::GetAttributePtr"));
}

}  // namespace
