// The archive tests and the save of an archive over a 3-level product of stand-in documents:
// the structure file written (a golden file), the pack and unpack byte for byte, the root and
// content tests and the change test.
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "ArchiveTestSupport.h"
#include "CATDocument.h"
#include "CATIAProduct.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTArchiveManager.h"
#include "QKTDocUtil.h"
#include "QKTPsnNodeForUpdate.h"
#include "CATDocumentServices.h"
#include "QKTLoadManager.h"
#include "TSTLocale.h"

namespace {

typedef TSTArchiveUtilAccess A;

// Root (part number with "&" and an umlaut) > Unter.1 > Bolzen.1 and Bolzen.2 of one part.
const char* const kRootName = "Wurzel \xC3\x84&.CATProduct";
const char* const kRootPartNumber = "Wurzel & S\xC3\xB6hne";
const char* const kBoltName = "Bolzen \xC3\x98" "5.CATPart";

class ArchiveSaveTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    if (!ZipToolsPresent()) QKT_SKIP_OR_FAIL_IN_CI("zip and unzip are not installed");
    m_Work = m_Folder.Path() + "/work";
    ASSERT_EQ(mkdir(m_Work.c_str(), 0700), 0);
    WriteTextFile(m_Work + "/" + kRootName,
                  std::string("<Document type=\"CATProduct\"><Product partNumber=\"Wurzel &amp; S\xC3\xB6hne\">"
                              "<Instance name=\"Unter.1\" partNumber=\"UNTER\" file=\"Unter.CATProduct\" "
                              "position=\"1 0 0 0 1 0 0 0 1 10 20.5 -3\"/></Product></Document>\n"));
    WriteTextFile(m_Work + "/Unter.CATProduct",
                  std::string("<Document type=\"CATProduct\"><Product partNumber=\"UNTER\">"
                              "<Instance name=\"Bolzen.1\" partNumber=\"B\xC3\x98" "5\" file=\"") + kBoltName +
                      "\" position=\"0 -1 0 1 0 0 0 0 1 0.5 100 0\"/>"
                      "<Instance name=\"Bolzen.2\" partNumber=\"B\xC3\x98" "5\" file=\"" + kBoltName +
                      "\"/></Product></Document>\n");
    WriteTextFile(m_Work + "/" + kBoltName,
                  "<Document type=\"CATPart\"><Product partNumber=\"B\xC3\x98" "5\"/></Document>\n");
    CATDocument* pDoc = Open(m_Work + "/" + kRootName);
    ASSERT_NE(pDoc, nullptr);
    ASSERT_EQ(QKTDocUtil::GetDocumentRootProduct(*pDoc, &m_Root), S_OK);
  }
  CATIProduct_var Child(const CATIProduct_var& iParent, int iIndex) {
    std::unique_ptr<CATListValCATBaseUnknown_var> children(iParent->GetChildren("CATIProduct"));
    return children && children->Size() >= iIndex ? CATIProduct_var((*children)[iIndex]) : CATIProduct_var();
  }
  std::string StructureName() const { return std::string(kRootPartNumber) + ".xml"; }
  std::string ArchiveName() const { return std::string(kRootPartNumber) + ".DVZArchive"; }

  std::string m_Work;
  CATIProduct_var m_Root;
};


TEST_F(ArchiveSaveTest, SavingWritesTheStructureFilePacksAndUnpacksByteForByte) {
  ASSERT_EQ(QKTArchiveUtil::SaveAndPackArchive(m_Root, QKTIPdmNode_var()), S_OK);
  // The root and every product below it were switched to the design work mode to be saved.
  EXPECT_EQ(CATPrdGetWorkMode(m_Root), DESIGN_MODE);
  CATListValCATBaseUnknown_var* pChildren = m_Root->GetAllChildren("CATIProduct");
  ASSERT_NE(pChildren, nullptr);
  EXPECT_GT(pChildren->Size(), 0);
  for (int i = 1; i <= pChildren->Size(); ++i) EXPECT_EQ(CATPrdGetWorkMode((*pChildren)[i]), DESIGN_MODE) << i;
  delete pChildren;
  const std::string structure = ReadTextFile(XmapFile(StructureName()));
  const std::string golden = ReadTextFile(std::string(QKT_SOURCE_DIR) + "/QKTBase/archivetests/data/structure3level.xml");
  EXPECT_EQ(structure, golden);
  // The session index marks the root's part number as archive root.
  unsigned char bRoot = 0;
  CATUnicodeString usArchive;
  ASSERT_EQ(g_QKTLoadManager.GetCatiaFileIsDvzArchiveRoot(kRootPartNumber, &bRoot, &usArchive), S_OK);
  EXPECT_EQ(bRoot, 1);
  EXPECT_EQ(usArchive, ArchiveName());

  // Every document now lies in the exchange map; they come back byte for byte from the archive.
  const std::vector<std::string> names = {kBoltName, "Unter.CATProduct", kRootName, StructureName(),
                                          "DVZArchive.dtd"};
  std::vector<std::string> saved;
  for (const std::string& name : names) saved.push_back(ReadTextFile(XmapFile(name)));
  for (const std::string& name : names) ASSERT_EQ(unlink(XmapFile(name).c_str()), 0) << name;
  QKTArchiveManager::Get().Reset();
  QKTIPdmNode_var spNode = ArchiveNode(ArchiveName(), StructureName());
  ASSERT_EQ(TSTArchiveUtilAccess::Unpack(spNode), S_OK);
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(ReadTextFile(XmapFile(names[i])), saved[i]) << names[i];
  EXPECT_TRUE(CATDialogDriver::GetShownBoxes().empty());
}

