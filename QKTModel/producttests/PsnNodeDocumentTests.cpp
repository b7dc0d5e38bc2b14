// The document of a product: the dirty rules in their order, the reference document and the
// standard CATIA attributes written from the PDM.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CATIPrdProperties.h"
#include "CATILinkableObject.h"
#include "TSTProductFixture.h"

using producttest::ProductTest;

namespace {
namespace psn_node_document_tests {

QKTIPsnNode_var Psn(const CATIProduct_var& iProduct) { return QKTIPsnNode_var(iProduct); }
CATDocument* DocOf(const CATIProduct_var& iProduct) {
  CATILinkableObject_var spLinkable(iProduct->GetReferenceProduct());
  return !spLinkable ? nullptr : spLinkable->GetDocument();
}

// Each case sets up one situation of the bolt; the first rule that decides gives the answer.
TEST_F(ProductTest, TheDirtyRulesInTheirOrder) {
  struct Case {
    const char* what;
    bool fileNode;           // the PDM knows the bolt's CATIA file
    const char* hasFile;     // its "QktHasFile" (nullptr: none)
    const char* pdmFileName; // the file name the PDM holds
    const char* storedType;  // the bolt's stored PDM node type (nullptr: none)
    bool modified;           // the bolt's document is changed in the session
    unsigned char dirty;
  } cases[] = {
      {"no CATIA file node: dirty before anything is looked at", false, nullptr, "Bolt.CATPart", nullptr, false, 1},
      {"the PDM document has no file", true, "false", "Bolt.CATPart", nullptr, false, 1},
      {"a cgr in the PDM is never dirty", true, nullptr, "Bolt.CATPart", "CgrDoc", true, 0},
      {"a renamed file: the name differs in letter case", true, nullptr, "bolt.CATPart", nullptr, false, 1},
      {"unchanged in the exchange map and the session", true, "true", "Bolt.CATPart", nullptr, false, 0},
      {"changed in the session", true, nullptr, "Bolt.CATPart", nullptr, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      g_QKTLoadManager.Init();
      TSTGraphContOf(m_spCont)->m_Nodes.clear();
      FileSession(true);
      CATIProduct_var spBolt = Path("Bolt.1");
      if (c.fileNode) {
        std::map<std::string, std::string> info;
        if (c.hasFile) info["QktHasFile"] = c.hasFile;
        const CATBaseUnknown_var spFile = KnownFile("FB", "Model", spBolt, "Bolt.CATPart", info);
        TSTGraph(spFile).info["CatiaFileName"] = c.pdmFileName;
      }
      if (c.storedType) {
        ASSERT_EQ(Psn(spBolt)->SetPdmNodeType(c.storedType), S_OK) << c.what;
      }
      DocOf(spBolt)->SetDirty(c.modified ? TRUE : FALSE);
      unsigned char bDirty = 7, bTables = 0;
      const HRESULT hr = Psn(spBolt)->DocumentIsDirty(&bDirty, &bTables);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr) << c.what;
      EXPECT_EQ(bDirty, c.dirty) << c.what;
      EXPECT_EQ(bTables, 0) << c.what;
    }();
  }
  unsigned char bTables = 0;
  EXPECT_THAT(Psn(m_Root)->DocumentIsDirty(NULL, &bTables), IsPreconditionFailure("pbIsDirty != NULL"));
}

TEST_F(ProductTest, FilesOutsideTheExchangeMapAndProductsWithoutFile) {
  FileSession(true);
  // A product stored outside the exchange map must be written back.
  ASSERT_TRUE(WriteTextFile(m_Dir + "/Far.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"FAR\"/></Document>"));
  CATDocument* pDoc = nullptr;
  ASSERT_EQ(CATDocumentServices::OpenDocument((m_Dir + "/Far.CATPart").c_str(), pDoc), S_OK);
  CATIDocRoots_var spRoots(pDoc);
  std::unique_ptr<CATListValCATBaseUnknown_var> pRoots(spRoots->GiveDocRoots());
  CATIProduct_var spFar((*pRoots)[1]);
  KnownFile("FF", "Model", spFar, "Far.CATPart");
  unsigned char bDirty = 0;
  ASSERT_EQ(Psn(spFar)->DocumentIsDirty(&bDirty, NULL), S_OK);
  EXPECT_EQ(bDirty, 1);
  // A broken link has no CATIA file node: dirty, without a failure.
  ASSERT_EQ(Psn(Path("Gone.1"))->DocumentIsDirty(&bDirty, NULL), S_OK);
  EXPECT_EQ(bDirty, 1);
}

TEST_F(ProductTest, TheReferenceDocumentOfAProduct) {
  struct Case {
    const char* path;
    const char* document;  // nullptr: no document
    const char* messageId; // of the failure; "" a plain failure
  } cases[] = {
      {"Bolt.1", "Bolt.CATPart", nullptr},
      {"Sub.1", "Sub.CATProduct", nullptr},
      {"Gone.1", nullptr, ""},  // a part whose document cannot be found
      {"Comp.1", nullptr, "QKTMessageUtil.PsnEmbeddedComponentNotSupported_1050"},  // no shape representation
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      CATDocument* pDoc = nullptr;
      const HRESULT hr = Psn(Path(c.path))->GetReferenceDocumentPtr(&pDoc, 1);
      if (c.document) {
        ASSERT_EQ(hr, S_OK) << AttachedMessage(hr) << c.path;
        ASSERT_NE(pDoc, nullptr);
        EXPECT_EQ(pDoc->DisplayName().StdString(), c.document);
      } else if (*c.messageId) {
        EXPECT_THAT(hr, FailsWithMessageId(c.messageId)) << c.path;
        EXPECT_EQ(pDoc, nullptr);
      } else {
        EXPECT_THAT(hr, IsPlainFailure()) << c.path;
      }
    }();
  }
  CATDocument* pSome = DocOf(m_Root);
  EXPECT_THAT(Psn(m_Root)->GetReferenceDocumentPtr(&pSome, 0), IsPreconditionFailure("*ppDocument == NULL"));
  EXPECT_EQ(pSome, DocOf(m_Root));
}

