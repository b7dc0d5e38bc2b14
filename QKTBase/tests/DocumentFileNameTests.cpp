// File names of documents, products and PDM nodes, the texts of nodes, and the session lookup
// by file name, on stand-in documents in a temporary folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIDocRoots.h"
#include "CATIProduct.h"
#include "CATSession.h"
#include "QKTBaseConstants.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "CATError.h"
#include "QKTINode.h"
#include "QKTMessageUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmObjNode.h"
#include "QKTTraceUtil.h"
#include "QktInfoTestSupport.h"
#include "TSTGlobalOnFrame.h"
#include "TSTTexts.h"

namespace {
namespace document_file_name_tests {

const char* const kAsm =
    "<Document type=\"CATProduct\" format=\"1\"><Product partNumber=\"ASM\">"
    " <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
    " <Instance name=\"Comp.1\" partNumber=\"COMP\"><Product partNumber=\"COMP\"/></Instance>"
    " <Instance name=\"Brk.1\" partNumber=\"BRK\" file=\"Bracket.CATPart\">"
    "  <ShapeRep name=\"Default\" file=\"Bracket.CATPart.cgr\"/></Instance>"
    " <Instance name=\"Gone.1\" partNumber=\"GONE\" file=\"Gone.CATPart\"/>"
    "</Product></Document>";
const char* const kBolt = "<Document type=\"CATPart\" format=\"1\"><Product partNumber=\"BOLT\"/></Document>";
// Written as Bracket.CATPart.cgr only. Bracket.CATPart itself must stay absent, or Brk.1 would no
// longer be an unloaded reference that just a cgr shows.
const char* const kBracketCgr = "<Document type=\"cgr\" format=\"1\"><Product partNumber=\"BRK\"/></Document>";

// Gives -1 when the file cannot be read, which matches no time a file written by the test would
// have. The fraction of a second is dropped, as the tested text holds whole seconds.
long long FileModificationSeconds(const std::string& iPath) {
  struct stat status;
  return ::stat(iPath.c_str(), &status) == 0 ? static_cast<long long>(status.st_mtime) : -1;
}

class DocumentFileNameTest : public QktInfoTest {
 protected:
  // The documents get a folder of their own under m_Folder, apart from the "xmap", "other" and
  // "out" folders the tests name. A failed ASSERT here keeps the test body from running without
  // its files.
  void SetUp() override {
    QktInfoTest::SetUp();
    m_Dir = m_Folder.Path() + "/docs";
    ASSERT_EQ(mkdir(m_Dir.c_str(), 0700), 0);
    WriteTextFile(m_Dir + "/Asm.CATProduct", kAsm);
    WriteTextFile(m_Dir + "/Bolt.CATPart", kBolt);
    WriteTextFile(m_Dir + "/Bracket.CATPart.cgr", kBracketCgr);
  }
  // The tests close no document themselves. The session goes first, before the base class tears
  // down what it set up.
  void TearDown() override {
    (void)Delete_Session("test");  // always succeeds
    QktInfoTest::TearDown();
  }
  // Uses EXPECT because ASSERT can't be used in a function that returns a value. After a failed
  // open the caller may therefore get null and has to check for it where it matters.
  CATDocument* Open(const std::string& iPath) {
    CATDocument* pDoc = nullptr;
    EXPECT_EQ(S_OK, CATDocumentServices::OpenDocument(iPath.c_str(), pDoc));
    return pDoc;
  }
  // The root product of the assembly and its instances by name.
  CATIProduct_var Root() {
    // Opening the assembly also puts it into the session, and later
    // FindByDisplayName("Asm.CATProduct") calls rely on that, so Root() has to run before them.
    CATIDocRoots_var spRoots(Open(m_Dir + "/Asm.CATProduct"));
    // The caller owns the returned list, hence the unique_ptr. Its elements count from 1, and the
    // returned handler keeps its own hold on the root when the list goes.
    std::unique_ptr<CATListValCATBaseUnknown_var> pList(spRoots->GiveDocRoots());
    return CATIProduct_var((*pList)[1]);
  }
  // Looks through the direct children only. A child whose instance name can't be read is passed
  // over, and an unknown name gives a null handler, which callers can test with !!.
  static CATIProduct_var Child(const CATIProduct_var& iRoot, const char* iName) {
    std::unique_ptr<CATListValCATBaseUnknown_var> pChildren(iRoot->GetChildren());
    for (int i = 1; i <= pChildren->Size(); ++i) {
      CATIProduct_var spChild((*pChildren)[i]);
      CATUnicodeString usName;
      if (SUCCEEDED(spChild->GetPrdInstanceName(usName)) && usName == iName) return spChild;
    }
    return CATIProduct_var();
  }
  std::string m_Dir;
  TSTFrameScope m_Frame;
};

TEST_F(DocumentFileNameTest, DocumentsGiveTheirFileNameAndType) {
  CATDocument* pDoc = Open(m_Dir + "/Bolt.CATPart");
  ASSERT_NE(pDoc, nullptr);
  CATUnicodeString usName, usType;
  ASSERT_EQ(S_OK, QKTFileUtil::GetFileName(pDoc, &usName, &usType));
  EXPECT_EQ("Bolt.CATPart", usName.StdString());
  EXPECT_EQ("CATPart", usType.StdString());
  // GetFileName takes a document or a product, so the cast says which overload the null is meant
  // for. The type output is left out here, as it is optional.
  EXPECT_THAT(QKTFileUtil::GetFileName(static_cast<CATDocument*>(nullptr), &usName),
              IsPreconditionFailure("pDocument != NULL"));
  CATUnicodeString usTime;
  ASSERT_EQ(S_OK, QKTFileUtil::GetLastModificationFromDocument(pDoc, &usTime));
  // The expected text is the plain decimal number of seconds since the epoch, not a formatted
  // date.
  EXPECT_EQ(std::to_string(FileModificationSeconds(m_Dir + "/Bolt.CATPart")), usTime.StdString());
}

TEST_F(DocumentFileNameTest, ReferenceFileNamesOfInstancesComponentsAndBrokenLinks) {
  CATIProduct_var spRoot = Root();
  ASSERT_TRUE(!!spRoot);
  struct Case {
    const char* instance;
    const char* name;
    // A std::string, so that a row can own a text taken from a constant such as usEMBCOMP as well
    // as a literal.
    std::string type;
  } cases[] = {
      {"Bolt.1", "Bolt.CATPart", "CATPart"},
      {"Comp.1", "Asm.CATProduct", usEMBCOMP.StdString()},     // embedded, no representation
      {"Brk.1", "Bracket.CATPart", "CATPart"},                 // unloaded, shown by a cgr
      {"Gone.1", "", usBROKENLINK.StdString()},                // unloaded, nothing shows it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instance);
    CATIProduct_var spChild = Child(spRoot, c.instance);
    ASSERT_TRUE(!!spChild);
    // Both outputs start with a text no row expects. For Gone.1 this proves that the name is
    // really emptied and not just left alone.
    CATUnicodeString usName = "old", usType = "old";
    // The answer is about what the instance refers to: Brk.1 gives "Bracket.CATPart" and not the
    // cgr that shows it, while Comp.1, having no file, gives the assembly that contains it.
    ASSERT_EQ(S_OK, QKTFileUtil::GetReferenceFileName(spChild, &usName, &usType));
    EXPECT_EQ(c.name, usName.StdString());
    EXPECT_EQ(c.type, usType.StdString());
    // The product's own document is the assembly.
    ASSERT_EQ(S_OK, QKTFileUtil::GetFileName(spChild, &usName));
    EXPECT_EQ("Asm.CATProduct", usName.StdString());
  }
}

TEST_F(DocumentFileNameTest, NodeTexts) {
  CATIProduct_var spRoot = Root();
  // The second argument chooses the form: 0 gives the bare text, 1 puts it in square brackets. A
  // null handler gives a placeholder text in either form.
  EXPECT_EQ("<NULL_var>", QKTTraceUtil::GetNodeString(CATBaseUnknown_var(), 0).StdString());
  EXPECT_EQ("[<NULL_var>]", QKTTraceUtil::GetNodeString(CATBaseUnknown_var(), 1).StdString());
  EXPECT_EQ("ASM", QKTTraceUtil::GetNodeString(spRoot, 0).StdString());
  EXPECT_EQ("[ASM]", QKTTraceUtil::GetNodeString(spRoot, 1).StdString());
  // An instance: the part number of its father (through the product-structure node) and its name.
  EXPECT_EQ("ASM/Bolt.1", QKTTraceUtil::GetNodeString(Child(spRoot, "Bolt.1"), 0).StdString());
  // A document is neither a node nor a product.
  CATBaseUnknown_var spDoc(GetPtrSession()->FindByDisplayName("Asm.CATProduct"));
  EXPECT_EQ("<?}", QKTTraceUtil::GetNodeString(spDoc, 0).StdString());

  QKTIPdmNode_var spNode = Obj({{"CatiaFileName", "A.CATPart"}});
  CATUnicodeString usDescription;
  // The expected text is asked from the node instead of being written out, so the check holds the
  // two calls to the same answer whatever the description looks like.
  ASSERT_EQ(S_OK, QKTINode_var(spNode)->GetNodeDescriptionString(&usDescription));
  EXPECT_EQ(usDescription.StdString(), QKTTraceUtil::GetNodeString(spNode, 0).StdString());
  // The key alone turns the node into the default root node. Its fixed text then comes without
  // square brackets, although the next call asks for them with 1.
  ASSERT_EQ(S_OK, QKTINodeAttributes_var(spNode)->SetKey("DEFAULT_ROOT_NODE"));
  EXPECT_EQ("<default root node>", QKTTraceUtil::GetNodeString(spNode, 1).StdString());

  EXPECT_EQ("[FALSE]", QKTTraceUtil::GetBooleanString(0).StdString());
  EXPECT_EQ("[TRUE]", QKTTraceUtil::GetBooleanString(1).StdString());
  // Any value other than 0 has to count as true; 255 would fail if the flag were compared with 1.
  EXPECT_EQ("[TRUE]", QKTTraceUtil::GetBooleanString(255).StdString());
}

TEST_F(DocumentFileNameTest, FindingADocumentByFileNameTakesTheFirstAndTellsWhenItLiesElsewhere) {
  const std::string other = m_Folder.Path() + "/other";
  ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
  WriteTextFile(other + "/Bolt.CATPart", kBolt);
  // The order of the two opens matters: the copy in "other" has to be the first in the session, as
  // the lookup below is expected to return it even for the path in "docs".
  CATDocument* pFirst = Open(other + "/Bolt.CATPart");
  CATDocument* pSecond = Open(m_Dir + "/Bolt.CATPart");
  ASSERT_NE(pFirst, pSecond);
  CATDocument* pFound = nullptr;
  // Only the file name decides the match. The path asked for lies in "docs" and the document found
  // in "other", so the call succeeds but leaves one entry that names the file.
  ASSERT_EQ(S_OK, QKTFileUtil::FindDocumentInSession((m_Dir + "/Bolt.CATPart").c_str(), &pFound));
  EXPECT_EQ(pFirst, pFound);
  ASSERT_EQ(1u, TSTGlobalOnFrame::s_Entries.size());
  EXPECT_NE(std::string::npos, TSTGlobalOnFrame::s_Entries[0].text.find("Bolt.CATPart"));

  // Clears the entry of the first lookup. Otherwise the check for no entries below would fail
  // although the folder now matches.
  TSTGlobalOnFrame::Reset();
  ASSERT_EQ(S_OK, QKTFileUtil::FindDocumentInSession((other + "/Bolt.CATPart").c_str(), &pFound));
  EXPECT_EQ(pFirst, pFound);
  EXPECT_TRUE(TSTGlobalOnFrame::s_Entries.empty());
  // The name is compared with its case, so "bolt" does not find "Bolt". Finding nothing is still
  // S_OK; since pFound held pFirst before, the null shows that the output is reset.
  ASSERT_EQ(S_OK, QKTFileUtil::FindDocumentInSession((other + "/bolt.CATPart").c_str(), &pFound));
  EXPECT_EQ(nullptr, pFound);
}

TEST_F(DocumentFileNameTest, ExchangeMapPathOfANodeFile) {
  CATUnicodeString usPath;
  // The test writes no P1.CATPart: the path is put together from the folder and the node's file
  // name, whether or not the file is there.
  ASSERT_EQ(S_OK, QKTFileUtil::GetCatiaFileExMapPath(Obj({{"CatiaFileName", "P1.CATPart"}}), &usPath));
  EXPECT_EQ(m_Folder.Path() + "/xmap/P1.CATPart", usPath.StdString());
  // A marker text, to show that a failing call leaves the output as it was.
  usPath = "unchanged";
  EXPECT_THAT(QKTFileUtil::GetCatiaFileExMapPath(Obj({{"CatiaFileName", ""}}), &usPath), IsPlainFailure());
  EXPECT_EQ("unchanged", usPath.StdString());
  // A product is not a PDM node and carries no such file name, so this ends in E_FAIL.
  EXPECT_EQ(E_FAIL, QKTFileUtil::GetCatiaFileExMapPath(CATBaseUnknown_var(Root()), &usPath));
  // A name from the PDM that would leave the exchange map is refused.
  EXPECT_THAT(QKTFileUtil::GetCatiaFileExMapPath(Obj({{"CatiaFileName", ".."}}), &usPath),
              FailsWithMessageId("QKTMessageUtil.UnsafeFileName_1150"));
}

TEST_F(DocumentFileNameTest, TransferDataOfAFileNode) {
  struct Case {
    // In the expected texts "-" stands for an entry the node does not have. Versioning is "true"
    // only in the first row: the second row has the parameter too, but its QktCreateNewVersion
    // entry turns the result to "false", and the third has no parameter.
    TSTInfoEntries entries;
    const char* versioningParameter;  // nullptr: not set
    const char* info;
    const char* createNewVersion;
    const char* versioning;
  } cases[] = {
      {{{"CatiaFileName", "F.CATPart"}}, "True", "-", "-", "true"},
      {{{"CatiaFileName", "F.CATPart"}, {"QktCreateNewVersion", "TRUE"}}, "true", "-", "TRUE", "false"},
      {{{"CatiaFileName", "F.CATPart"}, {"QktFileObjectId", "F-7"}}, nullptr, "F-7", "-", "false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.info);
    // The parameter outlasts a pass of the loop. Without the removal the third row would still see
    // the "true" set by the second.
    if (c.versioningParameter)
      ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::SetUpdateParameter("Versioning", c.versioningParameter)));
    else
      (void)QKTGlobVarsUtil::RemoveUpdateParameter("Versioning");  // not set either way
    QKTIPdmNode_var spNode = Obj(c.entries);
    CATUnicodeString usKey, usInfo, usPath, usNew, usVersioning;
    ASSERT_EQ(S_OK, QKTFileUtil::GetFileClientData(spNode, &usKey, &usInfo, &usPath, &usNew, &usVersioning));
    CATUnicodeString usNodeKey;
    ASSERT_EQ(S_OK, QKTINodeAttributes_var(spNode)->GetKey(&usNodeKey));
    // The rows set no key, so the expected one is read from the node itself.
    EXPECT_EQ(usNodeKey, usKey);
    EXPECT_EQ(c.info, usInfo.StdString());
    EXPECT_EQ(m_Folder.Path() + "/xmap/F.CATPart", usPath.StdString());
    EXPECT_EQ(c.createNewVersion, usNew.StdString());
    EXPECT_EQ(c.versioning, usVersioning.StdString());
  }
  // A base directory takes the place of the exchange map; an empty file name leaves the path.
  ASSERT_EQ(mkdir((m_Folder.Path() + "/out").c_str(), 0700), 0);
  const CATUnicodeString usBase = (m_Folder.Path() + "/out").c_str();
  CATUnicodeString usKey, usInfo, usPath = "unchanged";
  // An empty file name is no failure here, unlike in GetCatiaFileExMapPath, which fails for the
  // same node. The two null arguments show that the last outputs are optional.
  ASSERT_EQ(S_OK, QKTFileUtil::GetFileClientData(Obj({{"CatiaFileName", ""}}), &usKey, &usInfo, &usPath, nullptr,
                                                 nullptr, &usBase));
  EXPECT_EQ("unchanged", usPath.StdString());
  ASSERT_EQ(S_OK, QKTFileUtil::GetFileClientData(Obj({{"CatiaFileName", "G.CATPart"}}), &usKey, &usInfo, &usPath,
                                                 nullptr, nullptr, &usBase));
  EXPECT_EQ(m_Folder.Path() + "/out/G.CATPart", usPath.StdString());
}

// Kind, id and parameters of the messages about products and documents.
TEST_F(DocumentFileNameTest, MessagesAboutProductsAndDocuments) {
  CATIProduct_var spRoot = Root();
  CATIProduct_var spBolt = Child(spRoot, "Bolt.1");
  // Needs the assembly that Root() opened above.
  CATDocument* pAsm = GetPtrSession()->FindByDisplayName("Asm.CATProduct");
  ASSERT_NE(pAsm, nullptr);
  struct Case {
    const char* what;
    // All messages are made while the table is filled, before the first check runs.
    CATError* pMessage;
    const char* kind;
    const char* id;
    // Product messages about links and shapes use "part number ( instance name )". The root has no
    // instance name, which leaves "ASM (  )" with two blanks, and a null product gives one empty
    // parameter, not an empty list. The NoDuplicate messages use the node text instead, such as
    // "ASM/Bolt.1".
    std::vector<std::string> params;
  } cases[] = {
      {"no link", QKTMessageUtil::PsnNodeHasNoLinkToQkt(spBolt), "QKTInformation",
       "QKTMessageUtil.PsnNodeHasNoLinkToQkt_1049", {"BOLT ( Bolt.1 )"}},
      {"no link, reference", QKTMessageUtil::PsnNodeHasNoLinkToQkt(spRoot), "QKTInformation",
       "QKTMessageUtil.PsnNodeHasNoLinkToQkt_1049", {"ASM (  )"}},
      {"no link, null", QKTMessageUtil::PsnNodeHasNoLinkToQkt(CATIProduct_var()), "QKTInformation",
       "QKTMessageUtil.PsnNodeHasNoLinkToQkt_1049", {""}},
      {"embedded", QKTMessageUtil::PsnEmbeddedComponentNotSupported(Child(spRoot, "Comp.1")), "QKTWarning",
       "QKTMessageUtil.PsnEmbeddedComponentNotSupported_1050", {"COMP ( Comp.1 )"}},
      {"no shape", QKTMessageUtil::PsnNodeHasNoShapeRep(spBolt), "QKTWarning",
       "QKTMessageUtil.PsnNodeHasNoShapeRep_1051", {"BOLT ( Bolt.1 )"}},
      {"part number", QKTMessageUtil::PartNumberAlreadyExistsWarning(*pAsm, "P-1"), "QKTWarning",
       "QKTMessageUtil.PartNumberAlreadyExistsInStructure_1083", {"Asm.CATProduct", "P-1"}},
      {"not opened", QKTMessageUtil::CatiaDocumentCouldNotBeOpened(pAsm), "QKTError",
       "QKTMessageUtil.CatiaDocumentCouldNotBeOpened_1094", {"Asm.CATProduct"}},
      {"not opened, null", QKTMessageUtil::CatiaDocumentCouldNotBeOpened(nullptr), "QKTError",
       "QKTMessageUtil.CatiaDocumentCouldNotBeOpened_1094", {""}},
      {"not in PDM, product", QKTMessageUtil::NoDuplicateFileNotExistingInPdmInformation(spBolt), "QKTInformation",
       "QKTMessageUtil.NoDuplicateFileNotExistingInPdm_1143", {"ASM/Bolt.1"}},
      {"not in PDM, document", QKTMessageUtil::NoDuplicateFileNotExistingInPdmInformation(pAsm), "QKTInformation",
       "QKTMessageUtil.NoDuplicateFileNotExistingInPdm_1143", {"Asm.CATProduct"}},
      {"not loaded, product", QKTMessageUtil::NoDuplicateNotLoadedFromPdmInformation(spRoot), "QKTInformation",
       "QKTMessageUtil.NoDuplicateNotLoadedFromPdm_1144", {"ASM"}},
      {"not loaded, document", QKTMessageUtil::NoDuplicateNotLoadedFromPdmInformation(pAsm), "QKTInformation",
       "QKTMessageUtil.NoDuplicateNotLoadedFromPdm_1144", {"Asm.CATProduct"}},
      {"dirty, product", QKTMessageUtil::NoDuplicateFileIsDirtyInformation(spRoot), "QKTInformation",
       "QKTMessageUtil.NoDuplicateFileIsDirty_1145", {"ASM"}},
      {"dirty, document", QKTMessageUtil::NoDuplicateFileIsDirtyInformation(pAsm), "QKTInformation",
       "QKTMessageUtil.NoDuplicateFileIsDirty_1145", {"Asm.CATProduct"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.pMessage, nullptr);
    // The message is still read after this call, so the adoption must leave it alive until the
    // checks are done.
    CATErrorPoolAdopt(c.pMessage);
    EXPECT_STREQ(c.kind, c.pMessage->IsA());
    EXPECT_EQ(std::string(c.id), c.pMessage->GetMsgId());
    // Comparing whole vectors checks the number and the order of the parameters as well as their
    // texts.
    EXPECT_EQ(c.params, TSTTexts(c.pMessage->GetNLSParameters()));
  }
  // Without a document or a product there is nothing to name.
  EXPECT_EQ(nullptr, QKTMessageUtil::NoDuplicateFileIsDirtyInformation(static_cast<const CATDocument*>(nullptr)));
  EXPECT_EQ(nullptr, QKTMessageUtil::NoDuplicateFileIsDirtyInformation(CATIProduct_var()));
}

}  // namespace document_file_name_tests
}  // namespace
