// Navigation on the product structure: references loaded or not, roots past special-behaviour
// fathers, documents, shape representations, editors, embedded components and root CATParts,
// on small stand-in product files.
#include "CATFrmEditor.h"
#include "CATInit.h"
#include "PsnTreeTestSupport.h"
#include "QKTPsnTreeUtil.h"

namespace {
namespace psn_tree_navigation_tests {

// ASM holds a part, a sub-assembly, an instance whose file does not exist (yet), an instance
// whose file is missing but which names a representation of its own, and an embedded component.
const char* const kAsm =
    "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
    " <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
    " <Instance name=\"Sub.1\" partNumber=\"SUB\" file=\"Sub.CATProduct\"/>"
    " <Instance name=\"Gone.1\" partNumber=\"GONE\" file=\"Gone.CATPart\"/>"
    " <Instance name=\"Lost.1\" partNumber=\"LOST\" file=\"Lost.CATPart\">"
    "  <ShapeRep name=\"Default\" file=\"Bolt.cgr\"/></Instance>"
    " <Instance name=\"Emb.1\" partNumber=\"EMB\"><Product partNumber=\"EMB\"/></Instance>"
    "</Product></Document>";
const char* const kSub =
    "<Document type=\"CATProduct\"><Product partNumber=\"SUB\">"
    " <Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/></Product></Document>";
const char* const kBolt =
    "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"><ShapeRep name=\"Default\" file=\"Bolt.cgr\"/>"
    "</Product></Document>";
const char* const kNut = "<Document type=\"CATPart\"><Product partNumber=\"NUT\"/></Document>";
const char* const kCgr = "<Document type=\"cgr\"><Product partNumber=\"BOLT\"/></Document>";
const char* const kGone =
    "<Document type=\"CATPart\"><Product partNumber=\"GONE\"><ShapeRep name=\"Default\" file=\"Gone.CATPart\"/>"
    "</Product></Document>";

class PsnTreeNavigationTest : public PsnTreeTest {
 protected:
  void SetUp() override {
    PsnTreeTest::SetUp();
    Write("Asm.CATProduct", kAsm);
    Write("Sub.CATProduct", kSub);
    Write("Bolt.CATPart", kBolt);
    Write("Nut.CATPart", kNut);
    Write("Bolt.cgr", kCgr);
    m_pAsm = Open("Asm.CATProduct");
    ASSERT_NE(m_pAsm, nullptr);
    m_spAsm = Root(m_pAsm);
    ASSERT_TRUE(!!m_spAsm);
  }
  CATIProduct_var Inst(const std::string& iName) { return Find(m_spAsm, iName); }

