// The compass of an editor and the interfaces of a document's editing side.
#include "CATFrmEditor.h"
#include "CATI3DCompass.h"
#include "CATIDocumentEdit.h"

const IID IID_CATIDocumentEdit = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x0c, 0x01}};
const IID IID_CATI3DCompass = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x0c, 0x02}};
CATImplementInterface(CATIDocumentEdit, CATBaseUnknown)
CATImplementInterface(CATI3DCompass, CATBaseUnknown)

namespace {

class CATFrmCompass : public CATI3DCompass {
 public:
  HRESULT Hide() override {
    m_bHidden = true;
    return S_OK;
  }
  HRESULT Show() override {
    m_bHidden = false;
    return S_OK;
  }
  int IsHidden() override { return m_bHidden ? 1 : 0; }
  // Answers CATI3DCompass itself, with the added reference that the caller must release, and
  // leaves other interfaces to the base class.
  HRESULT QueryInterface(const IID& iIID, void** oPPV) override {
    if (oPPV && iIID == IID_CATI3DCompass) {
      AddRef();
      *oPPV = static_cast<CATI3DCompass*>(this);
      return S_OK;
    }
    return CATBaseUnknown::QueryInterface(iIID, oPPV);
  }

 private:
  bool m_bHidden = false;
};

}  // namespace

// The compass is made on first request and then kept, whatever the argument. The pointer is
// borrowed from m_spCompass, so a caller that keeps it past RemoveCompass needs its own reference.
CATBaseUnknown* CATFrmEditor::GetCompass(int) {
  if (m_bNoCompass) return nullptr;
  if (!m_spCompass) {
    CATFrmCompass* compass = new CATFrmCompass();
    m_spCompass = compass;
    compass->Release();  // the handle holds it
  }
  return m_spCompass;
}

void CATFrmEditor::RemoveCompass() {
  // Dropping the handle is not enough: without the flag, the next GetCompass would make a fresh
  // compass.
  m_bNoCompass = true;
  m_spCompass = NULL_var;
}
