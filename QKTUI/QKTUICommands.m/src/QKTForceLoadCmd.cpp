// The force load of one product selected in a CATIA window.
#include "QKTForceLoadCmd.h"

#include <new>
#include <vector>

#include "CATError.h"
#include "CATIProduct.h"
#include "QKTBomType.h"
#include "QKTDebugUtil.h"
#include "QKTError.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTInfoUtil.h"
#include "QKTInformation.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTLoadManager.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTSelectedNodeInfo.h"
#include "QKTSyncUtil.h"
#include "QKTUserInterfaceUtil.h"

namespace {
const unsigned char kForceLoadKeepWindows = 0;
const unsigned char kForceLoadEmptyInfoList = 1;

// The father that holds the product, passing over fathers that are ignored or skipped.
HRESULT ForceLoadFather(const CATIProduct_var& ispIProduct, CATIProduct_var* pspIProductOnFather) {
  QKTIPsnNode_var spIPsnNodeOnReplacedProduct(ispIProduct);
  QKT_CHECK_VAR(spIPsnNodeOnReplacedProduct);
  QKT_CHECK_HR(spIPsnNodeOnReplacedProduct->GetFatherProduct(pspIProductOnFather, 1),
               "spIPsnNodeOnReplacedProduct->GetFatherProduct");
  CATIProduct_var& spIProductOnFather = *pspIProductOnFather;
  QKT_CHECK_VAR(spIProductOnFather);
  QKT_RETURN_OK;
}

// Whether the document of the product's reference holds changes that are not saved; a reference
// that is not loaded holds none.
HRESULT ReferenceHoldsUnsavedChanges(const CATIProduct_var& ispIProduct, unsigned char* pbUnsaved) {
  *pbUnsaved = 0;
  CATIProduct_var spIProductOnReference;
  if (FAILED(QKTPsnTreeUtil::GetReferencePsnNode(ispIProduct, &spIProductOnReference, 0, 0)) || !spIProductOnReference) {
    CATError::CATCleanLastError();  // nothing loaded: nothing to keep
    QKT_RETURN_OK;
  }
  QKTIPsnNode_var spIPsnNodeOnReference(spIProductOnReference);
  QKT_CHECK_VAR(spIPsnNodeOnReference);
  QKT_CHECK_HR(spIPsnNodeOnReference->DocumentIsDirty(pbUnsaved, NULL), "spIPsnNodeOnReference->DocumentIsDirty");
  QKT_RETURN_OK;
}

// The product as the user is told of it: by its file, else by its part number.
CATUnicodeString ProductName(const CATIProduct_var& ispIProduct, const CATUnicodeString& iusPartNumber) {
  CATUnicodeString usName;
  if (FAILED(QKTFileUtil::GetReferenceFileName(ispIProduct, &usName, NULL)) || usName == "") {
    CATError::CATCleanLastError();  // the product is named by its part number instead
    usName = iusPartNumber;
  }
  return usName;
}

// A product that this login does not know: the user is told which, rather than of an internal
// error or of nothing.
HRESULT UnknownProductError(const CATIProduct_var& ispIProduct, const CATUnicodeString& iusPartNumber) {
  QKTError* pUnknown = new QKTError("QKTListActionCmd.DocumentNotInSession_1662", "QKTUserMessages");
  pUnknown->SetNLSParameters(std::vector<CATUnicodeString>{ProductName(ispIProduct, iusPartNumber)});
  QKT_RETURN_ERROR(pUnknown);
}
}  // namespace