  CATDocument* m_pAsm = nullptr;
  CATIProduct_var m_spAsm;
};

TEST_F(PsnTreeNavigationTest, ReferenceIsFoundLoadedOnDemandOrReportedAbsent) {
  Write("Gone.CATPart", kGone);  // exists now, but was missing when the assembly was opened
  const struct {
    const char* name;
    unsigned char load, loadIfDirty, dirty;
    bool found;
  } cases[] = {
      {"Gone.1", 0, 0, 0, false},  // not loaded, not to be loaded
      {"Gone.1", 0, 1, 0, false},  // to be loaded only when dirty, and it is not
      {"Gone.1", 0, 1, 1, true},   // dirty: loaded
      {"Gone.1", 1, 0, 0, true},   // loaded through its representation
      {"Bolt.1", 0, 0, 0, true},   // already in session
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " load=" + std::to_string(c.load) + " ifDirty=" + std::to_string(c.loadIfDirty) +
                 " dirty=" + std::to_string(c.dirty));
    if (CATDocument* pGone = Loaded("Gone.CATPart")) {
      ASSERT_EQ(CATDocumentServices::Remove(*pGone), S_OK);
    }
    TSTPsnWorld::s_Dirty.clear();
    if (c.dirty) TSTPsnWorld::s_Dirty.insert(c.name);
    CATIProduct_var spInstance = Inst(c.name);
    CATIProduct_var spReference = m_spAsm;  // something to be overwritten
    const HRESULT hr = QKTPsnTreeUtil::GetReferencePsnNode(spInstance, &spReference, c.load, c.loadIfDirty);
    if (c.found) {
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
      ASSERT_TRUE(!!spReference);
      EXPECT_EQ(spReference->IsReference(), S_OK);
      EXPECT_EQ(spReference->GetPartNumber(), spInstance->GetPartNumber());
    } else {
      EXPECT_THAT(hr, IsPlainFailure());
      EXPECT_TRUE(!spReference);
      EXPECT_EQ(Loaded("Gone.CATPart"), nullptr);
    }
  }
}

TEST_F(PsnTreeNavigationTest, AReferenceIsItsOwnReferenceWithAnyFlags) {
  for (unsigned char load : {0, 1})
    for (unsigned char ifDirty : {0, 1}) {
      CATIProduct_var spReference;
      ASSERT_EQ(QKTPsnTreeUtil::GetReferencePsnNode(m_spAsm, &spReference, load, ifDirty), S_OK);
      EXPECT_TRUE(spReference == m_spAsm);
    }
  EXPECT_EQ(Loaded("Gone.CATPart"), nullptr);
  EXPECT_THAT(QKTPsnTreeUtil::GetReferencePsnNode(m_spAsm, nullptr, 0, 0),
              IsPreconditionFailure("pspIProductOnReference != NULL"));
}

TEST_F(PsnTreeNavigationTest, ARepresentationThatLoadsNoReferenceIsAPlainFailureAndTraced) {
  TraceOn();
  CATIProduct_var spReference = m_spAsm;
  EXPECT_THAT(QKTPsnTreeUtil::GetReferencePsnNode(Inst("Lost.1"), &spReference, 1, 0), IsPlainFailure());
  EXPECT_TRUE(spReference == m_spAsm);  // left as it was
  EXPECT_THAT(Trace(), ::testing::HasSubstr("QKTPsnTreeUtil::GetReferencePsnNode -> the reference node of ASM/Lost.1 "
                                            "could not be loaded !"));
  // No representation at all and no file: the representation cannot be had.
  EXPECT_THAT(QKTPsnTreeUtil::GetReferencePsnNode(Inst("Gone.1"), &spReference, 1, 0),
              IsFailedCall("spIProduct->GetShapeRep"));
}

TEST_F(PsnTreeNavigationTest, RootWalksPastSpecialBehaviourFathers) {
  CATIProduct_var spSub = Root(Loaded("Sub.CATProduct"));
  CATIProduct_var spNut = Find(spSub, "Nut.1");
  // The sub-assembly's reference is shown under the instance Sub.1 of ASM.
  TSTPsnWorld::s_Father[spSub.Impl()] = Inst("Sub.1");
  CATIProduct_var spRoot;
  ASSERT_EQ(QKTPsnTreeUtil::GetPsnRootNode(m_spAsm, &spRoot), S_OK);
  EXPECT_TRUE(spRoot == m_spAsm);
  for (const char* behavior : {"", "SkipNode", "IgnoreNode"}) {
    SCOPED_TRACE(behavior);
    TSTPsnWorld::s_Behavior.clear();
    if (*behavior) TSTPsnWorld::s_Behavior["Sub.1"] = behavior;
    spRoot = NULL_var;
    ASSERT_EQ(QKTPsnTreeUtil::GetPsnRootNode(spNut, &spRoot), S_OK);
    EXPECT_TRUE(spRoot == m_spAsm);
  }
  // A root marked to be skipped has no father above it: the walk ends below it.
  TSTPsnWorld::s_Behavior.clear();
  TSTPsnWorld::s_Behavior["ASM"] = "SkipNode";
  ASSERT_EQ(QKTPsnTreeUtil::GetPsnRootNode(spNut, &spRoot), S_OK);
  EXPECT_TRUE(spRoot == Inst("Sub.1"));

  EXPECT_THAT(QKTPsnTreeUtil::GetPsnRootNode(CATIProduct_var(), &spRoot), IsNullHandleFailure("spIProduct"));
  EXPECT_THAT(QKTPsnTreeUtil::GetPsnRootNode(m_spAsm, nullptr), IsPreconditionFailure("pspIProductOnRoot != NULL"));
}

TEST_F(PsnTreeNavigationTest, InstanceInParentContextIsRefusedForAReference) {
  CATIProduct_var spInContext;
  ASSERT_EQ(QKTPsnTreeUtil::GetInstanceInParentContext(Inst("Bolt.1"), &spInContext), S_OK);
  EXPECT_TRUE(spInContext == Inst("Bolt.1"));
  EXPECT_THAT(QKTPsnTreeUtil::GetInstanceInParentContext(m_spAsm, &spInContext), IsPreconditionFailure("hr == E_FAIL"));
  EXPECT_THAT(QKTPsnTreeUtil::GetInstanceInParentContext(CATIProduct_var(), &spInContext),
              IsNullHandleFailure("spIProductOnInstanceInUnknownContext"));
}

TEST_F(PsnTreeNavigationTest, DocumentsOfProductsAndOfTheirReferencesAndRepresentations) {
  CATDocument* pBolt = Loaded("Bolt.CATPart");
  CATDocument* pCgr = Loaded("Bolt.cgr");
  ASSERT_NE(pBolt, nullptr);
  ASSERT_NE(pCgr, nullptr);
  const struct {
    const char* name;
    unsigned char useReference;
    CATDocument* expected;
  } cases[] = {
      {"Bolt.1", 0, m_pAsm},  // an instance lives in its father's document
      {"Bolt.1", 1, pBolt},
      {"Emb.1", 1, m_pAsm},   // an embedded component's reference lives there too
      {"Gone.1", 1, nullptr},  // reference not loaded: no document, plain failure
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " useReference=" + std::to_string(c.useReference));
    CATDocument* pDoc = m_pAsm;
    const HRESULT hr = QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(Inst(c.name), &pDoc, c.useReference, 0);
    if (c.expected)
      EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    else
      EXPECT_THAT(hr, IsPlainFailure());
    EXPECT_EQ(pDoc, c.expected);
  }
  CATDocument* pDoc = nullptr;
  EXPECT_THAT(QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(CATIProduct_var(), &pDoc, 0, 0), IsNullHandleFailure("spIProduct"));
  EXPECT_THAT(QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(m_spAsm, nullptr, 0, 0), IsPreconditionFailure("ppDocument != NULL"));

