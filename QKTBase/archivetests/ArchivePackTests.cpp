// Packing and unpacking with the real zip and unzip programs: member order and content, the
// splitting of long pack commands, failing programs, missing non-CATIA files, hostile archives
// and locally changed files.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ArchiveTestSupport.h"
#include "CATProcess.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTArchiveManager.h"
#include "TSTTexts.h"

namespace {
namespace archive_pack_tests {

typedef TSTArchiveUtilAccess A;

// A structure file naming the root and two parts, and one non-CATIA file of the exchange map.
std::string Structure(const std::string& iNonCatia = "note.txt") {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DVZArchive>\n<Root><PartData><AttributeList>"
      "<Attribute Name=\"FILENAME\">Root.CATProduct</Attribute></AttributeList></PartData></Root>\n"
      "<Part Id=\"P\"><PartData><AttributeList><Attribute Name=\"FILENAME\">Pi\xC3\xA8" "ce &amp; 1.CATPart"
      "</Attribute></AttributeList></PartData></Part>\n";
  if (!iNonCatia.empty())
    s += "<NonCatia Id=\"n\" InExtraDir=\"0\"><NonCatiaData><AttributeList><Attribute Name=\"FILENAME\">" +
         iNonCatia + "</Attribute></AttributeList></NonCatiaData></NonCatia>\n";
  return s + "</DVZArchive>\n";
}

const char* const kPiece = "Pi\xC3\xA8" "ce & 1.CATPart";

class ArchivePackTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    if (!ZipToolsPresent()) QKT_SKIP_OR_FAIL_IN_CI("zip and unzip are not installed");
  }
  CATUnicodeString X(const std::string& iName) const { return CATUnicodeString(XmapFile(iName)); }
  CATListValCATUnicodeString Files(const std::vector<std::string>& iNames) const {
    CATListValCATUnicodeString files;
    for (const std::string& name : iNames) files.Append(X(name));
    return files;
  }
  // The structure file "S.xml", its record, the documents and the non-CATIA file.
  void PutStructureAndFiles() {
    Put("S.xml", Structure());
    ASSERT_TRUE(QKTArchiveManager::Get().Read(X("S.xml")));
    ASSERT_TRUE(QKTArchiveManager::Get().WriteDTD(X("DVZArchive.dtd")));
    Put("Root.CATProduct", "<Document type=\"CATProduct\"><Product partNumber=\"ROOT\"/></Document>\n");
    Put(kPiece, std::string("binary\0data\xff\n", 13));
    Put("note.txt", "a note\n");
  }
  // The member names of an archive, in order.
  std::vector<std::string> Members(const std::string& iArchive) {
    std::vector<std::string> names;
    CATProcessRequest request;
    request.arguments = {"unzip", "-Z", "-1", iArchive};
    request.captureOutput = true;
    CATProcessResult result;
    if (FAILED(CATRunProcess(request, &result)) || result.exitCode != 0) return names;
    const std::string& text = result.stdoutText;
    size_t from = 0;
    while (from < text.size()) {
      const size_t end = text.find('\n', from);
      names.push_back(text.substr(from, end - from));
      from = end == std::string::npos ? text.size() : end + 1;
    }
    return names;
  }
  // A stand-in zip program: logs the number of its arguments, one line per run, then runs zip
  // or ends with iExitCode.
  std::string LoggingZip(int iExitCode = -1) {
    const std::string script = m_Folder.Path() + "/logzip.sh";
    const std::string log = m_Folder.Path() + "/zip.log";
    std::string body = "#!/bin/sh\necho $# >> '" + log + "'\n";
    body += iExitCode < 0 ? "exec zip \"$@\"\n" : "exit " + std::to_string(iExitCode) + "\n";
    EXPECT_TRUE(WriteTextFile(script, body));
    return "sh " + script + " -0 -q -j";
  }
  std::vector<int> LoggedRuns() {
    std::vector<int> runs;
    const std::string text = ReadTextFile(m_Folder.Path() + "/zip.log");
    size_t from = 0;
    while (from < text.size()) {
      const size_t end = text.find('\n', from);
      runs.push_back(std::stoi(text.substr(from, end - from)));
      from = end + 1;
    }
    return runs;
  }
  // Everything the exchange map holds besides these names: no staging or temporary leftovers.
  std::vector<std::string> Leftovers(const std::vector<std::string>& iKnown) {
    std::vector<std::string> rest;
    for (const std::string& name : List(m_Xmap))
      if (std::find(iKnown.begin(), iKnown.end(), name) == iKnown.end()) rest.push_back(name);
    return rest;
  }
};

