// Paths of objects, and the attributes of the features of stand-in documents.
#include <gtest/gtest.h>

#include <string>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATISpecAttrAccess.h"
#include "CATISpecAttrKey.h"
#include "CATISpecObject.h"
#include "CATOmbObject.h"
#include "CATPathElement.h"
#include "CATSession.h"
#include "QKTTestSupport.h"

namespace {
namespace feature_model_tests {

// ---- Paths --------------------------------------------------------------------------------

class PathElementTest : public QKTHostTest {};

TEST_F(PathElementTest, HoldsItsObjectsInOrderAndCountsThem) {
  // Create hands over one reference, which belongs to the test. The counts below add one to it for
  // each path that holds the object.
  CATOmbObject* root = CATOmbObject::Create("Product");
  CATOmbObject* child = CATOmbObject::Create("Instance");
  {
    CATPathElement* path = new CATPathElement(root);
    path->AddChildElement(child);
    path->AddChildElement(nullptr);  // not added
    EXPECT_EQ(2, path->GetSize());
    EXPECT_EQ(root, (*path)[0]);
    EXPECT_EQ(child, (*path)[1]);
    // With two elements, 2 is the first index past the end; it gives null just as a negative index
    // does.
    EXPECT_EQ(nullptr, (*path)[2]);
    EXPECT_EQ(nullptr, (*path)[-1]);
    EXPECT_EQ(child, path->CurrentElement());
    // Each object is held by the path.
    EXPECT_EQ(2u, root->GetRefCount());
    EXPECT_EQ(2u, child->GetRefCount());

    CATPathElement* copy = new CATPathElement(*path);
    EXPECT_EQ(2, copy->GetSize());
    // One reference each for the test, the path and the copy: copying a path shares the objects
    // but counts them again.
    EXPECT_EQ(3u, child->GetRefCount());
    copy->RemoveLastElement();
    EXPECT_EQ(1, copy->GetSize());
    // Shortening the copy gives back only the copy's reference; the first path still holds the
    // child.
    EXPECT_EQ(2u, child->GetRefCount());
    copy->Release();
    path->Release();
  }
  // Both paths are gone, so just the test's own references are left. A higher number would mean a
  // leak, a lower one a release too many.
  EXPECT_EQ(1u, root->GetRefCount());
  EXPECT_EQ(1u, child->GetRefCount());
  root->Release();
  child->Release();
}

TEST_F(PathElementTest, FindsTheObjectNearestThePickThatAnswersAnInterface) {
  CATPathElement* empty = new CATPathElement();
  EXPECT_EQ(0, empty->GetSize());
  EXPECT_EQ(nullptr, empty->CurrentElement());
  empty->RemoveLastElement();  // nothing to remove
  EXPECT_EQ(nullptr, empty->FindElement(IID_CATISpecObject));
  empty->Release();

  // A path is itself an object that can be put into a path, and it does not answer CATISpecObject.
  // It serves as an element that the search has to pass over.
  CATPathElement* owner = new CATPathElement();
  CATOmbObject* feature = CATOmbObject::Create("Product");
  CATPathElement* path = new CATPathElement(owner);  // no feature
  path->AddChildElement(feature);
  CATBaseUnknown* found = path->FindElement(IID_CATISpecObject);
  ASSERT_NE(nullptr, found);
  // found is an interface pointer and may have another address than the feature, so the object
  // behind it is compared. FindElement gave a reference, which is released next.
  EXPECT_EQ(feature, found->GetImpl());
  found->Release();
  // Two objects that answer: the one nearest the end of the path wins.
  CATOmbObject* leaf = CATOmbObject::Create("Product");
  // The earlier feature still answers the interface, so finding the leaf proves that the search
  // starts at the end.
  path->AddChildElement(leaf);
  found = path->FindElement(IID_CATISpecObject);
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(leaf, found->GetImpl());
  found->Release();
  path->Release();
  owner->Release();
  feature->Release();
  leaf->Release();
}

// ---- Feature attributes -------------------------------------------------------------------

const char* const kPart =
    "<Document type=\"CATPart\" format=\"1\"><Product partNumber=\"BOLT\" displayName=\"Bolt body\">"
    " <SpecAttr name=\"Count\" type=\"Integer\" quality=\"in\" value=\"-3\"/>"
    " <SpecAttr name=\"Mass\" type=\"Real\" quality=\"out\" value=\"0.5\"/>"
    " <SpecAttr name=\"Label\" type=\"String\" value=\"a &amp; b\"/>"
    " <SpecAttr name=\"Sizes\" type=\"List of integer\"><Item value=\"3\"/><Item value=\"4\"/></SpecAttr>"
    " <SpecAttr name=\"Pad\" type=\"SpecObject\" target=\"PAD\"/>"
    " <SpecAttr name=\"Lost\" type=\"SpecObject\" target=\"NOWHERE\"/>"
    " <SpecAttr name=\"Parts\" type=\"List of SpecObject\"><Item target=\"PAD\"/><Item target=\"BOLT\"/></SpecAttr>"
    " <SpecAttr name=\"Nut\" type=\"External\" document=\"Nut.CATPart\" binary=\"abc\"/>"
    " <SpecAttr name=\"Gone\" type=\"External\" document=\"Gone.CATPart\"/>"
    " <SpecAttr name=\"Deep\" type=\"List of List of integer\"/>"
    " <SpecAttr name=\"Odd\" type=\"Whatever\" quality=\"sideways\"/>"
    " <Feature name=\"PAD\"/>"
    "</Product></Document>";
// The document that the "Nut" attribute points to. The "Gone" attribute names a file that is never
// written.
const char* const kNut = "<Document type=\"CATPart\" format=\"1\"><Product partNumber=\"NUT\"/></Document>";

// Every test starts with Bolt open and the keys of its Product listed. Nut.CATPart is on disk but
// not opened, which the test of external links relies on.
class FeatureAttributeTest : public QKTHostTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.Ok());
    ASSERT_TRUE(WriteTextFile(m_dir.File("Bolt.CATPart"), kPart));
    ASSERT_TRUE(WriteTextFile(m_dir.File("Nut.CATPart"), kNut));
    ASSERT_EQ(S_OK, CATDocumentServices::OpenDocument(m_dir.File("Bolt.CATPart").c_str(), m_bolt));
    CATOmbObject* product = m_bolt->GetRootObject()->GetFirstChildOfKind(CATOmbKinds::Product);
    ASSERT_NE(nullptr, product);
    m_product = product;
    m_access = product;
    // Assigning an object to a handle asks it for the handle's interface, and the handle stays
    // empty if there is no answer; this stops the test before the handle is followed.
    ASSERT_FALSE(!m_access);
    ASSERT_EQ(S_OK, m_access->ListAttrKeys(m_keys));
  }
  void TearDown() override { (void)Delete_Session("test"); }  // always succeeds
  // Searches the keys by name, counting from 1. An unknown name records a failure and gives an
  // empty handle, so a misspelt name in a test does not pass unnoticed.
  CATISpecAttrKey_var Key(const char* iName) {
    for (int i = 1; i <= m_keys.Size(); ++i) {
      CATISpecAttrKey_var key(m_keys[i]);
      if (!!key && key->GetName() == iName) return key;
    }
    ADD_FAILURE() << "no key " << iName;
    return CATISpecAttrKey_var();
  }
  TempFolder m_dir;
  CATDocument* m_bolt = nullptr;
  CATISpecObject_var m_product;
  CATISpecAttrAccess_var m_access;
  CATListValCATBaseUnknown_var m_keys;
};

