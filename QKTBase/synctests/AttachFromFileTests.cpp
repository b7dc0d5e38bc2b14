// Attaching the CATIA file of a PDM child below a product: the names it is attached with, the
// warning for a child that carries its parent's part number, an archive attached as the product
// of its root file, the file prefix of a temporary load, and a failed attach with its warning.
#include <string>
#include <vector>

#include "QKTArchiveManager.h"
#include "TSTSyncFixture.h"

class TSTSyncUtilAccess {
 public:
  static HRESULT AttachV5Node(const QKTIRepNode_var& iRep, unsigned char iTemporary, const CATUnicodeString& iPrefix,
                              CATIProduct_var* pParent, CATIProduct_var* pNew) {
    return QKTSyncUtil::AttachV5Node(iRep, iTemporary, iPrefix, pParent, pNew);
  }
};

namespace synctest {
namespace {

std::string FileObj(const std::string& iKey, const std::string& iClass, const std::string& iFileName,
                    const std::string& iPartNumber, const std::string& iMore = "") {
  return O(iKey, iClass,
           V("QktIsEditAllowed", "true") + V("CatiaFileName", iFileName) + V("CatiaPartNumber", iPartNumber) +
               V("QktPdmFileObjInfo", "F/" + iClass) + iMore);
}

// An archive structure file whose root is the file.
std::string ArchiveStructure(const std::string& iRootFile) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DVZArchive>\n<Root><PartData><AttributeList>"
         "<Attribute Name=\"FILENAME\">" + iRootFile + "</Attribute></AttributeList></PartData></Root>\n</DVZArchive>\n";
}

class AttachFromFileTest : public SyncTest {
 protected:
  void Prepare() override { Session(true); }
};

TEST_F(AttachFromFileTest, NamesArchivesPrefixAndFailures) {
  const std::string kArchive = V("CatiaArchiveContentFileName", "Arc.xml");
  struct Row {
    const char* name;
    std::string file;        // the PDM file object F
    unsigned char temporary;
    const char* prefix;
    const char* archiveRoot; // the root file the archive's structure names ("": no archive)
    std::string result;      // "ok", or the message id and first parameter of the error
    std::string printed, infoList;
  };
  const std::vector<Row> rows = {
      {"a file of the exchange map", FileObj("F", "Model", "New.CATPart", "NEW"), 0, "", "", "ok",
       "TOP\n  NEW.1 [NEW] (New.CATPart)\n", ""},
      {"the temporary-load prefix before file name and part number", FileObj("F", "Model", "New.CATPart", "NEW"), 1,
       "QKT1_", "", "ok", "TOP\n  QKT1_NEW.1 [QKT1_NEW] (QKT1_New.CATPart)\n", ""},
      {"the parent's part number: warned, compared without the prefix", FileObj("F", "Model", "Top2.CATPart", "TOP"),
       1, "QKT1_", "", "ok", "TOP\n  QKT1_TOP.1 [QKT1_TOP] (QKT1_Top2.CATPart)\n",
       "QKTMessageUtil.PartNumberEqualToParentPartNumber_1104 TOP F\n"},
      {"an archive whose root file carries the part number: its product", FileObj("F", "Archive", "Arc.zip", "ARC", kArchive),
       0, "", "ARC.CATProduct", "ok", "TOP\n  ARC.1 [ARC] (ARC.CATProduct)\n", ""},
      {"an archive whose root file is another: nothing attached", FileObj("F", "Archive", "Arc.zip", "ARC", kArchive), 0,
       "", "Other.CATProduct", "AssertionFailedERR_1003 usRootBaseName == usPartNumber", "TOP\n", ""},
      {"a file that cannot be attached: warned", FileObj("F", "Model", "Gone.CATPart", "GONE"), 0, "", "",
       "QKTMessageUtil.FileCannotBeOpened_1018", "TOP\n",
       "QKTMessageUtil.CouldNotAttachPsnNodeFromFile_1097 Gone.CATPart TOP\n"},
      {"a file name without extension: nothing tried", FileObj("F", "Model", "New", "NEW"), 0, "", "", "fails",
       "TOP\n", ""},
      {"a file name that leaves the exchange map: nothing tried", FileObj("F", "Model", "../New.CATPart", "NEW"), 0, "",
       "", "fails", "TOP\n", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    Product("Top.CATProduct", "TOP", {});
    Part("New.CATPart", "NEW");
    Part("QKT1_New.CATPart", "QKT1_NEW");
    Part("QKT1_Top2.CATPart", "QKT1_TOP");
    Product("ARC.CATProduct", "ARC", {});
    Merge(Resp(row.file));
    QKTIRepNode_var spFile = Rep("F");
    if (*row.archiveRoot) {
      // The load has unpacked the archive and opened its root product.
      Write("Arc.xml", ArchiveStructure(row.archiveRoot));
      ASSERT_TRUE(QKTArchiveManager::Get().Read((m_ExMap + "/Arc.xml").c_str()));
      ASSERT_TRUE(!!Open("ARC.CATProduct"));
    }
    CATIProduct_var spParent = Open("Top.CATProduct"), spNew;
    const HRESULT hr = TSTSyncUtilAccess::AttachV5Node(spFile, row.temporary, row.prefix, &spParent, &spNew);
    std::string result = "ok";
    if (FAILED(hr)) {
      const std::string id = AttachedMessageId(hr);
      result = id == "AssertionFailedERR_1003" ? id + " " + AttachedParameter(hr) : id;
    }
    if (row.result == "fails") {
      EXPECT_TRUE(FAILED(hr));
    } else {
      EXPECT_EQ(result, row.result);
    }
    EXPECT_EQ(!!spNew, row.result == "ok");
    EXPECT_EQ(Printed(), row.printed);
    EXPECT_EQ(InfoList(), row.infoList);
  }
}

}  // namespace
}  // namespace synctest
