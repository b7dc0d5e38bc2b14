// Fixture of the archive tests: an exchange map in a fresh folder, a schema naming it, the PDM
// session's file classes (archive class "Arc"), PDM file nodes with their "QktInfo" entries,
// stand-in CATIA documents, the product's link to its CATIA file node, an information list
// that records what reaches it, and a writer of zip files with any member names.
#ifndef ArchiveTestSupport_h
#define ArchiveTestSupport_h

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CATApplicationFrame.h"
#include "CATBaseUnknown.h"
#include "CATDocument.h"
#include "CATIDOMDocument.h"
#include "CATIProduct.h"
#include "QKTIPdmNode.h"
#include "QKTProcessTest.h"
#include "QKTTestSupport.h"
#include "TSTGlobalOnFrame.h"

typedef std::vector<std::pair<std::string, std::string>> TSTEntries;

// What the link of a product answers, by the part number of its reference.
struct TSTArcLinks {
  static std::map<std::string, QKTIPdmNode_var> s_FileNodes;
  static void Reset() {
    s_FileNodes.clear();
    TSTGlobalOnFrame::Reset();  // the information list of the application frame
  }
};

// One member of a zip written by WriteZip.
struct TSTZipMember {
  std::string name;
  std::string data;
  bool symlink = false;  // the data is the link's target
  bool fat = false;      // written as a Windows zip tool does: FAT attributes, no Unix mode
};

class ArchiveTest : public QKTProcessTest {
 protected:
  ArchiveTest();
  ~ArchiveTest() override;
  void SetUp() override;

  // A PDM object node of the class with these "QktInfo" entries.
  QKTIPdmNode_var Node(const std::string& iClass, const TSTEntries& iEntries);
  // An archive file node: class "Arc", "CatiaFileName" and "CatiaArchiveContentFileName".
  QKTIPdmNode_var ArchiveNode(const std::string& iArchiveName, const std::string& iContentName) {
    return Node("Arc", {{"CatiaFileName", iArchiveName}, {"CatiaArchiveContentFileName", iContentName}});
  }
  std::string XmapFile(const std::string& iName) const { return m_Xmap + "/" + iName; }
  // Writes a file of the exchange map.
  void Put(const std::string& iName, const std::string& iContent) const;
  // The names in a folder (sorted), hidden ones included.
  static std::vector<std::string> List(const std::string& iDir);
  // A stand-in document opened in the session (borrowed from it).
  CATDocument* Open(const std::string& iPath);
  // Skips the test when zip or unzip is not installed (a failure in CI).
  bool ZipToolsPresent() const;
  // A zip file with exactly these members (stored, no compression).
  static bool WriteZip(const std::string& iPath, const std::vector<TSTZipMember>& iMembers);
  // Sets the modification time of a file, to the nanosecond.
  static void SetMTime(const std::string& iPath, long long iSeconds, long iNanoseconds);

  TempFolder m_Folder;
  std::string m_Xmap;
  std::vector<CATIDOMDocument_var> m_Docs;
};

#include "CATListOfCATUnicodeString.h"
#include "QKTArchiveUtil.h"

// The private operations of QKTArchiveUtil that the tests drive directly.
class TSTArchiveUtilAccess {
 public:
  static HRESULT Unpack(QKTIPdmNode_var& ispNode) { return QKTArchiveUtil::UnpackArchive(ispNode); }
  static HRESULT Pack(const CATUnicodeString& iArchive, const CATUnicodeString& iStructure,
                      const CATListValCATUnicodeString& iFiles) {
    return QKTArchiveUtil::PackArchive(iArchive, iStructure, iFiles);
  }
  static HRESULT Pack(const QKTIPdmNode_var& ispNode, const CATListValCATUnicodeString& iFiles) {
    return QKTArchiveUtil::PackArchive(ispNode, iFiles);
  }
  static HRESULT WriteStructureFile(const CATIProduct_var& ispRoot, const CATUnicodeString& iPath,
                                    const CATUnicodeString& iDtdDir) {
    return QKTArchiveUtil::WriteStructureFile(ispRoot, iPath, iDtdDir);
  }
  static HRESULT ConvertToString(const double* iCoef, CATUnicodeString* oText) {
    return QKTArchiveUtil::ConvertToString(iCoef, oText);
  }
};

#endif
