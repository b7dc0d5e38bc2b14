// The link from a rep node to the CATIA products that stand for the same thing (QKTILinkToPsn
// on "QKTRepNode"): the instances of a part at the same place of the assembly, or the products
// whose reference document is the rep node's CATIA file. In the BOM part structure the search
// walks the rep tree up to its root part, picks the topmost loaded product document on that
// path and walks the product structure down along part numbers and instance names; in the
// file-to-file structure it follows the file relations. Nothing is kept between calls.
#ifndef QKTELinkToPsnOnRepNode_h
#define QKTELinkToPsnOnRepNode_h

#include "CATUnicodeString.h"
#include "QKTILinkToPsn.h"

class CATIProduct_var;
class CATListValCATBaseUnknown_var;
class CATListValQKTPartInstanceInfo;

class QKTELinkToPsnOnRepNode : public QKTILinkToPsn {
  CATDeclareClass

 public:
  QKTELinkToPsnOnRepNode();
  ~QKTELinkToPsnOnRepNode() override;
  QKTELinkToPsnOnRepNode(const QKTELinkToPsnOnRepNode&) = delete;
  QKTELinkToPsnOnRepNode& operator=(const QKTELinkToPsnOnRepNode&) = delete;

  // The first corresponding product (the search may find several).
  HRESULT CorrespondingPsnNodeExists(unsigned char* pbExists, CATIProduct_var* pspIProductOnCorrespondingPsnNode) override;
  // Whether products correspond; the list receives them (replaced only when some are found);
  // the window pointer, when it holds NULL, receives the first CATIA window that shows the
  // document the search started in. Failures of the search answer FALSE.
  HRESULT CorrespondingPsnNodesExist(unsigned char* pbExist, CATListValCATBaseUnknown_var* pCorrespondingPsnNodes,
                                     CATFrmWindow** ppFrmWindow) override;
  // The path from the root part of the rep tree to this node's part, root first (appended);
  // the node's own part number and, for a CATIA file node, its file name when asked. A plain
  // failure when the node has no path.
  HRESULT GetPathToRootPartInstanceInfo(CATListValQKTPartInstanceInfo* pPathToRootPartInstanceInfoList,
                                        CATUnicodeString* pusPartNumber, CATUnicodeString* pusFileName) override;
  // Adds the corresponding products to the highlighted set of the first product's editor.
  HRESULT HighlightPsnNodes(unsigned char bEmptyFirst, const unsigned char& bMakeCurrent,
                            CATFrmWindow** ppFrmWindowWhereHighlighted) override;

  // ---- The search in the BOM part structure ----
  // The path of a rep node that shows a PDM part (appended to the list, nothing on failure).
  HRESULT GetPathToRootPartInstanceInfo(const QKTILinkToPsn_var& spILinkToPsnOnPartNode,
                                        CATListValQKTPartInstanceInfo* pPathToRootPartInstanceInfoList,
                                        CATUnicodeString* pusPartNumber);
  // The nearest ancestor of a CATIA file rep node that shows a PDM part.
  HRESULT GetCorrespondingPdmPartNode(const QKTILinkToPsn_var& spILinkToPsnOnCatiaFileNode,
                                      QKTILinkToPsn_var* pspILinkToPsnOnPdmPartNode);
  // The root product of the loaded document to search in and the rest of the path below it
  // (the list is emptied first). The file name, when given, is filled for a CATIA file node.
  HRESULT GetMostAppropriatePsnDocumentInSession(CATIProduct_var* pspIProductOnDocRootProduct,
                                                 CATListValQKTPartInstanceInfo* pPathToRootPartInstanceInfoList,
                                                 CATUnicodeString* pusFileName);
  // The products below the start product along the path from the entry at the index, whose
  // reference document is the file when a file name is given (appended).
  HRESULT GetTargetPsnNodes(const CATIProduct_var& spIProductOnCurrentPsnNode,
                            const CATListValQKTPartInstanceInfo& PathToRootPartInstanceInfoList, int instanceInfoIndex,
                            CATListValCATBaseUnknown_var* pCorrespondingPsnNodes, const CATUnicodeString& usFileName);
};

#endif
