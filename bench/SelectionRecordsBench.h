// The selection half of the information-list benchmark: the records of the selection services
// over n selected rep nodes in the current window, half of them showing a PDM node that another
// selected rep node shows too (duplicates that join that node's record). Included once, by the
// benchmark's main source; the rep nodes and PDM nodes are doubles, the window a product
// document's window of the host whose current set holds the rep nodes' paths.
#ifndef SelectionRecordsBench_h
#define SelectionRecordsBench_h

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "CATCSO.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATPathElement.h"
#include "CATSession.h"
#include "QKTSelectedNodeInfo.h"
#include "QKTUserInterfaceUtil.h"
#include "TSTInterfaceStubs.h"

class TSTBenchSelPdm : public CATBaseUnknown {
  CATDeclareClass
};
CATImplementClass(TSTBenchSelPdm, Implementation, CATBaseUnknown, CATNull)
class TSTBenchSelPdmNode : public TSTStubPdmNode {
  CATDeclareClass
};
CATImplementClass(TSTBenchSelPdmNode, DataExtension, CATBaseUnknown, TSTBenchSelPdm)
CATImplementTIE(QKTIPdmNode, TSTBenchSelPdmNode)

class TSTBenchSelRep : public CATBaseUnknown {
  CATDeclareClass
 public:
  CATBaseUnknown_var pdm;
};
CATImplementClass(TSTBenchSelRep, Implementation, CATBaseUnknown, CATNull)
class TSTBenchSelRepNode : public TSTStubRepNode {
  CATDeclareClass
 public:
  HRESULT GetPdmNode(QKTIPdmNode_var* pspIPdmNode, unsigned char, unsigned char* pbFound) override {
    TSTBenchSelRep* self = static_cast<TSTBenchSelRep*>(GetImpl());
    if (pbFound) *pbFound = !!self->pdm;
    *pspIPdmNode = self->pdm;
    return !self->pdm ? E_FAIL : S_OK;
  }
  HRESULT RepresentsPdmObjNode(unsigned char* pbRepresentsPdmObjNode) override {
    *pbRepresentsPdmObjNode = TRUE;
    return S_OK;
  }
};
CATImplementClass(TSTBenchSelRepNode, DataExtension, CATBaseUnknown, TSTBenchSelRep)
CATImplementTIE(QKTIRepNode, TSTBenchSelRepNode)

namespace selbench {

// The current window: a new product document's window (the application frame must exist).
inline CATFrmWindow* OpenWindow() {
  CATDocument* pDoc = nullptr;
  if (FAILED(CATDocumentServices::New("Product", pDoc)) || !pDoc) return nullptr;
  CATFrmEditor* pEditor = CATFrmEditor::GetEditorOf(pDoc);
  return pEditor ? pEditor->CreateDefaultWindow() : nullptr;
}

// Selects n rep nodes below one root; rep nodes 2k-1 and 2k show the same PDM node.
inline void Select(CATFrmWindow* iWindow, int n, std::vector<CATBaseUnknown_var>* oKeep) {
  CATCSO* pCSO = iWindow->GetEditor()->GetCSO();
  pCSO->Empty();
  oKeep->clear();
  TSTBenchSelRep* pRoot = new TSTBenchSelRep();
  oKeep->push_back(CATBaseUnknown_var(pRoot));
  pRoot->Release();
  CATBaseUnknown_var spPdm;
  for (int i = 0; i < n; ++i) {
    if (i % 2 == 0) {
      TSTBenchSelPdm* pPdm = new TSTBenchSelPdm();
      spPdm = pPdm;
      pPdm->Release();
    }
    TSTBenchSelRep* pRep = new TSTBenchSelRep();
    pRep->pdm = spPdm;
    oKeep->push_back(CATBaseUnknown_var(pRep));
    CATPathElement* pPath = new CATPathElement(pRoot);
    pPath->AddChildElement(pRep);
    pRep->Release();
    pCSO->AddElement(pPath);
    pPath->Release();
  }
}

// The best seconds per selected node of the records over n nodes; false when the records are
// not n/2 records of two rep nodes each.
inline bool Run(CATFrmWindow* iWindow, int n, int iRepeats, double* opPerNode) {
  std::vector<CATBaseUnknown_var> keep;
  Select(iWindow, n, &keep);
  double best = 1e30;
  for (int r = 0; r < iRepeats; ++r) {
    CATListValQKTSelectedNodeInfo Records;
    const auto start = std::chrono::steady_clock::now();
    const HRESULT hr = QKTUserInterfaceUtil::GetSelectedNodes(&Records, FALSE);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (FAILED(hr) || Records.Size() != n / 2) return false;
    CATListValCATBaseUnknown_var Reps;
    unsigned char bQkt = FALSE;
    if (FAILED(Records[1].WasSelectedInQktWindow(&bQkt, NULL, &Reps)) || !bQkt || Reps.Size() != 2) return false;
    best = std::min(best, seconds);
  }
  iWindow->GetEditor()->GetCSO()->Empty();
  *opPerNode = best / n;
  return true;
}

}  // namespace selbench

#endif
