// Instances as seen from the root product of another document, and the names of instances.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATI3DGeoVisu.h"
#include "CATIDocRoots.h"
#include "CATILinkableObject.h"
#include "CATIMovable.h"
#include "CATIPrdProperties.h"
#include "CATIProduct.h"
#include "CATMathTransformation.h"
#include "CATPathElement.h"
#include "CATPrdPathInstance.h"
#include "CATRep.h"
#include "CATVisManager.h"
#include "CATSession.h"
#include "QKTTestSupport.h"

namespace {
namespace instance_context_tests {

// TOP holds the assembly ASM, which holds the sub-assembly SUB twice; SUB holds the part NUT
// and an embedded component that holds the part WASHER. OTHER holds NUT too, outside TOP.
const char* const kTop =
    "<Document type=\"CATProduct\"><Product partNumber=\"TOP\">"
    " <Instance name=\"Asm.1\" partNumber=\"ASM\" file=\"Asm.CATProduct\" position=\"1 0 0 0 1 0 0 0 1 1000 0 0\"/>"
    "</Product></Document>";
const char* const kAsm =
    "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
    " <Instance name=\"Sub.1\" partNumber=\"SUB\" file=\"Sub.CATProduct\" position=\"1 0 0 0 1 0 0 0 1 100 0 0\"/>"
    " <Instance name=\"Sub.2\" partNumber=\"SUB\" file=\"Sub.CATProduct\" position=\"1 0 0 0 1 0 0 0 1 200 0 0\"/>"
    "</Product></Document>";
const char* const kSub =
    "<Document type=\"CATProduct\"><Product partNumber=\"SUB\">"
    " <Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\" position=\"1 0 0 0 1 0 0 0 1 3 0 0\"/>"
    " <Instance name=\"Comp.1\" partNumber=\"COMP\" position=\"1 0 0 0 1 0 0 0 1 0 40 0\"><Product partNumber=\"COMP\">"
    "  <Instance name=\"Washer.1\" partNumber=\"WASHER\" file=\"Washer.CATPart\""
    "            position=\"1 0 0 0 1 0 0 0 1 0 0 5\"/></Product></Instance>"
    "</Product></Document>";
const char* const kOther =
    "<Document type=\"CATProduct\"><Product partNumber=\"OTHER\">"
    " <Instance name=\"Nut.5\" partNumber=\"NUT\" file=\"Nut.CATPart\" position=\"1 0 0 0 1 0 0 0 1 7 0 0\"/>"
    "</Product></Document>";

class InstanceContextTest : public QKTHostTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.Ok());
    ASSERT_TRUE(WriteTextFile(m_dir.File("Top.CATProduct"), kTop));
    ASSERT_TRUE(WriteTextFile(m_dir.File("Asm.CATProduct"), kAsm));
    ASSERT_TRUE(WriteTextFile(m_dir.File("Sub.CATProduct"), kSub));
    ASSERT_TRUE(WriteTextFile(m_dir.File("Other.CATProduct"), kOther));
    ASSERT_TRUE(WriteTextFile(m_dir.File("Nut.CATPart"),
                              "<Document type=\"CATPart\"><Product partNumber=\"NUT\" box=\"0 1 0 1 0 1\"/></Document>"));
    ASSERT_TRUE(WriteTextFile(m_dir.File("Washer.CATPart"),
                              "<Document type=\"CATPart\"><Product partNumber=\"WASHER\"/></Document>"));
    m_top = OpenRoot("Top.CATProduct");
    m_other = OpenRoot("Other.CATProduct");
    ASSERT_TRUE(!!m_top && !!m_other);
  }
  void TearDown() override { (void)Delete_Session("test"); }  // always succeeds

  CATIProduct_var OpenRoot(const std::string& iName) {
    CATDocument* doc = nullptr;
    HRESULT hr = CATDocumentServices::OpenDocument(m_dir.File(iName).c_str(), doc);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    if (!doc) return CATIProduct_var();
    CATIDocRoots_var roots(doc);
    std::unique_ptr<CATListValCATBaseUnknown_var> list(roots->GiveDocRoots());
    return list->Size() ? CATIProduct_var((*list)[1]) : CATIProduct_var();
  }
  // The root product of a loaded document, by its part number.
  static CATIProduct_var Root(const char* iPartNumber) {
    CATDocument* doc = GetPtrSession()->FindByRootPartNumber(iPartNumber);
    if (!doc) return CATIProduct_var();
    CATIDocRoots_var roots(doc);
    std::unique_ptr<CATListValCATBaseUnknown_var> list(roots->GiveDocRoots());
    return list->Size() ? CATIProduct_var((*list)[1]) : CATIProduct_var();
  }
  // The instance of that name as its document holds it (the first met below the root).
  static CATIProduct_var Plain(const CATIProduct_var& iRoot, const std::string& iName) {
    std::unique_ptr<CATListValCATBaseUnknown_var> all(iRoot->GetAllChildren());
    for (int i = 1; i <= all->Size(); ++i)
      if (Name(CATIProduct_var((*all)[i])) == iName) return CATIProduct_var((*all)[i]);
    return CATIProduct_var();
  }
  static std::string Name(const CATIProduct_var& iProduct) {
    CATUnicodeString name;
    if (FAILED(iProduct->GetPrdInstanceName(name))) return iProduct->GetPartNumber().StdString();
    return name.StdString();
  }
  // The product and its fathers up to the last one: "Nut.1 < Sub.1 < ASM".
  static std::string Chain(const CATIProduct_var& iProduct) {
    std::string chain = Name(iProduct);
    int guard = 0;
    for (CATIProduct_var father = iProduct->GetFatherProduct(); !!father && ++guard < 20;
         father = father->GetFatherProduct())
      chain += " < " + Name(father);
    return chain;
  }
  static double TranslationX(const CATIProduct_var& iProduct) {
    CATIMovable_var movable(iProduct);
    if (!movable) return -1;
    CATMathTransformation position;
    int mode = 0;
    if (FAILED(movable->GetPosition(position, CATIMovable_var(), mode, TRUE))) return -2;
    double coef[12];
    position.GetCoef(coef, 12);
    return coef[9] + coef[10] + coef[11];
  }
  static bool Same(const CATBaseUnknown_var& a, const CATBaseUnknown_var& b) { return a == b; }

  TempFolder m_dir;
  CATIProduct_var m_top, m_other;
};

