// Attaching new child products below a product: further instances of products in the session,
// new components and products, documents opened from the exchange map or a given folder, and
// shape files as the shape representation of a new product.
#include <cstdint>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATError.h"
#include "CATIADocument.h"
#include "CATIAProduct.h"
#include "CATIAProducts.h"
#include "CATIProduct.h"
#include "CATIRedrawEvent.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPsnNode.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTTraceUtil.h"

namespace {

// Lists a warning in the information list (which copies its text) and releases it.
HRESULT AddWarningToInfoList(CATError* pWarning) {
  const HRESULT hr = QKTGlobVarsUtil::AddMessageToInfoListDialog(pWarning);
  // Released whether or not the listing worked; hr is kept beforehand so that the caller still
  // learns the outcome. A null warning is passed on to the list but not released.
  if (pWarning) pWarning->Release();
  return hr;
}

// The product of an automation product handed out by a call, which is released.
CATIProduct_var TakeProduct(CATIAProduct*& pIAProduct) {
  // The handler is built first so that it holds its own reference before the one handed out by the
  // call is given back. The caller's pointer is taken by reference and set to NULL, so it cannot
  // be released a second time. A null pointer gives a null handler.
  CATIProduct_var spIProduct{CATBaseUnknown_var(pIAProduct)};
  if (pIAProduct) pIAProduct->Release();
  pIAProduct = NULL;
  return spIProduct;
}

// Formats an address as hexadecimal text for the trace; a null pointer becomes "0".
CATUnicodeString PointerText(const void* p) {
  CATUnicodeString usText;
  usText.BuildFromNum(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)), "%lx");
  return usText;
}

// A new product of the part number below the parent's reference, with the file as its shape
// representation of that name; the new product as instance below the parent's reference. A host
// error while the representation is attached is a plain failure.
HRESULT NewShapeRepProduct(const CATUnicodeString& usShapeName, const CATUnicodeString& usPathToChildNodeDocument,
                           const CATUnicodeString& usPartNumber, const CATIProduct_var& spIProductOnParentRefPsnNode,
                           CATIProduct_var* pspIProductOnParentPsnNode, CATIProduct_var* pspIProductOnNewPsnNode) {
  // The host adds new products to a reference: an instance's father adds through its reference.
  CATIProduct_var spIProduct = spIProductOnParentRefPsnNode->AddProduct(usPartNumber);
  QKT_ASSERT(spIProduct != NULL_var);
  QKT_CHECK_HR(spIProduct->SetPartNumber(usPartNumber), "spIProduct->SetPartNumber");

  // Carries the outcome out of the guarded block. A host error only sets it to E_FAIL, and the
  // function returns after CATEndTry instead of from inside the catch block.
  HRESULT hrShape = S_OK;
  CATTry {
    CATIProduct_var spIReferenceProductOnNewPsnNode = spIProduct->GetReferenceProduct();
    QKT_CHECK_VAR(spIReferenceProductOnNewPsnNode);
    // Its result is not tested: the representation is read back through the product later.
    (void)spIReferenceProductOnNewPsnNode->AddShapeRep(usPathToChildNodeDocument, usShapeName);
  }
  CATCatch(CATError, pError) {
    // The caught error belongs to the process's error pool: it is not released here.
    (void)pError;
    QKT_TRACE("spIReferenceProduct->AddShapeRepresentation");
    hrShape = E_FAIL;
  }
  CATEndTry;
  if (FAILED(hrShape)) QKT_RETURN_FAIL;

  QKTIPsnNode_var spIPsnNodeOnParentPsnNode(*pspIProductOnParentPsnNode);
  QKT_CHECK_VAR(spIPsnNodeOnParentPsnNode);
  // The last argument 0 keeps the mark to the parent's own document. AttachPsnNode repeats the
  // call with 1 to reach the ancestors too, while AttachShapeRepNodeFromFile leaves it at this.
  QKT_CHECK_HR(QKTPsnTreeUtil::SetDirtyFlagToReferenceDocument(1, pspIProductOnParentPsnNode, 0),
               "SetDirtyFlagToReferenceDocument");
  *pspIProductOnNewPsnNode = spIProduct->FindInstance(spIProductOnParentRefPsnNode);
  QKT_CHECK_VAR(*pspIProductOnNewPsnNode);

  // The views of the parent show the new child.
  CATIRedrawEvent_var spIRedrawEventOnParentNode(*pspIProductOnParentPsnNode);
  QKT_CHECK_VAR(spIRedrawEventOnParentNode);
  // Comes last, when the child is in place and has its representation, so that the redrawn views
  // can show it.
  QKT_CHECK_HR(spIRedrawEventOnParentNode->Redraw(), "spIRedrawEventOnParentNode->Redraw");
  QKT_RETURN_OK;
}

}  // namespace