TEST_F(ArchivePackTest, PackedFilesComeBackByteForByteInTheExchangeMap) {
  PutStructureAndFiles();
  const std::string root = ReadTextFile(XmapFile("Root.CATProduct"));
  const std::string piece = ReadTextFile(XmapFile(kPiece));
  ASSERT_EQ(A::Pack(X("R.DVZArchive"), X("S.xml"), Files({kPiece, "Root.CATProduct"})), S_OK);
  EXPECT_EQ(Members(XmapFile("R.DVZArchive")),
            (std::vector<std::string>{"S.xml", "DVZArchive.dtd", kPiece, "Root.CATProduct", "note.txt"}));

  // A fresh process state and an exchange map holding only the archive.
  QKTArchiveManager::Get().Reset();
  QKTTimeStampManager::Get().Reset();
  for (const char* pName : {"S.xml", "DVZArchive.dtd", kPiece, "Root.CATProduct", "note.txt"})
    ASSERT_EQ(unlink(XmapFile(pName).c_str()), 0) << pName;
  // Loading unpacks every archive among the nodes before anything is opened.
  QKTIPdmNode_var spNode = ArchiveNode("R.DVZArchive", "S.xml");
  CATListValCATBaseUnknown_var nodes;
  nodes.Append(Node("Part", {{"CatiaFileName", "Root.CATProduct"}}));
  nodes.Append(spNode);
  ASSERT_EQ(QKTArchiveUtil::ProcessArchivesBeforeOpen(nodes), S_OK);
  EXPECT_EQ(ReadTextFile(XmapFile("Root.CATProduct")), root);
  EXPECT_EQ(ReadTextFile(XmapFile(kPiece)), piece);
  EXPECT_EQ(Leftovers({"S.xml", "DVZArchive.dtd", kPiece, "Root.CATProduct", "note.txt", "R.DVZArchive"}),
            std::vector<std::string>{});
  // The structure file was read and every file of it stamped.
  CATUnicodeString usRoot;
  EXPECT_EQ(QKTArchiveUtil::GetRootFileName(spNode, &usRoot), S_OK);
  EXPECT_EQ(usRoot, "Root.CATProduct");
  for (const char* pName : {kPiece, "Root.CATProduct", "note.txt"})
    EXPECT_NE(QKTTimeStampManager::Get().GetTimeStamp(X(pName)), "") << pName;
  EXPECT_FALSE(QKTArchiveManager::Get().GetNonCatiaChanged(X("S.xml")));
}

