// Opens a new PDM window showing the PDM counterpart of the current CATIA window's structure,
// from the client's PDM graph alone: in BOM mode the parts with their part-to-part relations and
// the paths from each part to its CATIA files, in non-BOM mode the file objects with their
// file-to-file relations; for a document without root product (a drawing) the part it belongs
// to with the path to its file, or the file node alone.
//
// The window shows what carries the current action index: the command stamps exactly the nodes
// to show, then asks the window's container to build its trees.
#ifndef QKTShowPdmStructureCmd_h
#define QKTShowPdmStructureCmd_h

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTCmd.h"

class QKTPdmTreeObj;
class QKTPdmTreeRel;
class CATListValQKTNodeRelationInfo;

class QKTShowPdmStructureCmd : public QKTCmd {
 public:
  QKTShowPdmStructureCmd();
  ~QKTShowPdmStructureCmd() override;
  HRESULT Execute() override;

  // Takes a fresh action index and stamps the PDM nodes of the root (mode 1: its part, mode 2:
  // its CATIA file) and of every child instance found in PDM (the relation and its right
  // object); the lists receive the products and their PDM nodes, position by position.
  HRESULT UpdateActionIndexOnStructure(CATBaseUnknown_var& spIProductOnRootNode,
                                       CATListValCATBaseUnknown_var* pMainPsnNodes,
                                       CATListValCATBaseUnknown_var* pCorrespondingPdmNodes, int* pMode);
  // Stamps the paths from each part to its main and auxiliary CATIA files.
  HRESULT UpdateActionIndexOnPartToFileStructure(CATListValCATBaseUnknown_var& MainPsnNodes,
                                                 CATListValCATBaseUnknown_var& CorrespondingPartPdmNodes);
  // Stamps the first path from the part to the file node along the part's filtered-models PDM
  // tree (tree relations in schema order, objects in graph order, depth first).
  HRESULT UpdateActionIndexOnPartToFilePdmPath(CATBaseUnknown_var& spIPdmNodeOnPartObjNode,
                                               CATBaseUnknown_var* pspIPdmNodeOnCatiaFileNode);
  // One level of the PDM tree deeper below the start node; sets the flag when the key is found.
  HRESULT RecursiveSearchTree(CATBaseUnknown_var& spIPdmObjNodeOnStartNode, QKTPdmTreeObj* pCorrespondingPdmTreeObj,
                              CATUnicodeString& usKeyOfPdmObjToFind, unsigned char* pbFoundPdmObject);

 private:
  HRESULT SearchStep(const CATBaseUnknown_var& spStartNode, QKTPdmTreeRel* pPdmTreeRel,
                     const CATListValQKTNodeRelationInfo& iInfos, int iIndex, const CATUnicodeString& usKeyToFind,
                     unsigned char* pbFound);
};

#endif