TEST_F(ProductTest, StandardAttributesAreWrittenOnTheReferenceOnlyWhenTheyDiffer) {
  CATIProduct_var spBolt = Path("Bolt.1");
  CATDocument* pBoltDoc = DocOf(spBolt);
  CATDocument* pAsmDoc = DocOf(m_Root);
  struct Case {
    int kind;
    const char* value;
    unsigned char changed;
  } cases[] = {
      {2, "Screw", 1},   // nomenclature
      {2, "Screw", 0},   // the same again: nothing
      {2, "screw", 1},   // letter case counts
      {3, "M8", 1},      // description of the reference
      {4, "DIN 933", 1}, // definition
      {5, "B", 1},       // revision
      {1, "OTHER", 0},   // the part number identifies the part and is never written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      pBoltDoc->SetDirty(FALSE);
      pAsmDoc->SetDirty(FALSE);
      unsigned char bChanged = 7;
      const HRESULT hr = Psn(spBolt)->SetStdCatiaAttribute(c.kind, c.value, &bChanged, NULL);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr) << c.kind << c.value;
      EXPECT_EQ(bChanged, c.changed) << c.kind << c.value;
      EXPECT_EQ(bool(pBoltDoc->IsDirty()), bool(c.changed)) << c.kind << c.value;
      EXPECT_FALSE(pAsmDoc->IsDirty()) << "the father's document is not touched";
    }();
  }
  CATIPrdProperties_var spProps(spBolt->GetReferenceProduct());
  CATUnicodeString usValue;
  ASSERT_EQ(spProps->GetNomenclature(usValue), S_OK);
  EXPECT_EQ(usValue, "screw");
  ASSERT_EQ(spProps->GetRevision(usValue), S_OK);
  EXPECT_EQ(usValue, "B");
  EXPECT_EQ(spBolt->GetReferenceProduct()->GetPartNumber(), "BOLT");
  // The instance name is not written, nor the description of an instance on a reference; kinds
  // out of range are refused.
  EXPECT_THAT(Psn(spBolt)->SetStdCatiaAttribute(6, "x", NULL, NULL), IsPlainFailure());
  EXPECT_THAT(Psn(spBolt->GetReferenceProduct())->SetStdCatiaAttribute(7, "x", NULL, NULL), IsPlainFailure());
  EXPECT_THAT(Psn(spBolt)->SetStdCatiaAttribute(8, "x", NULL, NULL), IsPreconditionFailure());
  EXPECT_THAT(Psn(spBolt)->SetStdCatiaAttribute(0, "x", NULL, NULL), IsPreconditionFailure());
  // A broken link has no reference to write on.
  EXPECT_TRUE(FAILED(Psn(Path("Gone.1"))->SetStdCatiaAttribute(2, "x", NULL, NULL)));

  // The description of an instance is written on the instance; its father's document holds it.
  for (const char* value : {"left", "left", ""}) {
    SCOPED_TRACE(value);
    CATUnicodeString usBefore;
    ASSERT_EQ(S_OK, CATIPrdProperties_var(spBolt)->GetDescriptionInst(usBefore));
    pBoltDoc->SetDirty(FALSE);
    pAsmDoc->SetDirty(FALSE);
    unsigned char bChanged = 7;
    const HRESULT hr = Psn(spBolt)->SetStdCatiaAttribute(7, value, &bChanged, NULL);
    ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
    const bool changed = usBefore != value;
    EXPECT_EQ(changed ? 1 : 0, bChanged);
    EXPECT_EQ(changed, bool(pAsmDoc->IsDirty()));
    EXPECT_FALSE(pBoltDoc->IsDirty());
    CATUnicodeString usAfter;
    ASSERT_EQ(S_OK, CATIPrdProperties_var(spBolt)->GetDescriptionInst(usAfter));
    EXPECT_EQ(value, usAfter.StdString());
  }
}

}  // namespace psn_node_document_tests
}  // namespace

namespace {
namespace psn_node_document_tests {

// An archive whose structure cannot be read (nothing was unpacked) is judged by its root
// document: clean while that is unchanged, dirty once it is changed in the session.
TEST_F(ProductTest, AnArchiveThatCannotBeExaminedIsJudgedByItsRootDocument) {
  FileSession(true);
  CATIProduct_var spSub = Path("Sub.1");
  KnownFile("FS", "Archive", spSub, "Sub.CATProduct", {{"QktHasFile", "true"}});
  ASSERT_EQ(g_QKTLoadManager.SetCatiaFileIsDvzArchiveRoot(spSub, 1, "Sub.DVZArchive"), S_OK);
  for (bool modified : {false, true}) {
    DocOf(spSub)->SetDirty(modified ? TRUE : FALSE);
    unsigned char bDirty = 7, bTables = 0;
    const HRESULT hr = Psn(spSub)->DocumentIsDirty(&bDirty, &bTables);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(bDirty, modified ? 1 : 0);
    EXPECT_EQ(bTables, 0);
  }
}

}  // namespace psn_node_document_tests
}  // namespace