  // The "Default" representation of the product, or of its reference.
  ASSERT_EQ(QKTPsnTreeUtil::GetShapeRepDocumentPtrFromPsnNode(Inst("Bolt.1"), &pDoc, 1), S_OK);
  EXPECT_EQ(pDoc, pCgr);
  pDoc = nullptr;
  ASSERT_EQ(QKTPsnTreeUtil::GetShapeRepDocumentPtrFromPsnNode(Inst("Lost.1"), &pDoc, 0), S_OK);
  EXPECT_EQ(pDoc, pCgr);
  // A product without representation gives the user warning about the product asked for.
  CATIProduct_var spNut = Find(Root(Loaded("Sub.CATProduct")), "Nut.1");
  const HRESULT hr = QKTPsnTreeUtil::GetShapeRepDocumentPtrFromPsnNode(spNut, &pDoc, 1);
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.PsnNodeHasNoShapeRep_1051"));
  EXPECT_THAT(AttachedParameter(hr), ::testing::HasSubstr("Nut.1"));
  // A reference that cannot be loaded: the loader's error comes through unchanged.
  EXPECT_THAT(QKTPsnTreeUtil::GetShapeRepDocumentPtrFromPsnNode(Inst("Gone.1"), &pDoc, 1),
              IsFailedCall("spIProduct->GetShapeRep"));
}

TEST_F(PsnTreeNavigationTest, EditorAndInitialisationOfAProductsDocument) {
  CATFrmEditor* pEditor = nullptr;
  ASSERT_EQ(QKTPsnTreeUtil::GetFrmEditorPtrFromPsnNode(Inst("Bolt.1"), &pEditor), S_OK);
  EXPECT_EQ(pEditor, CATFrmEditor::GetEditorOf(m_pAsm));
  // No product, no document: a plain failure that leaves the editor alone.
  CATFrmEditor* pUntouched = pEditor;
  EXPECT_THAT(QKTPsnTreeUtil::GetFrmEditorPtrFromPsnNode(CATIProduct_var(), &pUntouched), IsPlainFailure());
  EXPECT_EQ(pUntouched, pEditor);

  CATInit_var spInit;
  ASSERT_EQ(QKTPsnTreeUtil::GetDocumentFromPsnNode(m_spAsm, &spInit), S_OK);
  EXPECT_TRUE(spInit == CATInit_var(m_pAsm));
  EXPECT_THAT(QKTPsnTreeUtil::GetDocumentFromPsnNode(CATIProduct_var(), &spInit), IsNullHandleFailure("spIProduct"));
  EXPECT_THAT(QKTPsnTreeUtil::GetDocumentFromPsnNode(m_spAsm, nullptr), IsPreconditionFailure("pspInitOnDoc != NULL"));
}

TEST_F(PsnTreeNavigationTest, EmbeddedComponentsAndRootCatParts) {
  CATIProduct_var spSub = Root(Loaded("Sub.CATProduct"));
  CATIProduct_var spNutRef = Root(Loaded("Nut.CATPart"));
  const struct {
    const char* what;
    CATIProduct_var product;
    unsigned char embedded, rootCatPart;
  } cases[] = {
      {"root product", m_spAsm, 0, 0},
      {"part instance in its own file", Inst("Bolt.1"), 0, 0},
      {"component inside its father's file", Inst("Emb.1"), 1, 0},
      {"reference not loaded", Inst("Gone.1"), 0, 0},
      {"instance below a sub-assembly", Find(spSub, "Nut.1"), 0, 0},
      {"CATPart opened on its own", spNutRef, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    unsigned char bFlag = 7;
    ASSERT_EQ(QKTPsnTreeUtil::IsEmbeddedComponentNode(c.product, &bFlag), S_OK);
    EXPECT_EQ(bFlag, c.embedded);
    bFlag = 7;
    ASSERT_EQ(QKTPsnTreeUtil::IsRootCatPartNode(c.product, &bFlag), S_OK);
    EXPECT_EQ(bFlag, c.rootCatPart);
  }
  unsigned char bFlag = 0;
  EXPECT_THAT(QKTPsnTreeUtil::IsEmbeddedComponentNode(CATIProduct_var(), &bFlag), IsNullHandleFailure("spIProduct"));
  EXPECT_THAT(QKTPsnTreeUtil::IsRootCatPartNode(m_spAsm, nullptr), IsPreconditionFailure("pbIsRootCatPartNode != NULL"));
}

}  // namespace psn_tree_navigation_tests
}  // namespace
