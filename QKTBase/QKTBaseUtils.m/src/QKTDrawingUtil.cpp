// Drawing parameters read from and written to CATIA drawings.
#include "QKTDrawingUtil.h"

#include <functional>
#include <vector>

#include "CATDocument.h"
#include "CATICkeParm.h"
#include "CATICkeParmFactory.h"
#include "CATIContainer.h"
#include "CATIDftDocumentServices.h"
#include "CATIDrawing.h"
#include "CATIParmPublisher.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTInfoUtil.h"
#include "QKTIPdmNode.h"
#include "QKTStringUtil.h"

namespace {

// Calls iVisit(position, parameter) for every text parameter of the drawing that stands for a
// requested name (the plain name looked up first, then "Drawing\" and the name); positions
// are 1-based in the list of names.
HRESULT VisitDrawingParameters(CATDocument* pDocument, const CATListValCATUnicodeString& ParamNames,
                               CATBaseUnknown_var* pspRootContainer,
                               const std::function<void(int, const CATICkeParm_var&)>& iVisit) {
  // The root container goes back to the caller through pspRootContainer, since
  // SetParameterToDrawing needs the same container afterwards to create what this visit did not
  // find.
  QKTDebugUtil debug("QKTDrawingUtil::VisitDrawingParameters", 0);
  QKT_CHECK_HR(QKTDocUtil::GetRootContainerFromDocumentPtr(pDocument, pspRootContainer),
               "QKTDocUtil::GetRootContainerFromDocumentPtr");
  // Neither this handle nor the factory below is used again here; they make a root container
  // lacking one of the two interfaces fail before any parameter is visited.
  CATIContainer_var spIContainer(*pspRootContainer);
  QKT_CHECK_VAR(spIContainer);
  CATICkeParmFactory_var spIParmFactory(*pspRootContainer);
  QKT_CHECK_VAR(spIParmFactory);

  CATIDftDocumentServices* pIDftDocServices = NULL;
  QKT_CHECK_HR(pDocument->QueryInterface(IID_CATIDftDocumentServices, reinterpret_cast<void**>(&pIDftDocServices)),
               "pDocument->QueryInterface(CATIDftDocumentServices)");
  QKT_ASSERT(pIDftDocServices != NULL);
  CATIDrawing* pIDrawing = NULL;
  const HRESULT hrDrawing = pIDftDocServices->GetDrawing(IID_CATIDrawing, reinterpret_cast<void**>(&pIDrawing));
  // Released before the result is checked, so that a failed GetDrawing does not leak the services
  // reference. The drawing pointer below is likewise released once the handle holds its own
  // reference, ahead of the check on that handle.
  pIDftDocServices->Release();
  QKT_CHECK_HR(hrDrawing, "pIDftDocServices->GetDrawing");
  QKT_ASSERT(pIDrawing != NULL);
  CATIParmPublisher_var spIParmPublisher(pIDrawing);
  pIDrawing->Release();
  QKT_CHECK_VAR(spIParmPublisher);

  // Runs parallel to ParamNames, so a hit in either list gives the same position: with the names A
  // and B, both "B" and "Drawing\B" lead to 2.
  CATListValCATUnicodeString PrefixedNames;
  for (int i = 1; i <= ParamNames.Size(); ++i) PrefixedNames.Append("Drawing\\" + ParamNames[i]);
  CATListValCATBaseUnknown_var Parms;
  spIParmPublisher->GetAllChildren("CATICkeParm", Parms);
  for (int i = 1; i <= Parms.Size(); ++i) {
    CATICkeParm_var spIParm(Parms[i]);
    if (!spIParm) continue;
    const CATUnicodeString usName = spIParm->Name();
    // Locate counts from 1 and answers 0 for a name that is not in the list.
    int iPos = ParamNames.Locate(usName);
    if (iPos == 0) iPos = PrefixedNames.Locate(usName);
    if (iPos == 0) continue;
    // Only text parameters with a value stand for a drawing attribute.
    if (spIParm->Type() != "String") continue;
    // One position can be visited more than once, for instance when the drawing holds both "B" and
    // "Drawing\B" as text parameters; visitors must cope with that.
    iVisit(iPos, spIParm);
  }
  QKT_RETURN_OK;
}

}  // namespace

// Both output lists run parallel to ParamNames. For the names A and B and a drawing that holds
// only "Drawing\B" with the text 5, the values become "" and "5" and the flags 0 and 1. The flags
// are what tells a missing parameter from one whose text is empty.
HRESULT QKTDrawingUtil::GetParameterFromDrawing(CATDocument* pDocument, const CATListValCATUnicodeString& ParamNames,
                                                CATListValCATUnicodeString* pvParamValue, CATRawCollint* pFoundFlags) {
  QKTDebugUtil debug("QKTDrawingUtil::GetParameterFromDrawing", 0);
  QKT_ASSERT(pDocument != NULL);
  QKT_ASSERT(pvParamValue != NULL);
  pvParamValue->RemoveAll();
  // Filled up front because the visitor replaces entries by position, which needs the entry to
  // exist; names it never meets keep the empty text.
  for (int i = 1; i <= ParamNames.Size(); ++i) pvParamValue->Append("");
  if (pFoundFlags) {
    pFoundFlags->RemoveAll();
    for (int i = 1; i <= ParamNames.Size(); ++i) pFoundFlags->Append(0);
  }
  CATBaseUnknown_var spRootContainer;
  QKT_CHECK_HR(VisitDrawingParameters(pDocument, ParamNames, &spRootContainer,
                                      [&](int iPos, const CATICkeParm_var& spIParm) {
                                        // If several parameters share a position, the one visited
                                        // last supplies the value.
                                        pvParamValue->Replace(iPos, spIParm->Show());
                                        if (pFoundFlags) pFoundFlags->Replace(iPos, 1);
                                      }),
               "VisitDrawingParameters");
  QKT_RETURN_OK;
}

