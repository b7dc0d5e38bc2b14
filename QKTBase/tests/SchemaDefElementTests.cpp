// Schema definition classes read from small XML fragments: attributes, descriptions,
// context actions, CATIA node behaviours, forms with their elements and pointers, values,
// data sources and invoke methods without run-time lookups.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QKTCatiaNodeBehavior.h"
#include "QKTCatiaNodeBehaviorDefinitions.h"
#include "QKTContextAction.h"
#include "QKTExpDlgRelExpandInfo.h"
#include "QKTProcessTest.h"
#include "QKTSchemaAttribute.h"
#include "QKTSchemaAttributeRep.h"
#include "QKTSchemaDataSource.h"
#include "QKTSchemaDataSourcePointer.h"
#include "QKTSchemaDescription.h"
#include "QKTSchemaForm.h"
#include "QKTSchemaFormAttr.h"
#include "QKTSchemaFormAttributesFromPreceedingForm.h"
#include "QKTSchemaFormElement.h"
#include "QKTSchemaFormFrame.h"
#include "QKTSchemaFormOKAY.h"
#include "QKTSchemaInArgPointer.h"
#include "QKTSchemaInvokeMethod.h"
#include "QKTSchemaInvokeMethodPointer.h"
#include "QKTSchemaNextForm.h"
#include "QKTSchemaOKAYPointer.h"
#include "QKTSchemaOutArg.h"
#include "QKTSchemaInArg.h"
#include "QKTSchemaRelationship.h"
#include "QKTSchemaValue.h"
#include "SchemaDefSupport.h"

