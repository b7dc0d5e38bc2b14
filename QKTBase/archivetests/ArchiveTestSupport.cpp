/*
 * Sets up a private exchange map, schema, pack commands and PDM session information for each test,
 * then supplies nodes, documents and zip files to work on. SetUp must run before Node, because it
 * stores the session document that starts the key numbering. A test enters nodes in the static map
 * TSTArcLinks::s_FileNodes, and the link class looks them up there by part number when a product
 * is asked for its file node. That map outlives a fixture, so the constructor and destructor both
 * reset it. WriteZip builds archives byte by byte, so a test can choose member names and
 * attributes freely.
 */
#include "ArchiveTestSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "CATDocumentServices.h"
#include "CATIDOMElement.h"
#include "CATIProduct.h"
#include "QKTArchiveManager.h"
#include "QKTILinkToQkt.h"
#include "QKTINodeAttributes.h"
#include "QKTPdmSessionUtil.h"
#include "QKTXmlUtil.h"
#include "TSTInterfaceStubs.h"
#include "TSTSchema.h"

std::map<std::string, QKTIPdmNode_var> TSTArcLinks::s_FileNodes;

// The link of a product to its CATIA file node, by its reference's part number.
class TSTArcLinkToQkt : public TSTStubLinkToQkt {
  CATDeclareClass
 public:
  HRESULT CatiaFilePdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspIPdmNode) override {
    *pbExists = 0;
    // Uses find rather than the index operator, which would insert an empty node for an unknown
    // part number. A product without an entry gets S_OK with the flag at 0, and the caller's node
    // stays untouched.
    auto it = TSTArcLinks::s_FileNodes.find(PartNumber());
    if (it == TSTArcLinks::s_FileNodes.end()) return S_OK;
    *pbExists = 1;
    if (pspIPdmNode) *pspIPdmNode = it->second;
    return S_OK;
  }
  HRESULT GetCatiaPartNumberForLink(CATUnicodeString* pusPartNumber, const unsigned char&) override {
    *pusPartNumber = PartNumber();
    return S_OK;
  }

 private:
  std::string PartNumber() {
    // An instance answers with its reference's part number, so all instances of one part share one
    // entry in the map. A product that returns no reference answers with its own.
    CATIProduct_var spProduct(GetImpl());
    CATIProduct_var spRef = spProduct->GetReferenceProduct();
    return (!!spRef ? spRef : spProduct)->GetPartNumber().StdString();
  }
};
CATImplementClass(TSTArcLinkToQkt, DataExtension, CATBaseUnknown, Product)
CATImplementTIE(QKTILinkToQkt, TSTArcLinkToQkt)