// Adds one child below the parent's reference and hands back the new instance. The document type
// picks the way: shape files become the representation of a new product, while products and parts
// go through the automation collection of the parent. Both ways meet again at the end, where the
// documents are marked and the load manager is told about the new child.
HRESULT QKTPsnTreeUtil::AttachPsnNode(const CATUnicodeString& usCatiaDocTypeOfChildNode,
                                      const CATUnicodeString& usCatiaPartNumberOfChildNode,
                                      const CATUnicodeString& usCatiaFileNameOfChildNode,
                                      const unsigned char& bAddTempMode, CATIProduct_var* pspIProductOnParentPsnNode,
                                      CATIProduct_var* pspIProductOnNewChildPsnNode, unsigned char bCreateNewComponent,
                                      const CATUnicodeString& usChildNodeDocumentDirectory) {
  QKTDebugUtil debug("QKTPsnTreeUtil::AttachPsnNode", 0);
  QKT_ASSERT(usCatiaDocTypeOfChildNode != "");
  QKT_ASSERT(usCatiaPartNumberOfChildNode != "");
  QKT_ASSERT(pspIProductOnParentPsnNode != NULL);
  QKT_ASSERT(pspIProductOnNewChildPsnNode != NULL);
  QKT_CHECK_VAR(*pspIProductOnParentPsnNode);
  // The output handler has to be empty on entry, so a caller that uses one variable for several
  // children must clear it between calls.
  QKT_ASSERT((*pspIProductOnNewChildPsnNode) == NULL_var);

  // Without a file name the part number and the document type make one, with the type as
  // extension. Example: part number "P100" and type "CATPart" give "P100.CATPart".
  const CATUnicodeString usFileName = usCatiaFileNameOfChildNode != ""
                                          ? usCatiaFileNameOfChildNode
                                          : usCatiaPartNumberOfChildNode + "." + usCatiaDocTypeOfChildNode;

  CATIProduct_var spIProductOnParentRefPsnNode;
  // The reference is loaded when needed (third argument 1), because children are added to it and
  // the type test below reads its node type.
  QKT_CHECK_HR(GetReferencePsnNode(*pspIProductOnParentPsnNode, &spIProductOnParentRefPsnNode, 1, 0),
               "GetReferencePsnNode");
  QKTIPsnNode_var spIPsnNodeOnParentRefPsnNode(spIProductOnParentRefPsnNode);
  QKT_CHECK_VAR(spIPsnNodeOnParentRefPsnNode);
  CATUnicodeString usParentNodeType;
  QKT_CHECK_HR(spIPsnNodeOnParentRefPsnNode->GetPsnNodeType(&usParentNodeType, NULL),
               "spIPsnNodeOnParentRefPsnNode->GetPsnNodeType");

  // Outside temporary mode only a CATProduct may take children. The refusal is put in the
  // information list for the user and the caller gets a plain failure. In temporary mode the
  // parent's type is not looked at.
  if (!bAddTempMode && usParentNodeType != usCATPRODUCT) {
    const CATUnicodeString usParentText = QKTTraceUtil::GetNodeString(spIProductOnParentRefPsnNode, 0);
    QKT_TRACE("QKTPsnTreeUtil::AttachPsnNode -> " + usParentText + " is not a CATProduct, can not attach child node !");
    QKT_CHECK_HR(AddWarningToInfoList(QKTMessageUtil::CouldNotAttachPsnNodeFromFile(usFileName, usParentText)),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialog");
    QKT_RETURN_FAIL;
  }

  // The four known types fall into two groups that are attached in different ways. Any other type
  // is turned down here, before anything has been added below the parent.
  const bool bProductOrPart = usCatiaDocTypeOfChildNode == usCATPRODUCT || usCatiaDocTypeOfChildNode == usCATPART;
  const bool bShapeRep = usCatiaDocTypeOfChildNode == usCGR || usCatiaDocTypeOfChildNode == usV4MODEL;
  if (!bProductOrPart && !bShapeRep) {
    QKT_TRACE("QKTPsnTreeUtil::AttachPsnNode -> wrong CATIA document type '" + usCatiaDocTypeOfChildNode +
              "', returning failure !");
    QKT_RETURN_FAIL;
  }

  if (bShapeRep) {
    // The directory is not used here: shape files come from the exchange map.
    CATUnicodeString usPathToChildNodeDocument;
    QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(usFileName, &usPathToChildNodeDocument),
                 "QKTFileUtil::CreateExMapFilePath");
    // The document type also serves as the name of the shape representation, so a CGR file and a
    // V4 model end up under different names.
    const HRESULT hr = NewShapeRepProduct(usCatiaDocTypeOfChildNode, usPathToChildNodeDocument,
                                          usCatiaPartNumberOfChildNode, spIProductOnParentRefPsnNode,
                                          pspIProductOnParentPsnNode, pspIProductOnNewChildPsnNode);
    // Handed back unchanged, so that the plain failure after a host error stays a plain failure
    // and is not wrapped as a failed call.
    if (FAILED(hr)) return hr;
  } else {
    CATIAProduct_var spIAProductOnParentPsnNode(spIProductOnParentRefPsnNode);
    QKT_CHECK_VAR(spIAProductOnParentPsnNode);
    CATIAProducts* pIAProducts = NULL;
    QKT_CHECK_HR(spIAProductOnParentPsnNode->get_Products(pIAProducts), "spIAProductOnParentPsnNode->get_Products");
    // The handler takes its own reference to the collection before the raw pointer is released, so
    // the collection stays valid for the calls that follow.
    CATIAProducts_var spIAProducts(pIAProducts);
    if (pIAProducts) pIAProducts->Release();
    QKT_CHECK_VAR(spIAProducts);

    CATIAProduct* pIAProductOnNewPsnNode = NULL;
    HRESULT hr = S_OK;
    // Holds the name of the add call that was made. The four ways of adding share one failure
    // block after the branches, which uses this name in the trace and in the error.
    const char* usCall = NULL;
    CATIProduct_var spIProductOnNewPsnNodeAlreadyInSession;
    // The order of the choices matters. A requested new component is made without looking in the
    // session. Otherwise a product of that part number already in the session is used again, so
    // that no file is opened for it. Only when neither applies is a product created or a document
    // opened.
    if (bCreateNewComponent) {
      usCall = "spIAProducts->AddNewComponent";
      hr = spIAProducts->AddNewComponent(usCatiaDocTypeOfChildNode, usCatiaPartNumberOfChildNode, pIAProductOnNewPsnNode);
    } else if (SUCCEEDED(QKTDocUtil::GetPsnDocumentInSession(usCatiaPartNumberOfChildNode,
                                                              &spIProductOnNewPsnNodeAlreadyInSession)) &&
               !!spIProductOnNewPsnNodeAlreadyInSession) {
      QKT_TRACE("QKTPsnTreeUtil::AttachPsnNode -> part number [" + usCatiaPartNumberOfChildNode +
                "] already exists in the session");
      CATIAProduct_var spIAProductOnNewPsnNodeAlreadyInSession(spIProductOnNewPsnNodeAlreadyInSession);
      QKT_ASSERT(spIAProductOnNewPsnNodeAlreadyInSession != NULL_var);
      // The product found in the session is added as a further instance; the file name and the
      // directory play no part in this case.
      usCall = "spIAProducts->AddComponent";
      hr = spIAProducts->AddComponent(spIAProductOnNewPsnNodeAlreadyInSession, pIAProductOnNewPsnNode);
    } else {
      // A failed search counts as not found.
      CATError::CATCleanLastError();
      // In temporary mode a product is created new, without a file. A part still comes from its
      // file, even in temporary mode.
      if (bAddTempMode && usCatiaDocTypeOfChildNode == usCATPRODUCT) {
        usCall = "spIAProducts->AddNewProduct";
        hr = spIAProducts->AddNewProduct(usCatiaPartNumberOfChildNode, pIAProductOnNewPsnNode);
      } else {
        QKT_TRACE("QKTPsnTreeUtil::AttachPsnNode -> part number [" + usCatiaPartNumberOfChildNode +
                  "] does not exist in the session yet");
        // The file name may come from the PDM: it is joined to its folder only after the check
        // of outside names.
        CATUnicodeString usPathToChildNodeDocument;
        // A given directory takes precedence; without one the path is formed from the exchange
        // map, as it is for shape files.
        if (usChildNodeDocumentDirectory != "")
          QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(usChildNodeDocumentDirectory, usFileName,
                                                         &usPathToChildNodeDocument),
                       "QKTFileUtil::MakePath");
        else
          QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(usFileName, &usPathToChildNodeDocument),
                       "QKTFileUtil::CreateExMapFilePath");
        QKT_TRACE("QKTPsnTreeUtil::AttachPsnNode -> usPathToChildNodeDocument:[" + usPathToChildNodeDocument + "].");
        CATDocument* pDocument = NULL;
        if (FAILED(CATDocumentServices::OpenDocument(usPathToChildNodeDocument, pDocument, FALSE))) {
          // Clears what the host left behind, so that the error returned next, which names the
          // path, is the one that is reported.
          CATError::CATCleanLastError();
          QKT_RETURN_ERROR(QKTMessageUtil::FileCanNotBeOpenedError(usPathToChildNodeDocument));
        }
        QKT_ASSERT(pDocument != NULL);
        CATIProduct_var spIProductOnDocRoot;
        QKT_CHECK_HR(QKTDocUtil::GetDocumentRootProduct(*pDocument, &spIProductOnDocRoot),
                     "QKTDocUtil::GetDocumentRootProduct");
        // This comes before the comparison below, so in temporary mode the requested part number
        // is the one that is compared, not the number stored in the file.
        if (bAddTempMode)
          QKT_CHECK_HR(spIProductOnDocRoot->SetPartNumber(usCatiaPartNumberOfChildNode), "SetPartNumber");
        const CATUnicodeString usRootPartNumber = spIProductOnDocRoot->GetPartNumber();
        // Example: a file whose root product is "A100" cannot go below the parent "A100". The user
        // gets a warning in the information list and the caller a plain failure, before
        // AddExternalComponent is reached.
        if (usRootPartNumber == spIProductOnParentRefPsnNode->GetPartNumber()) {
          // The child would contain its own parent.
          CATError* pError = QKTMessageUtil::PartNumberAlreadyExistsWarning(*pDocument, usRootPartNumber);
          QKT_ASSERT(pError != NULL);
          QKT_CHECK_HR(AddWarningToInfoList(pError), "QKTGlobVarsUtil::AddMessageToInfoListDialog");
          QKT_RETURN_FAIL;
        }
        // AddExternalComponent takes the automation view of the document, so the opened document
        // is asked for that interface first.
        CATIADocument_var spIADocument{CATBaseUnknown_var(pDocument)};
        QKT_CHECK_VAR(spIADocument);
        usCall = "spIAProducts->AddExternalComponent";
        hr = spIAProducts->AddExternalComponent(spIADocument, pIAProductOnNewPsnNode);
      }
    }
    if (FAILED(hr)) {
      QKT_TRACE(CATUnicodeString("QKTPsnTreeUtil::AttachPsnNode -> ") + usCall + " -> usCatiaDocTypeOfChildNode:[" +
                usCatiaDocTypeOfChildNode + "], usCatiaPartNumberOfChildNode:[" + usCatiaPartNumberOfChildNode +
                "], pIAProductOnNewPsnNode:[" + PointerText(pIAProductOnNewPsnNode) + "] FAILED");
      // The host's own HRESULT is passed on together with the name of the call, so the caller can
      // tell which of the adds failed and why.
      return QKTReturnFailedCall(hr, usCall, __LINE__, __FILE__);
    }
    CATIAProduct_var spIAProductOnNewPsnNode(pIAProductOnNewPsnNode);
    // Checked before TakeProduct releases the raw pointer and sets it to NULL. This handler keeps
    // the new product alive across that step.
    QKT_CHECK_VAR(spIAProductOnNewPsnNode);
    *pspIProductOnNewChildPsnNode = TakeProduct(pIAProductOnNewPsnNode);
    QKT_CHECK_VAR(*pspIProductOnNewChildPsnNode);
  }

  // Reached by both ways of attaching. The last argument 1 includes the documents of the
  // ancestors, which matters for a shape file too, because NewShapeRepProduct has marked only the
  // parent.
  QKT_CHECK_HR(SetDirtyFlagToReferenceDocument(1, pspIProductOnParentPsnNode, 1), "SetDirtyFlagToReferenceDocument");
  // Needs the finished instance, so it comes after both branches have filled the output handler.
  QKT_CHECK_HR(g_QKTLoadManager.SetCreatedAtLoad(*pspIProductOnNewChildPsnNode, 1), "g_QKTLoadManager.SetCreatedAtLoad");
  QKT_RETURN_OK;
}

