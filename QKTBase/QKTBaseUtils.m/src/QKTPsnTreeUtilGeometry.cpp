// Geometric readings of a product for the update of the PDM: its inertia data and its model
// box compared with the box the PDM holds (see QKTPsnTreeUtil.h).
#include <string>
#include <vector>

#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATIInertia.h"
#include "CATIProduct.h"
#include "CATMathBox.h"
#include "QKTChangedCatiaPropertiesInfo.h"
#include "QKTDocUtil.h"
#include "QKTFileUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTInfoUtil.h"
#include "QKTVisUtil.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTPsnTreeUtil.h"
#include "QKTTraceUtil.h"

HRESULT QKTPsnTreeUtil::GetInertiaInformation(const CATIProduct_var& spIProduct, double* pMass, double* pVolume,
                                              double* pDensity, double* pArea) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetInertiaInformation", 0);
  QKT_CHECK_VAR(spIProduct);
  CATIInertia_var spIInertia(spIProduct);
  QKT_CHECK_VAR(spIInertia);
  double Mass = 0, Volume = 0, Density = 0, Area = 0;
  HRESULT hr = spIInertia->GetDensity(&Density);
  if (SUCCEEDED(hr)) hr = spIInertia->GetMass(&Mass);
  if (SUCCEEDED(hr)) hr = spIInertia->GetVolume(&Volume);
  if (SUCCEEDED(hr)) hr = spIInertia->GetArea(&Area);
  if (FAILED(hr)) {
    // Unreadable inertia data is passed on as zeros.
    CATError* pError = CATError::CATGetLastError(hr);
    QKT_TRACE("QKTPsnTreeUtil::GetInertiaInformation -> " + QKTTraceUtil::GetNodeString(spIProduct, 0) + ":'" +
              (pError ? pError->GetNLSMessage() : CATUnicodeString()) + "' !");
    Mass = Volume = Density = Area = 0;
  }
  if (pMass) *pMass = Mass;
  if (pVolume) *pVolume = Volume;
  if (pDensity) *pDensity = Density;
  if (pArea) *pArea = Area;
  QKT_RETURN_OK;
}

// ---- Bounding box ------------------------------------------------------------------------------

namespace {

// The number as the PDM stores bounding-box limits: scientific notation with sixteen digits
// after a decimal point; the host's number texts never depend on the process locale.
CATUnicodeString BoxLimitText(double iValue) {
  CATUnicodeString usText;
  usText.BuildFromNum(iValue, "%.16e");
  return usText;
}

}  // namespace

HRESULT QKTPsnTreeUtil::GetChangedBoundingBoxProperties(const CATIProduct_var& spIProduct,
                                                        QKTChangedCatiaPropertiesInfo* pBoundingBoxInfo,
                                                        unsigned char ibLoadReference) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetChangedBoundingBoxProperties", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pBoundingBoxInfo != NULL);

  // No CATIA-file node: nothing to compare with.
  QKTIPdmNode_var spIPdmNode;
  if (FAILED(GetPdmCatiaFileNode(spIProduct, &spIPdmNode)) || !spIPdmNode) QKT_RETURN_OK;
  QKTIPdmRelNode_var spIPdmRelNode(spIPdmNode);
  if (!!spIPdmRelNode) {
    QKTIPdmObjNode_var spIPdmObjNodeOnRight;
    QKT_CHECK_HR(spIPdmRelNode->GetRightObject(&spIPdmObjNodeOnRight), "spIPdmRelNode->GetRightObject");
    QKTIPdmNode_var spIPdmNodeOnRight(spIPdmObjNodeOnRight);
    QKT_CHECK_VAR(spIPdmNodeOnRight);
    spIPdmNode = spIPdmNodeOnRight;
  }
  QKT_CHECK_HR(pBoundingBoxInfo->SetPdmProdStrucNode(spIPdmNode), "pBoundingBoxInfo->SetPdmProdStrucNode");

  // The reference is fetched so that its shape is in the session when loading is asked; without
  // it there is no geometry to measure.
  CATIProduct_var spIProductOnReference;
  if (FAILED(GetReferencePsnNode(spIProduct, &spIProductOnReference, ibLoadReference, 0))) QKT_RETURN_OK;

  CATMathBox PdmBox;
  unsigned char bPdmBoxIsValid = 0;
  QKT_CHECK_HR(QKTInfoUtil::GetBoundingBoxFromPdm(spIPdmNode, &PdmBox, &bPdmBoxIsValid),
               "QKTInfoUtil::GetBoundingBoxFromPdm");

  // The window that measures: the current one when it shows a product or a part, else the first
  // window of the product's document.
  CATFrmLayout* pFrmLayout = CATFrmLayout::GetCurrentLayout();
  QKT_ASSERT(pFrmLayout != NULL);
  CATFrmWindow* pFrmWindow = pFrmLayout->GetCurrentWindow();
  QKT_ASSERT(pFrmWindow != NULL);
  CATUnicodeString usFileType;
  QKT_CHECK_HR(QKTFileUtil::GetFileType(pFrmWindow, &usFileType), "QKTFileUtil::GetFileType");
  CATFrmEditor* pFrmEditor = NULL;
  if (usFileType == "CATProduct" || usFileType == "CATPart") {
    pFrmEditor = pFrmWindow->GetEditor();
    QKT_ASSERT(pFrmEditor != NULL);
  } else {
    QKT_CHECK_HR(GetFrmEditorPtrFromPsnNode(spIProduct, &pFrmEditor), "QKTPsnTreeUtil::GetFrmEditorPtrFromPsnNode");
    QKT_CHECK_HR(QKTDocUtil::GetFirstWindowPtrOfEditor(pFrmEditor, &pFrmWindow),
                 "QKTDocUtil::GetFirstWindowPtrOfEditor");
  }

  CATMathBox ModelBox;
  if (FAILED(QKTVisUtil::GetModelBoundingBox(spIProduct, pFrmWindow, pFrmEditor, &ModelBox))) QKT_RETURN_FAIL;
  double Limits[6];
  if (ModelBox.IsEmpty() ||
      FAILED(ModelBox.GetLimits(Limits[0], Limits[1], Limits[2], Limits[3], Limits[4], Limits[5])))
    QKT_RETURN_OK;
  if (bPdmBoxIsValid) {
    unsigned char bEqual = 0;
    QKT_CHECK_HR(QKTInfoUtil::CompareBoundingBoxInfo(ModelBox, PdmBox, &bEqual), "QKTInfoUtil::CompareBoundingBoxInfo");
    if (bEqual) QKT_RETURN_OK;
  }

  CATUnicodeString Texts[6];
  for (int i = 0; i < 6; ++i) Texts[i] = BoxLimitText(Limits[i]);
  std::vector<CATUnicodeString> Names;
  QKT_CHECK_HR(QKTInfoUtil::GetBoundingBoxLimitNames(&Names), "QKTInfoUtil::GetBoundingBoxLimitNames");
  // A record refuses a pair without a name; the other limits are still recorded.
  for (int i = 0; i < 6; ++i) (void)pBoundingBoxInfo->AppendChangedCatiaProperty(Names[static_cast<size_t>(i)], Texts[i]);
  QKT_RETURN_OK;
}
