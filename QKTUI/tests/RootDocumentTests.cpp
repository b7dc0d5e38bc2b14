// The root document of a structure load, by mode (BOM or not, normal or temporary), by the main
// file class of the root part and by the schema's standard-part settings: which document is
// opened (from the exchange map or the standard-part folder), which is made new and named after
// the part number, and when there is none. The PDM graph, the rep tree and the stand-in files
// are those of the tree synchronization's fixture, each row in a fresh session with a schema of
// its own.
#include <string>
#include <vector>

#include "CATDocument.h"
#include "CATFrmEditor.h"
#include "CATSession.h"
#include "QKTLoadStructureCmd.h"
#include "TSTSyncFixture.h"

namespace synctest {
namespace {

const std::string kRootDocEdit = V("QktIsEditAllowed", "true");

std::string RootDocPart(const std::string& iKey, const std::string& iPartNumber, bool ibStandard) {
  return O(iKey, "Part",
           kRootDocEdit + V("CatiaPartNumber", iPartNumber) + (ibStandard ? V("QktIsStandardPart", "true") : ""),
           A("PartNo", iPartNumber));
}
std::string RootDocFile(const std::string& iKey, const std::string& iClass, const std::string& iFileName,
                        const std::string& iPartNumber) {
  const std::string base = iFileName.substr(0, iFileName.rfind('.'));
  return O(iKey, iClass,
           kRootDocEdit + V("CatiaFileName", iFileName) + V("CatiaPartNumber", iPartNumber) +
               V("QktPdmFileObjInfo", base + "/" + iClass));
}

// A structure load command that the host's end of event does not run: the test calls its root
// document step alone.
template <class TCommand>
class RootDocStepOnly : public TCommand {
 public:
  RootDocStepOnly(const CATBaseUnknown_var& ispStart, const char* iName) : TCommand(ispStart, iName) {}
  CATStatusChangeRC Activate(CATCommand*, CATNotification*) override { return CATStatusChangeRCCompleted; }
};

// Where the root part's files hang: its main file by "PartDoc", auxiliary files by "PartAux".
enum class RootFiles { MainFile, None, AllDrawings, DrawingAndModel };

struct RootDocRow {
  const char* name;
  bool bom, temporary;
  const char* mainClasses;  // the schema's main file classes of a part, the first counts; outside
                            // BOM mode the root file is a product when it is "Assembly"
  bool standard;            // the root part is a standard part
  const char* standardSetting;  // the schema's standard-part element, "@DIR@" the test's folder
  RootFiles files;
  bool showDrawings;  // the option "UseShowCATDrawings"
  // The outcome: the root document ("none" when there is none), then the other documents of
  // the session, or the failure's message id.
  std::string documents;
  const char* failure = "";
};

class RootDocumentTest : public SyncTest {
 protected:
  void Prepare() override {
    if (!m_Row.name) return;  // the fixture's first session, before any row
    // This row's schema: the main file classes of a part and the standard-part settings.
    std::string schema = ReadTextFile(m_Folder.File("schema.xml"));
    ReplaceOnce(&schema, "fileClass=\"Model|Assembly\" fileType=\"Main\"",
                std::string("fileClass=\"") + m_Row.mainClasses + "\" fileType=\"Main\"");
    std::string setting = m_Row.standardSetting;
    ReplaceOnce(&setting, "@DIR@", m_StandardParts);
    ReplaceOnce(&schema, "<standardPartFiles download=\"false\" localDir=\"" + m_StandardParts + "\"/>", setting);
    ASSERT_TRUE(WriteTextFile(m_Folder.File("schema.xml"), schema));
    // The fixture's session read the schema while it was made: it is read again.
    QKTGlobVarsUtil::ResetProcessState();
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    Session(m_Row.bom);
    CATSettingRepository* pRepository = CATSettingRepository::GetRepository("QKTOptions");
    ASSERT_NE(pRepository, nullptr);
    int show = m_Row.showDrawings ? 1 : 0;
    pRepository->WriteSetting("UseShowCATDrawings", &show, 1);
    ASSERT_EQ(pRepository->SaveRepository(), S_OK);
    CATSettingRepository::ResetAll();
  }
  static void ReplaceOnce(std::string* pText, const std::string& iOld, const std::string& iNew) {
    const size_t at = pText->find(iOld);
    if (at != std::string::npos) pText->replace(at, iOld.size(), iNew);
  }
  // Where a document of the session comes from: "xmap:" or "std:" and its file name, or "new:"
  // and the name of a document made in the session.
  std::string Origin(CATDocument* ipDoc) const {
    const std::string storage = ipDoc->StorageName().StdString();
    if (storage.rfind(m_ExMap + "/", 0) == 0) return "xmap:" + storage.substr(m_ExMap.size() + 1);
    if (storage.rfind(m_StandardParts + "/", 0) == 0) return "std:" + storage.substr(m_StandardParts.size() + 1);
    return "new:" + storage;
  }
  // The root document, then the others of the session in session order.
  std::string Documents(const CATIEditor_var& iEditor) const {
    CATDocument* pRoot = nullptr;
    if (!!iEditor && iEditor->GetEditor()) pRoot = iEditor->GetEditor()->GetDocument();
    std::string text = pRoot ? Origin(pRoot) : "none";
    const CATListPtrCATDocument* pDocs = ListDocuments();
    for (int i = 1; pDocs && i <= pDocs->Size(); ++i) {
      CATDocument* pDoc = (*pDocs)[i];
      if (pDoc == pRoot) continue;
      const std::string origin = Origin(pDoc);
      if (origin.find(".QKTDoc") == std::string::npos) text += " " + origin;  // PDM windows aside
    }
    return text;
  }