// A part two documents below the archive root belongs to the archive's content as seen from the
// root; as its own document holds it, its fathers end at the top of that document.
TEST_F(ArchiveSaveTest, ContentIsFoundDocumentsAboveThroughTheInstanceSeenFromTheRoot) {
  ASSERT_EQ(QKTArchiveUtil::SaveAndPackArchive(m_Root, QKTIPdmNode_var()), S_OK);
  TSTArcLinks::s_FileNodes[kRootPartNumber] = ArchiveNode(ArchiveName(), StructureName());
  CATIProduct_var spUnter = Child(m_Root, 1);
  CATIProduct_var spBolt = Child(spUnter, 1);
  ASSERT_TRUE(!!spUnter && !!spBolt);
  const struct {
    const char* what;
    CATIProduct_var product;
    unsigned char content;
  } rows[] = {
      {"an instance of the root's document", spUnter, 1},
      {"a part as its document holds it", spBolt, 0},
      {"the same part seen from the root", spBolt->FindInstance(m_Root), 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(!!r.product);
    CATIProduct_var spProduct = r.product;
    unsigned char bContent = 9, bRoot = 9;
    ASSERT_EQ(QKTArchiveUtil::IsArchiveContent(spProduct, &bContent, &bRoot), S_OK);
    EXPECT_EQ(bContent, r.content);
    EXPECT_EQ(bRoot, 0);
  }
}

TEST_F(ArchiveSaveTest, RootContentAndChangeTestsFollowTheSession) {
  ASSERT_EQ(QKTArchiveUtil::SaveAndPackArchive(m_Root, QKTIPdmNode_var()), S_OK);
  QKTIPdmNode_var spNode = ArchiveNode(ArchiveName(), StructureName());
  TSTArcLinks::s_FileNodes[kRootPartNumber] = spNode;

  CATUnicodeString usRootName;
  ASSERT_EQ(QKTArchiveUtil::GetRootFileName(spNode, &usRootName), S_OK);
  EXPECT_EQ(usRootName, kRootName);
  unsigned char bIs = 9, bRoot = 9;
  ASSERT_EQ(QKTArchiveUtil::IsArchiveRoot(m_Root, &bIs), S_OK);
  EXPECT_EQ(bIs, 1);
  ASSERT_EQ(QKTArchiveUtil::IsPsnNodeArchiveNode(m_Root, &bIs), S_OK);
  EXPECT_EQ(bIs, 1);
  // An instance below the root (the host's products know their father within one document).
  CATIProduct_var spUnter = Child(m_Root, 1);
  ASSERT_FALSE(!spUnter);
  ASSERT_EQ(QKTArchiveUtil::IsArchiveContent(spUnter, &bIs, &bRoot), S_OK);
  EXPECT_EQ(bIs, 1);
  EXPECT_EQ(bRoot, 0);
  ASSERT_EQ(QKTArchiveUtil::IsArchiveContent(m_Root, &bIs, &bRoot), S_OK);
  EXPECT_EQ(bRoot, 1);
  // A product without CATIA file node is no archive node: a failure, flag false.
  EXPECT_TRUE(FAILED(QKTArchiveUtil::IsPsnNodeArchiveNode(spUnter, &bIs)));
  EXPECT_EQ(bIs, 0);

  // Right after the save nothing changed.
  unsigned char bDirty = 9;
  ASSERT_EQ(QKTArchiveUtil::IsArchiveDirty(m_Root, &bDirty), S_OK);
  EXPECT_EQ(bDirty, 0);
  // A descendant changed in the session.
  CATDocument* pBolt = nullptr;
  ASSERT_EQ(CATDocumentServices::GetDocumentInSession(CATUnicodeString(XmapFile(kBoltName)), pBolt), S_OK);
  ASSERT_NE(pBolt, nullptr);
  pBolt->SetDirty(TRUE);
  ASSERT_EQ(QKTArchiveUtil::IsArchiveDirty(m_Root, &bDirty), S_OK);
  EXPECT_EQ(bDirty, 1);
  pBolt->SetDirty(FALSE);
  ASSERT_EQ(QKTArchiveUtil::IsArchiveDirty(m_Root, &bDirty), S_OK);
  EXPECT_EQ(bDirty, 0);
  // A file changed on disk within the same second.
  struct stat st;
  ASSERT_EQ(stat(XmapFile("Unter.CATProduct").c_str(), &st), 0);
  SetMTime(XmapFile("Unter.CATProduct"), st.st_mtim.tv_sec, (st.st_mtim.tv_nsec + 1) % 1000000000);
  ASSERT_EQ(QKTArchiveUtil::IsArchiveDirty(m_Root, &bDirty), S_OK);
  EXPECT_EQ(bDirty, 1);
  // Saving again makes it clean.
  ASSERT_EQ(QKTArchiveUtil::SaveAndPackArchive(m_Root, spNode), S_OK);
  ASSERT_EQ(QKTArchiveUtil::IsArchiveDirty(m_Root, &bDirty), S_OK);
  EXPECT_EQ(bDirty, 0);
  // A part added below the root.
  ASSERT_FALSE(!spUnter->GetReferenceProduct()->AddProduct(CATUnicodeString("NEU")));
  ASSERT_EQ(QKTArchiveUtil::IsArchiveDirty(m_Root, &bDirty), S_OK);
  EXPECT_EQ(bDirty, 1);
}

TEST_F(ArchiveSaveTest, AnUpdateEntrySavesItsArchiveUnderItsCatiaFileNode) {
  QKTPsnNodeForUpdate entry;
  ASSERT_EQ(entry.SetReferenceNode(m_Root), S_OK);
  // No CATIA file node yet: the entry cannot be saved as an archive.
  EXPECT_TRUE(FAILED(QKTArchiveUtil::SaveAndPackArchive(entry)));
  EXPECT_NE(access(XmapFile(ArchiveName()).c_str(), F_OK), 0);

  // The node names the structure file; the archive itself is named after the part number.
  TSTArcLinks::s_FileNodes[kRootPartNumber] = ArchiveNode(ArchiveName(), "content.xml");
  ASSERT_EQ(QKTArchiveUtil::SaveAndPackArchive(entry), S_OK);
  EXPECT_EQ(ReadTextFile(XmapFile("content.xml")),
            ReadTextFile(std::string(QKT_SOURCE_DIR) + "/QKTBase/archivetests/data/structure3level.xml"));
  EXPECT_EQ(access(XmapFile(ArchiveName()).c_str(), F_OK), 0);
}

TEST_F(ArchiveSaveTest, TestsWithoutARecordOrNodeAnswerAsDocumented) {
  unsigned char bIs = 9;
  EXPECT_EQ(QKTArchiveUtil::IsArchiveNode(QKTIPdmNode_var(), &bIs), S_OK);
  EXPECT_EQ(bIs, 0);
  EXPECT_EQ(QKTArchiveUtil::IsArchiveNode(Node("Part", {}), &bIs), S_OK);
  EXPECT_EQ(bIs, 0);
  QKTIPdmNode_var spNode = ArchiveNode(ArchiveName(), StructureName());
  EXPECT_EQ(QKTArchiveUtil::IsArchiveNode(spNode, &bIs), S_OK);
  EXPECT_EQ(bIs, 1);
  // The structure file lies in the exchange map but was not read in this process.
  Put(StructureName(), "<DVZArchive><Root><PartData><AttributeList><Attribute Name=\"FILENAME\">x</Attribute>"
                       "</AttributeList></PartData></Root></DVZArchive>");
  CATUnicodeString usRoot = "kept";
  EXPECT_THAT(QKTArchiveUtil::GetRootFileName(spNode, &usRoot), IsPlainFailure());
  EXPECT_EQ(usRoot, "");
  // Without a record every present document counts as added.
  TSTArcLinks::s_FileNodes[kRootPartNumber] = spNode;
  unsigned char bDirty = 9;
  ASSERT_EQ(QKTArchiveUtil::IsArchiveDirty(m_Root, &bDirty), S_OK);
  EXPECT_EQ(bDirty, 1);
  // Lists without archive nodes, or empty, unpack nothing.
  CATListValCATBaseUnknown_var nodes;
  EXPECT_EQ(QKTArchiveUtil::ProcessArchivesBeforeOpen(nodes), S_OK);
  nodes.Append(Node("Part", {}));
  nodes.Append(CATBaseUnknown_var());
  EXPECT_EQ(QKTArchiveUtil::ProcessArchivesBeforeOpen(nodes), S_OK);
}

TEST_F(ArchiveSaveTest, ADescendantWithoutPartNumberEndsTheStructureFileEarlyWithoutDtd) {
  WriteTextFile(m_Work + "/Leer.CATProduct",
                "<Document type=\"CATProduct\"><Product partNumber=\"LEER\">"
                "<Instance name=\"Ohne.1\" file=\"Ohne.CATPart\"/></Product></Document>\n");
  WriteTextFile(m_Work + "/Ohne.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"\"/></Document>\n");
  CATDocument* pDoc = Open(m_Work + "/Leer.CATProduct");
  ASSERT_NE(pDoc, nullptr);
  CATIProduct_var spRoot;
  ASSERT_EQ(QKTDocUtil::GetDocumentRootProduct(*pDoc, &spRoot), S_OK);
  EXPECT_TRUE(FAILED(A::WriteStructureFile(spRoot, CATUnicodeString(XmapFile("L.xml")), CATUnicodeString(m_Xmap))));
  const std::string text = ReadTextFile(XmapFile("L.xml"));
  const std::string tail = "  <Part Id = \"\">\n</DVZArchive>\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_NE(access(XmapFile("DVZArchive.dtd").c_str(), F_OK), 0);
}

TEST_F(ArchiveSaveTest, AStructureFileThatCannotBeWrittenIsAFailure) {
  // A folder stands where the structure file should go: it cannot be replaced by a file.
  ASSERT_EQ(mkdir(XmapFile("S.xml").c_str(), 0700), 0);
  ASSERT_TRUE(WriteTextFile(XmapFile("S.xml") + "/inside", "kept"));
  EXPECT_THAT(A::WriteStructureFile(m_Root, CATUnicodeString(XmapFile("S.xml")), CATUnicodeString(m_Xmap)),
              FailsWithMessageId("QKTMessageUtil.FileOperationFailed_1160"));
  EXPECT_EQ(ReadTextFile(XmapFile("S.xml") + "/inside"), "kept");
  EXPECT_NE(access(XmapFile("DVZArchive.dtd").c_str(), F_OK), 0);
}

TEST_F(ArchiveSaveTest, ADocumentThatCannotBeCopiedIntoTheExchangeMapNamesTheFolder) {
  // A folder stands where the bolt's copy should go: neither saving nor copying can put it there.
  ASSERT_EQ(mkdir(XmapFile(kBoltName).c_str(), 0700), 0);
  const HRESULT hr = QKTArchiveUtil::SaveAndPackArchive(m_Root, QKTIPdmNode_var());
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.SaveToDirFailed_1059"));
  EXPECT_NE(AttachedMessage(hr).find(m_Xmap), std::string::npos) << AttachedMessage(hr);
  EXPECT_NE(access(XmapFile(ArchiveName()).c_str(), F_OK), 0);
}

TEST_F(ArchiveSaveTest, PlacementsAreWrittenWithAPointWhateverTheLocale) {
  const double coef[12] = {0.5, 0, 0, 0, 1, 0, 0, 0, 1, 100, -2.25, 0.125};
  const char* const expected = "0.5 0 0 0 0 1 0 0 0 0 1 0 100 -2.25 0.125 1";
  CATUnicodeString usText;
  ASSERT_EQ(A::ConvertToString(coef, &usText), S_OK);
  EXPECT_EQ(usText.StdString(), expected);
  TSTCommaLocale comma;
  if (!comma.Ok()) QKT_SKIP_OR_FAIL_IN_CI("the locale de_DE.UTF-8 is not installed");
  ASSERT_EQ(A::ConvertToString(coef, &usText), S_OK);
  EXPECT_EQ(usText.StdString(), expected);
  // The process's locale is neither changed nor switched on the way.
  EXPECT_EQ(0, comma.ProcessLocaleChanges());
  EXPECT_EQ(TSTCommaLocale::Name(), TSTCommaLocale::ProcessNumericLocale());
  EXPECT_EQ(",", TSTCommaLocale::ThreadDecimalPoint());
}

}  // namespace
