// The parse operations through which schema element classes read their children.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CATError.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIXMLDOMDocumentBuilder.h"
#include "QKTHashTableAttribute.h"
#include "QKTHashTableUtil.h"
#include "QKTProcessTest.h"
#include "QKTSchemaElementBase.h"
#include "QKTSchemaXmlUtil.h"

namespace {

// A test element: its name is the attribute "name" or, without one, its tag; the name "bad"
// makes it fail to read.
class TestElement : public QKTSchemaElementBase {
 public:
  // Counts the attempts to read, failed ones included, over all instances. This lets a test tell
  // an element that was never read from one that was read and dropped.
  static int s_Reads;
  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override {
    ++s_Reads;
    CATUnicodeString usName;
    ispElement->GetAttribute("name", usName);
    // The result of GetAttribute is not checked; a name that is still null is what marks the
    // attribute as absent.
    if (usName.IsNull()) ispElement->GetTagName(usName);
    m_usName = usName;
    return usName == "bad" ? E_FAIL : S_OK;
  }
  void Empty() override { m_usName = ""; }
  // Passed as a function pointer to the parse operations, which call it to make a new object for
  // an element they read.
  static QKTSchemaElementBase* CreateObject() { return new TestElement(); }
};
int TestElement::s_Reads = 0;

// The document goes into the caller's handle, so a second call with the same handle, as in the
// last test, replaces the first document there.
CATIDOMElement_var Root(const std::string& iXml, CATIDOMDocument_var& oDoc) {
  CATIXMLDOMDocumentBuilder_var spBuilder;
  EXPECT_TRUE(SUCCEEDED(CreateCATIXMLDOMDocumentBuilder(CLSID_XML4C_DOM, spBuilder)));
  CATListOfCATUnicodeString names, values;
  EXPECT_TRUE(SUCCEEDED(spBuilder->ParseText(iXml.c_str(), oDoc, names, values)));
  CATIDOMElement_var spRoot;
  oDoc->GetDocumentElement(spRoot);
  return spRoot;
}

// Keeps the order of the list, which the tests compare. A null entry would be dereferenced here.
std::vector<std::string> Names(const CATListPtrQKTSchemaElementBase& iList) {
  std::vector<std::string> names;
  for (QKTSchemaElementBase* p : iList) names.push_back(p->GetName().StdString());
  return names;
}

class SchemaParseTest : public QKTProcessTest {
 protected:
  void SetUp() override { TestElement::s_Reads = 0; }
  // Runs after a failed assertion too, so elements left in m_List are deleted on every path.
  // Releasing the error pool keeps the errors of one test from reaching the next.
  void TearDown() override {
    m_Owned.AdoptFrom(m_List);
    m_Owned.DeleteAll();
    CATReleaseErrorPool();
  }
  CATIDOMDocument_var m_Doc;
  CATListPtrQKTSchemaElementBase m_List;
  QKTSchemaOwnedElements m_Owned;
};

TEST_F(SchemaParseTest, ParseElementReadsTheOneOptionalElementAtAnyDepth) {
  CATIDOMElement_var spRoot = Root("<r><a><item name='deep'/></a></r>", m_Doc);
  // A deliberately invalid, non-null pointer: the call has to overwrite it, and it is not
  // dereferenced before that is established.
  QKTSchemaElementBase* pObject = reinterpret_cast<QKTSchemaElementBase*>(1);
  ASSERT_EQ(QKTSchemaXmlUtil::ParseElement(spRoot, "item", &pObject, TestElement::CreateObject), S_OK);
  ASSERT_NE(pObject, nullptr);
  EXPECT_EQ(pObject->GetName(), "deep");
  // ParseElement hands its object to the caller outside m_List, so TearDown would not find it
  // there. Adopting it here also frees pObject for the next call.
  m_Owned.Adopt(pObject);

  // An absent element is a success with a null result, so callers have to test the pointer as well
  // as the return code.
  ASSERT_EQ(QKTSchemaXmlUtil::ParseElement(spRoot, "missing", &pObject, TestElement::CreateObject), S_OK);
  EXPECT_EQ(pObject, nullptr);
}

// The elements are counted before one is created: s_Reads stays 0. The failure is a bare E_FAIL
// with no error object attached, so there is no message here for a caller to show.
TEST_F(SchemaParseTest, ParseElementRefusesTwoElementsEvenAtDifferentDepths) {
  CATIDOMElement_var spRoot = Root("<r><item name='one'/><x><item name='two'/></x></r>", m_Doc);
  QKTSchemaElementBase* pObject = nullptr;
  HRESULT hr = QKTSchemaXmlUtil::ParseElement(spRoot, "item", &pObject, TestElement::CreateObject);
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(CATError::CATGetLastError(hr), nullptr);
  EXPECT_EQ(pObject, nullptr);
  EXPECT_EQ(TestElement::s_Reads, 0);
}

TEST_F(SchemaParseTest, ParseElementDropsAnObjectThatFailsToRead) {
  CATIDOMElement_var spRoot = Root("<r><item name='bad'/></r>", m_Doc);
  QKTSchemaElementBase* pObject = nullptr;
  EXPECT_TRUE(FAILED(QKTSchemaXmlUtil::ParseElement(spRoot, "item", &pObject, TestElement::CreateObject)));
  // The output stays null after a failed read, so the caller has nothing to delete.
  EXPECT_EQ(pObject, nullptr);
}

TEST_F(SchemaParseTest, RecurringScopeAnyDepthOrDirectChildrenOnly) {
  // The first direct child stands right after the start tag; a deeper "item" is nested.
  CATIDOMElement_var spRoot =
      Root("<r><item name='first'/><!-- c --> text <o><item name='nested'/></o><item name='last'/></r>", m_Doc);
  // The last argument chooses the scope: 1 takes direct children only and skips "nested", 0 below
  // takes matches at any depth in document order. NULL for the table means that names are not
  // checked for duplicates.
  ASSERT_EQ(QKTSchemaXmlUtil::ParseRecurringElement(spRoot, "item", &m_List, NULL, TestElement::CreateObject, 1),
            S_OK);
  EXPECT_EQ(Names(m_List), (std::vector<std::string>{"first", "last"}));

  // The list is appended to, never emptied first.
  ASSERT_EQ(QKTSchemaXmlUtil::ParseRecurringElement(spRoot, "item", &m_List, NULL, TestElement::CreateObject, 0),
            S_OK);
  EXPECT_EQ(Names(m_List), (std::vector<std::string>{"first", "last", "first", "nested", "last"}));
}

// Elements 1 and 2 are read and kept, "bad" is the third read and is not added to the list, and 4
// and 5 are not touched. The caller therefore gets a failure together with a partly filled list
// that it still has to clean up.
TEST_F(SchemaParseTest, RecurringStopsAtTheFirstFailureAndKeepsWhatWasRead) {
  CATIDOMElement_var spRoot =
      Root("<r><i name='1'/><i name='2'/><i name='bad'/><i name='4'/><i name='5'/></r>", m_Doc);
  HRESULT hr = QKTSchemaXmlUtil::ParseRecurringElement(spRoot, "i", &m_List, NULL, TestElement::CreateObject, 0);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(Names(m_List), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(TestElement::s_Reads, 3);
}

// Each element is read, appended to the list and only then entered in the table, so the second "a"
// is refused at the last of these steps. The failure leaves list and table with different
// contents.
TEST_F(SchemaParseTest, RecurringRefusesASecondNameInTheTable) {
  CATIDOMElement_var spRoot = Root("<r><i name='a'/><i name='b'/><i name='a'/><i name='c'/></r>", m_Doc);
  CATHashTabQKTHashTableAttribute table(QKTHashTableAttribute::Hash, QKTHashTableAttribute::Compare, 100);
  HRESULT hr = QKTSchemaXmlUtil::ParseRecurringElement(spRoot, "i", &m_List, &table, TestElement::CreateObject, 0);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(std::string(CATError::CATGetLastError(hr)->GetMsgId()), "QKTMessageUtil.KeyAlreadyExistsInTable_1121");
  // The duplicate is in the list (it was read) but not in the table; "c" was not read.
  EXPECT_EQ(Names(m_List), (std::vector<std::string>{"a", "b", "a"}));
  QKTHashTableAttribute* pEntry = nullptr;
  ASSERT_EQ(QKTHashTableUtil::Find("a", &table, &pEntry, 0), S_OK);
  // Find reports an absent name through a negative result, which is tested directly here.
  EXPECT_EQ(QKTHashTableUtil::Find("c", &table, &pEntry, 0) < 0, true);
  // The table is local to the test and is emptied while it still exists; the elements themselves
  // remain in m_List for TearDown.
  QKTHashTableUtil::RemoveAll(&table, 1);
}

TEST_F(SchemaParseTest, RecurringRequiresAnElementName) {
  CATIDOMElement_var spRoot = Root("<r/>", m_Doc);
  HRESULT hr = QKTSchemaXmlUtil::ParseRecurringElement(spRoot, "", &m_List, NULL, TestElement::CreateObject, 0);
  ASSERT_TRUE(FAILED(hr));
  // The message quotes the condition that failed, which ties the error to the empty element name
  // and not to the childless root.
  EXPECT_NE(CATError::CATGetLastError(hr)->GetNLSMessage().StdString().find("usElementName != \"\""),
            std::string::npos);
}

TEST_F(SchemaParseTest, GetAllChildrenTakesEveryElementChildInOrder) {
  // Text, the comment and the processing instruction are passed over, and "inner" is left out as a
  // grandchild. Without a name attribute the elements take their tags as names.
  CATIDOMElement_var spRoot = Root("<r> text <a/><!-- note --><b><inner/></b><?pi x?><c/></r>", m_Doc);
  // Unlike ParseRecurringElement, which appends, this operation clears the list first. Were the
  // null entry to survive, Names would dereference it.
  m_List.Append(nullptr);  // emptied first
  ASSERT_EQ(QKTSchemaXmlUtil::GetAllChildren(spRoot, &m_List, TestElement::CreateObject), S_OK);
  EXPECT_EQ(Names(m_List), (std::vector<std::string>{"a", "b", "c"}));

  CATIDOMElement_var spEmpty = Root("<r/>", m_Doc);
  CATListPtrQKTSchemaElementBase none;
  ASSERT_EQ(QKTSchemaXmlUtil::GetAllChildren(spEmpty, &none, TestElement::CreateObject), S_OK);
  EXPECT_EQ(none.Size(), 0);
  // A childless element is a success with an empty list, but a missing list is refused.
  EXPECT_TRUE(FAILED(QKTSchemaXmlUtil::GetAllChildren(spEmpty, NULL, TestElement::CreateObject)));
}

}  // namespace