extern "C" CATBaseUnknown* fctCreateQKTForceLoadCmd(void*) {
  QKTForceLoadCmd* pCmd = new (std::nothrow) QKTForceLoadCmd();
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

QKTForceLoadCmd::QKTForceLoadCmd() : QKTCmd("QKTForceLoadCmd", kForceLoadKeepWindows, kForceLoadEmptyInfoList) {}

QKTForceLoadCmd::~QKTForceLoadCmd() {}

HRESULT QKTForceLoadCmd::Execute() {
  QKTDebugUtil debug("QKTForceLoadCmd::Execute", 0);
  QKTSelectedNodeInfo SelectedNodeInfo;
  QKT_CHECK_HR(QKTUserInterfaceUtil::GetSelectedNode(&SelectedNodeInfo), "QKTUserInterfaceUtil::GetSelectedNode");
  unsigned char bInCatiaWindow = 0;
  CATIProduct_var spIProduct;
  QKTIPdmObjNode_var spIPdmObjNodeOnFileObj;
  QKT_CHECK_HR(SelectedNodeInfo.WasSelectedInCatiaWindow(&bInCatiaWindow, &spIProduct, NULL, NULL, &spIPdmObjNodeOnFileObj),
               "SelectedNodeInfo.WasSelectedInCatiaWindow");
  if (!spIProduct) {
    RequestDelayedDestruction();
    QKT_RETURN_OK;
  }
  QKTPsnTreeUtil::SetDesignWorkMode(spIProduct);
  CATUnicodeString usPartNumber = spIProduct->GetPartNumber();
  // A part made in the PDM and brought in by a load has no file object yet: its values come
  // from the part alone.
  QKTIPdmNode_var spIPdmNodeOnFileObj(spIPdmObjNodeOnFileObj);
  CATUnicodeString usFileName;
  if (!!spIPdmNodeOnFileObj && FAILED(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNodeOnFileObj, &usFileName))) {
    CATError::CATCleanLastError();
    usFileName = "";
  }
  if (usPartNumber == "") {
    if (usFileName != "") {
      CATUnicodeString usExMapPath, usPath;
      QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMapPath), "QKTSchemaUtil::GetExMapPath");
      // The name comes from the server: the one checked join.
      QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(usExMapPath, usFileName, &usPath), "QKTFileUtil::MakePath");
      // Nothing is downloaded here: a file the exchange map does not hold is named to the user,
      // rather than failing in the replacement as an internal error.
      unsigned char bFileExists = 0;
      QKT_CHECK_HR(QKTFileUtil::FileExists(usPath, &bFileExists), "QKTFileUtil::FileExists");
      if (!bFileExists) {
        QKTError* pMissing = new QKTError("QKTForceLoadCmd.FileNotInExMap_1795", "QKTUserMessages");
        pMissing->SetNLSParameters(std::vector<CATUnicodeString>{usFileName});
        QKT_RETURN_ERROR(pMissing);
      }
      // A file that another program left under the name is not taken for the item's document.
      CATUnicodeString usNotTheItems;
      QKT_CHECK_HR(QKTFileUtil::CheckExMapFileIsItemsDocument(spIPdmNodeOnFileObj, usPath, &usNotTheItems),
                   "QKTFileUtil::CheckExMapFileIsItemsDocument");
      if (usNotTheItems != "")
        QKT_RETURN_ERROR(QKTFileUtil::NotTheItemsDocumentError("QKTForceLoadCmd.FileNotTheItemsDocument_1811",
                                                               spIPdmNodeOnFileObj, usFileName, usNotTheItems));
      CATIProduct_var spIProductOnFather;
      QKT_CHECK_HR(ForceLoadFather(spIProduct, &spIProductOnFather), "ForceLoadFather");
      QKT_CHECK_HR(QKTPsnTreeUtil::ReplaceProduct(spIProductOnFather, usPath, &spIProduct), "QKTPsnTreeUtil::ReplaceProduct");
      QKTPsnTreeUtil::SetDesignWorkMode(spIProduct);
    }
    usPartNumber = spIProduct->GetPartNumber();
  }
  if (usPartNumber == "") {
    // Without a file of the PDM there is nothing to bring the product in line with.
    if (usFileName == "") return UnknownProductError(spIProduct, usPartNumber);
    // The PDM's file has no part number either: no part or relation can give the product its
    // values, and the user is told so rather than left with nothing.
    QKTError* pUnnumbered = new QKTError("QKTForceLoadCmd.FileWithoutPartNumber_1803", "QKTUserMessages");
    pUnnumbered->SetNLSParameters(std::vector<CATUnicodeString>{usFileName});
    QKT_RETURN_ERROR(pUnnumbered);
  }
  QKTIPsnNode_var spIPsnNode(spIProduct);
  QKT_CHECK_VAR(spIPsnNode);
  QKTBomType BomType = QKT_BOM_TYPE_INVALID;
  QKT_CHECK_HR(spIPsnNode->GetPdmBomInfo(&BomType), "spIPsnNode->GetPdmBomInfo");
  QKTIPdmNode_var spIPdmNodeOnSource = spIPdmNodeOnFileObj;
  if (BomType != QKT_BOM_TYPE_NONBOM) {
    QKTIPdmRelNode_var spIPdmRelNodeOnPartToPartRelation;
    // The root product is no instance and has no father: no relation names it, and its values
    // are those of its part, found by its part number below.
    if (spIProduct->IsReference() != S_OK) {
      CATUnicodeString usInstanceName;
      QKT_CHECK_HR(spIProduct->GetPrdInstanceName(usInstanceName), "spIProductOnPsnNode->GetPrdInstanceName");
      CATIProduct_var spIProductOnFather;
      QKT_CHECK_HR(ForceLoadFather(spIProduct, &spIProductOnFather), "ForceLoadFather");
      if (FAILED(g_QKTLoadManager.GetPdmRelationForInstance(spIProductOnFather->GetPartNumber(), usInstanceName,
                                                            &spIPdmRelNodeOnPartToPartRelation)))
        CATError::CATCleanLastError();  // no relation recorded: the part of the part number below
    }
    QKTIPdmNode_var spIPdmNodeOnPart;
    if (!!spIPdmRelNodeOnPartToPartRelation) {
      QKTIPdmObjNode_var spIPdmObjNodeOnRight;
      QKT_CHECK_HR(spIPdmRelNodeOnPartToPartRelation->GetRightObject(&spIPdmObjNodeOnRight),
                   "spIPdmRelNodeOnPartToPartRelation->GetRightObject");
      spIPdmNodeOnPart = spIPdmObjNodeOnRight;
      QKT_CHECK_VAR(spIPdmNodeOnPart);
    } else if (FAILED(g_QKTLoadManager.GetPdmPartForPartNumber(usPartNumber, &spIPdmNodeOnPart))) {
      // An instance the load did not record (added since): the values of its part, which the
      // session knows by its part number, are the ones its relation would give.
      CATError::CATCleanLastError();
      spIPdmNodeOnPart = NULL_var;
    }
    spIPdmNodeOnSource = spIPdmNodeOnPart;
  }
  if (!spIPdmNodeOnSource) return UnknownProductError(spIProduct, usPartNumber);
  // Unsaved changes in the product's document (the user's) are not written over: the reference
  // properties keep them by their own rule, the user-defined properties are then left as they
  // are, and the user is told that none of the PDM values came in.
  unsigned char bUnsavedChanges = 0;
  QKT_CHECK_HR(ReferenceHoldsUnsavedChanges(spIProduct, &bUnsavedChanges), "ReferenceHoldsUnsavedChanges");
  QKT_CHECK_HR(QKTSyncUtil::SetReferenceProperties(spIPdmNodeOnSource, &spIProduct), "QKTSyncUtil::SetReferenceProperties");
  if (bUnsavedChanges) {
    QKTInformation* pKept = new QKTInformation("QKTForceLoadCmd.UnsavedChangesKept_1796", "QKTUserMessages");
    pKept->SetNLSParameters(std::vector<CATUnicodeString>{ProductName(spIProduct, usPartNumber)});
    QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pKept),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
  } else {
    QKT_CHECK_HR(QKTSyncUtil::SetUserDefinedProperties(spIPdmNodeOnSource, &spIProduct, NULL),
                 "QKTSyncUtil::SetUserDefinedProperties");
  }
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}
