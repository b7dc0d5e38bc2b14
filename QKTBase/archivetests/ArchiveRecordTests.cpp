// The archive manager: reading structure files into records and answering from them, the DTD,
// and the stamps of non-CATIA files.
#include <string>
#include <vector>

#include "ArchiveTestSupport.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTArchive.h"
#include "QKTArchiveManager.h"
#include "QKTInfoUtil.h"
#include "TSTTexts.h"

namespace {

// Root with an escaped file name; two parts (the second without FILENAME, with model infos and
// features); non-CATIA entries x, y, z in the manager's folder, w elsewhere; a table after them.
const char* const kStructure =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE DVZArchive SYSTEM \"DVZArchive.dtd\">\n"
    "<DVZArchive Version=\"1.0\" CreatedBy=\"QKT\" Key=\"\" >\n"
    "<Root ParentPartnumber=\"ASM\" InAssembly=\"1\">\n"
    "    <PartData><AttributeList>\n"
    "      <Attribute Name=\"PARTNUMBER\">R</Attribute>\n"
    "      <Attribute Name=\"FILENAME\">r &amp; <![CDATA[s]]>.CATProduct</Attribute>\n"
    "    </AttributeList></PartData>\n"
    "    <Children><Child ChildId=\"A\" InstanceName=\"A.1\" Matrix=\"1 0\">\n      </Child></Children>\n"
    "  </Root>\n"
    "  <Part Id = \"A\"><PartData><AttributeList>\n"
    "      <Attribute Name=\"FILENAME\">a.CATPart</Attribute>\n"
    "      <Attribute Name=\"FILENAME\">second.CATPart</Attribute>\n"
    "      <Attribute Name=\"CGRFILENAME\">a.cgr</Attribute>\n"
    "  </AttributeList></PartData><Children/></Part>\n"
    "  <Part Id = \"B\"><PartData><AttributeList>\n"
    "      <Attribute Name=\"PARTNUMBER\">B</Attribute><Attribute>no name</Attribute>\n"
    "      <Attribute Name=\"\">empty name</Attribute><Attribute Name=\"EMPTY\">  </Attribute>\n"
    "    </AttributeList>\n"
    "    <ModelInfos><Attribute Name=\"M\">m1</Attribute></ModelInfos>\n"
    "    <FeatureList><Feature><Attribute Name=\"F\">f1</Attribute></Feature></FeatureList>\n"
    "  </PartData><Children/></Part>\n"
    "  <NonCatia Id = \"x\" InExtraDir=\"1\"><NonCatiaData><AttributeList>"
    "<Attribute Name=\"FILENAME\">x.txt</Attribute></AttributeList></NonCatiaData></NonCatia>\n"
    "  <NonCatia Id = \"w\" InExtraDir=\"0\"><NonCatiaData><AttributeList>"
    "<Attribute Name=\"FILENAME\">w.txt</Attribute></AttributeList></NonCatiaData></NonCatia>\n"
    "  <NonCatia Id = \"y\" InExtraDir=\"1\"><NonCatiaData><AttributeList>"
    "<Attribute Name=\"FILENAME\">y.txt</Attribute></AttributeList></NonCatiaData></NonCatia>\n"
    "  <NonCatia Id = \"v\"><NonCatiaData><AttributeList>"
    "<Attribute Name=\"FILENAME\">v.txt</Attribute></AttributeList></NonCatiaData></NonCatia>\n"
    "  <NonCatia Id = \"z\" InExtraDir=\"1\"><NonCatiaData><AttributeList>"
    "<Attribute Name=\"FILENAME\">z.txt</Attribute></AttributeList></NonCatiaData></NonCatia>\n"
    "  <Table Id=\"T\"><TableData><AttributeList><Attribute Name=\"FILENAME\">t.xls</Attribute>"
    "</AttributeList></TableData></Table>\n"
    "</DVZArchive>\n";

class ArchiveRecordTest : public ArchiveTest {
 protected:
  QKTArchiveManager& M() { return QKTArchiveManager::Get(); }
  CATUnicodeString Path(const char* iName) { return CATUnicodeString(XmapFile(iName)); }
};

TEST_F(ArchiveRecordTest, ReadsEveryPartOfAStructureFileAndAnswersFromIt) {
  Put("s.xml", kStructure);
  ASSERT_TRUE(M().Read(Path("s.xml")));
  const CATUnicodeString p = Path("s.xml");

  // Values read back whole: an escaped character and a CDATA piece join the text around them.
  EXPECT_EQ(M().GetRootAttribute(p, "FILENAME"), "r & s.CATProduct");
  EXPECT_EQ(M().GetParentPartNumber(p), "ASM");
  CATListValCATUnicodeString names, cgr;
  M().GetFileNamesAndCgrFileNames(p, names, cgr);
  // Parts in file order (the first FILENAME wins, a missing one is empty), the table, the root.
  EXPECT_EQ(TSTTexts(names), (std::vector<std::string>{"a.CATPart", "", "t.xls", "r & s.CATProduct"}));
  EXPECT_EQ(TSTTexts(cgr), (std::vector<std::string>{"a.cgr", "", "", ""}));
  CATListValCATUnicodeString partNumbers;
  M().GetPartAttributes(p, "PARTNUMBER", partNumbers);
  EXPECT_EQ(TSTTexts(partNumbers), (std::vector<std::string>{"", "B"}));

  // Non-CATIA files: those of the manager's folder from the last to the first; any other
  // InExtraDir, or none, means the exchange map.
  CATListValCATUnicodeString extra, xmap;
  M().GetNonCatiaFilesInExtraDir(p, extra);
  M().GetNonCatiaFilesInXmap(p, xmap);
  EXPECT_EQ(TSTTexts(extra), (std::vector<std::string>{"z.txt", "y.txt", "x.txt"}));
  EXPECT_EQ(TSTTexts(xmap), (std::vector<std::string>{"v.txt", "w.txt"}));
  EXPECT_TRUE(M().IsNonCatiaInExtraDir(p, "y.txt"));
  EXPECT_FALSE(M().IsNonCatiaInExtraDir(p, "w.txt"));
  EXPECT_FALSE(M().IsNonCatiaInExtraDir(p, "unknown.txt"));

  const QKTArchive* pArchive = M().Find(p);
  ASSERT_NE(pArchive, nullptr);
  ASSERT_EQ(pArchive->m_Parts.size(), 2u);
  const QKTArchivePartData& b = *pArchive->m_Parts[1]->m_PartData;
  // Attributes without a name are dropped; an empty element gives an empty value.
  ASSERT_EQ(b.m_Attributes.size(), 2u);
  EXPECT_EQ(b.m_Attributes[1]->m_Name, "EMPTY");
  EXPECT_EQ(b.m_Attributes[1]->m_Value, "  ");
  ASSERT_EQ(b.m_ModelInfos.size(), 1u);
  EXPECT_EQ(b.m_ModelInfos[0]->m_Value, "m1");
  ASSERT_EQ(b.m_Features.size(), 1u);
  EXPECT_EQ(QKTArchiveAttributeValue(b.m_Features[0]->m_Attributes, "F"), "f1");
  ASSERT_TRUE(pArchive->m_Root->m_Children);
  ASSERT_EQ(pArchive->m_Root->m_Children->m_Children.size(), 1u);
  EXPECT_EQ(pArchive->m_Root->m_Children->m_Children[0]->m_InstanceName, "A.1");
  EXPECT_EQ(pArchive->m_Root->m_Children->m_Children[0]->m_Matrix, "1 0");

  M().RemoveNonCatiaFile(p, "y.txt");
  extra.RemoveAll();
  M().GetNonCatiaFilesInExtraDir(p, extra);
  EXPECT_EQ(TSTTexts(extra), (std::vector<std::string>{"z.txt", "x.txt"}));
}

TEST_F(ArchiveRecordTest, AFailedReadKeepsTheEarlierRecordAndLookupsWithoutRecordAreEmpty) {
  Put("s.xml", kStructure);
  ASSERT_TRUE(M().Read(Path("s.xml")));
  ASSERT_TRUE(M().Read(Path("s.xml")));  // read again: still one record
  Put("s.xml", "<DVZArchive><Root></DVZArchive>");
  EXPECT_FALSE(M().Read(Path("s.xml")));
  EXPECT_EQ(M().GetRootAttribute(Path("s.xml"), "FILENAME"), "r & s.CATProduct");
  EXPECT_FALSE(M().Read(Path("missing.xml")));

  CATListValCATUnicodeString list;
  list.Append("kept");
  M().GetFileNamesAndCgrFileNames(Path("missing.xml"), list, list);
  M().GetNonCatiaFilesInExtraDir(Path("missing.xml"), list);
  EXPECT_EQ(TSTTexts(list), (std::vector<std::string>{"kept"}));
  EXPECT_EQ(M().GetParentPartNumber(Path("missing.xml")), "");
  EXPECT_FALSE(M().GetNonCatiaChanged(Path("missing.xml")));
  M().RemoveArchive(Path("s.xml"));
  EXPECT_EQ(M().Find(Path("s.xml")), nullptr);
}

TEST_F(ArchiveRecordTest, NeitherTheDtdNorAnExternalEntityIsLoaded) {
  Put("secret.txt", "SECRET");
  // A DTD beside the file that would add a default attribute if it were read.
  Put("DVZArchive.dtd", "<!ATTLIST Root ParentPartnumber CDATA \"FROMDTD\">");
  Put("s.xml",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE DVZArchive SYSTEM \"DVZArchive.dtd\" [\n"
      "<!ENTITY leak SYSTEM \"file://" + XmapFile("secret.txt") + "\">]>\n"
      "<DVZArchive><Root><PartData><AttributeList><Attribute Name=\"FILENAME\">a&leak;b</Attribute>"
      "</AttributeList></PartData></Root></DVZArchive>\n");
  (void)M().Read(Path("s.xml"));  // read or refused: either way nothing from outside comes in
  EXPECT_EQ(M().GetRootAttribute(Path("s.xml"), "FILENAME").StdString().find("SECRET"), std::string::npos);
  EXPECT_EQ(M().GetParentPartNumber(Path("s.xml")), "");
}

TEST_F(ArchiveRecordTest, TheDtdHoldsItsTwentyEightDeclarations) {
  ASSERT_TRUE(M().WriteDTD(Path("DVZArchive.dtd")));
  const std::string dtd = ReadTextFile(XmapFile("DVZArchive.dtd"));
  EXPECT_EQ(std::count(dtd.begin(), dtd.end(), '\n'), 28);
  EXPECT_EQ(dtd.rfind("<!ELEMENT DVZArchive (Root,Part*,NonCatia*,Table*)>\n", 0), 0u);
  EXPECT_NE(dtd.find("\n<!ELEMENT TableData (AttributeList)>\n"), std::string::npos);
}

// ---- Stamps ---------------------------------------------------------------------------------

TEST_F(ArchiveRecordTest, StampsTellSubSecondAndSizeChangesAndIgnoreUnreadableFiles) {
  QKTTimeStampManager& stamps = QKTTimeStampManager::Get();
  const CATUnicodeString p = Path("f.txt");
  EXPECT_EQ(stamps.GetTimeStamp(p), "");
  Put("f.txt", "one");
  SetMTime(XmapFile("f.txt"), 1700000000, 100);
  stamps.Update(p);
  const CATUnicodeString first = stamps.GetTimeStamp(p);
  EXPECT_NE(first, "");
  CATUnicodeString now;
  // The same whole second, another nanosecond: a change.
  SetMTime(XmapFile("f.txt"), 1700000000, 200);
  ASSERT_EQ(QKTTimeStampManager::ReadStamp(p, &now), S_OK);
  EXPECT_NE(now, first);
  // The same time, another size: a change.
  Put("f.txt", "three");
  SetMTime(XmapFile("f.txt"), 1700000000, 100);
  ASSERT_EQ(QKTTimeStampManager::ReadStamp(p, &now), S_OK);
  EXPECT_NE(now, first);
  // A file that is gone leaves its stamp in place.
  ASSERT_EQ(unlink(XmapFile("f.txt").c_str()), 0);
  stamps.Update(p);
  EXPECT_EQ(stamps.GetTimeStamp(p), first);
}

TEST_F(ArchiveRecordTest, NonCatiaFilesCountAsChangedUntilStampedAndAgainWhenTouched) {
  Put("s.xml", kStructure);
  ASSERT_TRUE(M().Read(Path("s.xml")));
  for (const char* pName : {"x.txt", "y.txt", "z.txt", "v.txt", "w.txt"}) Put(pName, pName);
  const CATUnicodeString p = Path("s.xml");
  EXPECT_TRUE(M().GetNonCatiaChanged(p));  // nothing recorded yet
  ASSERT_EQ(M().SetTimeStampForNonCatiaFiles(p), S_OK);
  EXPECT_FALSE(M().GetNonCatiaChanged(p));

  struct stat st;
  ASSERT_EQ(stat(XmapFile("w.txt").c_str(), &st), 0);
  SetMTime(XmapFile("w.txt"), st.st_mtim.tv_sec, (st.st_mtim.tv_nsec + 1) % 1000000000);
  EXPECT_TRUE(M().GetNonCatiaChanged(p));
  ASSERT_EQ(M().SetTimeStampForNonCatiaFiles(p), S_OK);
  EXPECT_FALSE(M().GetNonCatiaChanged(p));
  ASSERT_EQ(unlink(XmapFile("z.txt").c_str()), 0);
  EXPECT_TRUE(M().GetNonCatiaChanged(p));
}

TEST_F(ArchiveRecordTest, WithoutAnExchangeMapEveryArchiveCountsAsChanged) {
  Put("empty.xml", "<DVZArchive><Root/></DVZArchive>");
  ASSERT_TRUE(M().Read(Path("empty.xml")));
  EXPECT_FALSE(M().GetNonCatiaChanged(Path("empty.xml")));
  SetEnv("QKT_XMAP", "");
  GlobalSchemaManager.Empty();  // the schema is read again, now without exchange map
  M().Reset();
  ASSERT_TRUE(M().Read(Path("empty.xml")));
  EXPECT_TRUE(M().GetNonCatiaChanged(Path("empty.xml")));
  EXPECT_EQ(M().GetExtraDir(), "");
}

}  // namespace

