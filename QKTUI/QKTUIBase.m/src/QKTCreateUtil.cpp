// The CATIA document of a new PDM file item.
#include "QKTCreateUtil.h"

#include "CATIEditor.h"
#include "CATIProduct.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTPdmGraphUtil.h"

// Creates the CATIA document that belongs to a PDM file node and, where that document has a root
// product, registers node and product with the load manager. The outer method only wraps the inner
// one and passes its failure on. The inner one checks the node, reads its file name and type,
// creates the document in the exchange map and registers it last, because the root product can
// only be reached through the editor of the new document.
HRESULT QKTCreateUtil::CreateAndUploadCatiaFile(const QKTIPdmObjNode_var& spIPdmObjNodeOnCatiaFileNode) {
  QKTDebugUtil debug("QKTCreateUtil::CreateAndUploadCatiaFile", 0);
  QKT_CHECK_HR(CreateCatiaFileInExMap(spIPdmObjNodeOnCatiaFileNode), "CreateCatiaFileInExMap");
  QKT_RETURN_OK;
}

HRESULT QKTCreateUtil::CreateCatiaFileInExMap(const QKTIPdmObjNode_var& spIPdmObjNodeOnCatiaFileNode) {
  QKTDebugUtil debug("QKTCreateUtil::CreateCatiaFileInExMap", 0);
  unsigned char bIsCatiaFileNode = 0;
  QKT_CHECK_HR(QKTPdmGraphUtil::IsCatiaFileNode(spIPdmObjNodeOnCatiaFileNode, &bIsCatiaFileNode),
               "QKTPdmGraphUtil::IsCatiaFileNode");
  // The query's success only says that the kind could be determined. The flag itself has to be
  // tested before a file name and type are read from the node.
  QKT_ASSERT(bIsCatiaFileNode);
  CATUnicodeString usFileName, usCatiaDocType;
  QKT_CHECK_HR(QKTPdmGraphUtil::GetCatiaFileNodeInformation(spIPdmObjNodeOnCatiaFileNode, &usFileName, &usCatiaDocType,
                                                            NULL, NULL, NULL),
               "QKTPdmGraphUtil::GetCatiaFileNodeInformation");
  // The file name comes from the PDM: the exchange-map save joins it through the checked join.
  CATIEditor_var spIEditorOnNewDocument;
  QKT_CHECK_HR(QKTDocUtil::CreateNewCatiaDocumentInExMap(usCatiaDocType, usFileName, &spIPdmObjNodeOnCatiaFileNode,
                                                         &spIEditorOnNewDocument, NULL),
               "QKTDocUtil::CreateNewCatiaDocumentInExMap");
  CATIProduct_var spIProductOnRoot;
  // A failed call and an empty product are treated alike. The result is still S_OK, so a caller
  // cannot tell from it whether the item was registered.
  if (FAILED(QKTDocUtil::GetRootProductFromEditor(spIEditorOnNewDocument, &spIProductOnRoot)) ||
      spIProductOnRoot == NULL_var) {
    // A drawing has no root product: its file exists, nothing is registered.
    QKT_TRACE("QKTCreateUtil::CreateCatiaFileInExMap -> QKTDocUtil::GetRootProductFromEditor !");
    QKT_RETURN_OK;
  }
  // This construction asks the same object for its other interface and leaves the handle empty if
  // there is none, hence the check before use.
  QKTIPdmNode_var spIPdmNodeOnCatiaFileNode(spIPdmObjNodeOnCatiaFileNode);
  QKT_CHECK_VAR(spIPdmNodeOnCatiaFileNode);
  CATUnicodeString usPartNumber;
  QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNodeOnCatiaFileNode, &usPartNumber, 1, 1),
               "QKTInfoUtil::GetCatiaPartNumberFromPdm");
  QKT_CHECK_HR(g_QKTLoadManager.AddCatiaFilePdmItem(spIPdmNodeOnCatiaFileNode, &spIProductOnRoot, usPartNumber,
                                                   QKTIPdmNode_var()),
               "g_QKTLoadManager.AddCatiaFilePdmItem");
  QKT_RETURN_OK;
}
