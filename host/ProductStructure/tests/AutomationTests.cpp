// The automation views of products and documents on stand-in files: adding instances of
// session products, of opened and of new documents, new embedded products, and replacing a child
// by a file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIADocument.h"
#include "CATIAProduct.h"
#include "CATIAProducts.h"
#include "CATIDocRoots.h"
#include "CATIProduct.h"
#include "CATIProductInSession.h"
#include "CATPrdStructureText.h"
#include "CATSession.h"
#include "QKTTestSupport.h"

namespace {

// Two instances share BOLT, so the tests can tell a change to one instance from a change to the
// reference or to all its instances. The expected lists and printouts below rely on these names
// and their order.
const char* const kAsm =
    "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
    " <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\" position=\"1 0 0 0 1 0 0 0 1 5 0 0\"/>"
    " <Instance name=\"Bolt.2\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
    " <Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/>"
    "</Product></Document>";

// Gives each test a fresh folder with an assembly and three parts, the opened assembly document,
// its root product and that product's collection. Washer.CATPart is not used by the assembly, so
// the tests can bring it in as a new component.
class AutomationTest : public QKTHostTest {
 protected:
  // The files have to exist before the assembly is opened. A failed ASSERT here ends the setup,
  // and the test body is then not run.
  void SetUp() override {
    ASSERT_TRUE(m_dir.Ok());
    ASSERT_TRUE(WriteTextFile(m_dir.File("Asm.CATProduct"), kAsm));
    ASSERT_TRUE(WriteTextFile(m_dir.File("Bolt.CATPart"), "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>"));
    ASSERT_TRUE(WriteTextFile(m_dir.File("Nut.CATPart"), "<Document type=\"CATPart\"><Product partNumber=\"NUT\"/></Document>"));
    ASSERT_TRUE(WriteTextFile(m_dir.File("Washer.CATPart"), "<Document type=\"CATPart\"><Product partNumber=\"WASHER\"/></Document>"));
    m_pAsmDoc = Open("Asm.CATProduct");
    ASSERT_NE(nullptr, m_pAsmDoc);
    CATIDocRoots_var roots(m_pAsmDoc);
    std::unique_ptr<CATListValCATBaseUnknown_var> list(roots->GiveDocRoots());
    // The list counts from 1, so this is the first root product of the document.
    m_spAsm = CATIProduct_var((*list)[1]);
    CATIAProduct_var spAAsm(m_spAsm);
    ASSERT_TRUE(!!spAAsm);
    CATIAProducts* pProducts = nullptr;
    ASSERT_EQ(S_OK, spAAsm->get_Products(pProducts));
    // The handle takes its own count on the collection; the Release below gives back the one that
    // get_Products handed out.
    m_spProducts = CATIAProducts_var(pProducts);
    pProducts->Release();
  }
  // The handles and the folder are still alive here, because the members are destroyed only after
  // TearDown.
  void TearDown() override { (void)Delete_Session("test"); }  // always succeeds

  // A failed open is recorded but does not stop the test, so the caller has to check the pointer.
  CATDocument* Open(const std::string& iName) {
    CATDocument* pDoc = nullptr;
    EXPECT_EQ(S_OK, CATDocumentServices::OpenDocument(m_dir.File(iName).c_str(), pDoc));
    return pDoc;
  }
  // The children of ASM as "name:part number" texts.
  std::vector<std::string> Children() {
    std::vector<std::string> texts;
    std::unique_ptr<CATListValCATBaseUnknown_var> children(m_spAsm->GetChildren());
    for (int i = 1; i <= children->Size(); ++i) {
      CATIProduct_var child((*children)[i]);
      CATUnicodeString name;
      child->GetPrdInstanceName(name);
      // The suffix makes a plain "Bolt.1:BOLT" in an expected list also prove that the instance
      // has its reference loaded.
      texts.push_back(name.StdString() + ":" + child->GetPartNumber().StdString() +
                      (!child->GetReferenceProduct() ? "(unloaded)" : ""));
    }
    return texts;
  }
  // Moves a returned pointer into a handle. The handle must take its count before the Release, or
  // the object could be gone in between. The caller's own pointer variable is not cleared.
  static CATIProduct_var Taken(CATIAProduct* pProduct) {
    CATIProduct_var sp{CATBaseUnknown_var(pProduct)};
    if (pProduct) pProduct->Release();
    return sp;
  }
  // Searches the current children on each call, so it also finds an instance that was replaced
  // meanwhile. An unknown name gives an empty handle.
  CATIProduct_var Child(const char* iName) {
    std::unique_ptr<CATListValCATBaseUnknown_var> children(m_spAsm->GetChildren());
    for (int i = 1; i <= children->Size(); ++i) {
      CATIProduct_var child((*children)[i]);
      CATUnicodeString name;
      if (SUCCEEDED(child->GetPrdInstanceName(name)) && name == iName) return child;
    }
    return CATIProduct_var();
  }

