// The cache-mode check before a command: the CATIA properties of 10^4 products linked to the
// PDM, shown in one window and in three windows of the same document. A document is examined
// once however many windows show it, so three windows cost what one costs. The first check
// records the part's differences; the timed checks walk the whole structure again and find
// them handed over already. The baseline (one window) is measured in the same run; the program
// ends with the target line.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchTarget.h"
#include "CATApplicationFrame.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATIDOMDocument.h"
#include "CATIEditor.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATSettingRepository.h"
#include "QKTCacheModeUtil.h"
#include "QKTDocUtil.h"
#include "QKTGlobVarsUtil.h"
#include "CATSession.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTLoadManager.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"
#include "TSTPdmSession.h"
#include "TSTSchema.h"

namespace {

const int kProducts = 10000;

bool Merge(const std::string& iXml) {
  QKTIPdmNodeCont_var spGraph;
  if (FAILED(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spGraph)) || !spGraph) return false;
  CATUnicodeString usXml(iXml.c_str());
  CATIDOMDocument_var spDoc;
  if (FAILED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0))) return false;
  return SUCCEEDED(spGraph->UpdatePdmGraph(spDoc, NULL, NULL));
}

QKTIPdmNode_var Node(const char* iKey) {
  QKTIPdmNodeCont_var spGraph;
  QKTIPdmNode_var spNode;
  unsigned char bFound = 0;
  if (SUCCEEDED(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spGraph)) && !!spGraph)
    (void)spGraph->GetPdmNodeByKey(iKey, &spNode, &bFound);  // a missing node shows as null
  return spNode;
}

// Seconds per check with the windows of the layout as they are.
double TimeCheck(int iRounds, int* opNames) {
  CATListValCATUnicodeString Names, CatiaValues, PdmValues;
  CATListValCATBaseUnknown_var Products;
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < iRounds; ++r)
    (void)QKTCacheModeUtil::CheckPsnTreeCatiaAttributes(&Names, &CatiaValues, &PdmValues, &Products);  // counted below
  const auto end = std::chrono::steady_clock::now();
  *opNames = Names.Size();
  return std::chrono::duration<double>(end - start).count() / iRounds;
}

}  // namespace

int main() {
  TempFolder folder;
  const std::string exmap = folder.Path() + "/xmap";
  mkdir(exmap.c_str(), 0700);
  setenv("QKT_XMAP", exmap.c_str(), 1);
  setenv("CAT_SETTINGS_PATH", folder.Path().c_str(), 1);
  const std::string schema = folder.File("schema.xml");
  WriteTextFile(schema, tst::TestSchema(tst::StdSchemaHead(), R"(
    <form name="Login"/>
    <object name="Model" displayName="Model" icon="m.bmp"/>
    <object name="Assembly" displayName="Assembly" icon="a.bmp"/>)"));
  setenv("QKT_SCHEMA_FILE", schema.c_str(), 1);
  QKTGlobVarsUtil::SetPdmSystem("Aras");
  QKTGlobVarsUtil::SetPdmCustomization("Std");
  CATApplicationFrame::CreateFrame();
  CATSettingRepository* pRepository = CATSettingRepository::GetRepository("CATIAV5Cache");
  const int on = 1;
  pRepository->WriteSetting("CacheActivation", &on, 1);
  bool ok = true;
  {
    CATIDOMDocument_var spSession;
    ok = TSTSetPdmSessionAttributes(std::map<std::string, std::string>{{"UseBomPartStructure", "false"},
                                                                        {"CATProductType", "Assembly"},
                                                                        {"CATPartType", "Model"}},
                                    &spSession);
    // One part placed 10^4 times below one assembly, both files known to the PDM, so that every
    // product is compared with the PDM.
    WriteTextFile(exmap + "/Leaf.CATPart",
                  "<Document type=\"CATPart\"><Product partNumber=\"LEAF\" nomenclature=\"local\"/></Document>");
    std::string text = "<Document type=\"CATProduct\"><Product partNumber=\"TOP\">";
    for (int i = 1; i <= kProducts; ++i)
      text += "<Instance name=\"L." + std::to_string(i) + "\" partNumber=\"LEAF\" file=\"Leaf.CATPart\"/>";
    WriteTextFile(exmap + "/Top.CATProduct", text + "</Product></Document>");
    const std::string info = "<a name=\"QktInfo\" type=\"GenericNameValueList\">";
    ok = ok && Merge("<response><function name=\"query\"><o><a name=\"Key\">FT</a><a name=\"Class\">Assembly</a>" + info +
                     "<v name=\"CatiaFileName\">Top.CATProduct</v><v name=\"CatiaPartNumber\">TOP</v>"
                     "<v name=\"QktPdmFileObjInfo\">Top/Assembly</v></a></o>"
                     "<o><a name=\"Key\">FL</a><a name=\"Class\">Model</a>" + info +
                     "<v name=\"CatiaFileName\">Leaf.CATPart</v><v name=\"CatiaPartNumber\">LEAF</v>"
                     "<v name=\"QktPdmFileObjInfo\">Leaf/Model</v></a></o></function></response>");
    CATIEditor_var spEditor;
    CATFrmWindow* pWindow = nullptr;
    ok = ok && SUCCEEDED(QKTDocUtil::OpenDocumentInNewWindow((exmap + "/Top.CATProduct").c_str(), &spEditor, nullptr, 0));
    CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
    pWindow = pLayout ? pLayout->GetCurrentWindow() : nullptr;
    ok = ok && pWindow != nullptr;
    CATIProduct_var spTop;
    if (ok) ok = SUCCEEDED(QKTDocUtil::GetRootProductFromEditor(pWindow->GetEditor(), &spTop)) && !!spTop;
    if (ok) {
      ok = SUCCEEDED(g_QKTLoadManager.AddCatiaFilePdmItem(Node("FT"), &spTop, "TOP", QKTIPdmNode_var()));
      CATListValCATBaseUnknown_var* pChildren = spTop->GetChildren();
      if (pChildren && pChildren->Size() > 0) {
        CATIProduct_var spLeaf = CATIProduct_var((*pChildren)[1])->GetReferenceProduct();
        ok = ok && SUCCEEDED(g_QKTLoadManager.AddCatiaFilePdmItem(Node("FL"), &spLeaf, "LEAF", QKTIPdmNode_var()));
      }
      delete pChildren;
    }
    if (!ok) {
      std::printf("the structure of the benchmark could not be set up\n");
    } else {
      int names1 = 0, names3 = 0;
      (void)TimeCheck(1, &names1);  // warm
      const double one = TimeCheck(5, &names1);
      // Two more windows of the same editor; the layout holds them (a reference each).
      for (const char* name : {"second", "third"}) {
        CATFrmWindow* pMore = new CATFrmWindow(pWindow->GetEditor(), name);
        pLayout->AddWindow(pMore);
        pMore->Release();
      }
      const int windows = pLayout->GetWindowList().Size();
      const double three = TimeCheck(5, &names3);
      std::printf("cache-mode check of %d products: one window %.3f ms, %d windows %.3f ms (%d differences each)\n",
                  kProducts + 1, one * 1e3, windows, three * 1e3, names1);
      ok = names1 == names3 && windows == 3;
      if (!ok) std::printf("the check did not find the same differences in every run\n");
      Target("cache_check_windows", three / one, 1.2);
    }
  }
  CATFrmLayout::DeleteLayout();
  (void)Delete_Session("bench");  // always succeeds
  QKTGlobVarsUtil::ResetProcessState();
  CATApplicationFrame::DeleteFrame();
  return ok ? 0 : 1;
}
