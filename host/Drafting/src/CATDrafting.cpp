// The drafting interfaces on drawing documents and the objects "Drawing" and "Sheet".
#include "CATDocument.h"
#include "CATIDftDocumentServices.h"
#include "CATIDrawing.h"
#include "CATOmbObject.h"

const IID IID_CATIDftDocumentServices = {0x3c0a7e14, 0x9b61, 0x4f4c, {0xc5, 0x05, 0x44, 0x46, 0x54, 0x00, 0x00, 0x01}};
const IID IID_CATIDrawing = {0x3c0a7e14, 0x9b61, 0x4f4c, {0xc5, 0x05, 0x44, 0x46, 0x54, 0x00, 0x00, 0x02}};
const IID IID_CATIDftSheet = {0x3c0a7e14, 0x9b61, 0x4f4c, {0xc5, 0x05, 0x44, 0x46, 0x54, 0x00, 0x00, 0x03}};

CATImplementInterface(CATIDftDocumentServices, CATBaseUnknown)
CATImplementInterface(CATIDrawing, CATBaseUnknown)
CATImplementInterface(CATIDftSheet, CATBaseUnknown)

namespace {
CATOmbObject* ObjOf(const CATBaseUnknown* iExtension) { return dynamic_cast<CATOmbObject*>(iExtension->GetImpl()); }
}  // namespace

class CATDftDocServices : public CATIDftDocumentServices {
  CATDeclareClass
 public:
  HRESULT GetDrawing(const IID& iIID, void** oDrawing) override {
    if (!oDrawing) return E_POINTER;
    *oDrawing = nullptr;
    CATDocument* doc = dynamic_cast<CATDocument*>(GetImpl());
    CATOmbObject* root = doc ? doc->GetRootObject() : nullptr;
    CATOmbObject* drawing = root ? root->GetFirstChildOfKind(CATOmbKinds::Drawing) : nullptr;
    if (!drawing) return E_FAIL;
    return drawing->QueryInterface(iIID, oDrawing);
  }
};
CATImplementClass(CATDftDocServices, DataExtension, CATBaseUnknown, CATDocument)
CATImplementTIE(CATIDftDocumentServices, CATDftDocServices)

class CATDftDrawing : public CATIDrawing {
  CATDeclareClass
 public:
  int GetSheetCount() override { return static_cast<int>(ObjOf(this)->GetChildrenOfKind(CATOmbKinds::Sheet).size()); }
  HRESULT GetSheets(CATListValCATBaseUnknown_var& oSheets) override {
    oSheets.RemoveAll();
    for (CATOmbObject* sheet : ObjOf(this)->GetChildrenOfKind(CATOmbKinds::Sheet))
      oSheets.Append(CATIDftSheet_var(static_cast<CATBaseUnknown*>(sheet)));
    return S_OK;
  }
  HRESULT AddSheet(const CATUnicodeString& iName, CATIDftSheet_var& oSheet) override {
    if (iName.IsNull() || Find(iName)) return E_FAIL;
    CATOmbObject* sheet = CATOmbObject::Create(CATOmbKinds::Sheet);
    sheet->SetAttribute("name", iName);
    ObjOf(this)->AppendChild(sheet);
    oSheet = static_cast<CATBaseUnknown*>(sheet);
    sheet->Release();
    return S_OK;
  }
  HRESULT RemoveSheet(const CATIDftSheet_var& iSheet) override {
    CATOmbObject* sheet = !!iSheet ? dynamic_cast<CATOmbObject*>(iSheet.Impl()) : nullptr;
    return sheet && sheet->GetParent() == ObjOf(this) && ObjOf(this)->RemoveChild(sheet) ? S_OK : E_FAIL;
  }

 private:
  CATOmbObject* Find(const CATUnicodeString& iName) {
    for (CATOmbObject* sheet : ObjOf(this)->GetChildrenOfKind(CATOmbKinds::Sheet))
      if (sheet->GetAttributeText("name") == iName) return sheet;
    return nullptr;
  }
};
CATImplementClass(CATDftDrawing, DataExtension, CATBaseUnknown, Drawing)
CATImplementTIE(CATIDrawing, CATDftDrawing)

class CATDftSheet : public CATIDftSheet {
  CATDeclareClass
 public:
  CATUnicodeString GetName() override { return ObjOf(this)->GetAttributeText("name"); }
  HRESULT SetName(const CATUnicodeString& iName) override {
    if (iName.IsNull()) return E_FAIL;
    ObjOf(this)->SetAttribute("name", iName);
    return S_OK;
  }
};
CATImplementClass(CATDftSheet, DataExtension, CATBaseUnknown, Sheet)
CATImplementTIE(CATIDftSheet, CATDftSheet)
