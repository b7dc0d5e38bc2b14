// Marking and unmarking the selected bounding boxes.
#include "QKTMarkBndBoxCmd.h"

#include <new>

#include "CATCSO.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATISO.h"
#include "CATPathElement.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIBndBox.h"

extern "C" CATBaseUnknown* fctCreateQKTMarkBndBoxCmd(void*) {
  QKTMarkBndBoxCmd* pCmd = new (std::nothrow) QKTMarkBndBoxCmd();
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

extern "C" CATBaseUnknown* fctCreateQKTUnMarkBndBoxCmd(void*) {
  QKTUnMarkBndBoxCmd* pCmd = new (std::nothrow) QKTUnMarkBndBoxCmd();
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

namespace {
const unsigned char kMarkRemoveInvalidWindows = 0;
const unsigned char kMarkEmptyInfoList = 1;

// The box along the element's path, or the element itself when it is one.
QKTIBndBox_var BoxOf(CATBaseUnknown* pElement) {
  if (CATPathElement* pPath = dynamic_cast<CATPathElement*>(pElement)) {
    CATBaseUnknown* pFound = pPath->FindElement(IID_QKTIBndBox);
    QKTIBndBox_var spIBndBox(pFound);
    if (pFound) pFound->Release();
    return spIBndBox;
  }
  return QKTIBndBox_var(pElement);
}
// Asks the set to build the box's representation again, whatever element of the set stands for it;
// a box outside the set has nothing to redraw.
void UpdateBoxInSet(CATISO* pISO, const QKTIBndBox_var& spIBndBox) {
  for (int i = 0; i < pISO->GetSize(); ++i) {
    CATBaseUnknown* pElement = (*pISO)[i];
    if (QKTIBndBox_var(CATISO::ObjectOf(pElement)) == spIBndBox) (void)pISO->UpdateElement(pElement);
  }
}
}  // namespace

QKTSetBndBoxMarkCmd::QKTSetBndBoxMarkCmd(const char* iCommandName, unsigned char ibMark)
    : QKTCmd(iCommandName, kMarkRemoveInvalidWindows, kMarkEmptyInfoList), m_bMark(ibMark) {}

QKTSetBndBoxMarkCmd::~QKTSetBndBoxMarkCmd() {}

HRESULT QKTSetBndBoxMarkCmd::Execute() {
  QKTDebugUtil debug(m_bMark ? "QKTMarkBndBoxCmd::Execute" : "QKTUnMarkBndBoxCmd::Execute", 0);
  CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
  CATFrmWindow* pWindow = pLayout ? pLayout->GetCurrentWindow() : NULL;
  CATFrmEditor* pEditor = pWindow ? pWindow->GetEditor() : NULL;
  CATCSO* pCSO = pEditor ? pEditor->GetCSO() : NULL;
  if (pCSO) {
    CATISO* pISO = pEditor->GetISO();
    pCSO->InitElementList();
    while (CATBaseUnknown* pElement = pCSO->NextElement()) {
      QKTIBndBox_var spIBndBox = BoxOf(pElement);
      if (!spIBndBox) continue;
      (void)spIBndBox->SetMarked(m_bMark);  // a plain setter of the box
      // The box is shown again in the colour of its mark.
      if (pISO) UpdateBoxInSet(pISO, spIBndBox);
    }
  }
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}

QKTMarkBndBoxCmd::QKTMarkBndBoxCmd() : QKTSetBndBoxMarkCmd("QKTMarkBndBoxCmd", 1) {}

QKTUnMarkBndBoxCmd::QKTUnMarkBndBoxCmd() : QKTSetBndBoxMarkCmd("QKTUnMarkBndBoxCmd", 0) {}