namespace {

// Makes text fit for XML content and double-quoted attributes: A&"B" becomes A&amp;&quot;B&quot;.
// Working character by character keeps the ampersands it adds from being escaped again.
std::string Escaped(const std::string& iText) {
  std::string out;
  for (char c : iText) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

}  // namespace

ArchiveTest::ArchiveTest() {
  TSTArcLinks::Reset();
  CATApplicationFrame::CreateFrame();
}

ArchiveTest::~ArchiveTest() {
  // The archives in use go before the documents they name.
  ResetProcessState();
  TSTArcLinks::Reset();
  // Node and SetUp hand out elements of these documents, so the documents are let go only after
  // the process state and the file nodes that may use them.
  m_Docs.clear();
  CATApplicationFrame::DeleteFrame();
}

void ArchiveTest::SetUp() {
  ASSERT_TRUE(m_Folder.Ok());
  m_Xmap = m_Folder.Path() + "/xmap";
  ASSERT_EQ(mkdir(m_Xmap.c_str(), 0700), 0);
  SetEnv("QKT_XMAP", m_Xmap);
  const std::string schema = m_Folder.Path() + "/schema.xml";
  ASSERT_TRUE(WriteTextFile(schema, tst::TestSchema(tst::StdRelClassSchemaHead(), R"(
    <form name="Login"/>
)")));
  SetEnv("QKT_SCHEMA_FILE", schema);
  QKTGlobVarsUtil::SetPdmSystem("Aras");
  QKTGlobVarsUtil::SetPdmCustomization("Std");
  // The programs as Info-ZIP names them; the defaults of the system are for stations that
  // have their own programs.
  SetEnv("QKT_UNPACK_ARCHIVE_CMD", "unzip -o -j -q -d");
  // With -0 members are stored uncompressed, and with -j they lose their folder part, so the
  // archive holds bare file names.
  SetEnv("QKT_PACK_ARCHIVE_CMD", "zip -0 -q -j");
  SetEnv("QKT_PACK_ADD_ARCHIVE_CMD", "zip -0 -q -j");

  CATUnicodeString usXml(
      "<response><function name=\"getQktSessionInformation\"><o>"
      "<a name=\"DVZArchiveType\">Arc</a><a name=\"CATProductType\">Assembly</a>"
      "<a name=\"CATPartType\">Part</a></o></function></response>");
  CATIDOMDocument_var spDoc;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
  // Kept for the fixture's lifetime because the session information set below is an element of
  // this document. It also takes index 0, so the first node made by a test gets the key K1.
  m_Docs.push_back(spDoc);
  CATIDOMElement_var spObject;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetSingleObjectXmlNode(spDoc, &spObject)));
  ASSERT_EQ(QKTPdmSessionUtil::SetPdmSessionInfoNode(spObject), S_OK);
  CATDialogDriver::SetMode(CATDialogDriver::Strict);
}

QKTIPdmNode_var ArchiveTest::Node(const std::string& iClass, const TSTEntries& iEntries) {
  // Unique within a test because each successful call appends one document: with three documents
  // held, the next key is K3.
  const std::string key = "K" + std::to_string(m_Docs.size());
  std::string xml = "<o><a name=\"Key\">" + key + "</a><a name=\"Class\">" + Escaped(iClass) +
                    "</a><a name=\"QktInfo\" type=\"GenericNameValueList\">";
  for (const auto& entry : iEntries)
    xml += "<v name=\"" + Escaped(entry.first) + "\">" + Escaped(entry.second) + "</v>";
  xml += "</a></o>";
  CATBaseUnknown* pNode = nullptr;
  EXPECT_EQ(S_OK, CATInstantiateComponent("QKTPdmObjNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&pNode)));
  CATBaseUnknown_var spNode(pNode);
  // The smart pointer holds its own reference, so the one obtained from the instantiation is given
  // back here.
  if (pNode) pNode->Release();
  QKTINodeAttributes_var spAttrs(spNode);
  EXPECT_FALSE(!spAttrs);
  if (!spAttrs) return QKTIPdmNode_var();
  EXPECT_EQ(S_OK, spAttrs->SetKey(CATUnicodeString(key)));
  CATUnicodeString usXml(xml);
  CATIDOMDocument_var spDoc;
  EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
  CATIDOMElement_var spRoot;
  EXPECT_TRUE(SUCCEEDED(spDoc->GetDocumentElement(spRoot)));
  EXPECT_EQ(S_OK, spAttrs->SetXmlElement(spRoot));
  m_Docs.push_back(spDoc);
  return QKTIPdmNode_var(spNode);
}

void ArchiveTest::Put(const std::string& iName, const std::string& iContent) const {
  ASSERT_TRUE(WriteTextFile(XmapFile(iName), iContent)) << iName;
}

std::vector<std::string> ArchiveTest::List(const std::string& iDir) {
  std::vector<std::string> names;
  // A folder that cannot be opened gives an empty list, the same answer as an empty folder.
  if (DIR* pDir = opendir(iDir.c_str())) {
    while (struct dirent* pEntry = readdir(pDir)) {
      const std::string name = pEntry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(pDir);
  }
  // readdir returns entries in no defined order, so sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

CATDocument* ArchiveTest::Open(const std::string& iPath) {
  CATDocument* pDoc = nullptr;
  EXPECT_EQ(CATDocumentServices::OpenDocument(CATUnicodeString(iPath), pDoc), S_OK) << iPath;
  return pDoc;
}

bool ArchiveTest::ZipToolsPresent() const {
  return access("/usr/bin/zip", X_OK) == 0 && access("/usr/bin/unzip", X_OK) == 0;
}

void ArchiveTest::SetMTime(const std::string& iPath, long long iSeconds, long iNanoseconds) {
  struct timespec times[2];
  // utimensat takes the access time first and the modification time second; both get the same
  // value. The nanoseconds must lie between 0 and 999999999, or the call fails.
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(iSeconds);
  times[0].tv_nsec = times[1].tv_nsec = iNanoseconds;
  ASSERT_EQ(utimensat(AT_FDCWD, iPath.c_str(), times, 0), 0) << iPath;
}

namespace {

// The CRC-32 that zip readers check on extraction, computed bit by bit without a table. The text
// 123456789 gives 0xCBF43926.
uint32_t Crc32(const std::string& iData) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : iData) {
    crc ^= c;
    // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial is
    // applied only when the bit shifted out is 1.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Zip numbers are stored low byte first, whatever the machine's byte order: 0x031e is written as
// 1E 03.
void Put16(std::string& ioOut, unsigned v) {
  ioOut += static_cast<char>(v & 0xFF);
  ioOut += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& ioOut, uint32_t v) {
  Put16(ioOut, v & 0xFFFF);
  Put16(ioOut, v >> 16);
}

}  // namespace

// Writes each member's local header and data to one buffer while collecting its directory entry in
// another, then appends the directory and the end record. For one member a.txt holding "hi", the
// local part is 30 + 5 + 2 = 37 bytes, so the directory starts at offset 37 and is 46 + 5 = 51
// bytes long.
bool ArchiveTest::WriteZip(const std::string& iPath, const std::vector<TSTZipMember>& iMembers) {
  std::string out, central;
  for (const TSTZipMember& m : iMembers) {
    // Taken before the local header is appended, since the directory entry must point to the
    // header's first byte.
    const uint32_t offset = static_cast<uint32_t>(out.size());
    const uint32_t crc = Crc32(m.data);
    const uint32_t size = static_cast<uint32_t>(m.data.size());
    Put32(out, 0x04034b50);
    Put16(out, 10);  // version needed
    Put16(out, 0);   // flags
    Put16(out, 0);   // stored
    Put16(out, 0);   // time
    Put16(out, 0x21);  // date 1980-01-01
    Put32(out, crc);
    Put32(out, size);
    Put32(out, size);
    Put16(out, static_cast<unsigned>(m.name.size()));
    Put16(out, 0);
    out += m.name + m.data;

    Put32(central, 0x02014b50);
    Put16(central, m.fat ? 0x0014 : 0x031e);  // made by FAT 2.0, or by Unix 3.0
    Put16(central, 10);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0x21);
    Put32(central, crc);
    Put32(central, size);
    Put32(central, size);
    Put16(central, static_cast<unsigned>(m.name.size()));
    Put16(central, 0);  // extra
    Put16(central, 0);  // comment
    Put16(central, 0);  // disk
    Put16(central, 0);  // internal attributes
    // The Unix mode sits in the upper 16 bits: a link gives 0xA1FF0000, a regular file 0x81A40000.
    // If both flags are set, fat wins and the member is not marked as a link.
    Put32(central, m.fat ? 0x20u : (m.symlink ? 0120777u : 0100644u) << 16);  // FAT: the archive flag
    Put32(central, offset);
    central += m.name;
  }
  const uint32_t centralOffset = static_cast<uint32_t>(out.size());
  out += central;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  // The count is written twice, for this disk and for the whole archive, which agree in a
  // single-file zip.
  Put16(out, static_cast<unsigned>(iMembers.size()));
  Put16(out, static_cast<unsigned>(iMembers.size()));
  Put32(out, static_cast<uint32_t>(central.size()));
  Put32(out, centralOffset);
  Put16(out, 0);
  std::ofstream file(iPath, std::ios::binary);
  file << out;
  return static_cast<bool>(file);
}
