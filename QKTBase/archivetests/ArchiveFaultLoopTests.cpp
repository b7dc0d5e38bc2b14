// Packing and unpacking walked through every failure of the file and process layer: a failed
// step leaves a readable error, the exchange map as it was, and no staging or temporary file.
#include <string>
#include <vector>

#include "ArchiveTestSupport.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTArchiveManager.h"
#include "TSTFaultLoop.h"
#include "TSTGlobalOnFrame.h"

namespace {

typedef TSTArchiveUtilAccess A;

// A structure file naming the root, one part and one non-CATIA file.
std::string Structure() {
  // The three file names have to agree with the files that the tests below put into the exchange
  // map or the archive.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DVZArchive>\n<Root><PartData><AttributeList>"
         "<Attribute Name=\"FILENAME\">Root.CATProduct</Attribute></AttributeList></PartData></Root>\n"
         "<Part Id=\"P\"><PartData><AttributeList><Attribute Name=\"FILENAME\">Part1.CATPart"
         "</Attribute></AttributeList></PartData></Part>\n"
         "<NonCatia Id=\"n\" InExtraDir=\"0\"><NonCatiaData><AttributeList><Attribute Name=\"FILENAME\">note.txt"
         "</Attribute></AttributeList></NonCatiaData></NonCatia>\n</DVZArchive>\n";
}

// The fixture compares states of the exchange map as text. ExMap takes the picture, Clear empties
// the folder before a scenario is set up, and ErrorText gathers what a failure reported.
class ArchiveFaultLoop : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    if (!ZipToolsPresent()) QKT_SKIP_OR_FAIL_IN_CI("zip and unzip are not installed");
  }
  CATUnicodeString X(const std::string& iName) const { return CATUnicodeString(XmapFile(iName)); }
  // The exchange map's entries with the content of each file.
  std::string ExMap() const {
    std::string text;
    // A folder appears by its name with the closing slash, a file as name=content, for example
    // "note.txt=a note". Two pictures are equal only if the names and the contents both agree, so
    // a file that was overwritten is noticed as well as one that is missing.
    for (const std::string& name : TSTListFolderTree(m_Xmap))
      text += name + (name.back() == '/' ? std::string() : "=" + ReadTextFile(XmapFile(name))) + "\n";
    return text;
  }
  // What a user reads of a failure: the attached error, or what reached the information list.
  static std::string ErrorText(HRESULT iRC) {
    std::string text = AttachedMessage(iRC);
    for (const std::string& line : TSTGlobalOnFrame::Texts("AddMessageToInfoListDialog")) text += line;
    return text;
  }
  void Clear() {
    for (const std::string& name : List(m_Xmap)) ::unlink(XmapFile(name).c_str());
    // Messages left from an earlier run would otherwise be read by ErrorText as the error of the
    // next one.
    TSTGlobalOnFrame::s_Entries.clear();
  }
};

TEST_F(ArchiveFaultLoop, PackingOverAnOlderArchive) {
  TSTFaultLoop loop;
  loop.prepare = [&] {
    Clear();
    Put("S.xml", Structure());
    ASSERT_TRUE(QKTArchiveManager::Get().Read(X("S.xml")));
    ASSERT_TRUE(QKTArchiveManager::Get().WriteDTD(X("DVZArchive.dtd")));
    Put("Root.CATProduct", "<Document type=\"CATProduct\"><Product partNumber=\"ROOT\"/></Document>\n");
    Put("Part1.CATPart", "part\n");
    Put("note.txt", "a note\n");
    // An archive already lies at the target, so ExMap also shows whether a failed packing touched
    // it.
    ASSERT_TRUE(WriteZip(XmapFile("R.DVZArchive"), {{"S.xml", "older"}}));
  };
  loop.operation = [&] {
    CATListValCATUnicodeString files;
    files.Append(X("Root.CATProduct"));
    files.Append(X("Part1.CATPart"));
    return A::Pack(X("R.DVZArchive"), X("S.xml"), files);
  };
  loop.visibleState = [&] { return ExMap(); };
  loop.watchedFolders = {m_Folder.Path()};
  loop.errorText = &ErrorText;
  const TSTFaultLoopResult result = TSTRunFaultLoop(loop);
  EXPECT_TRUE(result.succeeded);
  // Without this check the test could pass although the loop never came to the start of a process.
  EXPECT_TRUE(result.Met(CATFaultRunProcess));
  // A zip file keeps its entry names uncompressed, so the name can be found in the raw bytes. The
  // older archive held only S.xml with the text "older", so a hit means that a new one took its
  // place.
  EXPECT_NE(ReadTextFile(XmapFile("R.DVZArchive")).find("Part1.CATPart"), std::string::npos);
}

TEST_F(ArchiveFaultLoop, UnpackingIntoTheExchangeMap) {
  QKTIPdmNode_var spNode = ArchiveNode("A.DVZArchive", "S.xml");
  TSTFaultLoop loop;
  loop.prepare = [&] {
    Clear();
    // The manager is shared, so a structure read earlier would otherwise still be known when the
    // unpacking starts.
    QKTArchiveManager::Get().Reset();
    ASSERT_TRUE(WriteZip(XmapFile("A.DVZArchive"), {{"S.xml", Structure()},
                                                    {"Root.CATProduct", "root from the archive"},
                                                    {"Part1.CATPart", "part from the archive"},
                                                    {"note.txt", "note from the archive"}}));
  };
  loop.operation = [&] { return A::Unpack(spNode); };
  loop.visibleState = [&] { return ExMap(); };
  loop.watchedFolders = {m_Folder.Path()};
  loop.errorText = &ErrorText;
  const TSTFaultLoopResult result = TSTRunFaultLoop(loop);
  EXPECT_TRUE(result.succeeded);
  EXPECT_TRUE(result.Met(CATFaultRunProcess));
  // Compares the content and not just the presence of the file, which shows that it came out of
  // the archive.
  EXPECT_EQ(ReadTextFile(XmapFile("Part1.CATPart")), "part from the archive");
}

}  // namespace