namespace {

// Without a "CatiaPartNumber" of its own, the part number of an archive is the name of its root
// file, read from its structure file, without the extension.
TEST_F(ArchiveRecordTest, AnArchivesPartNumberFallsBackToItsRootFileName) {
  std::string noExtension = kStructure;
  const std::string rootName = "r &amp; <![CDATA[s]]>.CATProduct";
  noExtension.replace(noExtension.find(rootName), rootName.size(), "rootfile");
  Put("s.xml", kStructure);
  Put("n.xml", noExtension);
  ASSERT_TRUE(M().Read(Path("s.xml")));
  ASSERT_TRUE(M().Read(Path("n.xml")));
  struct Row {
    const char* what;
    QKTIPdmNode_var node;
    unsigned char fallBack;
    const char* partNumber;  // what the out text holds after the call ("before": untouched)
    const char* failedCall;  // nullptr: success; "": a plain failure
  } rows[] = {
      {"the root file name", ArchiveNode("x.DVZArchive", "s.xml"), 1, "r & s", nullptr},
      {"its own part number first",
       Node("Arc", {{"CatiaPartNumber", "PN"}, {"CatiaArchiveContentFileName", "s.xml"}}), 1, "PN", nullptr},
      {"no fall-back asked", ArchiveNode("x.DVZArchive", "s.xml"), 0, "before", ""},
      {"a root file name without extension", ArchiveNode("x.DVZArchive", "n.xml"), 1, "before",
       "QKTFileUtil::GetFileNameWithoutExtension"},
      {"a structure file never read", ArchiveNode("x.DVZArchive", "gone.xml"), 1, "before",
       "QKTArchiveUtil::GetRootFileName"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CATUnicodeString usPartNumber("before");
    const HRESULT hr = QKTInfoUtil::GetCatiaPartNumberFromPdm(r.node, &usPartNumber, r.fallBack, 1);
    if (!r.failedCall) {
      EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    } else if (!*r.failedCall) {
      EXPECT_THAT(hr, IsPlainFailure());
    } else {
      EXPECT_THAT(hr, IsFailedCall(r.failedCall));
    }
    EXPECT_EQ(usPartNumber.StdString(), r.partNumber);
  }
}

}  // namespace