TEST_F(FeatureAttributeTest, KeysListTheDeclarationsWithTheirKindsAndQualities) {
  struct Case {
    const char* name;
    const char* type;
    CATAttrKind kind;
    CATAttrKind listKind;
    // A quality that is absent and one that is not known, such as "sideways", both count as
    // neutral. An unknown type gives tk_unknown but keeps its text, and a list of lists reports
    // tk_list for its items too.
    CATAttrInOut quality;
  } cases[] = {
      {"Count", "Integer", tk_integer, tk_unknown, sp_IN},
      {"Mass", "Real", tk_double, tk_unknown, sp_OUT},
      {"Label", "String", tk_string, tk_unknown, sp_NEUTRAL},
      {"Sizes", "List of integer", tk_list, tk_integer, sp_NEUTRAL},
      {"Pad", "SpecObject", tk_specobject, tk_unknown, sp_NEUTRAL},
      {"Parts", "List of SpecObject", tk_list, tk_specobject, sp_NEUTRAL},
      {"Nut", "External", tk_external, tk_unknown, sp_NEUTRAL},
      {"Deep", "List of List of integer", tk_list, tk_list, sp_NEUTRAL},
      {"Odd", "Whatever", tk_unknown, tk_unknown, sp_NEUTRAL},
  };
  // Eleven SpecAttr elements are declared; the PAD feature beside them is a child but not an
  // attribute. The table above leaves out "Lost" and "Gone".
  ASSERT_EQ(11, m_keys.Size());
  EXPECT_EQ(CATUnicodeString("Count"), CATISpecAttrKey_var(m_keys[1])->GetName());
  EXPECT_EQ(CATUnicodeString("Odd"), CATISpecAttrKey_var(m_keys[11])->GetName());
  for (const Case& c : cases) {
    CATISpecAttrKey_var key = Key(c.name);
    ASSERT_FALSE(!key) << c.name;
    EXPECT_EQ(c.kind, key->GetType()) << c.name;
    EXPECT_EQ(c.listKind, key->GetListType()) << c.name;
    EXPECT_EQ(CATUnicodeString(c.type), m_access->GetTypeText(key)) << c.name;
    EXPECT_EQ(c.quality, m_access->GetQuality(key)) << c.name;
  }
  // The attribute declarations are no features of their own.
  EXPECT_TRUE(!CATISpecObject_var(m_keys[1]));
  // The display name has its own attribute, while GetName answers with the part number.
  EXPECT_EQ(CATUnicodeString("Bolt body"), m_product->GetDisplayName());
  EXPECT_EQ(CATUnicodeString("BOLT"), m_product->GetName());
}

