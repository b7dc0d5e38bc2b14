/*
 * Writes small product, part and CGR files to a temporary folder, opens them through the document
 * services and checks what the product interfaces report about the resulting structure. The
 * fixture puts the files on disk but opens nothing, so a test decides what is loaded and can add
 * its own files first. Control then runs from a document to its root product, and from there to
 * child lists whose entries are queried for placement, show state, properties or shape. The loaded
 * documents live in one shared session. Tests that check storage save, delete that session and
 * open the file again, so the second reading comes from disk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "CATDictionary.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATI3DGeoVisu.h"
#include "CATIAlias.h"
#include "CATIDocRoots.h"
#include "CATIInertia.h"
#include "CATILinkableObject.h"
#include "CATIMovable.h"
#include "CATIPrdModelBox.h"
#include "CATIPrdProperties.h"
#include "CATIProduct.h"
#include "CATIVisProperties.h"
#include "CATIPrtContainer.h"
#include "CATIPrtPart.h"
#include "CATInit.h"
#include "CATMathBox.h"
#include "CATMathTransformation.h"
#include "CATOmbObject.h"
#include "CATPrdStructureText.h"
#include "CATRep.h"
#include "CATSession.h"
#include "QKTTestSupport.h"

namespace {
namespace product_tests {

// The show state of a product through its visualization properties.
CATShowAttribut Show(const CATIProduct_var& iProduct) {
  // A failed read marks the calling test as failed but does not stop it, because a function that
  // returns a value cannot use ASSERT. The result starts as CATShowAttr, so a comparison with
  // CATNoShowAttr needs a value that was really read.
  CATVisPropertiesValues values;
  CATShowAttribut show = CATShowAttr;
  EXPECT_EQ(CATIVisProperties_var(iProduct)->GetPropertiesAtt(values, CATVPShow, CATVPGlobalType), S_OK);
  values.GetShowAttr(show);
  return show;
}
// The result code is handed back unchecked because refusal is one of the outcomes under test:
// hiding a reference returns E_FAIL, while showing it returns S_OK.
HRESULT SetShow(const CATIProduct_var& iProduct, CATShowAttribut iShow) {
  CATVisPropertiesValues values;
  values.SetShowAttr(iShow);
  return CATIVisProperties_var(iProduct)->SetPropertiesAtt(values, CATVPShow, CATVPGlobalType);
}

// An assembly with two instances of a part, a sub-assembly, an embedded component and an
// instance whose document does not exist.
const char* const kAsm =
    "<Document type=\"CATProduct\">"
    " <Product partNumber=\"ASM\" nomenclature=\"Assembly\" revision=\"B\">"
    "  <Property name=\"Material\" value=\"Steel\"/>"
    "  <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\""
    "            position=\"1 0 0 0 1 0 0 0 1 10 20 30.5\" show=\"1\" descriptionInst=\"left\"/>"
    "  <Instance name=\"Bolt.2\" partNumber=\"BOLT\" file=\"Bolt.CATPart\" show=\"0\"/>"
    "  <Instance name=\"Sub.1\" partNumber=\"SUB\" file=\"Sub.CATProduct\"/>"
    "  <Instance name=\"Comp.1\" partNumber=\"COMP\"><Product partNumber=\"COMP\"/></Instance>"
    "  <Instance name=\"Gone.1\" partNumber=\"GONE\" file=\"Gone.CATPart\">"
    "   <ShapeRep name=\"Default\" file=\"Gone.cgr\"/></Instance>"
    " </Product>"
    "</Document>";
// Gives the assembly a second level: Nut.1 is no direct child of ASM and turns up there only in
// walks that go below Sub.1.
const char* const kSub =
    "<Document type=\"CATProduct\"><Product partNumber=\"SUB\">"
    " <Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/></Product></Document>";
// The box lists a minimum and a maximum for x, y and z in turn. -1 1 -2 2 0 40 therefore has its
// low corner at (-1, -2, 0) and sides of 2, 4 and 40, the numbers the cuboid test builds on.
const char* const kBolt =
    "<Document type=\"CATPart\"><Product partNumber=\"BOLT\" mass=\"0.25\" volume=\"3.2e-05\" density=\"7850\""
    " area=\"0.004\" box=\"-1 1 -2 2 0 40\"><ShapeRep name=\"Default\" file=\"Bolt.cgr\"/></Product></Document>";
const char* const kNut = "<Document type=\"CATPart\"><Product partNumber=\"NUT\"/></Document>";
// Carries the same part number as Bolt.CATPart, so tests tell the two documents apart by display
// name or type and not by number.
const char* const kCgr = "<Document type=\"cgr\"><Product partNumber=\"BOLT\"/></Document>";

// Holds the folder and the helpers the tests share. Gone.CATPart and Gone.cgr are deliberately not
// written, which is what makes Gone.1 an instance without a reference; writing them in SetUp would
// change document counts and several expected failures. GoogleTest builds a new fixture for each
// test, and TearDown deletes the session while m_dir still exists.
class ProductTest : public QKTHostTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.Ok());
    ASSERT_TRUE(WriteTextFile(m_dir.File("Asm.CATProduct"), kAsm));
    ASSERT_TRUE(WriteTextFile(m_dir.File("Sub.CATProduct"), kSub));
    ASSERT_TRUE(WriteTextFile(m_dir.File("Bolt.CATPart"), kBolt));
    ASSERT_TRUE(WriteTextFile(m_dir.File("Nut.CATPart"), kNut));
    ASSERT_TRUE(WriteTextFile(m_dir.File("Bolt.cgr"), kCgr));
  }
  void TearDown() override { (void)Delete_Session("test"); }  // always succeeds

  // Opens a file of the test folder and returns the first root product of its document. The result
  // is a null handle when no document came back or it has no roots, so callers check it before
  // use. oDoc is written as soon as there is a document, before its roots are read, and stays
  // untouched when opening gave none. The root list belongs to the caller, hence the unique_ptr,
  // and its indexes start at 1.
  CATIProduct_var OpenRoot(const std::string& iName, CATDocument** oDoc = nullptr) {
    CATDocument* doc = nullptr;
    HRESULT hr = CATDocumentServices::OpenDocument(m_dir.File(iName).c_str(), doc);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    if (!doc) return CATIProduct_var();
    if (oDoc) *oDoc = doc;
    CATIDocRoots_var roots(doc);
    std::unique_ptr<CATListValCATBaseUnknown_var> list(roots->GiveDocRoots());
    return list->Size() ? CATIProduct_var((*list)[1]) : CATIProduct_var();
  }
  // A reference has no instance name, so the failing call is used to recognise it. The root of ASM
  // comes out as "<ref ASM>", which cannot be confused with an instance name in these files and
  // serves as a lookup key in the cuboid test.
  static std::string Name(const CATIProduct_var& iProduct) {
    CATUnicodeString name;
    if (FAILED(iProduct->GetPrdInstanceName(name))) return "<ref " + iProduct->GetPartNumber().StdString() + ">";
    return name.StdString();
  }
  TempFolder m_dir;
};

TEST_F(ProductTest, OpeningAProductLoadsTheDocumentsItNames) {
  CATIProduct_var root = OpenRoot("Asm.CATProduct");
  ASSERT_TRUE(!!root);
  // Asm, Bolt, Bolt.cgr, Sub, Nut; Gone.CATPart and Gone.cgr do not exist.
  EXPECT_EQ(GetPtrSession()->GetDocumentCount(), 5);
  // NUT is named by Sub.CATProduct and not by the assembly, so finding it shows that loading goes
  // on through the documents of sub-assemblies.
  EXPECT_NE(GetPtrSession()->FindByRootPartNumber("NUT"), nullptr);
  EXPECT_EQ(root->IsReference(), S_OK);
  EXPECT_EQ(root->GetPartNumber(), "ASM");
  EXPECT_TRUE(!root->GetFatherProduct());
  // Counts direct children only: Nut.1 below Sub.1 is left out, and Gone.1 is counted although its
  // document could not be loaded.
  EXPECT_EQ(root->GetChildrenCount(), 5);

  std::unique_ptr<CATListValCATBaseUnknown_var> children(root->GetChildren());
  ASSERT_EQ(children->Size(), 5);
  const char* names[] = {"Bolt.1", "Bolt.2", "Sub.1", "Comp.1", "Gone.1"};
  const char* partNumbers[] = {"BOLT", "BOLT", "SUB", "COMP", "GONE"};
  // The lists count from 1 and the C arrays from 0, hence names[i - 1]. Gone.1 passes the part
  // number check as well, because an instance without a loaded reference answers with the number
  // recorded in the assembly file.
  for (int i = 1; i <= 5; ++i) {
    CATIProduct_var child((*children)[i]);
    ASSERT_TRUE(!!child);
    EXPECT_EQ(child->IsReference(), E_FAIL);
    EXPECT_EQ(Name(child), names[i - 1]);
    EXPECT_EQ(child->GetPartNumber(), partNumbers[i - 1]);
    // Both sides are turned into CATBaseUnknown handles so that the comparison asks whether they
    // are one object, whichever interface each was reached through.
    EXPECT_EQ(CATBaseUnknown_var(child->GetFatherProduct()), CATBaseUnknown_var(root));
  }
  // Both Bolt instances share one reference in the Bolt document; the missing one has none.
  CATIProduct_var bolt1((*children)[1]), bolt2((*children)[2]), comp((*children)[4]), gone((*children)[5]);
  EXPECT_EQ(CATBaseUnknown_var(bolt1->GetReferenceProduct()), CATBaseUnknown_var(bolt2->GetReferenceProduct()));
  CATILinkableObject_var boltRef(bolt1->GetReferenceProduct());
  ASSERT_TRUE(!!boltRef);
  EXPECT_EQ(boltRef->GetDocument()->DisplayName(), "Bolt.CATPart");
  EXPECT_TRUE(!gone->GetReferenceProduct());
  // The embedded component's reference lives in the assembly's document.
  CATILinkableObject_var compRef(comp->GetReferenceProduct());
  ASSERT_TRUE(!!compRef);
  EXPECT_EQ(compRef->GetDocument()->DisplayName(), "Asm.CATProduct");

  // An instance in the context of its father's reference, reached from the reference or from
  // an instance of it.
  CATIProduct_var sub((*children)[3]);
  // Children taken from the plain instance Sub.1 are the instances as SUB's own document holds
  // them. That is why the next checks expect the very same nut back when SUB is the context, and a
  // nut with Sub.1 as its father when the assembly's root is.
  std::unique_ptr<CATListValCATBaseUnknown_var> subChildren(sub->GetChildren());
  CATIProduct_var nut((*subChildren)[1]);
  EXPECT_EQ(CATBaseUnknown_var(nut->FindInstance(sub)), CATBaseUnknown_var(nut));
  EXPECT_EQ(CATBaseUnknown_var(nut->FindInstance(sub->GetReferenceProduct())), CATBaseUnknown_var(nut));
  // From the root of the assembly's document it is the instance as seen from there, below Sub.1.
  CATIProduct_var nutInRoot = nut->FindInstance(root);
  ASSERT_TRUE(!!nutInRoot);
  EXPECT_EQ(CATBaseUnknown_var(nutInRoot->GetFatherProduct()), CATBaseUnknown_var(sub));
  // A root is a reference and not an instance, so there is nothing to find for it, even in its own
  // context.
  EXPECT_TRUE(!root->FindInstance(root));

  std::unique_ptr<CATListValCATBaseUnknown_var> all(root->GetAllChildren());
  // The five direct children plus Nut.1. The walk goes down before it goes on: Bolt.1, Bolt.2,
  // Sub.1, Nut.1, Comp.1, Gone.1, which puts Nut.1 at index 4.
  ASSERT_EQ(all->Size(), 6);
  EXPECT_EQ(Name(CATIProduct_var((*all)[4])), "Nut.1");  // right after its father Sub.1
}

TEST_F(ProductTest, PlacementsShowStatesAndNamesRoundTripThroughTheFile) {
  CATDocument* doc = nullptr;
  CATIProduct_var root = OpenRoot("Asm.CATProduct", &doc);
  ASSERT_TRUE(!!root);
  std::unique_ptr<CATListValCATBaseUnknown_var> children(root->GetChildren());
  CATIMovable_var movable((*children)[1]);
  ASSERT_TRUE(!!movable);
  CATMathTransformation position;
  int mode = 0;
  // The null handle as second argument asks for the placement relative to the father. Of the
  // twelve coefficients the first nine are the rotation and the last three the translation, so "10
  // 20 30.5" in the file arrives in coef[9] to coef[11].
  ASSERT_EQ(movable->GetPosition(position, CATIMovable_var(), mode, TRUE), S_OK);
  double coef[12];
  position.GetCoef(coef);
  EXPECT_EQ(coef[9], 10);
  EXPECT_EQ(coef[11], 30.5);
  // An object cannot be placed relative to itself, and that request is turned down with its own
  // code, E_INVALIDARG, rather than answered with an identity.
  EXPECT_EQ(movable->GetPosition(position, movable, mode, TRUE), E_INVALIDARG);

  // A quarter turn about z with a translation that mixes 0.1, which has no exact binary form, the
  // tiny 1e-17 and the large -123456.789. The text written to the file has to carry such values
  // well enough to compare equal after reading.
  const double moved[12] = {0, -1, 0, 1, 0, 0, 0, 0, 1, 0.1, 1e-17, -123456.789};
  ASSERT_EQ(movable->SetPosition(CATMathTransformation(moved), CATIMovable_var(), mode, TRUE), S_OK);
  CATIProduct_var bolt2((*children)[2]);
  EXPECT_EQ(Show(bolt2), CATNoShowAttr);
  ASSERT_EQ(SetShow(bolt2, CATShowAttr), S_OK);
  ASSERT_EQ(bolt2->SetPrdInstanceName("Bolt.7"), S_OK);
  EXPECT_EQ(SetShow(root, CATNoShowAttr), E_FAIL);  // a reference is always shown
  EXPECT_EQ(SetShow(root, CATShowAttr), S_OK);
  EXPECT_TRUE(doc->IsDirty());
  ASSERT_EQ(CATDocumentServices::Save(*doc), S_OK);

  // Ends the session so that the next open has to read the saved file. The handles and the list
  // taken before belong to the old structure; root and children are both replaced before anything
  // is read from them, and doc is not used again.
  ASSERT_EQ(Delete_Session("test"), S_OK);
  root = OpenRoot("Asm.CATProduct");
  ASSERT_TRUE(!!root);
  children.reset(root->GetChildren());
  CATIMovable_var again((*children)[1]);
  ASSERT_EQ(again->GetPosition(position, CATIMovable_var(), mode, TRUE), S_OK);
  EXPECT_EQ(position, CATMathTransformation(moved));
  EXPECT_EQ(Name(CATIProduct_var((*children)[2])), "Bolt.7");
  EXPECT_EQ(Show(CATIProduct_var((*children)[2])), CATShowAttr);
}

// A part renamed through its reference (as a duplicate takes the number the PDM gave it): the
// assembly written afterwards names its instances by the new number; an instance whose document
// is not loaded keeps the number it recorded, and the renamed part's own file is not touched.
TEST_F(ProductTest, AWrittenAssemblyNamesItsInstancesByTheirReferencesNumbers) {
  CATDocument* doc = nullptr;
  CATIProduct_var root = OpenRoot("Asm.CATProduct", &doc);
  ASSERT_TRUE(!!root);
  std::unique_ptr<CATListValCATBaseUnknown_var> children(root->GetChildren());
  CATIProduct_var bolt1((*children)[1]);
  // The new number is set on the reference in the Bolt document, which both Bolt instances share,
  // so one call changes what is written for Bolt.1 and Bolt.2. The Bolt document is not saved
  // here, which is why its file can be compared with kBolt further down.
  ASSERT_EQ(bolt1->GetReferenceProduct()->SetPartNumber("BOLT-7"), S_OK);
  ASSERT_EQ(CATDocumentServices::SaveAs(*doc, m_dir.File("Written.CATProduct").c_str()), S_OK);
  const std::string written = ReadTextFile(m_dir.File("Written.CATProduct"));
  // The closing quote is part of the search text: without it BOLT would also be found at the start
  // of BOLT-7 and the check would fail on a correct file.
  EXPECT_EQ(written.find("partNumber=\"BOLT\""), std::string::npos) << written;
  EXPECT_NE(written.find("name=\"Bolt.1\" partNumber=\"BOLT-7\""), std::string::npos) << written;
  EXPECT_NE(written.find("name=\"Bolt.2\" partNumber=\"BOLT-7\""), std::string::npos) << written;
  EXPECT_NE(written.find("name=\"Gone.1\" partNumber=\"GONE\""), std::string::npos) << written;
  EXPECT_NE(written.find("name=\"Sub.1\" partNumber=\"SUB\""), std::string::npos) << written;
  EXPECT_EQ(ReadTextFile(m_dir.File("Bolt.CATPart")), kBolt);
  EXPECT_FALSE(doc->IsDirty());
}

TEST_F(ProductTest, PropertiesLiveOnTheReference) {
  CATIProduct_var root = OpenRoot("Asm.CATProduct");
  ASSERT_TRUE(!!root);
  std::unique_ptr<CATListValCATBaseUnknown_var> children(root->GetChildren());
  CATIPrdProperties_var rootProps(root);
  CATIPrdProperties_var bolt1((*children)[1]), bolt2((*children)[2]), gone((*children)[5]);
  ASSERT_TRUE(!!rootProps && !!bolt1 && !!bolt2 && !!gone);
  CATUnicodeString value;
  EXPECT_EQ(rootProps->GetNomenclature(value), S_OK);
  EXPECT_EQ(value, "Assembly");
  EXPECT_EQ(rootProps->GetRevision(value), S_OK);
  EXPECT_EQ(value, "B");
  // The instance description is the exception to properties living on the reference: it is stored
  // per instance, so a root product, being a reference, has none to give.
  EXPECT_EQ(rootProps->GetDescriptionInst(value), E_FAIL);

  // Written through one instance, read through the other: one reference.
  ASSERT_EQ(bolt1->SetDefinition("M8x40"), S_OK);
  EXPECT_EQ(bolt2->GetDefinition(value), S_OK);
  EXPECT_EQ(value, "M8x40");
  EXPECT_EQ(bolt1->GetDescriptionInst(value), S_OK);
  EXPECT_EQ(value, "left");
  EXPECT_EQ(bolt2->GetDescriptionInst(value), S_OK);
  EXPECT_EQ(value, "");
  // Without a loaded reference there is no place to read a reference property from, so the call
  // fails instead of returning an empty value.
  EXPECT_EQ(gone->GetNomenclature(value), E_FAIL);

  CATListValCATUnicodeString names, values;
  ASSERT_EQ(rootProps->SetUserProperty("Weight", "12 kg"), S_OK);
  // Material is already in the file as Steel. Setting it again replaces the value and adds no
  // second entry, so with Weight the list holds two names and not three.
  ASSERT_EQ(rootProps->SetUserProperty("Material", "Brass"), S_OK);
  ASSERT_EQ(rootProps->GetUserProperties(names, values), S_OK);
  ASSERT_EQ(names.Size(), 2);
  EXPECT_EQ(names[1], "Material");
  EXPECT_EQ(values[1], "Brass");
  EXPECT_EQ(names[2], "Weight");
  EXPECT_EQ(rootProps->RemoveUserProperty("Material"), S_OK);
  EXPECT_EQ(rootProps->GetUserProperty("Material", value), E_FAIL);

  // The part number of an instance is its reference's.
  CATIProduct_var boltInstance((*children)[2]);
  ASSERT_EQ(boltInstance->SetPartNumber("BOLT-M8"), S_OK);
  EXPECT_EQ(CATIProduct_var((*children)[1])->GetPartNumber(), "BOLT-M8");
  // The session finds the document by the number its root has now, so a rename takes effect for
  // lookups at once, without saving.
  EXPECT_EQ(GetPtrSession()->FindByRootPartNumber("BOLT-M8")->DisplayName(), "Bolt.CATPart");

  CATIAlias_var alias((*children)[1]);
  ASSERT_TRUE(!!alias);
  // The alias follows the kind of product: an instance gives its instance name, a reference its
  // part number.
  EXPECT_EQ(alias->GetAlias(), "Bolt.1");
  EXPECT_EQ(CATIAlias_var(root)->GetAlias(), "ASM");
}

TEST_F(ProductTest, ShapeRepresentationsInertiaAndModelBox) {
  CATIProduct_var root = OpenRoot("Asm.CATProduct");
  ASSERT_TRUE(!!root);
  std::unique_ptr<CATListValCATBaseUnknown_var> children(root->GetChildren());
  CATIProduct_var bolt((*children)[1]), gone((*children)[5]);

  int answer = -1, type = -1;
  // Bolt.1 has no representation of its own in the assembly file; the answer comes from the
  // ShapeRep on its reference. A missing one is reported through the answer and not the result
  // code: for the root below, the call still returns S_OK with answer 0. GetShapeRep differs and
  // fails for an unknown name.
  ASSERT_EQ(bolt->IsAssociatedToShape("Default", &answer, 1), S_OK);
  EXPECT_EQ(answer, 1);
  CATILinkableObject_var rep;
  ASSERT_EQ(bolt->GetShapeRep(rep, "Default", &type, 1, 0), S_OK);
  EXPECT_EQ(type, 1);
  ASSERT_TRUE(!!rep);
  ASSERT_NE(rep->GetDocument(), nullptr);
  EXPECT_EQ(rep->GetDocument()->DisplayName(), "Bolt.cgr");
  EXPECT_EQ(bolt->GetShapeRep(rep, "Other", &type, 1, 0), E_FAIL);

  // An instance whose reference is not loaded keeps its own representation, not loaded either.
  ASSERT_EQ(gone->GetShapeRep(rep, "Default", &type, 1, 0), S_OK);
  // The representation object exists although its file does not, so a non-null handle is no
  // promise of a document: GetDocument has to be checked separately.
  EXPECT_EQ(rep->GetDocument(), nullptr);
  ASSERT_EQ(root->IsAssociatedToShape("Default", &answer, 1), S_OK);
  EXPECT_EQ(answer, 0);
  ASSERT_EQ(root->AddShapeRep("Asm.model", "Default"), S_OK);
  ASSERT_EQ(root->GetShapeRep(rep, "Default", &type, 1, 0), S_OK);
  EXPECT_EQ(type, 2);

  CATIInertia_var inertia(bolt);
  ASSERT_TRUE(!!inertia);
  double mass = 0, volume = 0, density = 0, area = 0;
  EXPECT_EQ(inertia->GetMass(&mass), S_OK);
  EXPECT_EQ(inertia->GetVolume(&volume), S_OK);
  EXPECT_EQ(inertia->GetDensity(&density), S_OK);
  EXPECT_EQ(inertia->GetArea(&area), S_OK);
  EXPECT_EQ(mass, 0.25);
  EXPECT_EQ(volume, 3.2e-05);
  EXPECT_EQ(density, 7850);
  EXPECT_EQ(area, 0.004);
  EXPECT_EQ(CATIInertia_var(root)->GetMass(&mass), E_FAIL);

  CATIPrdModelBox_var box(bolt);
  ASSERT_TRUE(!!box);
  CATMathBox limits;
  ASSERT_EQ(box->GetModelBox(limits), S_OK);
  EXPECT_EQ(limits, CATMathBox(-1, 1, -2, 2, 0, 40));
  // A reference without a box is not an error but S_FALSE. limits still holds Bolt's box from the
  // call before, so finding it empty shows that the call clears its output.
  EXPECT_EQ(CATIPrdModelBox_var(root)->GetModelBox(limits), S_FALSE);
  EXPECT_TRUE(limits.IsEmpty());
}

TEST_F(ProductTest, AskingForARepresentationWithLoadingLoadsAnUnloadedReference) {
  CATIProduct_var root = OpenRoot("Asm.CATProduct");
  ASSERT_TRUE(!!root);
  std::unique_ptr<CATListValCATBaseUnknown_var> children(root->GetChildren());
  CATIProduct_var gone((*children)[5]);
  // Confirms the starting point. Had the reference been loaded already, the later checks could not
  // show which call loaded it.
  ASSERT_TRUE(!gone->GetReferenceProduct());
  // The file appears after the assembly was opened.
  ASSERT_TRUE(WriteTextFile(m_dir.File("Gone.CATPart"),
                            "<Document type=\"CATPart\"><Product partNumber=\"GONE\">"
                            "<ShapeRep name=\"Default\" file=\"Gone.CATPart\"/></Product></Document>"));
  CATILinkableObject_var rep;
  int type = -1;
  ASSERT_EQ(gone->GetShapeRep(rep, "Default", &type, 0, 0), S_OK);  // the instance's own, nothing loaded
  EXPECT_TRUE(!gone->GetReferenceProduct());
  // The last two arguments ask for the reference's representation and allow loading it. With 0, 0
  // above, the instance answered from its own entry, Gone.cgr; now Gone.CATPart is opened and its
  // ShapeRep is used. That entry names the part file itself, hence the display name at the end.
  ASSERT_EQ(gone->GetShapeRep(rep, "Default", &type, 1, 1), S_OK);
  CATIProduct_var reference = gone->GetReferenceProduct();
  ASSERT_TRUE(!!reference);
  EXPECT_EQ(reference->GetPartNumber(), "GONE");
  ASSERT_NE(rep->GetDocument(), nullptr);
  EXPECT_EQ(rep->GetDocument()->DisplayName(), "Gone.CATPart");
}

TEST_F(ProductTest, AddingAndRemovingInstances) {
  CATDocument* doc = nullptr;
  CATIProduct_var root = OpenRoot("Asm.CATProduct", &doc);
  ASSERT_TRUE(!!root);
  CATIProduct_var nut = OpenRoot("Nut.CATPart");
  ASSERT_TRUE(!!nut);

  // The new instance is named after the part number with the first number, giving NUT.1, and the
  // next one becomes NUT.2. The names only have to be free among the children of this root; Nut.1
  // below SUB plays no part.
  CATIProduct_var added = root->AddProduct(nut);
  ASSERT_TRUE(!!added);
  CATUnicodeString name;
  ASSERT_EQ(added->GetPrdInstanceName(name), S_OK);
  EXPECT_EQ(name, "NUT.1");
  EXPECT_EQ(CATBaseUnknown_var(added->GetReferenceProduct()), CATBaseUnknown_var(nut));
  EXPECT_EQ(root->AddProduct(nut)->GetPrdInstanceName(name), S_OK);
  EXPECT_EQ(name, "NUT.2");
  // An instance or a product of the same document is no reference to instantiate.
  EXPECT_TRUE(!root->AddProduct(added));
  EXPECT_TRUE(!root->AddProduct(root));

  // The explicit CATUnicodeString selects the overload that takes a part number. It creates an
  // embedded component whose reference lives in the assembly, so no WASHER file is needed when the
  // document is opened again.
  CATIProduct_var component = root->AddProduct(CATUnicodeString("WASHER"));
  ASSERT_TRUE(!!component);
  EXPECT_EQ(component->GetPartNumber(), "WASHER");
  // Five from the file, NUT.1, NUT.2 and WASHER make eight; the two refused calls added nothing.
  // Removing NUT.1 leaves seven, and a second removal fails because the instance is no longer a
  // child, although the handle still holds the object.
  EXPECT_EQ(root->GetChildrenCount(), 8);
  EXPECT_EQ(root->RemoveProduct(added), S_OK);
  EXPECT_EQ(root->RemoveProduct(added), E_FAIL);
  EXPECT_EQ(root->GetChildrenCount(), 7);

  ASSERT_EQ(CATDocumentServices::Save(*doc), S_OK);
  // The stored assembly names the added part's document as it names the others, by the file
  // name: it does not depend on the folder it lies in.
  const std::string stored = ReadTextFile(m_dir.File("Asm.CATProduct"));
  EXPECT_NE(stored.find("file=\"Nut.CATPart\""), std::string::npos) << stored;
  EXPECT_EQ(stored.find(m_dir.File("Nut.CATPart")), std::string::npos) << stored;
  ASSERT_EQ(Delete_Session("test"), S_OK);
  root = OpenRoot("Asm.CATProduct");
  std::unique_ptr<CATListValCATBaseUnknown_var> children(root->GetChildren());
  ASSERT_EQ(children->Size(), 7);
  // Order survives the file: the five original children come first, then NUT.2 at 6 and WASHER at
  // 7, NUT.1 having been removed before saving.
  CATIProduct_var nut2((*children)[6]);
  EXPECT_EQ(nut2->GetPartNumber(), "NUT");
  EXPECT_TRUE(!!nut2->GetReferenceProduct());
  EXPECT_EQ(CATIProduct_var((*children)[7])->GetPartNumber(), "WASHER");
}

TEST_F(ProductTest, AStructureThatContainsItselfIsWalkedOnce) {
  ASSERT_TRUE(WriteTextFile(m_dir.File("Loop.CATProduct"),
                            "<Document type=\"CATProduct\"><Product partNumber=\"LOOP\">"
                            "<Instance name=\"Back.1\" file=\"Back.CATProduct\"/>"
                            "<Instance name=\"Self.1\" file=\"Loop.CATProduct\"/>"
                            "<Instance name=\"Self.2\" file=\"Loop.CATProduct\"/></Product></Document>"));
  ASSERT_TRUE(WriteTextFile(m_dir.File("Back.CATProduct"),
                            "<Document type=\"CATProduct\"><Product partNumber=\"BACK\">"
                            "<Instance name=\"Loop.1\" file=\"Loop.CATProduct\"/></Product></Document>"));
  CATIProduct_var root = OpenRoot("Loop.CATProduct");
  ASSERT_TRUE(!!root);
  // LOOP names itself twice and BACK names LOOP again, yet there are two documents: a file already
  // in the session is reused, which is also what lets the loading end.
  EXPECT_EQ(GetPtrSession()->GetDocumentCount(), 2);
  std::unique_ptr<CATListValCATBaseUnknown_var> all(root->GetAllChildren());
  // Instances that lead back to a product being walked are listed but not entered. The walk lists
  // Back.1, goes into BACK, lists Loop.1 and stops there, then lists Self.1 and Self.2, four
  // entries in all. Without that stop it would never return.
  ASSERT_EQ(all->Size(), 4);
  const char* names[] = {"Back.1", "Loop.1", "Self.1", "Self.2"};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(Name(CATIProduct_var((*all)[i])), names[i - 1]);
}

TEST_F(ProductTest, ThePartFeatureOfAPartDocument) {
  CATDocument* bolt = nullptr;
  CATDocument* asm_ = nullptr;
  ASSERT_TRUE(!!OpenRoot("Bolt.CATPart", &bolt));
  ASSERT_TRUE(!!OpenRoot("Asm.CATProduct", &asm_));
  // Both kinds of document have a root container of this name, so its presence does not tell a
  // part from an assembly. The difference lies in what it gives: the assembly's has no part and
  // does not answer to CATIPrtPart.
  for (CATDocument* doc : {bolt, asm_}) {
    CATInit_var init(doc);
    CATBaseUnknown* container = init->GetRootContainer("CATIPrtContainer");
    ASSERT_NE(container, nullptr);
    CATIPrtContainer_var part(container);
    // GetRootContainer hands over a counted reference. The handle above keeps its own, so this one
    // is released at once, before an assertion could leave the test early and leak it.
    container->Release();
    ASSERT_TRUE(!!part);
    // The root object of a part document is the part of a selection path; it gives the
    // document's root product.
    CATIPrtPart_var feature(part);
    if (doc == bolt) {
      ASSERT_TRUE(!!part->GetPart());
      EXPECT_EQ(part->GetPart()->GetName(), "BOLT");
      ASSERT_TRUE(!!feature);
      CATIProduct_var product(feature->GetProduct());
      ASSERT_TRUE(!!product);
      EXPECT_EQ(product->GetPartNumber(), "BOLT");
    } else {
      EXPECT_TRUE(!part->GetPart());
      EXPECT_TRUE(!feature);
    }
  }
}

// A CGR shape representation: its document is reached through the product (a part's named
// representation, or the product whose reference is a CGR file) and can be saved, in place and
// under another name, and opened again.
TEST_F(ProductTest, CgrShapeRepresentationsHaveADocumentThatCanBeSaved) {
  ASSERT_TRUE(WriteTextFile(m_dir.File("Light.CATProduct"),
                            "<Document type=\"CATProduct\"><Product partNumber=\"LIGHT\">"
                            "<Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.cgr\"/>"
                            "<Instance name=\"Part.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/></Product></Document>"));
  CATIProduct_var root = OpenRoot("Light.CATProduct");
  ASSERT_TRUE(!!root);
  std::unique_ptr<CATListValCATBaseUnknown_var> children(root->GetChildren());
  ASSERT_EQ(children->Size(), 2);
  const char* const rows[] = {"Bolt.1", "Part.1"};
  CATDocument* cgr = nullptr;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(rows[i]);
    // Bolt.1 has the CGR file as its reference, Part.1 reaches it through the ShapeRep named
    // Default of Bolt.CATPart. Both rows must end at the same kind of document, although kCgr
    // itself declares no ShapeRep.
    CATIProduct_var product((*children)[i + 1]);
    CATILinkableObject_var rep;
    int type = -1;
    ASSERT_EQ(product->GetShapeRep(rep, "Default", &type, 1, 0), S_OK);
    EXPECT_EQ(type, 1);
    ASSERT_TRUE(!!rep);
    cgr = rep->GetDocument();
    ASSERT_NE(cgr, nullptr);
    EXPECT_EQ(cgr->GetType(), "cgr");
    EXPECT_EQ(cgr->DisplayName(), "Bolt.cgr");
    // Marks the document as changed so that the cleared flag after Save means something; a freshly
    // opened document would pass that check without being saved.
    cgr->SetDirty(TRUE);
    const HRESULT hr = CATDocumentServices::Save(*cgr);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_FALSE(cgr->IsDirty());
  }
  int type = -1;
  CATILinkableObject_var none;
  // A product whose reference is a CGR file answers to the name Default, as the loop showed, but
  // not to any name it is asked for.
  EXPECT_EQ(CATIProduct_var((*children)[1])->GetShapeRep(none, "Light", &type, 1, 0), E_FAIL);
  ASSERT_TRUE(std::filesystem::create_directory(m_dir.File("out")));
  const HRESULT hr = CATDocumentServices::SaveAs(*cgr, m_dir.File("out/Bolt.cgr").c_str());
  EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
  // Drops the loaded documents first, so that the copy in the out folder is read on its own, with
  // no product structure around it.
  ASSERT_EQ(Delete_Session("test"), S_OK);
  CATDocument* reopened = nullptr;
  EXPECT_EQ(CATDocumentServices::OpenDocument(m_dir.File("out/Bolt.cgr").c_str(), reopened), S_OK);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->GetType(), "cgr");
}

// Add-ins extend the host's product late type "ASMPRODUCT"; references and instances (loaded
// or not, embedded or not) are all of it.
// A product shows its reference's model box as a cuboid placed where it sits in its document's
// root product: an embedded component's placement applies to the instances it holds.
TEST_F(ProductTest, AProductShowsItsModelBoxWhereItIsPlaced) {
  ASSERT_TRUE(WriteTextFile(m_dir.File("Rot.CATProduct"),
                            "<Document type=\"CATProduct\"><Product partNumber=\"ROT\">"
                            " <Instance name=\"Turn.1\" partNumber=\"TURN\" position=\"0 -1 0 1 0 0 0 0 1 100 0 0\">"
                            "  <Product partNumber=\"TURN\">"
                            "   <Instance name=\"Bolt.3\" partNumber=\"BOLT\" file=\"Bolt.CATPart\""
                            "             position=\"1 0 0 0 1 0 0 0 1 5 0 0\"/></Product></Instance>"
                            " <Instance name=\"Bad.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\" position=\"1 2 3\"/>"
                            "</Product></Document>"));
  CATIProduct_var asmRoot = OpenRoot("Asm.CATProduct");
  CATIProduct_var rotRoot = OpenRoot("Rot.CATProduct");
  ASSERT_TRUE(!!asmRoot && !!rotRoot);
  std::unique_ptr<CATListValCATBaseUnknown_var> all(asmRoot->GetAllChildren());
  std::unique_ptr<CATListValCATBaseUnknown_var> rotAll(rotRoot->GetAllChildren());
  // Returns the first entry of that name. This works on the joined list because the instance names
  // of the two assemblies do not overlap: the bolt in the turned component is Bolt.3, and the
  // roots appear as "<ref ...>".
  auto named = [](CATListValCATBaseUnknown_var& iList, const std::string& iName) {
    for (int i = 1; i <= iList.Size(); ++i)
      if (Name(CATIProduct_var(iList[i])) == iName) return CATBaseUnknown_var(iList[i]);
    return CATBaseUnknown_var();
  };
  all->Append(asmRoot);
  for (int i = 1; i <= rotAll->Size(); ++i) all->Append((*rotAll)[i]);
  all->Append(rotRoot);

  // Expected cuboids follow from Bolt's low corner (-1, -2, 0). For Bolt.1, adding (10, 20, 30.5)
  // gives (9, 18, 30.5). For Bolt.3, adding 5 along x gives (4, -2, 0); the turn maps (x, y) to
  // (-y, x), giving (2, 4, 0), and the shift by 100 gives (102, 4, 0). The same turn takes the
  // edge (2, 0, 0) to (0, 2, 0) and (0, 4, 0) to (-4, 0, 0).
  struct Row {
    const char* name;
    bool shown;
    CATMathPointf corner;
    CATMathVectorf edges[3];
  } rows[] = {
      {"Bolt.1", true, {9, 18, 30.5f}, {{2, 0, 0}, {0, 4, 0}, {0, 0, 40}}},
      {"Bolt.2", true, {-1, -2, 0}, {{2, 0, 0}, {0, 4, 0}, {0, 0, 40}}},  // no position recorded
      // Inside the turned component: moved by 5 along x, then turned a quarter about z and moved.
      {"Bolt.3", true, {102, 4, 0}, {{0, 2, 0}, {-4, 0, 0}, {0, 0, 40}}},
      {"Bad.1", false, {}, {}},     // a position that is not twelve numbers
      {"Comp.1", false, {}, {}},    // a reference without a box
      {"Gone.1", false, {}, {}},    // no reference loaded
      {"<ref ASM>", false, {}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CATI3DGeoVisu_var visu(named(*all, r.name));
    ASSERT_TRUE(!!visu);
    // BuildRep is called directly and not through the visualization manager, so the representation
    // is the test's to destroy at the end of the row.
    CATRep* rep = visu->BuildRep();
    ASSERT_EQ(r.shown, rep != nullptr);
    if (!rep) continue;
    ASSERT_TRUE(rep->IsAKindOf("CAT3DCuboidRep"));
    const CAT3DCuboidRep* cuboid = static_cast<CAT3DCuboidRep*>(rep);
    // The corner is stored in single precision after a double precision placement, so it is
    // compared within 1e-4 and not for equality.
    auto same = [](float a, float b) { return std::abs(a - b) < 1e-4f; };
    const CATMathPointf& c = cuboid->GetCorner();
    EXPECT_TRUE(same(c.x, r.corner.x) && same(c.y, r.corner.y) && same(c.z, r.corner.z))
        << c.x << " " << c.y << " " << c.z;
    for (int e = 1; e <= 3; ++e) {
      const CATMathVectorf& v = cuboid->GetEdge(e);
      const CATMathVectorf& x = r.edges[e - 1];
      EXPECT_TRUE(same(v.x, x.x) && same(v.y, x.y) && same(v.z, x.z)) << e << ": " << v.x << " " << v.y << " " << v.z;
    }
    rep->Destroy();
  }
  // A box that is read back wrong shows nothing.
  CATOmbObject* boltRef = dynamic_cast<CATOmbObject*>(
      CATIProduct_var(named(*all, "Bolt.1"))->GetReferenceProduct().Impl());
  ASSERT_NE(boltRef, nullptr);
  // Three ways to spoil the text: too few numbers, a minimum of 2 above a maximum of 1, and words
  // in place of numbers. The attribute is set on the shared reference in memory, and the instance
  // must pick it up at its next BuildRep.
  for (const char* bad : {"1 2 3", "2 1 0 1 0 1", "a b c d e f"}) {
    boltRef->SetAttribute("box", bad);
    EXPECT_EQ(nullptr, CATI3DGeoVisu_var(named(*all, "Bolt.1"))->BuildRep()) << bad;
  }
}

TEST_F(ProductTest, ReferencesAndInstancesAreOfTheProductLateType) {
  CATIProduct_var root = OpenRoot("Asm.CATProduct");
  ASSERT_TRUE(!!root);
  // The two links form a chain: Instance is based on Product and Product on ASMPRODUCT. An
  // instance thus reaches the late type in two steps and a reference in one, which the loop below
  // confirms on real objects.
  EXPECT_EQ(CATGetBaseLateType("Product"), "ASMPRODUCT");
  EXPECT_EQ(CATGetBaseLateType("Instance"), "Product");
  std::unique_ptr<CATListValCATBaseUnknown_var> all(root->GetAllChildren());
  // GetAllChildren leaves out the product it starts from, so the root is added by hand to have a
  // reference among the objects checked.
  all->Append(CATBaseUnknown_var(root));
  for (int i = 1; i <= all->Size(); ++i) {
    CATOmbObject* object = dynamic_cast<CATOmbObject*>((*all)[i].Impl());
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsKindOf("ASMPRODUCT")) << object->GetKind();
  }
}

// The printout of the shell's --tree, shared with the tests: each instance with its state; a
// reference named by the root (its part number and document); a null root gives nothing.
TEST_F(ProductTest, TheStructureAsText) {
  CATIProduct_var root = OpenRoot("Asm.CATProduct");
  ASSERT_TRUE(!!root);
  // Indentation is two spaces per level. The suffixes come from the test files: hidden from
  // show="0" on Bolt.2, embedded for Comp.1, which names no file, and not loaded for Gone.1, whose
  // file is missing.
  EXPECT_EQ(CATPrdStructureText(root),
            "ASM (Asm.CATProduct)\n"
            "  Bolt.1 [BOLT] (Bolt.CATPart)\n"
            "  Bolt.2 [BOLT] (Bolt.CATPart) hidden\n"
            "  Sub.1 [SUB] (Sub.CATProduct)\n"
            "    Nut.1 [NUT] (Nut.CATPart)\n"
            "  Comp.1 [COMP] embedded\n"
            "  Gone.1 [GONE] not loaded\n");
  std::unique_ptr<CATListValCATBaseUnknown_var> children(root->GetChildren());
  // Started from the instance Sub.1, the heading is still that of its reference, SUB with its
  // document; the instance name appears only for products below the starting point.
  EXPECT_EQ(CATPrdStructureText(CATIProduct_var((*children)[3])), "SUB (Sub.CATProduct)\n  Nut.1 [NUT] (Nut.CATPart)\n");
  EXPECT_EQ(CATPrdStructureText(CATIProduct_var()), "");
}

}  // namespace product_tests
}  // namespace