  // Declared first and so destroyed last, after the handles below have let go of their products.
  TempFolder m_dir;
  CATDocument* m_pAsmDoc = nullptr;
  CATIProduct_var m_spAsm;
  CATIAProducts_var m_spProducts;
};

TEST_F(AutomationTest, AddsInstancesOfSessionProductsOpenedAndNewDocuments) {
  long count = 0;
  ASSERT_EQ(S_OK, m_spProducts->get_Count(count));
  EXPECT_EQ(3, count);

  CATIAProduct* pNew = nullptr;
  // An instance is passed, not a reference; the check below shows that the new child shares the
  // reference that Bolt.1 has.
  ASSERT_EQ(S_OK, m_spProducts->AddComponent(CATIAProduct_var(Child("Bolt.2")), pNew));
  CATIProduct_var spBolt3 = Taken(pNew);
  // Both sides are turned into base handles so that the objects are compared, not two interfaces
  // on them.
  EXPECT_TRUE(CATBaseUnknown_var(spBolt3->GetReferenceProduct()) ==
              CATBaseUnknown_var(Child("Bolt.1")->GetReferenceProduct()));

  // AddExternalComponent takes a document, so Washer.CATPart is opened first and passed through
  // its automation interface.
  CATIADocument_var spWasherDoc(CATBaseUnknown_var(Open("Washer.CATPart")));
  ASSERT_TRUE(!!spWasherDoc);
  CATUnicodeString usFullName;
  ASSERT_EQ(S_OK, spWasherDoc->get_FullName(usFullName));
  EXPECT_EQ(m_dir.File("Washer.CATPart"), usFullName.StdString());
  ASSERT_EQ(S_OK, m_spProducts->AddExternalComponent(spWasherDoc, pNew));
  Taken(pNew);

  ASSERT_EQ(S_OK, m_spProducts->AddNewProduct("EMPTY", pNew));
  Taken(pNew);

  ASSERT_EQ(S_OK, m_spProducts->AddNewComponent("CATPart", "FRESH", pNew));
  CATIProduct_var spFresh = Taken(pNew);
  CATDocument* pFreshDoc = nullptr;
  // The new document is found under the assembly's folder, with a file name made from the part
  // number and the type: FRESH and CATPart give FRESH.CATPart. It is dirty because it has not been
  // saved.
  ASSERT_EQ(S_OK, CATDocumentServices::GetDocumentInSession(m_dir.File("FRESH.CATPart").c_str(), pFreshDoc));
  EXPECT_TRUE(pFreshDoc->IsDirty());
  EXPECT_EQ("FRESH", spFresh->GetReferenceProduct()->GetPartNumber().StdString());

  // New children go to the end, in the order of the calls, and are named after the part number
  // with a counter. The third bolt becomes "BOLT.1" beside "Bolt.1", as the two names differ in
  // case.
  EXPECT_EQ((std::vector<std::string>{"Bolt.1:BOLT", "Bolt.2:BOLT", "Nut.1:NUT", "BOLT.1:BOLT", "WASHER.1:WASHER",
                                      "EMPTY.1:EMPTY", "FRESH.1:FRESH"}),
            Children());

  // A new component is refused where a file or a document of its path exists, and for other types.
  EXPECT_EQ(E_FAIL, m_spProducts->AddNewComponent("CATPart", "Nut", pNew));
  // The successful call above already created this document, so the same name is now taken.
  EXPECT_EQ(E_FAIL, m_spProducts->AddNewComponent("CATPart", "FRESH", pNew));
  EXPECT_EQ(E_FAIL, m_spProducts->AddNewComponent("CATDrawing", "PLAN", pNew));
  // pNew still held the address from the last successful call, so null here shows that the refused
  // calls reset it.
  EXPECT_EQ(nullptr, pNew);
}

// The work mode: recorded per product (root or instance), shown by the structure printout,
// refused outside the modes; the document stays as it was.
TEST_F(AutomationTest, WorkModeIsRecordedAndShownAndChangesNothingElse) {
  EXPECT_EQ(DEFAULT_MODE, CATPrdGetWorkMode(m_spAsm));
  struct Row {
    const char* product;  // an instance of ASM, or "" for ASM itself
    int mode;
    HRESULT result;
  };
  // The refused rows come last on purpose of the check below: Nut.1 must still show visualization
  // after the refused 3, and Bolt.1 must stay in the default mode after the refused -1.
  const Row rows[] = {{"Bolt.2", DESIGN_MODE, S_OK}, {"", DESIGN_MODE, S_OK}, {"Nut.1", VISUALIZATION_MODE, S_OK},
                      {"Nut.1", 3, E_INVALIDARG}, {"Bolt.1", -1, E_INVALIDARG}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.product) + " " + std::to_string(row.mode));
    // An empty name selects the assembly itself instead of a child.
    CATIAProduct_var spProduct(*row.product ? Child(row.product) : m_spAsm);
    ASSERT_TRUE(!!spProduct);
    EXPECT_EQ(row.result, spProduct->ApplyWorkMode(static_cast<CatWorkModeType>(row.mode)));
  }
  EXPECT_EQ(DESIGN_MODE, CATPrdGetWorkMode(Child("Bolt.2")));
  // Bolt.1 and Bolt.2 share one reference, so this proves that the mode belongs to the instance
  // and does not spread through the reference.
  EXPECT_EQ(DEFAULT_MODE, CATPrdGetWorkMode(Child("Bolt.1")));
  // In this short form the default mode prints nothing, which is why the line of Bolt.1 ends after
  // its document.
  EXPECT_EQ(
      "ASM (Asm.CATProduct) design\n"
      "  Bolt.1 [BOLT] (Bolt.CATPart)\n"
      "  Bolt.2 [BOLT] (Bolt.CATPart) design\n"
      "  Nut.1 [NUT] (Nut.CATPart) visualization\n",
      CATPrdStructureText(m_spAsm));
  EXPECT_FALSE(m_pAsmDoc->IsDirty());
}