TEST_F(FeatureAttributeTest, ValuesAreReadAtZeroAndListItemsFromOne) {
  EXPECT_EQ(-3, m_access->GetInteger(Key("Count")));
  EXPECT_DOUBLE_EQ(0.5, m_access->GetDouble(Key("Mass")));
  EXPECT_EQ(CATUnicodeString("a & b"), m_access->GetString(Key("Label")));
  CATISpecAttrKey_var sizes = Key("Sizes");
  EXPECT_EQ(2, m_access->GetListSize(sizes));
  EXPECT_EQ(3, m_access->GetInteger(sizes, 1));
  EXPECT_EQ(4, m_access->GetInteger(sizes, 2));
  EXPECT_EQ(0, m_access->GetInteger(sizes, 3));  // past the end
  // An attribute that is not a list has size 0, although it has a value that can be read without
  // an index.
  EXPECT_EQ(0, m_access->GetListSize(Key("Count")));

  CATISpecObject_var pad = m_access->GetSpecObject(Key("Pad"));
  ASSERT_FALSE(!pad);
  EXPECT_EQ(CATUnicodeString("PAD"), pad->GetName());
  // The target names no object in the document, so the handle is empty although the attribute is
  // declared.
  EXPECT_TRUE(!m_access->GetSpecObject(Key("Lost")));
  CATISpecAttrKey_var parts = Key("Parts");
  EXPECT_TRUE(m_access->GetSpecObject(parts, 1) == pad);
  // The second item names "BOLT", the part number of the Product that owns the attribute, so a
  // feature can refer to itself.
  EXPECT_TRUE(m_access->GetSpecObject(parts, 2) == m_product);
}

TEST_F(FeatureAttributeTest, ExternalLinksPointIntoLoadedDocumentsOnly) {
  CATISpecAttrKey_var nut = Key("Nut");
  // Asking for the target does not open its file, although Nut.CATPart lies in the same folder.
  EXPECT_TRUE(!m_access->GetExternalObject(nut));  // not loaded yet
  CATDocument* nutDoc = nullptr;
  ASSERT_EQ(S_OK, CATDocumentServices::OpenDocument(m_dir.File("Nut.CATPart").c_str(), nutDoc));
  // The same key now resolves: the target is looked up at each call, so the keys need not be
  // listed again after a document is opened.
  CATILinkableObject_var target = m_access->GetExternalObject(nut);
  ASSERT_FALSE(!target);
  EXPECT_EQ(nutDoc, target->GetDocument());
  EXPECT_TRUE(!m_access->GetExternalObject(Key("Gone")));

  CATOctetSequence name;
  ASSERT_EQ(S_OK, m_access->GetExternalBinaryName(nut, 0, name));
  EXPECT_EQ(3ul, name.length());
  ASSERT_EQ(S_OK, m_access->GetExternalBinaryName(Key("Gone"), 0, name));
  // "Gone" declares no binary name, which is a success with length 0. The sequence held three
  // bytes from the call before, so it has to be emptied.
  EXPECT_EQ(0ul, name.length());
}

TEST_F(FeatureAttributeTest, AKeyOfAnotherFeatureReadsNothing) {
  CATISpecObject_var pad = m_access->GetSpecObject(Key("Pad"));
  CATISpecAttrAccess_var padAccess(pad);
  ASSERT_FALSE(!padAccess);
  CATListValCATBaseUnknown_var padKeys;
  ASSERT_EQ(S_OK, padAccess->ListAttrKeys(padKeys));
  // PAD declares no attributes, and an empty list is still a success.
  EXPECT_EQ(0, padKeys.Size());
  CATISpecAttrKey_var count = Key("Count");
  EXPECT_EQ(CATUnicodeString(), padAccess->GetTypeText(count));
  // The key's own feature holds -3 here, so the 0 shows that the value is not read through a
  // foreign key.
  EXPECT_EQ(0, padAccess->GetInteger(count));
  CATOctetSequence name;
  // This call can report a failure, and it does so for a foreign key; the getters above can only
  // give an empty value.
  EXPECT_EQ(E_FAIL, padAccess->GetExternalBinaryName(Key("Nut"), 0, name));
}

}  // namespace feature_model_tests
}  // namespace