// Works in two passes: the visit handles parameters already in the drawing, then the loop creates
// those not met. DrwAttrModification governs only the first pass, so missing parameters are
// created whatever its value.
HRESULT QKTDrawingUtil::SetParameterToDrawing(CATDocument* pDocument, const CATListValCATUnicodeString& ParamNames,
                                              const CATListValCATUnicodeString& ParamValues,
                                              QKTDrwAttrModification DrwAttrModification, unsigned char* pbChanged) {
  QKTDebugUtil debug("QKTDrawingUtil::SetParameterToDrawing", 0);
  QKT_ASSERT(pDocument != NULL);
  QKT_ASSERT(ParamNames.Size() == ParamValues.Size());
  // Collected locally and copied to pbChanged at the very end, so a call that fails on the way
  // leaves the caller's flag untouched.
  unsigned char bChanged = 0;
  // One entry more than there are names, because positions start at 1: three names need the
  // indexes 1 to 3, and entry 0 stays unused.
  std::vector<unsigned char> Found(ParamNames.Size() + 1, 0);
  CATBaseUnknown_var spRootContainer;
  QKT_CHECK_HR(
      VisitDrawingParameters(pDocument, ParamNames, &spRootContainer,
                             [&](int iPos, const CATICkeParm_var& spIParm) {
                               // Set before the values are compared, so a parameter that is equal,
                               // or is left alone by the chosen mode, still counts as present and
                               // is not created a second time.
                               Found[iPos] = 1;
                               const CATUnicodeString usCurrent = spIParm->Show();
                               const CATUnicodeString& usNew = ParamValues[iPos];
                               // Equal text is not written again, which keeps an unchanged drawing
                               // from being marked as changed.
                               if (usCurrent == usNew) return;
                               if (DrwAttrModification == QKT_DRW_ATTR_MODIF_CHANGE_EXISTING) {
                                 QKT_TRACE("QKTDrawingUtil::SetParameterToDrawing -> changing '" + spIParm->Name() +
                                           "' from '" + usCurrent + "' to '" + usNew + "'.");
                                 // A parameter that refuses the value does not stop the visit; it
                                 // just does not count as a change.
                                 if (SUCCEEDED(spIParm->Valuate(usNew))) bChanged = 1;
                               } else if (DrwAttrModification == QKT_DRW_ATTR_MODIF_ONLY_CREATE_NEW) {
                                 QKT_TRACE("QKTDrawingUtil::SetParameterToDrawing -> not changing '" + spIParm->Name() +
                                           "' from '" + usCurrent + "' to '" + usNew +
                                           "' because DrwAttrModification == QKT_DRW_ATTR_MODIF_ONLY_CREATE_NEW.");
                               } else {
                                 QKT_TRACE("QKTDrawingUtil::SetParameterToDrawing -> invalid value '" +
                                           QKTStringUtil::IntText(static_cast<int>(DrwAttrModification)) +
                                           "' for DrwAttrModification !");
                               }
                             }),
      "VisitDrawingParameters");

  // New parameters are published by the root container, which hands them to its drawing.
  CATICkeParmFactory_var spIParmFactory(spRootContainer);
  QKT_CHECK_VAR(spIParmFactory);
  CATIParmPublisher_var spIParmPublisherOnRootCont(spRootContainer);
  QKT_CHECK_VAR(spIParmPublisherOnRootCont);
  for (int i = 1; i <= ParamNames.Size(); ++i) {
    // A requested name held only by a parameter of another type was skipped by the visit, so it
    // counts as not found here and a text parameter is created for it.
    if (Found[i]) continue;
    // Created under the plain name, without the "Drawing\" prefix; the visit looks for both forms.
    CATICkeParm_var spIParm = spIParmFactory->CreateString(ParamNames[i], ParamValues[i]);
    QKT_CHECK_VAR(spIParm);
    spIParm->SetHidden(CATCke::False);
    QKT_CHECK_HR(spIParmPublisherOnRootCont->Append(spIParm), "spIParmPublisherOnRootCont->Append");
    QKT_TRACE("QKTDrawingUtil::SetParameterToDrawing -> created parameter '" + ParamNames[i] + "' with value '" +
              ParamValues[i] + "'.");
    bChanged = 1;
  }
  // Marked only after a real change: QKTDocUtil asks the user before it replaces a dirty document,
  // so a needless mark would cause a needless question.
  if (bChanged) pDocument->SetDirty(TRUE);
  if (pbChanged) *pbChanged = bChanged;
  QKT_RETURN_OK;
}

// Names and Values must come back equally long, as SetParameterToDrawing asserts. With both empty
// nothing is written or created, and pbChanged receives 0.
HRESULT QKTDrawingUtil::SetDrawingAttributesFromPdm(const QKTIPdmNode_var& spIPdmNode, CATDocument* pDrwDoc,
                                                    QKTDrwAttrModification DrwAttrModification,
                                                    unsigned char* pbChanged) {
  QKTDebugUtil debug("QKTDrawingUtil::SetDrawingAttributesFromPdm", 0);
  QKT_CHECK_VAR(spIPdmNode);
  QKT_ASSERT(pDrwDoc != NULL);
  CATListValCATUnicodeString Names, Values;
  QKT_CHECK_HR(QKTInfoUtil::GetDrawingAttrsFromPdm(spIPdmNode, &Names, &Values), "QKTInfoUtil::GetDrawingAttrsFromPdm");
  QKT_CHECK_HR(SetParameterToDrawing(pDrwDoc, Names, Values, DrwAttrModification, pbChanged), "SetParameterToDrawing");
  QKT_RETURN_OK;
}