// Runs three replacements on the same assembly, each starting from the result of the one before,
// then saves it and reads the file back. Instance names stay while the part numbers behind them
// change.
TEST_F(AutomationTest, ReplacesOneOrAllInstancesKeepingPlaceAndName) {
  CATIAProduct* pNew = nullptr;
  // FALSE replaces just the given instance: Bolt.2 keeps BOLT although it shared the reference.
  ASSERT_EQ(S_OK, m_spProducts->ReplaceComponent(CATIAProduct_var(Child("Bolt.1")),
                                                 m_dir.File("Washer.CATPart").c_str(), FALSE, pNew));
  CATIProduct_var spNew = Taken(pNew);
  EXPECT_EQ("WASHER", spNew->GetReferenceProduct()->GetPartNumber().StdString());
  EXPECT_EQ((std::vector<std::string>{"Bolt.1:WASHER", "Bolt.2:BOLT", "Nut.1:NUT"}), Children());
  EXPECT_TRUE(m_pAsmDoc->IsDirty());

  // TRUE replaces all instances of the given child's reference. Bolt.1 is already a WASHER, so
  // Bolt.2 is the one BOLT left to change.
  ASSERT_EQ(S_OK, m_spProducts->ReplaceComponent(CATIAProduct_var(Child("Bolt.2")), m_dir.File("Nut.CATPart").c_str(),
                                                 TRUE, pNew));
  Taken(pNew);
  EXPECT_EQ((std::vector<std::string>{"Bolt.1:WASHER", "Bolt.2:NUT", "Nut.1:NUT"}), Children());
  // Here TRUE reaches two children: Bolt.2 became a NUT in the step before, so it changes together
  // with Nut.1.
  ASSERT_EQ(S_OK, m_spProducts->ReplaceComponent(CATIAProduct_var(Child("Nut.1")), m_dir.File("Washer.CATPart").c_str(),
                                                 TRUE, pNew));
  Taken(pNew);
  EXPECT_EQ((std::vector<std::string>{"Bolt.1:WASHER", "Bolt.2:WASHER", "Nut.1:WASHER"}), Children());

  // The stored assembly names the new document of its folder as it names the others, by the
  // file name: it does not depend on the folder it lies in.
  ASSERT_EQ(S_OK, CATDocumentServices::Save(*m_pAsmDoc));
  const std::string stored = ReadTextFile(m_dir.File("Asm.CATProduct"));
  EXPECT_NE(stored.find("file=\"Washer.CATPart\""), std::string::npos) << stored;
  // The full path must not appear in the file; the stored text is printed with a failure to show
  // what was written instead.
  EXPECT_EQ(stored.find(m_dir.File("Washer.CATPart")), std::string::npos) << stored;

  // A missing file or a product that is no child is refused.
  EXPECT_EQ(E_FAIL, m_spProducts->ReplaceComponent(CATIAProduct_var(Child("Nut.1")), m_dir.File("None.CATPart").c_str(),
                                                   FALSE, pNew));
  // The assembly is the father of this collection and not one of its children, so it cannot be
  // replaced through it.
  EXPECT_EQ(E_FAIL, m_spProducts->ReplaceComponent(CATIAProduct_var(m_spAsm), m_dir.File("Nut.CATPart").c_str(), FALSE,
                                                   pNew));
  EXPECT_EQ(nullptr, pNew);
}

}  // namespace