TEST_F(ArchivePackTest, LongFileListsAreSplitAtTheCommandLineLimit) {
  PutStructureAndFiles();
  const std::string zip = LoggingZip();
  SetEnv("QKT_PACK_ARCHIVE_CMD", zip);
  SetEnv("QKT_PACK_ADD_ARCHIVE_CMD", zip);
  // The create command as text: the configured start, then each path quoted after a blank.
  const int createLength = static_cast<int>((zip + " \"" + XmapFile("R.DVZArchive") + "\" \"" + XmapFile("S.xml") +
                                             "\" \"" + XmapFile("DVZArchive.dtd") + "\"")
                                                .size());
  const int rootLength = static_cast<int>(XmapFile("Root.CATProduct").size());
  const int noteLength = static_cast<int>(XmapFile("note.txt").size());
  struct Case {
    const char* what;
    int limit;
    std::vector<int> argumentsPerRun;  // zip's options (3), archive, then the files
  } cases[] = {
      {"all fit", createLength + rootLength + 3 + noteLength + 3 + 1, {3 + 1 + 4}},
      {"the second file reaches the limit exactly", createLength + rootLength + 3 + noteLength + 3,
       {3 + 1 + 3, 3 + 1 + 1}},
      {"the first file reaches the limit exactly", createLength + rootLength + 3, {3 + 1 + 2, 3 + 1 + 2}},
      {"one less than that", createLength + rootLength + 2, {3 + 1 + 2, 3 + 1 + 2}},
      {"one more", createLength + rootLength + 4, {3 + 1 + 3, 3 + 1 + 1}},
      // Every path alone passes the limit: each forms an add command of its own.
      {"tiny limit", 5, {3 + 1 + 2, 3 + 1 + 1, 3 + 1 + 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (void)unlink((m_Folder.Path() + "/zip.log").c_str());
    SetEnv("QKT_PACK_ARCHIVE_MAX_COMMANDLINE", std::to_string(c.limit));
    ASSERT_EQ(A::Pack(X("R.DVZArchive"), X("S.xml"), Files({"Root.CATProduct"})), S_OK);
    EXPECT_EQ(LoggedRuns(), c.argumentsPerRun);
    EXPECT_EQ(Members(XmapFile("R.DVZArchive")),
              (std::vector<std::string>{"S.xml", "DVZArchive.dtd", "Root.CATProduct", "note.txt"}));
  }
  // An empty file list and no non-CATIA file: one create command with the structure file and
  // the DTD alone.
  Put("S.xml", Structure(""));
  ASSERT_TRUE(QKTArchiveManager::Get().Read(X("S.xml")));
  (void)unlink((m_Folder.Path() + "/zip.log").c_str());
  SetEnv("QKT_PACK_ARCHIVE_MAX_COMMANDLINE", "");
  ASSERT_EQ(A::Pack(X("R.DVZArchive"), X("S.xml"), CATListValCATUnicodeString()), S_OK);
  EXPECT_EQ(LoggedRuns(), std::vector<int>{3 + 1 + 2});
}

TEST_F(ArchivePackTest, AFailedPackLeavesTheOldArchiveAndNoLeftovers) {
  PutStructureAndFiles();
  ASSERT_EQ(A::Pack(X("R.DVZArchive"), X("S.xml"), Files({"Root.CATProduct"})), S_OK);
  const std::string old = ReadTextFile(XmapFile("R.DVZArchive"));
  const std::vector<std::string> known = {"S.xml", "DVZArchive.dtd", kPiece, "Root.CATProduct", "note.txt",
                                          "R.DVZArchive"};

  // A limit that is no number.
  SetEnv("QKT_PACK_ARCHIVE_MAX_COMMANDLINE", "many");
  HRESULT hrLimit = A::Pack(X("R.DVZArchive"), X("S.xml"), Files({kPiece}));
  EXPECT_THAT(hrLimit, FailsWithMessageId("QKTMessageUtil.SettingValueNotValid_1280"));
  EXPECT_NE(AttachedMessage(hrLimit).find("QKT_PACK_ARCHIVE_MAX_COMMANDLINE"), std::string::npos)
      << AttachedMessage(hrLimit);
  EXPECT_EQ(ReadTextFile(XmapFile("R.DVZArchive")), old);
  SetEnv("QKT_PACK_ARCHIVE_MAX_COMMANDLINE", nullptr);

  // A zip that exits with 3 on its second run: the failure and its exit code reach the
  // information list.
  SetEnv("QKT_PACK_ADD_ARCHIVE_CMD", LoggingZip(3));
  SetEnv("QKT_PACK_ARCHIVE_MAX_COMMANDLINE", "5");
  const HRESULT hr = A::Pack(X("R.DVZArchive"), X("S.xml"), Files({kPiece}));
  EXPECT_TRUE(FAILED(hr));
  ASSERT_EQ(TSTGlobalOnFrame::Texts("AddMessageToInfoListDialog").size(), 1u);
  EXPECT_NE(TSTGlobalOnFrame::Texts("AddMessageToInfoListDialog")[0].find("logzip.sh"), std::string::npos) << TSTGlobalOnFrame::Texts("AddMessageToInfoListDialog")[0];
  EXPECT_NE(TSTGlobalOnFrame::Texts("AddMessageToInfoListDialog")[0].find("exit code 3"), std::string::npos) << TSTGlobalOnFrame::Texts("AddMessageToInfoListDialog")[0];
  EXPECT_EQ(ReadTextFile(XmapFile("R.DVZArchive")), old);
  EXPECT_EQ(Leftovers(known), std::vector<std::string>{});

  // A program that is not there.
  SetEnv("QKT_PACK_ARCHIVE_CMD", "no-such-zip-program -q");
  EXPECT_THAT(A::Pack(X("R.DVZArchive"), X("S.xml"), Files({kPiece})),
              FailsWithMessageId("QKTMessageUtil.DvzArchiveCommandFailed_1074"));
  EXPECT_EQ(ReadTextFile(XmapFile("R.DVZArchive")), old);
}

TEST_F(ArchivePackTest, AMissingNonCatiaFileIsAskedAboutAndLeftOutOnlyWithConsent) {
  PutStructureAndFiles();
  ASSERT_EQ(A::Pack(X("R.DVZArchive"), X("S.xml"), Files({"Root.CATProduct"})), S_OK);
  const std::string old = ReadTextFile(XmapFile("R.DVZArchive"));
  ASSERT_EQ(unlink(XmapFile("note.txt").c_str()), 0);

  CATDialogDriver::QueueAnswer(4);  // No: stop
  const HRESULT hrStopped = A::Pack(X("R.DVZArchive"), X("S.xml"), Files({"Root.CATProduct"}));
  EXPECT_THAT(hrStopped, FailsWithMessageId("QKTMessageUtil.MissingFileAbort_1058"));
  EXPECT_NE(AttachedMessage(hrStopped).find(XmapFile("note.txt")), std::string::npos) << AttachedMessage(hrStopped);
  ASSERT_EQ(CATDialogDriver::GetShownBoxes().size(), 1u);
  EXPECT_NE(CATDialogDriver::GetShownBoxes()[0].message.StdString().find(XmapFile("note.txt")), std::string::npos);
  EXPECT_EQ(ReadTextFile(XmapFile("R.DVZArchive")), old);
  CATListValCATUnicodeString names;
  QKTArchiveManager::Get().GetNonCatiaFilesInXmap(X("S.xml"), names);
  EXPECT_EQ(names.Size(), 1);

  CATDialogDriver::QueueAnswer(3);  // Yes: go on without it
  ASSERT_EQ(A::Pack(X("R.DVZArchive"), X("S.xml"), Files({"Root.CATProduct"})), S_OK);
  EXPECT_EQ(Members(XmapFile("R.DVZArchive")),
            (std::vector<std::string>{"S.xml", "DVZArchive.dtd", "Root.CATProduct"}));
  names.RemoveAll();
  QKTArchiveManager::Get().GetNonCatiaFilesInXmap(X("S.xml"), names);
  EXPECT_EQ(names.Size(), 0);
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
}

TEST_F(ArchivePackTest, HostileArchivesAreRefusedWithNothingOutsideTheStagingFolderTouched) {
  SetEnv("QKT_UNPACK_ARCHIVE_MAX_BYTES", "100000");
  const std::string bigFile = m_Folder.Path() + "/zeros.CATPart";
  ASSERT_TRUE(WriteTextFile(bigFile, std::string(2000000, '\0')));
  const std::string bomb = m_Folder.Path() + "/bomb.zip";
  CATProcessRequest request;
  request.arguments = {"zip", "-q", "-9", "bomb.zip", "zeros.CATPart"};
  request.workingFolder = m_Folder.Path();
  CATProcessResult result;
  ASSERT_EQ(CATRunProcess(request, &result), S_OK);
  ASSERT_EQ(result.exitCode, 0);
  ASSERT_EQ(unlink(bigFile.c_str()), 0);
  const std::string structure = Structure("");
  struct Case {
    const char* what;
    std::vector<TSTZipMember> members;  // empty: the zip bomb
  } cases[] = {
      {"a member climbing out", {{"S.xml", structure}, {"../x", "evil"}}},
      {"an absolute member", {{"S.xml", structure}, {"/tmp/qkt-absolute-x", "evil"}}},
      {"a member in a folder", {{"S.xml", structure}, {"sub/x", "evil"}}},
      {"a record file of the exchange map", {{"S.xml", structure}, {"QKTDownloadedFiles.xml", "<x/>"}}},
      {"a symbolic link", {{"S.xml", structure}, {"link.CATPart", "/etc/passwd", true}}},
      {"a name like an option", {{"S.xml", structure}, {"-x.CATPart", "evil"}}},
      {"the same name twice", {{"S.xml", structure}, {"S.xml", "other"}}},
      {"a zip bomb over the cap", {}},
  };
  Put("QKTDownloadedFiles.xml", "<record/>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.members.empty()) {
      ASSERT_TRUE(WriteTextFile(XmapFile("A.DVZArchive"), ReadTextFile(bomb)));
    } else {
      ASSERT_TRUE(WriteZip(XmapFile("A.DVZArchive"), c.members));
    }
    const std::vector<std::string> before = List(m_Xmap);
    const std::vector<std::string> parentBefore = List(m_Folder.Path());
    QKTIPdmNode_var spNode = ArchiveNode("A.DVZArchive", "S.xml");
    EXPECT_TRUE(FAILED(A::Unpack(spNode)));
    EXPECT_EQ(List(m_Xmap), before);
    EXPECT_EQ(List(m_Folder.Path()), parentBefore);
    EXPECT_NE(access("/tmp/qkt-absolute-x", F_OK), 0);
    EXPECT_EQ(ReadTextFile(XmapFile("QKTDownloadedFiles.xml")), "<record/>");
    EXPECT_EQ(QKTArchiveManager::Get().Find(X("S.xml")), nullptr);
  }
  // A structure file name from the server that leads elsewhere is refused before unpacking.
  ASSERT_TRUE(WriteZip(XmapFile("A.DVZArchive"), {{"S.xml", structure}}));
  QKTIPdmNode_var spNode = ArchiveNode("A.DVZArchive", "../S.xml");
  EXPECT_THAT(A::Unpack(spNode), FailsWithMessageId("QKTMessageUtil.UnsafeFileName_1150"));
  EXPECT_FALSE(access(XmapFile("S.xml").c_str(), F_OK) == 0);
}

// A temporary copy of an archive unpacks into a folder of its own: the files unpacked from the
// plain archive before, one of them changed locally since, stay as they are and nothing is
// asked; the copy's structure file names its root. A hostile copy leaves its folder as it was.
TEST_F(ArchivePackTest, ACopyUnpacksIntoItsOwnFolderAndReplacesNoFileOfTheExchangeMap) {
  PutStructureAndFiles();
  const std::string root = ReadTextFile(XmapFile("Root.CATProduct"));
  const std::string piece = ReadTextFile(XmapFile(kPiece));
  ASSERT_EQ(A::Pack(X("R.DVZArchive"), X("S.xml"), Files({kPiece, "Root.CATProduct"})), S_OK);
  ASSERT_EQ(rename(XmapFile("R.DVZArchive").c_str(), XmapFile("TMP1_R.DVZArchive").c_str()), 0);
  Put("Root.CATProduct", "local work");
  const std::vector<std::string> before = List(m_Xmap);
  const std::string folder = XmapFile("TMP1");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  QKTIPdmNode_var spNode = ArchiveNode("R.DVZArchive", "S.xml");
  CATUnicodeString usRoot;
  CATListValCATUnicodeString MemberNames;
  HRESULT hr = QKTArchiveUtil::UnpackArchiveCopy(spNode, X("TMP1_R.DVZArchive"), folder.c_str(), &usRoot, &MemberNames);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(usRoot, "Root.CATProduct");
  EXPECT_EQ(ReadTextFile(folder + "/Root.CATProduct"), root);
  EXPECT_EQ(ReadTextFile(folder + "/" + kPiece), piece);
  EXPECT_EQ(List(folder), (std::vector<std::string>{"DVZArchive.dtd", kPiece, "Root.CATProduct", "S.xml", "note.txt"}));
  // The names given back are exactly the files the copy put there (the caller keeps them).
  std::vector<std::string> members = TSTTexts(MemberNames);
  std::sort(members.begin(), members.end());
  EXPECT_EQ(members, List(folder));
  std::vector<std::string> after = List(m_Xmap);
  after.erase(std::remove(after.begin(), after.end(), "TMP1"), after.end());
  EXPECT_EQ(after, before);
  EXPECT_EQ(ReadTextFile(XmapFile("Root.CATProduct")), "local work");

  // A member that climbs out of the copy's folder: refused, nothing written anywhere.
  ASSERT_TRUE(WriteZip(XmapFile("TMP2_A.DVZArchive"), {{"S.xml", Structure("")}, {"../x.CATPart", "evil"}}));
  const std::string hostile = XmapFile("TMP2");
  ASSERT_EQ(mkdir(hostile.c_str(), 0700), 0);
  const std::vector<std::string> parentBefore = List(m_Folder.Path());
  spNode = ArchiveNode("A.DVZArchive", "S.xml");
  MemberNames.RemoveAll();
  EXPECT_TRUE(FAILED(
      QKTArchiveUtil::UnpackArchiveCopy(spNode, X("TMP2_A.DVZArchive"), hostile.c_str(), &usRoot, &MemberNames)));
  EXPECT_EQ(usRoot, "");
  EXPECT_EQ(MemberNames.Size(), 0);
  EXPECT_EQ(List(hostile), std::vector<std::string>{});
  EXPECT_EQ(List(m_Folder.Path()), parentBefore);
  EXPECT_NE(access(XmapFile("x.CATPart").c_str(), F_OK), 0);
}

TEST_F(ArchivePackTest, AnUnzipThatFailsAndADamagedStructureFileReachTheInformationList) {
  ASSERT_TRUE(WriteZip(XmapFile("A.DVZArchive"), {{"S.xml", "<DVZArchive><Root>"}}));
  QKTIPdmNode_var spNode = ArchiveNode("A.DVZArchive", "S.xml");
  EXPECT_THAT(A::Unpack(spNode), IsPlainFailure());
  ASSERT_EQ(TSTGlobalOnFrame::Texts("AddMessageToInfoListDialog").size(), 1u);
  EXPECT_NE(TSTGlobalOnFrame::Texts("AddMessageToInfoListDialog")[0].find("S.xml"), std::string::npos);

  TSTGlobalOnFrame::s_Entries.clear();
  ASSERT_TRUE(WriteZip(XmapFile("A.DVZArchive"), {{"S.xml", Structure("")}}));
  SetEnv("QKT_UNPACK_ARCHIVE_CMD", "false");
  EXPECT_TRUE(FAILED(A::Unpack(spNode)));
  ASSERT_EQ(TSTGlobalOnFrame::Texts("AddMessageToInfoListDialog").size(), 1u);
  EXPECT_NE(TSTGlobalOnFrame::Texts("AddMessageToInfoListDialog")[0].find("exit code 1"), std::string::npos) << TSTGlobalOnFrame::Texts("AddMessageToInfoListDialog")[0];

  // Not a zip at all.
  SetEnv("QKT_UNPACK_ARCHIVE_CMD", nullptr);
  Put("A.DVZArchive", "plain text");
  EXPECT_TRUE(FAILED(A::Unpack(spNode)));
}

TEST_F(ArchivePackTest, ALocallyChangedFileIsReplacedOnlyWhenTheUserAgrees) {
  ASSERT_TRUE(WriteZip(XmapFile("A.DVZArchive"), {{"S.xml", Structure("")}, {"Root.CATProduct", "from archive"}}));
  QKTIPdmNode_var spNode = ArchiveNode("A.DVZArchive", "S.xml");
  ASSERT_EQ(A::Unpack(spNode), S_OK);
  EXPECT_TRUE(CATDialogDriver::GetShownBoxes().empty());  // nothing to replace the first time
  // Unpacking again over unchanged files asks nothing either.
  ASSERT_EQ(A::Unpack(spNode), S_OK);
  EXPECT_TRUE(CATDialogDriver::GetShownBoxes().empty());

  Put("Root.CATProduct", "local work");
  CATDialogDriver::QueueAnswer(4);  // No: keep it
  ASSERT_EQ(A::Unpack(spNode), S_OK);
  EXPECT_EQ(ReadTextFile(XmapFile("Root.CATProduct")), "local work");
  // Kept, it still counts as local work: the next unpack asks again.
  CATDialogDriver::QueueAnswer(3);  // Yes: replace it
  ASSERT_EQ(A::Unpack(spNode), S_OK);
  EXPECT_EQ(ReadTextFile(XmapFile("Root.CATProduct")), "from archive");
  EXPECT_EQ(CATDialogDriver::GetShownBoxes().size(), 2u);
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
}

TEST_F(ArchivePackTest, ArchivesOfWindowsZipToolsAreUnpacked) {
  // Their members carry FAT attributes ("-rw-a--" in the listing), no Unix mode.
  ASSERT_TRUE(WriteZip(XmapFile("A.DVZArchive"), {{"S.xml", Structure(""), false, true},
                                                  {"Root.CATProduct", "from windows", false, true}}));
  QKTIPdmNode_var spNode = ArchiveNode("A.DVZArchive", "S.xml");
  ASSERT_EQ(A::Unpack(spNode), S_OK);
  EXPECT_EQ(ReadTextFile(XmapFile("Root.CATProduct")), "from windows");
  EXPECT_NE(QKTArchiveManager::Get().Find(X("S.xml")), nullptr);
}

TEST_F(ArchivePackTest, AMemberLargerThanTheListSaysNeverFillsTheStagingFolderPastTheCap) {
  SetEnv("QKT_UNPACK_ARCHIVE_MAX_BYTES", "100000");
  // Two million zero bytes, deflated, whose list of members claims 100 bytes.
  ASSERT_TRUE(WriteTextFile(m_Folder.Path() + "/zeros.CATPart", std::string(2000000, '\0')));
  CATProcessRequest zip;
  zip.arguments = {"zip", "-q", "-9", "lie.zip", "zeros.CATPart"};
  zip.workingFolder = m_Folder.Path();
  CATProcessResult zipped;
  ASSERT_EQ(CATRunProcess(zip, &zipped), S_OK);
  ASSERT_EQ(zipped.exitCode, 0);
  std::string archive = ReadTextFile(m_Folder.Path() + "/lie.zip");
  const std::string claimed("\x64\0\0\0", 4);  // 100, little endian
  const size_t local = archive.find(std::string("PK\x03\x04", 4));
  const size_t central = archive.find(std::string("PK\x01\x02", 4));
  ASSERT_TRUE(local != std::string::npos && central != std::string::npos);
  archive.replace(local + 22, 4, claimed);
  archive.replace(central + 24, 4, claimed);
  ASSERT_TRUE(WriteTextFile(XmapFile("A.DVZArchive"), archive));
  // The unpack program: Info-ZIP unzip, and after each run a record of what the staging
  // folder holds.
  const std::string log = m_Folder.Path() + "/staged.log";
  const std::string unzip = m_Folder.Path() + "/recording-unzip";
  ASSERT_TRUE(WriteTextFile(unzip, "#!/bin/sh\nunzip \"$@\"\nrc=$?\nfor a in \"$@\"; do\n  if [ -d \"$a\" ]; then "
                                   "cat \"$a\"/* 2>/dev/null | wc -c >> '" + log + "'; fi\ndone\nexit $rc\n"));
  ASSERT_EQ(::chmod(unzip.c_str(), 0700), 0);
  SetEnv("QKT_UNPACK_ARCHIVE_CMD", unzip + " -o -j -q -d");
  const std::vector<std::string> before = List(m_Xmap);

  QKTIPdmNode_var spNode = ArchiveNode("A.DVZArchive", "S.xml");
  const HRESULT hr = A::Unpack(spNode);
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.FileOperationFailed_1160"));
  const std::string staged = ReadTextFile(log);
  ASSERT_FALSE(staged.empty());
  size_t from = 0;
  while (from < staged.size()) {
    const size_t end = staged.find('\n', from);
    EXPECT_LE(std::stoll(staged.substr(from, end - from)), 100000) << staged;
    from = end == std::string::npos ? staged.size() : end + 1;
  }
  EXPECT_EQ(List(m_Xmap), before);
}

TEST_F(ArchivePackTest, MembersAreUnpackedInRunsWhoseBoundsStayWithinTheCap) {
  // Sizes that fit the cap only when the large member runs apart from the small ones.
  SetEnv("QKT_UNPACK_ARCHIVE_MAX_BYTES", "3000");
  ASSERT_TRUE(WriteZip(XmapFile("A.DVZArchive"), {{"S.xml", Structure("")},
                                                  {"Root.CATProduct", std::string(2000, 'r')},
                                                  {"a[1]*?.CATPart", "odd name"},
                                                  {"small.txt", "s"}}));
  QKTIPdmNode_var spNode = ArchiveNode("A.DVZArchive", "S.xml");
  ASSERT_EQ(A::Unpack(spNode), S_OK);
  EXPECT_EQ(ReadTextFile(XmapFile("Root.CATProduct")), std::string(2000, 'r'));
  EXPECT_EQ(ReadTextFile(XmapFile("a[1]*?.CATPart")), "odd name");
  EXPECT_EQ(ReadTextFile(XmapFile("small.txt")), "s");
}

}  // namespace archive_pack_tests
}  // namespace