  void Run(const RootDocRow& row) {
    m_Row = row;
    Restart();
    // The root part T (part number TOP) with its files as the row says; its main file is a
    // model when it has one, and every file is in the exchange map, also under the prefix of
    // the first temporary run.
    const bool standard = row.standard;
    std::string objects = RootDocPart("T", "TOP", standard);
    std::vector<std::pair<Rel, std::string>> rels;
    auto addFile = [&](const char* key, const char* cls, const char* file, const char* relClass) {
      objects += RootDocFile(key, cls, file, "TOP");
      rels.push_back({{std::string("T-") + key, relClass, "T", key}, ""});
      for (const std::string& name : {std::string(file), std::string("TMP1_") + file}) {
        if (std::string(cls) == "Drawing")
          Write(name, "<Document type=\"CATDrawing\"><Drawing><Sheet name=\"Sheet.1\"/></Drawing></Document>");
        else
          Part(name, "TOP");
      }
    };
    switch (row.files) {
      case RootFiles::MainFile: addFile("FT", "Model", "Top.CATPart", "PartDoc"); break;
      case RootFiles::None: break;
      case RootFiles::AllDrawings:
        addFile("D1", "Drawing", "Top.CATDrawing", "PartAux");
        addFile("D2", "Drawing", "Top-2.CATDrawing", "PartAux");
        break;
      case RootFiles::DrawingAndModel:
        addFile("D1", "Drawing", "Top.CATDrawing", "PartAux");
        addFile("M1", "Model", "Top-aux.CATPart", "PartAux");
        break;
    }
    // The standard-part folder holds the part's files of both classes.
    Part("TOP.CATPart", "TOP", m_StandardParts);
    Write("TOP.CATProduct", "<Document type=\"CATProduct\"><Product partNumber=\"TOP\"/></Document>", m_StandardParts);
    QKTIRepNode_var spRoot;
    if (row.bom) {
      spRoot = Structure(objects, rels, "T");
    } else {
      // Outside BOM mode the root is the file object itself: a product or a part file.
      const bool product = std::string(row.mainClasses).rfind("Assembly", 0) == 0;
      Write("Top.CATProduct", "<Document type=\"CATProduct\"><Product partNumber=\"TOP\"/></Document>");
      Part("TMP1_Top.CATPart", "TOP");
      spRoot = Structure(product ? RootDocFile("F", "Assembly", "Top.CATProduct", "TOP")
                                 : RootDocFile("F", "Model", "Top.CATPart", "TOP"),
                         {}, "F");
      Part("Top.CATPart", "TOP");
    }
    ASSERT_TRUE(!!spRoot);
    QKTLoadStructureCmd* pCmd =
        row.temporary ? static_cast<QKTLoadStructureCmd*>(new RootDocStepOnly<QKTAddTempCmd>(spRoot, "QKTAddTempCmd"))
                      : new RootDocStepOnly<QKTLoadAllStructureCmd>(spRoot, "QKTLoadAllStructureCmd");
    if (row.temporary) {
      EXPECT_EQ(pCmd->GetFilePrefix().StdString(), "TMP1_");
    }
    CATIEditor_var spEditor;
    const HRESULT hr = pCmd->OpenRootDocument(spRoot, &spEditor);
    if (*row.failure) {
      EXPECT_THAT(hr, FailsWithMessageId(row.failure));
      EXPECT_TRUE(!spEditor);
    } else {
      EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    }
    EXPECT_EQ(Documents(spEditor), row.documents);
    spEditor = NULL_var;
    pCmd->Release();
  }