TEST_F(InstanceContextTest, AnInstanceSeenFromARootOfAnotherDocument) {
  // Each row: the instance as its document holds it (or as seen from a first root), the root it
  // is looked at from, its father chain from there and its position in its father.
  CATIProduct_var top = Root("TOP"), asm_ = Root("ASM"), sub = Root("SUB"), other = Root("OTHER");
  CATIProduct_var nut = Plain(sub, "Nut.1"), washer = Plain(sub, "Washer.1"), sub1 = Plain(asm_, "Sub.1");
  CATIProduct_var asm1 = Plain(top, "Asm.1");
  ASSERT_TRUE(!!nut && !!washer && !!sub1 && !!asm1);
  CATIProduct_var nutInAsm = nut->FindInstance(asm_);
  CATIProduct_var nutInTop = nut->FindInstance(top);
  CATIProduct_var sub2InTop = Plain(asm_, "Sub.2")->FindInstance(top);
  ASSERT_TRUE(!!sub2InTop);
  std::unique_ptr<CATListValCATBaseUnknown_var> sub2Children(sub2InTop->GetChildren());
  CATIProduct_var nutThroughSub2((*sub2Children)[1]);
  struct Row {
    const char* what;
    CATIProduct_var instance;
    CATIProduct_var root;
    const char* chain;  // nullptr: the root's structure does not hold it
    double position;
  } rows[] = {
      {"part from the root two documents up", nut, top, "Nut.1 < Sub.1 < Asm.1 < TOP", 3},
      {"part from the sub-assembly's user", nut, asm_, "Nut.1 < Sub.1 < ASM", 3},
      {"part from its own father", nut, sub, "Nut.1 < SUB", 3},
      {"an instance names its reference as the context", nut, asm1, "Nut.1 < Sub.1 < ASM", 3},
      {"sub-assembly from the root", sub1, top, "Sub.1 < Asm.1 < TOP", 100},
      {"inside an embedded component", washer, top, "Washer.1 < Comp.1 < Sub.1 < Asm.1 < TOP", 5},
      {"a context narrowed to a root below it", nutInTop, asm_, "Nut.1 < Sub.1 < ASM", 3},
      {"a context widened to a root above it", nutInAsm, top, "Nut.1 < Sub.1 < Asm.1 < TOP", 3},
      {"the second use of the sub-assembly keeps its path", nutThroughSub2, asm_, "Nut.1 < Sub.2 < ASM", 3},
      {"an instance outside the root's structure", Plain(other, "Nut.5"), top, nullptr, 0},
      {"a root that does not hold the instance's father", nut, other, nullptr, 0},
      {"a reference is no instance", sub, top, nullptr, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(!!r.instance);
    CATIProduct_var inContext = r.instance->FindInstance(r.root);
    if (!r.chain) {
      EXPECT_TRUE(!inContext);
      continue;
    }
    ASSERT_TRUE(!!inContext);
    EXPECT_EQ(Chain(inContext), r.chain);
    EXPECT_EQ(TranslationX(inContext), r.position);
    // It shows what the instance it stands for shows, and belongs to that instance's document.
    EXPECT_EQ(inContext->IsReference(), E_FAIL);
    EXPECT_EQ(inContext->GetPartNumber(), r.instance->GetPartNumber());
    EXPECT_TRUE(Same(inContext->GetReferenceProduct(), r.instance->GetReferenceProduct()));
    EXPECT_EQ(CATILinkableObject_var(inContext)->GetDocument(), CATILinkableObject_var(r.instance)->GetDocument());
    // Asked again from the same root: the same object.
    EXPECT_TRUE(Same(inContext->FindInstance(r.root), inContext));
    EXPECT_TRUE(Same(r.instance->FindInstance(r.root), inContext));
  }
}

// A path of products from a root down, as a product window selects them: its last instance seen
// from its root through the instances of the path, so the use of the sub-assembly that the path
// passes through is kept (FindInstance gives the first).
TEST_F(InstanceContextTest, APathKeepsTheUseOfTheSubAssemblyItPassesThrough) {
  CATIProduct_var top = Root("TOP"), asm_ = Root("ASM"), sub = Root("SUB");
  CATIProduct_var asm1 = Plain(top, "Asm.1"), sub1 = Plain(asm_, "Sub.1"), sub2 = Plain(asm_, "Sub.2");
  CATIProduct_var nut = Plain(sub, "Nut.1"), comp = Plain(sub, "Comp.1"), washer = Plain(sub, "Washer.1");
  ASSERT_TRUE(!!asm1 && !!sub1 && !!sub2 && !!nut && !!comp && !!washer);
  struct Row {
    const char* what;
    std::vector<CATIProduct_var> path;
    const char* chain;  // nullptr: the path stands for no product
  } rows[] = {
      {"below the second use", {asm_, sub2, nut}, "Nut.1 < Sub.2 < ASM"},
      {"below the first use", {asm_, sub1, nut}, "Nut.1 < Sub.1 < ASM"},
      {"the second use itself", {asm_, sub2}, "Sub.2 < ASM"},
      {"two documents down, inside an embedded component", {top, asm1, sub2, comp, washer},
       "Washer.1 < Comp.1 < Sub.2 < Asm.1 < TOP"},
      {"an instance the root does not hold", {asm_, nut}, nullptr},
      {"a step left out", {asm_, sub2, washer}, nullptr},
      {"an instance as the first product", {sub2, nut}, nullptr},
      {"the root alone", {asm_}, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CATPathElement* path = new CATPathElement(r.path.front().Impl());
    for (size_t k = 1; k < r.path.size(); ++k) path->AddChildElement(r.path[k].Impl());
    CATIProduct_var found = CATPrdFindInstanceOnPath(*path);
    path->Release();
    if (!r.chain) {
      EXPECT_TRUE(!found);
      continue;
    }
    ASSERT_TRUE(!!found);
    EXPECT_EQ(Chain(found), r.chain);
    // What FindInstance gives for the path's own root is the same object.
    EXPECT_TRUE(Same(found->FindInstance(r.path.front()), found));
  }
}

TEST_F(InstanceContextTest, ChildrenOfAnInstanceInContextStayInItsContext) {
  CATIProduct_var top = Root("TOP"), sub = Root("SUB");
  CATIProduct_var sub1InTop = Plain(Root("ASM"), "Sub.1")->FindInstance(top);
  ASSERT_TRUE(!!sub1InTop);
  std::unique_ptr<CATListValCATBaseUnknown_var> children(sub1InTop->GetChildren());
  ASSERT_EQ(children->Size(), 2);
  CATIProduct_var nutInTop((*children)[1]);
  EXPECT_EQ(Chain(nutInTop), "Nut.1 < Sub.1 < Asm.1 < TOP");
  EXPECT_TRUE(Same(nutInTop, Plain(sub, "Nut.1")->FindInstance(top)));
  std::unique_ptr<CATListValCATBaseUnknown_var> all(sub1InTop->GetAllChildren());
  ASSERT_EQ(all->Size(), 3);
  EXPECT_EQ(Chain(CATIProduct_var((*all)[3])), "Washer.1 < Comp.1 < Sub.1 < Asm.1 < TOP");
  // The children of a plain instance stay plain: walks from a document's root stop at the top
  // of each document.
  std::unique_ptr<CATListValCATBaseUnknown_var> plain(Plain(Root("ASM"), "Sub.1")->GetChildren());
  EXPECT_EQ(Chain(CATIProduct_var((*plain)[1])), "Nut.1 < SUB");
}

TEST_F(InstanceContextTest, ChangesThroughTheContextReachTheInstanceItStandsFor) {
  CATIProduct_var top = Root("TOP");
  CATIProduct_var nut = Plain(Root("SUB"), "Nut.1");
  CATIProduct_var nutInTop = nut->FindInstance(top);
  ASSERT_TRUE(!!nutInTop);
  CATDocument* subDoc = CATILinkableObject_var(nut)->GetDocument();
  ASSERT_NE(subDoc, nullptr);
  ASSERT_FALSE(subDoc->IsDirty());
  const double moved[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 9, 0, 0};
  int mode = 0;
  ASSERT_EQ(CATIMovable_var(nutInTop)->SetPosition(CATMathTransformation(moved), CATIMovable_var(), mode, TRUE), S_OK);
  EXPECT_EQ(TranslationX(nut), 9);
  EXPECT_TRUE(subDoc->IsDirty());
  ASSERT_EQ(nutInTop->SetPrdInstanceName("Nut.7"), S_OK);
  EXPECT_EQ(Name(nut), "Nut.7");
  ASSERT_EQ(CATIPrdProperties_var(nutInTop)->SetDescriptionInst("inner"), S_OK);
  CATUnicodeString description;
  ASSERT_EQ(CATIPrdProperties_var(nut)->GetDescriptionInst(description), S_OK);
  EXPECT_EQ(description, "inner");
}

// A product shows its box where it sits in its document's root; seen from another root, where it
// sits in that root. Moving the instance drops the representations shown for it in any context.
TEST_F(InstanceContextTest, AnInstanceInContextIsShownWhereItSitsInItsRoot) {
  CATIProduct_var nut = Plain(Root("SUB"), "Nut.1");
  CATIProduct_var nutInTop = nut->FindInstance(Root("TOP"));
  CATIProduct_var nutInAsm = nut->FindInstance(Root("ASM"));
  auto cornerX = [](const CATIProduct_var& iProduct) -> float {
    CATRep* rep = CATVisManager::GetVisManager()->GetRep(iProduct.Impl());
    if (!rep || !rep->IsAKindOf("CAT3DCuboidRep")) return -1;
    return static_cast<CAT3DCuboidRep*>(rep)->GetCorner().x;
  };
  EXPECT_EQ(cornerX(nut), 3);
  EXPECT_EQ(cornerX(nutInAsm), 103);
  EXPECT_EQ(cornerX(nutInTop), 1103);
  const double moved[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 9, 0, 0};
  int mode = 0;
  ASSERT_EQ(CATIMovable_var(nut)->SetPosition(CATMathTransformation(moved), CATIMovable_var(), mode, TRUE), S_OK);
  EXPECT_EQ(cornerX(nut), 9);
  EXPECT_EQ(cornerX(nutInAsm), 109);
  EXPECT_EQ(cornerX(nutInTop), 1109);
  CATVisManager::Reset();
}

TEST_F(InstanceContextTest, AContextThatTheStructureNoLongerHasFallsBackToTheInstance) {
  CATIProduct_var top = Root("TOP"), asm_ = Root("ASM");
  CATIProduct_var nut = Plain(Root("SUB"), "Nut.1");
  CATIProduct_var nutInTop = nut->FindInstance(top);
  ASSERT_EQ(Chain(nutInTop), "Nut.1 < Sub.1 < Asm.1 < TOP");
  ASSERT_EQ(asm_->RemoveProduct(Plain(asm_, "Sub.1")), S_OK);
  EXPECT_EQ(Chain(nutInTop), "Nut.1 < SUB");
  // Looked for again, it is found through the sub-assembly's other use.
  EXPECT_EQ(Chain(nutInTop->FindInstance(top)), "Nut.1 < Sub.2 < Asm.1 < TOP");
  // An instance that its reference no longer holds is in no structure (not even below an
  // instance whose reference is not loaded).
  ASSERT_TRUE(WriteTextFile(m_dir.File("Gone.CATProduct"),
                            "<Document type=\"CATProduct\"><Product partNumber=\"GONE\">"
                            "<Instance name=\"Lost.1\" partNumber=\"LOST\" file=\"Lost.CATPart\"/>"
                            "</Product></Document>"));
  CATIProduct_var gone = OpenRoot("Gone.CATProduct");
  ASSERT_EQ(asm_->RemoveProduct(Plain(asm_, "Sub.2")), S_OK);
  EXPECT_TRUE(!nut->FindInstance(top));
  CATIProduct_var removed = Plain(Root("SUB"), "Nut.1");
  ASSERT_EQ(Root("SUB")->RemoveProduct(removed), S_OK);
  EXPECT_TRUE(!removed->FindInstance(gone));
  EXPECT_TRUE(!removed->GetFatherProduct());
}

TEST_F(InstanceContextTest, InstanceNames) {
  ASSERT_TRUE(WriteTextFile(m_dir.File("Dup.CATProduct"),
                            "<Document type=\"CATProduct\"><Product partNumber=\"DUP\">"
                            " <Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/>"
                            " <Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/>"
                            "</Product></Document>"));
  CATIProduct_var dup = OpenRoot("Dup.CATProduct");
  ASSERT_TRUE(!!dup);
  std::unique_ptr<CATListValCATBaseUnknown_var> dupChildren(dup->GetChildren());
  // A file that already holds two instances of one name opens with both.
  ASSERT_EQ(dupChildren->Size(), 2);
  EXPECT_EQ(Name(CATIProduct_var((*dupChildren)[2])), "Nut.1");

  CATIProduct_var asm_ = Root("ASM");
  CATIProduct_var nutInTop = Plain(Root("SUB"), "Nut.1")->FindInstance(Root("TOP"));
  CATIProduct_var sub1 = Plain(asm_, "Sub.1"), sub2 = Plain(asm_, "Sub.2");
  struct Row {
    const char* what;
    CATIProduct_var instance;
    const char* name;
    HRESULT hr;
    const char* after;
  } rows[] = {
      {"a free name", sub2, "Sub.9", S_OK, "Sub.9"},
      {"a sibling's name", sub2, "Sub.1", E_FAIL, "Sub.9"},
      {"its own name", sub1, "Sub.1", S_OK, "Sub.1"},
      {"the empty name", sub1, "", E_FAIL, "Sub.1"},
      {"a name taken under another reference", sub1, "Nut.1", S_OK, "Nut.1"},
      {"a sibling's name through a context", nutInTop, "Comp.1", E_FAIL, "Nut.1"},
      {"one of two duplicates to the other's name", CATIProduct_var((*dupChildren)[1]), "Nut.1", E_FAIL, "Nut.1"},
      {"one of two duplicates to a free name", CATIProduct_var((*dupChildren)[1]), "Nut.2", S_OK, "Nut.2"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(!!r.instance);
    CATDocument* doc = CATILinkableObject_var(r.instance)->GetDocument();
    ASSERT_EQ(CATDocumentServices::Save(*doc), S_OK);  // clean before the call
    EXPECT_EQ(r.instance->SetPrdInstanceName(r.name), r.hr);
    EXPECT_EQ(Name(r.instance), r.after);
    // A refused name changes nothing, not even the dirty flag.
    if (FAILED(r.hr)) {
      EXPECT_FALSE(doc->IsDirty());
    }
  }
  EXPECT_EQ(Root("ASM")->SetPrdInstanceName("X"), E_FAIL);  // a reference has no instance name
}

}  // namespace instance_context_tests
}  // namespace
