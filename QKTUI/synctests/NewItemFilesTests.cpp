// The CATIA file of a new PDM file item (created empty of its type in the exchange map,
// registered in the session index unless it is a drawing) and the mapping of CATIA property names
// to the PDM attributes that the server's session names for the forms.
#include <sys/stat.h>

#include <map>

#include "CATFaultSwitch.h"
#include "CATIDOMDocument.h"
#include "CATCollec.h"
#include "QKTCreateUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmObjNode.h"
#include "QKTLoadManager.h"
#include "QKTUpdateUtil.h"
#include "QKTXmlUtil.h"
#include "SyncTestFixture.h"
#include "TSTGraphResponses.h"

class QKTUpdateUtilTestAccess {
 public:
  static HRESULT Transform(const CATListValCATUnicodeString& iNames, CATListValCATUnicodeString* pAttrs,
                           CATRawCollint* pFound) {
    return QKTUpdateUtil::TransformCatiaPropertyNames(iNames, pAttrs, pFound);
  }
};

namespace {

using synctest::SyncTest;
using tst::O;
using tst::V;

class NewItemFilesTest : public SyncTest {
 protected:
  // The object of that key merged into the PDM graph of the frame.
  QKTIPdmObjNode_var Merge(const std::string& iObject, const char* iKey) {
    QKTIPdmNodeCont_var spGraph;
    EXPECT_EQ(S_OK, QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spGraph));
    CATUnicodeString usXml(tst::Resp(iObject).c_str());
    CATIDOMDocument_var spDoc;
    EXPECT_EQ(S_OK, QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0));
    EXPECT_EQ(S_OK, spGraph->UpdatePdmGraph(spDoc, NULL, NULL));
    QKTIPdmNode_var spNode;
    unsigned char bFound = 0;
    EXPECT_EQ(S_OK, spGraph->GetPdmNodeByKey(iKey, &spNode, &bFound));
    return QKTIPdmObjNode_var(spNode);
  }
  static bool Exists(const std::string& iPath) {
    struct stat st;
    return stat(iPath.c_str(), &st) == 0;
  }
};

TEST_F(NewItemFilesTest, NewFileItemsGetTheirDocument) {
  const struct {
    const char* what;
    const char* key;
    const char* pdmClass;
    std::string info;
    const char* file;          // expected in the exchange map ("" : none)
    const char* registeredAs;  // part number the session index links ("" : none)
    const char* messageId;     // of the failure ("" : success)
  } rows[] = {
      {"a part with its part number", "F1", "Model",
       V("CatiaFileName", "Bolt.CATPart") + V("CatiaPartNumber", "BOLT-7") + V("QktPdmFileObjInfo", "Bolt/Model"),
       "Bolt.CATPart", "BOLT-7", ""},
      {"a part without part number takes its file name", "F2", "Model",
       V("CatiaFileName", "Nut.CATPart") + V("QktPdmFileObjInfo", "Nut/Model"), "Nut.CATPart", "Nut", ""},
      {"a drawing is saved, not registered", "F3", "Drawing",
       V("CatiaFileName", "Sheet.CATDrawing") + V("QktPdmFileObjInfo", "Sheet/Drawing"), "Sheet.CATDrawing", "", ""},
      {"a part item is no file", "P1", "Part", V("CatiaPartNumber", "P"), "", "", QKT_ASSERTION_FAILED_ERR},
      // The save refuses a name that leaves the exchange map; nothing is registered.
      {"a file name that leaves the exchange map", "F4", "Model",
       V("CatiaFileName", "../Evil.CATPart") + V("CatiaPartNumber", "EVIL"), "", "", "*"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    QKTIPdmObjNode_var spNode = Merge(O(row.key, row.pdmClass, row.info), row.key);
    ASSERT_TRUE(!!spNode);
    const HRESULT hr = QKTCreateUtil::CreateAndUploadCatiaFile(spNode);
    if (*row.messageId) {
      EXPECT_TRUE(FAILED(hr));
      if (std::string(row.messageId) != "*") {
        EXPECT_EQ(AttachedMessageId(hr), row.messageId);
      } else {
        EXPECT_NE(AttachedMessage(hr), "");
      }
    } else {
      EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    }
    if (*row.file) {
      EXPECT_TRUE(Exists(File(row.file))) << row.file;
    }
    EXPECT_FALSE(Exists(m_Folder.Path() + "/Evil.CATPart"));
    if (*row.registeredAs) {
      QKTIPdmNode_var spLinked;
      EXPECT_EQ(S_OK, g_QKTLoadManager.GetPdmFileForPartNumber(row.registeredAs, &spLinked));
      EXPECT_TRUE(spLinked == QKTIPdmNode_var(spNode));
    }
  }
}

// The PDM attribute of each CATIA property comes from the session: a property whose attribute the
// session does not name, and a name that is no CATIA property, are not used; the part number is
// used with no attribute, so that it is never written.
TEST_F(NewItemFilesTest, CatiaPropertyNamesMapToTheSessionsAttributes) {
  const std::map<std::string, std::string> attrs = {{"UseBomPartStructure", "true"},
                                                    {"catiaNomenclatureAttribute", "Title"},
                                                    {"catiaRevisionAttribute", "Rev"},
                                                    {"catiaInstanceDescriptionAttribute", "Note"},
                                                    {"catiaPartNumberAttribute", "PartNo"}};
  CATIDOMDocument_var spDoc;
  ASSERT_TRUE(TSTSetPdmSessionAttributes(attrs, &spDoc));
  const struct {
    const char* name;
    const char* attr;
    int found;
  } rows[] = {
      {"CatiaNomenclature", "Title", 1},  {"CatiaRevision", "Rev", 1},      {"CatiaDescriptionInstance", "Note", 1},
      {"CatiaDefinition", "", 0},         {"CatiaPartNumber", "", 1},       {"catiaNomenclature", "", 0},
      {"Material", "", 0},
  };
  CATListValCATUnicodeString Names;
  for (const auto& row : rows) Names.Append(row.name);
  CATListValCATUnicodeString Attrs;
  Attrs.Append("stale");
  CATRawCollint Found;
  ASSERT_EQ(S_OK, QKTUpdateUtilTestAccess::Transform(Names, &Attrs, &Found));
  ASSERT_EQ(Attrs.Size(), Names.Size());
  ASSERT_EQ(Found.Size(), Names.Size());
  int i = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ++i;
    EXPECT_EQ(Attrs[i].StdString(), row.attr);
    EXPECT_EQ(Found[i], row.found);
  }
  EXPECT_TRUE(FAILED(QKTUpdateUtilTestAccess::Transform(Names, nullptr, &Found)));
}

}  // namespace
