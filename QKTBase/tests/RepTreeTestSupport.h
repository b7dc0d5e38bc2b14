// A fixture for the rep tree utilities: a schema whose part class has a filtered-models PDM tree
// with main and auxiliary CATIA files at two depths and in both directions, a session in BOM
// mode, PDM node doubles registered in the PDM graph and rep node doubles in one container.
#ifndef RepTreeTestSupport_h
#define RepTreeTestSupport_h

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CATListOfCATBaseUnknown.h"
#include "QKTRepTreeUtil.h"
#include "QKTSchemaManager.h"
#include "PdmGraphTestSupport.h"
#include "TSTRepNodes.h"
#include "TSTSchema.h"

namespace reptreetest {

typedef std::map<std::string, std::string> Info;

// Files of a part: under "PartDoc" its models (the main file, and models are also auxiliary
// files) and, below documents, drawings; under "PartDrw" (drawn right to left) drawings, whose
// second info spells its file type in other letters and never fits.
inline std::string RepTreeSchema() {
  return tst::TestSchema(tst::GraphSchemaHead(), R"(
    <partClasses>
      <partClassName name="Part" canHaveSubParts="true"/>
    </partClasses>
    <pdmTree name="PartFiles">
      <pdmTreeRel class="PartDoc" direction="LEFT_TO_RIGHT">
        <pdmTreeObj class="Model|Assembly">
          <pdmTreeObjPartToFileInfo partClass="Part" fileClass="Model|Assembly" fileType="Main"/>
          <pdmTreeObjPartToFileInfo partClass="Part" fileClass="Model" fileType="Auxiliary"/>
        </pdmTreeObj>
        <pdmTreeObj class="Doc">
          <pdmTreeRel class="DocDrw" direction="LEFT_TO_RIGHT">
            <pdmTreeObj class="Drawing">
              <pdmTreeObjPartToFileInfo partClass="Part" fileClass="Drawing" fileType="Auxiliary"/>
            </pdmTreeObj>
          </pdmTreeRel>
        </pdmTreeObj>
      </pdmTreeRel>
      <pdmTreeRel class="PartDrw" direction="RIGHT_TO_LEFT">
        <pdmTreeObj class="Drawing">
          <pdmTreeObjPartToFileInfo partClass="Part" fileClass="Drawing" fileType="Auxiliary"/>
          <pdmTreeObjPartToFileInfo partClass="Part" fileClass="Drawing" fileType="main"/>
        </pdmTreeObj>
      </pdmTreeRel>
    </pdmTree>
    <pdmTree name="Bare"/>
    <object name="Part" displayName="Part" icon="part.bmp">
      <getFilteredModelsForPart><pdmTreeRef name="PartFiles"/></getFilteredModelsForPart>
      <getFilteredModelsForPart><pdmTreeRef name="Bare" partType="Bare"/></getFilteredModelsForPart>
    </object>
    <object name="Model" displayName="Model" icon="m.bmp"/>
    <object name="Assembly" displayName="Assembly" icon="a.bmp"/>
    <object name="Drawing" displayName="Drawing" icon="d.bmp"/>
    <object name="Doc" displayName="Doc" icon="doc.bmp"/>
    <relation name="PartStruct" displayName="PS" icon="ps.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="uses"/>
    </relation>
    <relation name="PartDoc" displayName="PD" icon="pd.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="described by"/>
    </relation>
    <relation name="DocDrw" displayName="DD" icon="dd.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="drawn in"/>
    </relation>
    <relation name="PartDrw" displayName="PW" icon="pw.bmp" createAllowed="true" expandAllowed="true">
      <rightToLeftRelationship name="draws"/>
    </relation>
    <form name="Login"/>
)");
}

class RepTreeTest : public graphtest::GraphTest {
 protected:
  void SetUp() override {
    graphtest::GraphTest::SetUp();
    GlobalSchemaManager.Empty();
    LoadSchema(RepTreeSchema());
    if (HasFatalFailure()) return;
    Session({{"UseBomPartStructure", "true"},
             {"BomPartStructRelType", "PartStruct"},
             {"CATProductType", "Assembly"},
             {"CATPartType", "Model"},
             {"CATDrawingType", "Drawing"}});
    m_spRepCont = TSTRepCont::Create();
  }
  void TearDown() override {
    TSTRepClear();
    graphtest::GraphTest::TearDown();
  }