namespace {
namespace schema_def_element_tests {

using schemadef::Parse;

// Creates a T through its own CreateObject factory and lets it read the root element of the parsed
// fragment. The object comes back even when the read failed, so a caller has to look at *opRC
// before it relies on any getter.
template <class T>
std::unique_ptr<T> Read(const std::string& iXml, HRESULT* opRC) {
  // The fragment is local and goes away when this function returns, while the object lives on. The
  // getters the tests call later therefore run on an object whose source document this helper no
  // longer holds.
  schemadef::Fragment f = Parse(iXml);
  // The cast is unchecked: T has to be the class whose own CreateObject makes the instance. The
  // unique_ptr takes ownership at once, so a failed read frees the object too.
  std::unique_ptr<T> p(static_cast<T*>(T::CreateObject()));
  *opRC = p->InitFromElement(f.m_spRoot);
  return p;
}

// Adds nothing to the process fixture; it only gives these tests a suite name of their own.
class SchemaDefElementTest : public QKTProcessTest {};

// ---- Elements that fail to read, with the precondition they report ----------------------------

struct BrokenCase {
  const char* m_Xml;
  // The condition text attached to the error. It is compared as a whole, so a condition that is
  // worded differently in the schema class needs the same change here.
  const char* m_Text;
};

// Reads the fragment as a T, throws the object away and checks only the result code and the
// parameter attached to its error. The fragment is printed with each check because many rows share
// one test.
template <class T>
void ExpectBroken(const BrokenCase& iCase) {
  // Starts as success, so the check below can pass only with a failure code that the read itself
  // returned.
  HRESULT hr = S_OK;
  Read<T>(iCase.m_Xml, &hr);
  EXPECT_TRUE(FAILED(hr)) << iCase.m_Xml;
  EXPECT_EQ(AttachedParameter(hr), iCase.m_Text) << iCase.m_Xml;
}

// Each row leaves out or empties one required attribute. The text then shows which condition
// stopped the read, and in the nested rows also that a child's failure reaches the outermost
// element.
TEST_F(SchemaDefElementTest, RequiredAttributesThatAreEmptyFailWithTheirPrecondition) {
  ExpectBroken<QKTContextAction>({"<contextAction usedIn='PdmWindow'/>", "m_usName != \"\""});
  ExpectBroken<QKTSchemaAttributeRep>({"<descAttribute embeddedObjAttr='o'/>", "m_usName != \"\""});
  // The description has no missing attribute of its own. The nameless descAttribute one level
  // further down fails, and its condition is what the caller of the outer read sees.
  ExpectBroken<QKTSchemaDescription>({"<description><x><descAttribute/></x></description>", "m_usName != \"\""});
  // This row and the next each supply one of the two required attributes, so the reported text
  // tells which one was missed.
  ExpectBroken<QKTCatiaNodeBehavior>({"<catiaNodeBehavior behavior='SkipNode'/>", "m_usCatiaNodeType != \"\""});
  ExpectBroken<QKTCatiaNodeBehavior>({"<catiaNodeBehavior catiaNodeType='CATProduct'/>", "m_usBehavior != \"\""});
  ExpectBroken<QKTSchemaForm>({"<form info='x'/>", "m_usName != \"\""});
  // The form has its name, so the condition comes from the frame inside it, which has no
  // displayName. The next row gives the same text for an empty displayName: absent and empty count
  // alike.
  ExpectBroken<QKTSchemaForm>({"<form name='f'><frame/></form>", "m_usDisplayName != \"\""});
  ExpectBroken<QKTSchemaFormFrame>({"<frame displayName=''/>", "m_usDisplayName != \"\""});
}

// Elements that may hold a child of one kind at most once reject a second one instead of taking
// the first or the last. Only the failure is checked here, not its text.
TEST_F(SchemaDefElementTest, RepeatedSingleChildrenFailTheRead) {
  // In the first fragment the second invokeMethod sits inside another element. It still counts as
  // a repetition, because the search for the method covers all depths below OKAY.
  const char* cases[] = {
      "<OKAY><invokeMethod name='a'/><x><invokeMethod name='b'/></x></OKAY>",
      "<OKAY><nextForm name='a'/><nextForm name='b'/></OKAY>",
  };
  for (const char* xml : cases) {
    HRESULT hr = S_OK;
    Read<QKTSchemaFormOKAY>(xml, &hr);
    EXPECT_TRUE(FAILED(hr)) << xml;
  }
  HRESULT hr = S_OK;
  // The repeated child is two levels down, in the data source pointer, and the failure has to come
  // up through the form attribute. Read overwrites hr on each call, so a failure left from the
  // call before cannot satisfy the next check.
  Read<QKTSchemaFormAttr>(
      "<formAttribute name='a'><dataSourcepointer name='d'><invokeMethodpointer name='m1'/>"
      "<invokeMethodpointer name='m2'/></dataSourcepointer></formAttribute>",
      &hr);
  EXPECT_TRUE(FAILED(hr));
  Read<QKTSchemaInvokeMethod>("<invokeMethod name='m'><outArg name='a'/><outArg name='b'/></invokeMethod>", &hr);
  EXPECT_TRUE(FAILED(hr));
  // The type is invokeMessage, the one for which a data source reads a method, so the repetition
  // is what makes this read fail.
  Read<QKTSchemaDataSource>(
      "<dataSource name='d' type='invokeMessage'><invokeMethod name='a'/><invokeMethod name='b'/></dataSource>", &hr);
  EXPECT_TRUE(FAILED(hr));
}

// ---- Attribute definitions and descriptions ---------------------------------------------------

TEST_F(SchemaDefElementTest, AttributeFlagsIgnoreCaseAndDataSourceFallsBackToTheQktSource) {
  struct Case {
    const char* m_Xml;
    const char* m_DataSource;
    // Expected flags as numbers: 1 for an attribute that reads as true in any letter case, 0 for
    // everything else, including an absent attribute.
    unsigned char m_IsFileName;
    unsigned char m_AutoName;
  };
  // In row two the own dataSource D1 wins over Q1. In row three dataSource is present but empty,
  // which counts as not given, so Q1 is returned. For the flags 'TRUE' and 'tRuE' give 1, while
  // '1' and 'yes' give 0.
  const Case cases[] = {
      {"<attribute name='a'/>", "", 0, 0},
      {"<attribute name='a' dataSource='D1' qktDataSource='Q1' isFileName='TRUE'/>", "D1", 1, 0},
      {"<attribute name='a' dataSource='' qktDataSource='Q1' isFileName='1' autoName='tRuE'/>", "Q1", 0, 1},
      {"<attribute name='a' isFileName='yes' autoName='false'/>", "", 0, 0},
  };
  for (const Case& c : cases) {
    // Starts as failure, so the S_OK asserted below has to come from the read.
    HRESULT hr = E_FAIL;
    auto p = Read<QKTSchemaAttribute>(c.m_Xml, &hr);
    ASSERT_EQ(hr, S_OK) << c.m_Xml;
    EXPECT_EQ(p->GetName(), "a");
    EXPECT_EQ(p->GetDataSourceName(), c.m_DataSource) << c.m_Xml;
    EXPECT_EQ(p->GetIsFileName(), c.m_IsFileName) << c.m_Xml;
    EXPECT_EQ(p->GetAutoName(), c.m_AutoName) << c.m_Xml;
    // No row sets this flag, so it must keep its default of 0 whatever the other attributes say.
    EXPECT_EQ(p->GetIsPartNumber(), 0);
  }
}

// Positions count from 1 in document order, whatever the depth: 'id' is 1, and 'rev', which lies
// inside another element, is 2.
TEST_F(SchemaDefElementTest, DescriptionFindsNestedAttributesInDocumentOrderAndChecksItsIndex) {
  HRESULT hr = E_FAIL;
  auto p = Read<QKTSchemaDescription>(
      "<description><descAttribute name='id'/><g><descAttribute name='rev' embeddedObjAttr='o' "
      "embeddedAttribute='r'/></g></description>",
      &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_EQ(p->GetDescAttrCount(), 2);
  QKTSchemaAttributeRep* pRep = NULL;
  ASSERT_EQ(p->GetDescAttrPtr(2, &pRep), S_OK);
  EXPECT_EQ(pRep->GetName(), "rev");
  EXPECT_EQ(pRep->GetEmbeddedObjAttr(), "o");
  EXPECT_EQ(pRep->GetEmbeddedAttr(), "r");
  // The two indexes just outside the valid range 1 to 2. In the first round pRep still points to
  // the 'rev' entry, so the null check shows that a failed call clears the caller's pointer.
  for (int index : {0, 3}) {
    hr = p->GetDescAttrPtr(index, &pRep);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(pRep, nullptr);
    // This getter reports the plain condition FALSE, not a range expression as the getters of the
    // node behaviours and forms do.
    EXPECT_EQ(AttachedParameter(hr), "FALSE");
  }
}

// ---- Context actions and relationships --------------------------------------------------------

TEST_F(SchemaDefElementTest, ContextActionDefaultsUsedInAndTakesOnlyExactTrueAsDefault) {
  struct Case {
    const char* m_Xml;
    const char* m_UsedIn;
    unsigned char m_Default;
  };
  // A missing and an empty usedIn both become PdmWindow. For defaultAction only the exact text
  // 'true' counts: 'True' in the last row gives 0, unlike the flags of an attribute definition,
  // which ignore case.
  const Case cases[] = {
      {"<contextAction name='Expand'/>", "PdmWindow", 0},
      {"<contextAction name='Expand' usedIn='' defaultAction='true'/>", "PdmWindow", 1},
      {"<contextAction name='Expand' usedIn='QueryDialog' defaultAction='True'/>", "QueryDialog", 0},
  };
  for (const Case& c : cases) {
    HRESULT hr = E_FAIL;
    auto p = Read<QKTContextAction>(c.m_Xml, &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(p->GetName(), "Expand");
    EXPECT_EQ(p->GetUsedIn(), c.m_UsedIn) << c.m_Xml;
    EXPECT_EQ(p->IsDefaultAction(), c.m_Default) << c.m_Xml;
  }
  HRESULT hr = E_FAIL;
  // A relationship may lack its displayName; the read succeeds and the getter returns an empty
  // text. multipleExpand is kept as the text from the XML and is not turned into a flag.
  auto pRel = Read<QKTSchemaRelationship>("<leftToRightRelationship name='has' multipleExpand='true'/>", &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(pRel->GetName(), "has");
  EXPECT_EQ(pRel->GetDisplayName(), "");
  EXPECT_EQ(pRel->GetMultipleExpand(), "true");
}

// ---- CATIA node behaviours --------------------------------------------------------------------

TEST_F(SchemaDefElementTest, NodeBehaviorsKeepTheirOrderAndWriteTheirTraceText) {
  HRESULT hr = E_FAIL;
  // Both rules name the same node type and differ in prefix and behaviour, so their order is
  // visible in the results. The second one is nested and has no partNumberPrefix, which is allowed
  // and reads as empty.
  auto p = Read<QKTCatiaNodeBehaviorDefinitions>(
      "<catiaNodeBehaviorDefinitions><catiaNodeBehavior catiaNodeType='CATProduct' partNumberPrefix='STD' "
      "behavior='IgnoreNode'/><g><catiaNodeBehavior catiaNodeType='CATProduct' behavior='SkipNode'/></g>"
      "</catiaNodeBehaviorDefinitions>",
      &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_EQ(p->GetCatiaNodeBehaviorCount(), 2);
  QKTCatiaNodeBehavior* pRule = NULL;
  ASSERT_EQ(p->GetCatiaNodeBehaviorPtr(2, &pRule), S_OK);
  EXPECT_EQ(pRule->GetPartNumberPrefix(), "");
  EXPECT_EQ(pRule->GetBehavior(), "SkipNode");
  // There are two rules, so 3 is the first index too high. pRule still points to the second rule
  // before the call and has to be null after it.
  hr = p->GetCatiaNodeBehaviorPtr(3, &pRule);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(pRule, nullptr);
  EXPECT_EQ(AttachedParameter(hr), "(Index > 0) && (Index <= m_ListOfCatiaNodeBehaviors.Size())");

  CATUnicodeString usText;
  ASSERT_EQ(p->ToString(&usText), S_OK);
  // The text opens with a line break, gives each rule its own line in list order and closes with
  // an empty line. A missing prefix shows as an empty pair of brackets.
  EXPECT_EQ(usText,
            "\nCATIA node behavior definitions:\n"
            "catia node type:[CATProduct], part number prefix:[STD], behavior:[IgnoreNode]\n"
            "catia node type:[CATProduct], part number prefix:[], behavior:[SkipNode]\n\n");

  auto pEmpty = Read<QKTCatiaNodeBehaviorDefinitions>("<catiaNodeBehaviorDefinitions/>", &hr);
  // usText still holds the text of the two rules. The exact comparison after this call shows that
  // ToString replaces the content and does not append to it.
  ASSERT_EQ(pEmpty->ToString(&usText), S_OK);
  EXPECT_EQ(usText, "\nCATIA node behavior definitions:\n\n");
}

// ---- Forms ------------------------------------------------------------------------------------

TEST_F(SchemaDefElementTest, FormElementsTakeTheirKindFromTheExactTag) {
  HRESULT hr = E_FAIL;
  // Seven child elements stand directly below the form. The text and the comment before them, the
  // nested frame and the attributes inside other elements are not counted at this level.
  auto pForm = Read<QKTSchemaForm>(
      "<form name='Create' info='ShowOnlyLoginData'>text<!-- c -->"
      "<frame displayName='F'><frame displayName='G'><formAttribute name='inner'/></frame></frame>"
      "<formAttribute name='a'/><qktFormAttribute name='b'/><OKAY/>"
      "<AttributesFromPreceedingForm><formAttribute name='p1'/><qktFormAttribute name='p2'/>"
      "<w><formAttribute name='p3'/></w></AttributesFromPreceedingForm>"
      "<Frame displayName='x'/><label/></form>",
      &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(pForm->GetName(), "Create");
  EXPECT_EQ(pForm->GetInfo(), "ShowOnlyLoginData");
  ASSERT_EQ(pForm->GetFormElementCount(), 7);

  // One expected flag for each kind query of a form element; a row has at most one of them set.
  struct Kind {
    unsigned char frame, attr, qkt, okay, prec;
  };
  // The last two rows are all zero. 'Frame' with a capital letter and 'label' are kept as elements
  // and take up positions 6 and 7, but they belong to no kind.
  const Kind kinds[] = {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0},
                        {0, 0, 0, 0, 1}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
  // Form element positions start at 1 while the table starts at 0, hence the i - 1 below.
  for (int i = 1; i <= 7; ++i) {
    QKTSchemaFormElement* pElement = NULL;
    ASSERT_EQ(pForm->GetFormElementPtr(i, &pElement), S_OK);
    const Kind& k = kinds[i - 1];
    EXPECT_EQ(pElement->IsFrame(), k.frame) << i;
    EXPECT_EQ(pElement->IsAttribute(), k.attr) << i;
    EXPECT_EQ(pElement->IsQktAttribute(), k.qkt) << i;
    EXPECT_EQ(pElement->IsOKAY(), k.okay) << i;
    EXPECT_EQ(pElement->IsFromPreceedingForm(), k.prec) << i;
    // The typed getter returns S_OK for each of the seven elements, also for those that are no
    // attribute. The pointer alone tells whether there is one, so it starts as null and callers
    // must test it. Both attribute tags deliver their object through this same getter.
    QKTSchemaFormAttr* pAttr = NULL;
    ASSERT_EQ(pElement->GetAttributeElement(&pAttr), S_OK);
    EXPECT_EQ(pAttr != NULL, k.attr || k.qkt) << i;
  }

  // Three levels: the inner frame is reached only through the outer one.
  QKTSchemaFormElement* pElement = NULL;
  QKTSchemaFormFrame* pFrame = NULL;
  ASSERT_EQ(pForm->GetFormElementPtr(1, &pElement), S_OK);
  ASSERT_EQ(pElement->GetFrameElement(&pFrame), S_OK);
  ASSERT_EQ(pFrame->GetFormElementCount(), 1);
  // pElement now belongs to the outer frame, and the next call replaces pFrame with the inner one.
  // The steps depend on this order because both pointers are reused.
  ASSERT_EQ(pFrame->GetFormElementPtr(1, &pElement), S_OK);
  ASSERT_EQ(pElement->GetFrameElement(&pFrame), S_OK);
  EXPECT_EQ(pFrame->GetDisplayName(), "G");

  // The preceding-form block takes "formAttribute" at any depth and nothing else.
  ASSERT_EQ(pForm->GetFormElementPtr(5, &pElement), S_OK);
  QKTSchemaFormAttributesFromPreceedingForm* pBlock = NULL;
  ASSERT_EQ(pElement->GetFromPreceedingFormElement(&pBlock), S_OK);
  // Of the three attributes in the block p1 and the nested p3 are taken, while p2 is skipped for
  // its qktFormAttribute tag. Index 2 is therefore p3.
  ASSERT_EQ(pBlock->GetFormAttributeCount(), 2);
  QKTSchemaFormAttr* pAttr = NULL;
  ASSERT_EQ(pBlock->GetFormAttributePtr(2, &pAttr), S_OK);
  EXPECT_EQ(pAttr->GetName(), "p3");
  // Reset by hand, so the null check after the failing call shows only that the getter leaves the
  // pointer unfilled, not that it clears it.
  pAttr = NULL;
  // Old errors are removed first. The check then shows that this getter returns the bare E_FAIL
  // with no error object, so AttachedParameter would be of no use for it.
  CATError::CATCleanLastError();
  hr = pBlock->GetFormAttributePtr(3, &pAttr);
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(CATError::CATGetLastError(hr), nullptr);
  EXPECT_EQ(pAttr, nullptr);

  // The OKAY without children has neither method nor next form.
  ASSERT_EQ(pForm->GetFormElementPtr(4, &pElement), S_OK);
  QKTSchemaFormOKAY* pOKAY = NULL;
  ASSERT_EQ(pElement->GetOKAYElement(&pOKAY), S_OK);
  EXPECT_EQ(pOKAY->GetInvokeMethodPtr(), nullptr);
  EXPECT_EQ(pOKAY->GetNextFormPtr(), nullptr);

  for (int index : {0, 8}) {
    // A marker address that is never dereferenced. It makes each round begin with a non-null
    // pointer, so both bad indexes have to clear it.
    pElement = reinterpret_cast<QKTSchemaFormElement*>(1);
    hr = pForm->GetFormElementPtr(index, &pElement);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(pElement, nullptr);
  }
  // hr comes from the last round, index 8 with seven elements, so this is the text of the upper
  // bound check.
  EXPECT_EQ(AttachedParameter(hr), "Index <= m_ListOfFormElements.Size()");
}

TEST_F(SchemaDefElementTest, OkayReadsItsMethodAndNextFormAtAnyDepth) {
  HRESULT hr = E_FAIL;
  // The method lies inside a wrapper element and is found all the same. Its argument has a value
  // but no data source, which this argument type allows.
  auto pOKAY = Read<QKTSchemaFormOKAY>(
      "<OKAY><w><invokeMethod name='promote' class='Part'><inArg name='i' type='GenericNameValueList' value='v'/>"
      "</invokeMethod></w><nextForm/></OKAY>",
      &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_NE(pOKAY->GetInvokeMethodPtr(), nullptr);
  EXPECT_EQ(pOKAY->GetInvokeMethodPtr()->GetName(), "promote");
  EXPECT_EQ(pOKAY->GetInvokeMethodPtr()->GetClass(), "Part");
  ASSERT_NE(pOKAY->GetNextFormPtr(), nullptr);
  // A nextForm without a name still gives an object with an empty name. Whether a next form exists
  // is told by the pointer, not by the name.
  EXPECT_EQ(pOKAY->GetNextFormPtr()->GetNameOfNextForm(), "");
}

// The flags of a form attribute compare with case: required='true' gives 1 but displayOnly='TRUE'
// gives 0. The second half follows the pointer children link by link, where a link that is absent
// in the XML is a null pointer.
TEST_F(SchemaDefElementTest, FormAttributeSettingsAndPointerChains) {
  HRESULT hr = E_FAIL;
  auto p = Read<QKTSchemaFormAttr>(
      "<formAttribute name='state' displayName='NLS_State' widgetType='ComboBox' mode='update' required='true' "
      "displayOnly='TRUE' entryAllowed='true' listViewRelevant='true' embeddedObjAttr='o' embeddedAttribute='e'>"
      "<dataSourcepointer name='DS'><invokeMethodpointer name='M'><inArgpointer name='A'/></invokeMethodpointer>"
      "</dataSourcepointer><wrap><dataSourcepointer name='DS2'/></wrap>"
      "<OKAYpointer name='ignored'><invokeMethodpointer name='OK'/></OKAYpointer></formAttribute>",
      &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(p->GetWidgetType(), "ComboBox");
  EXPECT_EQ(p->GetMode(), "update");
  EXPECT_EQ(p->IsRequired(), 1);
  EXPECT_EQ(p->IsDisplayOnly(), 0);
  EXPECT_EQ(p->GetEmbeddedObjAttr(), "o");
  EXPECT_EQ(p->GetEmbeddedAttr(), "e");
  // This is 1 for the attribute with its pointer children and 0 for the plain attribute at the
  // end, which has none.
  EXPECT_EQ(p->IsInputForMethod(), 1);
  // DS2 is wrapped in another element and still counts, in document order after DS.
  ASSERT_EQ(p->GetSchemaDataSourcePointerCount(), 2);
  QKTSchemaDataSourcePointer* pDsPointer = NULL;
  ASSERT_EQ(p->GetSchemaDataSourcePointer(1, &pDsPointer), S_OK);
  EXPECT_EQ(pDsPointer->GetName(), "DS");
  // The chain runs from the data source pointer to the method pointer and on to the in-argument
  // pointer. Each link is asserted before it is followed, as a missing child would otherwise be
  // dereferenced.
  ASSERT_NE(pDsPointer->GetInvokeMethodPointer(), nullptr);
  EXPECT_EQ(pDsPointer->GetInvokeMethodPointer()->GetName(), "M");
  ASSERT_NE(pDsPointer->GetInvokeMethodPointer()->GetInArgPointer(), nullptr);
  EXPECT_EQ(pDsPointer->GetInvokeMethodPointer()->GetInArgPointer()->GetName(), "A");
  ASSERT_EQ(p->GetSchemaDataSourcePointer(2, &pDsPointer), S_OK);
  EXPECT_EQ(pDsPointer->GetInvokeMethodPointer(), nullptr);
  QKTSchemaOKAYPointer* pOkPointer = NULL;
  ASSERT_EQ(p->GetSchemaOKAYPointerCount(), 1);
  ASSERT_EQ(p->GetSchemaOKAYPointer(1, &pOkPointer), S_OK);
  EXPECT_EQ(pOkPointer->GetSchemaInvokeMethodPointer()->GetName(), "OK");
  // With one entry only index 1 is valid. Both neighbours return the plain E_FAIL and clear the
  // marker address.
  for (int index : {0, 2}) {
    pOkPointer = reinterpret_cast<QKTSchemaOKAYPointer*>(1);
    EXPECT_EQ(p->GetSchemaOKAYPointer(index, &pOkPointer), E_FAIL);
    EXPECT_EQ(pOkPointer, nullptr);
  }

  auto pPlain = Read<QKTSchemaFormAttr>("<formAttribute name='x' required='TRUE'/>", &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(pPlain->IsRequired(), 0);
  EXPECT_EQ(pPlain->IsInputForMethod(), 0);
  EXPECT_EQ(pPlain->GetSchemaDataSourcePointerCount(), 0);
}

// A form attribute answers with its own text first, then with that of the ordinary attribute
// definition, then with that of the product definition. The lookup happens in the getter, so
// defaults set after the read take effect at once.
TEST_F(SchemaDefElementTest, FormAttributeDisplayAndDataSourceFallBackToTheDefaultDefinitions) {
  HRESULT hr = E_FAIL;
  // The definition gives only a qktDataSource, which stands in for the missing dataSource. The
  // form attribute therefore inherits DSDef as its data source name.
  auto pDefault = Read<QKTSchemaAttribute>("<attribute name='a' displayName='NLS_Def' qktDataSource='DSDef'/>", &hr);
  auto pQktDefault = Read<QKTSchemaAttribute>("<qktAttribute name='a' displayName='NLS_Qkt' dataSource='DSQkt'/>", &hr);
  auto pEmpty = Read<QKTSchemaFormAttr>("<formAttribute name='a'/>", &hr);
  auto pOwn = Read<QKTSchemaFormAttr>("<formAttribute name='a' displayName='NLS_Own' dataSource='DSOwn'/>", &hr);

  EXPECT_EQ(pEmpty->GetDisplayName(), "");
  EXPECT_EQ(pEmpty->GetDataSourceName(), "");
  // The form attribute gets a plain pointer and the unique_ptr stays the owner. The definitions
  // are declared before the form attributes and so are destroyed after them.
  pEmpty->SetDefaultQktAttrValuesPtr(pQktDefault.get());
  EXPECT_EQ(pEmpty->GetDisplayName(), "NLS_Qkt");
  EXPECT_EQ(pEmpty->GetDataSourceName(), "DSQkt");
  // The product definition is still set at this point. The ordinary definition takes over because
  // it ranks higher, not because it was set later.
  pEmpty->SetDefaultAttrValuesPtr(pDefault.get());
  EXPECT_EQ(pEmpty->GetDisplayName(), "NLS_Def");
  EXPECT_EQ(pEmpty->GetDataSourceName(), "DSDef");

  pOwn->SetDefaultAttrValuesPtr(pDefault.get());
  EXPECT_EQ(pOwn->GetDisplayName(), "NLS_Own");
  EXPECT_EQ(pOwn->GetDataSourceName(), "DSOwn");
}

// ---- Values, data sources and invoke methods --------------------------------------------------

TEST_F(SchemaDefElementTest, DataSourcesReadValuesByType) {
  struct Case {
    const char* m_Xml;
    int m_Count;
    bool m_HasMethod;
  };
  // The type decides which children are read, and 'valuelist' in small letters works like
  // 'ValueList'. An invokeMessage source ignores its value element and counts 0; it may even lack
  // its method, which then reads as null.
  const Case cases[] = {
      {"<dataSource name='d' type='ValueList'><value name='a'/><g><value name='b' displayName='NLS_b'/></g>"
       "</dataSource>",
       2, false},
      {"<dataSource name='d' type='valuelist'><value name='a'/></dataSource>", 1, false},
      {"<dataSource name='d' type='invokeMessage'><value name='a'/><invokeMethod name='m'/></dataSource>", 0, true},
      {"<dataSource name='d' type='invokeMessage'/>", 0, false},
  };
  for (const Case& c : cases) {
    HRESULT hr = E_FAIL;
    auto p = Read<QKTSchemaDataSource>(c.m_Xml, &hr);
    ASSERT_EQ(hr, S_OK) << c.m_Xml;
    EXPECT_EQ(p->GetValuesCount(), c.m_Count) << c.m_Xml;
    EXPECT_EQ(p->GetInvokeMethodPtr() != NULL, c.m_HasMethod) << c.m_Xml;
  }

  HRESULT hr = E_FAIL;
  // The second value element has no attributes at all. It is still kept and takes position 2, with
  // an empty name.
  auto p = Read<QKTSchemaDataSource>(
      "<dataSource name='d' type='NameValueList' additionalValues='RecentlyUsedValues'>"
      "<value name='n' displayName='dn' valueName='v' displayValue='dv' booleanValue='true'/><value/></dataSource>",
      &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(p->GetAdditionalValuesString(), "RecentlyUsedValues");
  QKTSchemaValue* pValue = NULL;
  ASSERT_EQ(p->GetValuePtr(1, &pValue), S_OK);
  EXPECT_EQ(pValue->GetName(), "n");
  EXPECT_EQ(pValue->GetDisplayName(), "dn");
  EXPECT_EQ(pValue->GetValueName(), "v");
  EXPECT_EQ(pValue->GetDisplayValue(), "dv");
  EXPECT_EQ(pValue->GetBooleanValue(), "true");
  ASSERT_EQ(p->GetValuePtr(2, &pValue), S_OK);
  EXPECT_EQ(pValue->GetName(), "");
  hr = p->GetValuePtr(3, &pValue);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(pValue, nullptr);
  EXPECT_EQ(AttachedParameter(hr), "Index <= m_ListOfValues.Size()");

  // An empty plain source answers every index with the failed fill.
  ASSERT_EQ(p->EmptyValuesList(), S_OK);
  EXPECT_EQ(p->GetValuesCount(), 0);
  // While the source held values, a bad index reported the range condition. With the list empty
  // the getter first tries to fill it, and the failure of that step is reported.
  hr = p->GetValuePtr(1, &pValue);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(AttachedParameter(hr), "InitFromPdmSessionAttribute");
}

TEST_F(SchemaDefElementTest, SessionSourceWithoutSessionAttributeCountsZeroAndFailsOnAccess) {
  // For both session types the value child in the XML is not used, which the count of 0 shows. The
  // read and the count succeed without the session attribute; the failure appears only when a
  // value is fetched.
  for (const char* type : {"PdmSessionAttrSingleValue", "PdmSessionAttrValueList"}) {
    HRESULT hr = E_FAIL;
    auto p = Read<QKTSchemaDataSource>(std::string("<dataSource name='NotSent' type='") + type +
                                           "'><value name='ignored'/></dataSource>",
                                       &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(p->GetValuesCount(), 0) << type;
    QKTSchemaValue* pValue = reinterpret_cast<QKTSchemaValue*>(1);
    EXPECT_TRUE(FAILED(p->GetValuePtr(1, &pValue))) << type;
    EXPECT_EQ(pValue, nullptr);
  }
}

TEST_F(SchemaDefElementTest, InvokeMethodKeepsArgumentsInOrderWithoutDataSourceLookups) {
  HRESULT hr = E_FAIL;
  // Argument 'a' has both a value and a data source that does not exist. The value wins, the
  // source name is dropped and nothing is looked up, so the read succeeds. Argument 'c' has
  // neither, and its type does not require them.
  auto p = Read<QKTSchemaInvokeMethod>(
      "<invokeMethod name='m' class='Part'><inArg name='a' type='GenericString' value='1' dataSource='Nowhere'/>"
      "<g><inArg name='b' type='GenericNameValueList' value='2'/></g><inArg name='c' type='Other'/></invokeMethod>",
      &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_EQ(p->GetInArgsCount(), 3);
  EXPECT_EQ(p->GetOutArgPtr(), nullptr);
  QKTSchemaInArg* pInArg = NULL;
  ASSERT_EQ(p->GetInArgPtr(1, &pInArg), S_OK);
  EXPECT_EQ(pInArg->HasValue(), 1);
  EXPECT_EQ(pInArg->GetValue(), "1");
  EXPECT_EQ(pInArg->GetDataSourceName(), "");
  EXPECT_EQ(pInArg->GetDataSourcePtr(), nullptr);
  ASSERT_EQ(p->GetInArgPtr(2, &pInArg), S_OK);
  // The text '2' is stored, but HasValue stays 0 for this list type; it is 1 for the GenericString
  // argument. Code that decides by HasValue and code that reads GetValue can therefore differ.
  EXPECT_EQ(pInArg->HasValue(), 0);
  EXPECT_EQ(pInArg->GetValue(), "2");
  EXPECT_EQ(pInArg->GetDataSourcePtr(), nullptr);
  hr = p->GetInArgPtr(4, &pInArg);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(pInArg, nullptr);
  EXPECT_EQ(AttachedParameter(hr), "Index <= m_ListOfInArgs.Size()");

  // A string argument without value needs a data source.
  Read<QKTSchemaInvokeMethod>("<invokeMethod name='m'><inArg name='a' type='GenericString'/></invokeMethod>", &hr);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(AttachedParameter(hr), "m_usDataSource != \"\"");
  // Here the value does not help: a GenericSimpleList needs a data source even when a value is
  // given.
  Read<QKTSchemaInvokeMethod>("<invokeMethod name='m'><inArg name='a' type='GenericSimpleList' value='v'/></invokeMethod>",
                              &hr);
  EXPECT_EQ(AttachedParameter(hr), "m_usDataSource != \"\"");
}

// A plain value class, so no process fixture is needed.
TEST(SchemaDefExpandInfo, DefaultsAndCopiesKeepTheRelationAndFlags) {
  QKTExpDlgRelExpandInfo defaults;
  EXPECT_EQ(defaults.GetRelationPtr(), nullptr);
  EXPECT_TRUE(defaults.UseAsLeftToRightExpand());
  EXPECT_FALSE(defaults.IsMultiExpand());
  EXPECT_FALSE(defaults.ShowResultInListView());
  // An address that is only stored and compared, never dereferenced; constructor and copy have to
  // leave the relation untouched.
  QKTSchemaRelation* pRelation = reinterpret_cast<QKTSchemaRelation*>(0x10);
  // All three flags are the opposite of the defaults, so a flag that the copy constructor failed
  // to carry over would show.
  QKTExpDlgRelExpandInfo info(pRelation, false, true, true);
  QKTExpDlgRelExpandInfo copy(info);
  EXPECT_EQ(copy.GetRelationPtr(), pRelation);
  EXPECT_FALSE(copy.UseAsLeftToRightExpand());
  EXPECT_TRUE(copy.IsMultiExpand());
  EXPECT_TRUE(copy.ShowResultInListView());
}

}  // namespace schema_def_element_tests
}  // namespace