// Takes a ready path and a free shape name, so it skips the type tests and the file lookup of
// AttachPsnNode; the type of the parent is not tested either. The parent's reference is loaded
// when needed, as the new product is added to it.
HRESULT QKTPsnTreeUtil::AttachShapeRepNodeFromFile(const CATUnicodeString& usShapeName,
                                                   const CATUnicodeString& usPathToChildNodeDocument,
                                                   const CATUnicodeString& usPartNumber,
                                                   CATIProduct_var* pspIProductOnParentPsnNode,
                                                   CATIProduct_var* pspIProductOnNewPsnNode) {
  QKTDebugUtil debug("QKTPsnTreeUtil::AttachShapeRepNodeFromFile", 0);
  QKT_ASSERT(usPathToChildNodeDocument != "");
  QKT_ASSERT(pspIProductOnParentPsnNode != NULL);
  QKT_ASSERT(pspIProductOnNewPsnNode != NULL);
  QKT_CHECK_VAR(*pspIProductOnParentPsnNode);
  CATIProduct_var spIProductOnParentRefPsnNode;
  QKT_CHECK_HR(GetReferencePsnNode(*pspIProductOnParentPsnNode, &spIProductOnParentRefPsnNode, 1, 0),
               "GetReferencePsnNode");
  // The ancestors' documents are not marked and the session index is not told.
  return NewShapeRepProduct(usShapeName, usPathToChildNodeDocument, usPartNumber, spIProductOnParentRefPsnNode,
                            pspIProductOnParentPsnNode, pspIProductOnNewPsnNode);
}