  // A PDM object of the class, registered in the PDM graph; a class of the schema gets its
  // schema object.
  CATBaseUnknown_var Obj(const std::string& iKey, const std::string& iClass, const Info& iInfo = {}) {
    CATBaseUnknown_var spNode = TSTGraphObj::Create(iKey, iClass, iInfo);
    QKTSchemaObject* pSchemaObject = NULL;
    if (SUCCEEDED(QKTSchemaUtil::GetSchemaObjectPtr(iClass.c_str(), &pSchemaObject)))
      TSTGraph(spNode).schemaObject = pSchemaObject;
    Register(spNode);
    return spNode;
  }
  CATBaseUnknown_var Part(const std::string& iKey, Info iInfo = {}) {
    if (!iInfo.count("CatiaPartNumber")) iInfo["CatiaPartNumber"] = iKey + "-PN";
    return Obj(iKey, "Part", iInfo);
  }
  CATBaseUnknown_var File(const std::string& iKey, const std::string& iClass, const std::string& iFileName,
                          Info iInfo = {}) {
    iInfo["CatiaFileName"] = iFileName;
    return Obj(iKey, iClass, iInfo);
  }
  CATBaseUnknown_var Rel(const std::string& iKey, const std::string& iClass, const Info& iInfo = {}) {
    CATBaseUnknown_var spNode = TSTGraphRel::Create(iKey, iClass, iInfo);
    Register(spNode);
    return spNode;
  }
  // A root rep node of the container showing the PDM node.
  CATBaseUnknown_var Root(const CATBaseUnknown_var& iPdmNode) {
    CATBaseUnknown_var spRep = TSTRepNode::Create(iPdmNode);
    TSTRep(spRep).cont = m_spRepCont;
    return spRep;
  }
  // Links the two objects in the PDM graph by a new relation of the class and hangs the right
  // object below the rep node of the left one (shown left to right), or the left object below
  // the rep node of the right one (shown right to left). Hands back the new object rep node.
  CATBaseUnknown_var Below(const CATBaseUnknown_var& iRepNode, const std::string& iRelClass,
                           const CATBaseUnknown_var& iObj, const Info& iRelInfo = {},
                           CATBaseUnknown_var* pRelRepNode = nullptr, bool ibRightToLeft = false) {
    const CATBaseUnknown_var& spShown = TSTRep(iRepNode).pdm;
    // "<left key>><class>><right key>", with "#2", "#3"... for further relations of that kind.
    std::string key = TSTGraph(spShown).key + ">" + iRelClass + ">" + TSTGraph(iObj).key;
    const std::string base = key;
    for (int n = 2; TSTGraphContOf(m_spCont)->m_Nodes.count(key); ++n) key = base + "#" + std::to_string(n);
    CATBaseUnknown_var spRel = Rel(key, iRelClass, iRelInfo);
    if (ibRightToLeft) Link(iObj, spRel, spShown);
    else Link(spShown, spRel, iObj);
    return TSTHang(iRepNode, spRel, iObj, ibRightToLeft ? "RIGHT_TO_LEFT" : "LEFT_TO_RIGHT", pRelRepNode);
  }

  CATBaseUnknown_var m_spRepCont;
};

// The PDM keys the rep nodes of the list show, in order.
inline std::vector<std::string> PdmKeys(const CATListValCATBaseUnknown_var& iRepNodes) {
  std::vector<std::string> keys;
  for (int i = 1; i <= iRepNodes.Size(); ++i) {
    if (!iRepNodes[i]) {
      keys.push_back("<null>");
      continue;
    }
    const CATBaseUnknown_var& spPdm = TSTRep(iRepNodes[i]).pdm;
    keys.push_back(!spPdm ? std::string("<none>") : TSTGraph(spPdm).key);
  }
  return keys;
}

// The rep node keys of the list, in order.
inline std::vector<std::string> RepKeys(const CATListValCATBaseUnknown_var& iRepNodes) {
  std::vector<std::string> keys;
  for (int i = 1; i <= iRepNodes.Size(); ++i) keys.push_back(!iRepNodes[i] ? "<null>" : TSTRep(iRepNodes[i]).key);
  return keys;
}

inline CATListValCATBaseUnknown_var List(const std::vector<CATBaseUnknown_var>& iNodes) {
  CATListValCATBaseUnknown_var list;
  for (const CATBaseUnknown_var& sp : iNodes) list.Append(sp);
  return list;
}

}  // namespace reptreetest

// The private members of the rep tree utilities that the tests reach.
class TSTRepTreeUtilAccess {
 public:
  static HRESULT FilterRepNodesByClass(const CATListValCATBaseUnknown_var& iNodes,
                                       const CATListValCATUnicodeString& iClasses,
                                       CATListValCATBaseUnknown_var* pOut) {
    return QKTRepTreeUtil::FilterRepNodesByClass(iNodes, iClasses, pOut);
  }
  static HRESULT GetCatiaFileNodesFromPartNode(const QKTIRepNode_var& spPart, QKTPdmTree* pTree,
                                               const CATUnicodeString& usType, CATListValCATBaseUnknown_var* pFiles,
                                               CATListValCATBaseUnknown_var* pParents) {
    return QKTRepTreeUtil::GetCatiaFileNodesFromPartNode(spPart, pTree, usType, pFiles, pParents);
  }
  static HRESULT CheckForDuplicateInstanceName(const CATListValCATBaseUnknown_var& iRels, unsigned char* pb,
                                               CATUnicodeString* pus) {
    return QKTRepTreeUtil::CheckForDuplicateInstanceName(iRels, pb, pus);
  }
};

#endif