namespace {

// The session state of shape representations: names, the default one, activation.
class ProductInSessionTest : public QKTHostTest {};

// Runs the same steps on a part with two representations and on one with none. The active
// representation goes from none to the default one and back to none.
TEST_F(ProductInSessionTest, ActivatesAndDeactivatesRepresentations) {
  TempFolder dir;
  // "Default" is listed second, so the test can tell a default chosen by name from one that is
  // simply the first. The .cgr files are not written to the folder; activation has to succeed
  // without them.
  ASSERT_TRUE(WriteTextFile(dir.File("Bolt.CATPart"),
                            "<Document type=\"CATPart\"><Product partNumber=\"BOLT\">"
                            "<ShapeRep name=\"Light\" file=\"Bolt.cgr\"/><ShapeRep name=\"Default\" file=\"B.cgr\"/>"
                            "</Product></Document>"));
  ASSERT_TRUE(WriteTextFile(dir.File("Bare.CATPart"), "<Document type=\"CATPart\"><Product partNumber=\"BARE\"/></Document>"));
  for (const char* name : {"Bolt.CATPart", "Bare.CATPart"}) {
    CATDocument* pDoc = nullptr;
    ASSERT_EQ(S_OK, CATDocumentServices::OpenDocument(dir.File(name).c_str(), pDoc));
    CATIDocRoots_var roots(pDoc);
    std::unique_ptr<CATListValCATBaseUnknown_var> list(roots->GiveDocRoots());
    CATIProductInSession_var spInSession((*list)[1]);
    ASSERT_TRUE(!!spInSession);
    CATListValCATUnicodeString names;
    ASSERT_EQ(S_OK, spInSession->GetShapeRepNames(names));
    CATUnicodeString usDefault;
    CATILinkableObject_var spActive;
    // Having no active representation is no error: the call succeeds and leaves the handle empty.
    ASSERT_EQ(S_OK, spInSession->GetActiveShapeRep(spActive));
    EXPECT_TRUE(!spActive);
    if (std::string(name) == "Bare.CATPart") {
      EXPECT_EQ(0, names.Size());
      // Without representations there is no default name, and activating one by name fails as
      // well.
      EXPECT_EQ(E_FAIL, spInSession->GetDefaultRepName(usDefault));
      EXPECT_EQ(E_FAIL, spInSession->SetActiveShapeRep(CATUnicodeString("Default")));
      continue;
    }
    EXPECT_EQ(2, names.Size());
    ASSERT_EQ(S_OK, spInSession->GetDefaultRepName(usDefault));
    EXPECT_EQ("Default", usDefault.StdString());
    // Activates by name; the call further down uses the form that takes a handle.
    ASSERT_EQ(S_OK, spInSession->SetActiveShapeRep(usDefault));
    ASSERT_EQ(S_OK, spInSession->GetActiveShapeRep(spActive));
    EXPECT_TRUE(!!spActive);
    // An empty handle deactivates the current representation, and the next query gives an empty
    // handle again.
    ASSERT_EQ(S_OK, spInSession->SetActiveShapeRep(CATILinkableObject_var()));
    ASSERT_EQ(S_OK, spInSession->GetActiveShapeRep(spActive));
    EXPECT_TRUE(!spActive);
  }
  (void)Delete_Session("test");  // always succeeds
}

}  // namespace