  RootDocRow m_Row{};
};

TEST_F(RootDocumentTest, TheRootDocumentByModeMainFileClassAndStandardPartSettings) {
  const char* kFromDir = "<standardPartFiles download=\"false\" localDir=\"@DIR@\"/>";
  const char* kDownload = "<standardPartFiles download=\"true\" localDir=\"@DIR@\"/>";
  const char* kNoDir = "<standardPartFiles download=\"false\" localDir=\"\"/>";
  const char* kPart = "Model|Assembly";
  const char* kProduct = "Assembly|Model";
  using F = RootFiles;
  const RootDocRow rows[] = {
      // BOM mode, normal load.
      {"BOM: the main file", true, false, kPart, false, kFromDir, F::MainFile, false, "xmap:Top.CATPart"},
      {"BOM: a standard part's own main file wins over the folder", true, false, kPart, true, kFromDir, F::MainFile,
       false, "xmap:Top.CATPart"},
      {"BOM: no file, CATPart class: a new part", true, false, kPart, false, kFromDir, F::None, false, "new:TOP.CATPart"},
      {"BOM: no file, CATProduct class: a new product", true, false, kProduct, false, kFromDir, F::None, false,
       "new:TOP.CATProduct"},
      {"BOM: only drawings: no root document", true, false, kPart, false, kFromDir, F::AllDrawings, false, "none"},
      {"BOM: only drawings, shown: the drawings, no root", true, false, kPart, false, kFromDir, F::AllDrawings, true,
       "none xmap:Top.CATDrawing xmap:Top-2.CATDrawing"},
      {"BOM: a drawing and a model: a new document", true, false, kProduct, false, kFromDir, F::DrawingAndModel, false,
       "new:TOP.CATProduct"},
      {"BOM: a standard part from the folder (CATPart)", true, false, kPart, true, kFromDir, F::None, false,
       "std:TOP.CATPart"},
      {"BOM: a standard part from the folder (CATProduct)", true, false, kProduct, true, kFromDir, F::None, false,
       "std:TOP.CATProduct"},
      {"BOM: a standard part the PDM downloads: a new part", true, false, kPart, true, kDownload, F::None, false,
       "new:TOP.CATPart"},
      // Not downloaded and no folder: the schema's settings are broken, and the load stops.
      {"BOM: a standard part, neither downloaded nor in a folder", true, false, kPart, true, kNoDir, F::None, false,
       "none", "AssertionFailedERR_1003"},
      {"BOM: no file and a main class that is no document of a part", true, false, "Drawing", false, kFromDir, F::None,
       false, "none", "AssertionFailedERR_1003"},
      // BOM mode, temporary load.
      {"BOM temporary: the prefixed main file", true, true, kPart, false, kFromDir, F::MainFile, false,
       "xmap:TMP1_Top.CATPart"},
      {"BOM temporary: CATProduct class: a new prefixed product", true, true, kProduct, false, kFromDir, F::MainFile,
       false, "new:TMP1_TOP.CATProduct"},
      {"BOM temporary: no main file: nothing", true, true, kPart, false, kFromDir, F::None, false, "none"},
      {"BOM temporary: a standard part from the folder, unprefixed", true, true, kPart, true, kFromDir, F::None, false,
       "std:TOP.CATPart"},
      {"BOM temporary: a standard part the PDM downloads: nothing", true, true, kPart, true, kDownload, F::None, false,
       "none"},
      {"BOM temporary: broken standard-part settings count as not from the folder", true, true, kPart, true, kNoDir,
       F::None, false, "none"},
      {"BOM temporary: a standard part's own main file, prefixed", true, true, kPart, true, kDownload, F::MainFile,
       false, "xmap:TMP1_Top.CATPart"},
      // Outside BOM mode the root is the file itself.
      {"files: the root file", false, false, kPart, false, kFromDir, F::None, false, "xmap:Top.CATPart"},
      {"files: the root product file", false, false, kProduct, false, kFromDir, F::None, false,
       "xmap:Top.CATProduct"},
      {"files temporary: a part root opens prefixed", false, true, kPart, false, kFromDir, F::None, false,
       "xmap:TMP1_Top.CATPart"},
      {"files temporary: a product root is a new prefixed product", false, true, kProduct, false, kFromDir, F::None,
       false, "new:TMP1_TOP.CATProduct"},
  };
  for (const RootDocRow& row : rows) {
    SCOPED_TRACE(row.name);
    Run(row);
  }
}

}  // namespace
}  // namespace synctest
