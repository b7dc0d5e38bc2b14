// One node the user selected, as the selection services hand it to commands and dialogs: the
// kind of window it was selected in and what belongs to it. A node of a CATIA window carries
// its product with the PDM part relation, part object and file object that correspond to it
// (each possibly empty; a CATDrawing document has only the file object). A node of a PDM
// window carries the PDM node that the selected rep nodes show, and those rep nodes in the
// order they were added. Records are values: copies share the nodes, each holding its own
// references.
#ifndef QKTSelectedNodeInfo_h
#define QKTSelectedNodeInfo_h

#include "CATCollec.h"
#include "CATDataType.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNode.h"

enum QKTSelectionWindow { NO_WINDOW = 0, CATIA_WINDOW = 1, QKT_WINDOW = 2 };

class QKTSelectedNodeInfo {
 public:
  // Kind NO_WINDOW, everything empty.
  QKTSelectedNodeInfo();
  // Kind CATIA_WINDOW with the four handles as given (each may be empty).
  QKTSelectedNodeInfo(const CATIProduct_var& ispIProduct, const QKTIPdmRelNode_var& ispIPdmRelNodeOnPartRel,
                      const QKTIPdmObjNode_var& ispIPdmObjNodeOnPartObj, const QKTIPdmObjNode_var& ispIPdmObjNodeOnFileObj);
  // Kind QKT_WINDOW: the PDM node that the rep node shows, and the rep node. Throws the rep
  // node's error (or an internal error) when it shows none, such as the default root rep node.
  explicit QKTSelectedNodeInfo(const QKTIRepNode_var& spIRepNode);
  QKTSelectedNodeInfo(const QKTSelectedNodeInfo& iOther);
  QKTSelectedNodeInfo& operator=(const QKTSelectedNodeInfo& iOther);
  virtual ~QKTSelectedNodeInfo();

  // Same kind, the same objects in the five handles and the same rep nodes in the same order.
  int operator==(const QKTSelectedNodeInfo& iOther) const;
  int operator!=(const QKTSelectedNodeInfo& iOther) const;

  // TRUE for a CATIA-window record, whose handles then go to the out-pointers that are given;
  // FALSE otherwise, the out-pointers untouched.
  HRESULT WasSelectedInCatiaWindow(unsigned char* pbWasSelectedInCatiaWindow, CATIProduct_var* pspIProduct = NULL,
                                   QKTIPdmRelNode_var* pspIPdmRelNodeOnPartRel = NULL,
                                   QKTIPdmObjNode_var* pspIPdmObjNodeOnPartObj = NULL,
                                   QKTIPdmObjNode_var* pspIPdmObjNodeOnFileObj = NULL) const;
  // TRUE for a PDM-window record, whose PDM node and a copy of whose rep nodes then go to the
  // out-pointers that are given; FALSE otherwise.
  HRESULT WasSelectedInQktWindow(unsigned char* pbWasSelectedInQktWindow, QKTIPdmNode_var* pspIPdmNode = NULL,
                                 CATListValCATBaseUnknown_var* pListOfRepNodes = NULL) const;
  // TRUE when the record holds a product whose part number equals that of spIProduct.
  HRESULT HasSameCatiaPartNumber(const CATIProduct_var& spIProduct, unsigned char* pbHasSameCatiaPartNumber) const;
  // For a PDM-window record: TRUE when the rep node shows the record's PDM node.
  HRESULT HasSamePdmNode(const QKTIRepNode_var& spIRepNode, unsigned char* pbHasSamePdmNode) const;
  // For a PDM-window record: appends the rep node (again, when it is in the list already).
  HRESULT AddRepNode(const QKTIRepNode_var& spIRepNode);

 private:
  QKTSelectionWindow m_SelectionWindow;
  CATIProduct_var m_spIProduct;
  QKTIPdmRelNode_var m_spIPdmRelNodeOnPartRel;
  QKTIPdmObjNode_var m_spIPdmObjNodeOnPartObj;
  QKTIPdmObjNode_var m_spIPdmObjNodeOnFileObj;
  QKTIPdmNode_var m_spIPdmNode;
  CATListValCATBaseUnknown_var m_ListOfRepNodes;
};

CATLISTV_DECLARE(QKTSelectedNodeInfo)

#endif
