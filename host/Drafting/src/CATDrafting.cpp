// The drafting interfaces on drawing documents and the objects "Drawing" and "Sheet", and the
// exports of drawing documents.
#include <algorithm>
#include <string>
#include <vector>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATError.h"
#include "CATIAlias.h"
#include "CATIDftDocumentServices.h"
#include "CATIDrawing.h"
#include "CATLib.h"
#include "CATOmbObject.h"

// The three identifiers differ only in their last byte. Each must stay unique, since
// QueryInterface tells interfaces apart by this value alone.
const IID IID_CATIDftDocumentServices = {0x3c0a7e14, 0x9b61, 0x4f4c, {0xc5, 0x05, 0x44, 0x46, 0x54, 0x00, 0x00, 0x01}};
const IID IID_CATIDrawing = {0x3c0a7e14, 0x9b61, 0x4f4c, {0xc5, 0x05, 0x44, 0x46, 0x54, 0x00, 0x00, 0x02}};
const IID IID_CATIDftSheet = {0x3c0a7e14, 0x9b61, 0x4f4c, {0xc5, 0x05, 0x44, 0x46, 0x54, 0x00, 0x00, 0x03}};

CATImplementInterface(CATIDftDocumentServices, CATBaseUnknown)
CATImplementInterface(CATIDrawing, CATBaseUnknown)
CATImplementInterface(CATIDftSheet, CATBaseUnknown)

namespace {
// Gives the object that an extension is attached to. The methods below use the result without a
// null check, so the extensions calling this must be attached to objects that are CATOmbObject.
CATOmbObject* ObjOf(const CATBaseUnknown* iExtension) { return dynamic_cast<CATOmbObject*>(iExtension->GetImpl()); }
}  // namespace

// Attached to CATDocument, so documents of other types answer this interface too. Whether there is
// a drawing is decided in GetDrawing, by looking for a child of kind Drawing under the root
// object.
class CATDftDocServices : public CATIDftDocumentServices {
  CATDeclareClass
 public:
  HRESULT GetDrawing(const IID& iIID, void** oDrawing) override {
    // The output is cleared right after this check, so each later failure leaves the caller with
    // null and not with an old pointer.
    if (!oDrawing) return E_POINTER;
    *oDrawing = nullptr;
    CATDocument* doc = dynamic_cast<CATDocument*>(GetImpl());
    CATOmbObject* root = doc ? doc->GetRootObject() : nullptr;
    CATOmbObject* drawing = root ? root->GetFirstChildOfKind(CATOmbKinds::Drawing) : nullptr;
    if (!drawing) return E_FAIL;
    // QueryInterface adds the reference the caller has to release. It also supplies the error when
    // the drawing does not answer iIID.
    return drawing->QueryInterface(iIID, oDrawing);
  }
};
CATImplementClass(CATDftDocServices, DataExtension, CATBaseUnknown, CATDocument)
CATImplementTIE(CATIDftDocumentServices, CATDftDocServices)

class CATDftDrawing : public CATIDrawing {
  CATDeclareClass
 public:
  // Counts children of kind Sheet only; whatever else the drawing holds does not change the
  // number.
  int GetSheetCount() override { return static_cast<int>(ObjOf(this)->GetChildrenOfKind(CATOmbKinds::Sheet).size()); }
  HRESULT GetSheets(CATListValCATBaseUnknown_var& oSheets) override {
    oSheets.RemoveAll();
    for (CATOmbObject* sheet : ObjOf(this)->GetChildrenOfKind(CATOmbKinds::Sheet))
      oSheets.Append(CATIDftSheet_var(static_cast<CATBaseUnknown*>(sheet)));
    return S_OK;
  }
  HRESULT AddSheet(const CATUnicodeString& iName, CATIDftSheet_var& oSheet) override {
    // Names are compared exactly, and the check comes before anything is created, so a refused
    // call leaves the drawing and oSheet untouched.
    if (iName.IsNull() || Find(iName)) return E_FAIL;
    CATOmbObject* sheet = CATOmbObject::Create(CATOmbKinds::Sheet);
    sheet->SetAttribute("name", iName);
    ObjOf(this)->AppendChild(sheet);
    // The handle is set before the creation reference is released. After that the sheet is held by
    // the drawing and by the caller's handle.
    oSheet = static_cast<CATBaseUnknown*>(sheet);
    sheet->Release();
    return S_OK;
  }
  HRESULT RemoveSheet(const CATIDftSheet_var& iSheet) override {
    CATOmbObject* sheet = !!iSheet ? dynamic_cast<CATOmbObject*>(iSheet.Impl()) : nullptr;
    // The parent test refuses a sheet of another drawing and one already removed, whose handle the
    // caller may still hold.
    if (!sheet || sheet->GetParent() != ObjOf(this)) return E_FAIL;
    // Must come before RemoveChild: m_current holds no reference, and the removal may end the
    // sheet's life.
    if (m_current == sheet) m_current = nullptr;  // the first sheet is current again
    return ObjOf(this)->RemoveChild(sheet) ? S_OK : E_FAIL;
  }
  CATIDftSheet_var GetCurrentSheet() override {
    const std::vector<CATOmbObject*> sheets = ObjOf(this)->GetChildrenOfKind(CATOmbKinds::Sheet);
    CATOmbObject* current = m_current;
    // The remembered pointer is only compared with the sheets now in the drawing and is used only
    // when found among them. A sheet that left by another way than RemoveSheet thus falls back to
    // the first sheet, and a drawing without sheets gives a null handle.
    if (!current || std::find(sheets.begin(), sheets.end(), current) == sheets.end())
      current = sheets.empty() ? nullptr : sheets.front();
    return current ? CATIDftSheet_var(static_cast<CATBaseUnknown*>(current)) : CATIDftSheet_var();
  }
  HRESULT SetCurrentSheet(const CATIDftSheet_var& iSheet) override {
    CATOmbObject* sheet = !!iSheet ? dynamic_cast<CATOmbObject*>(iSheet.Impl()) : nullptr;
    // A refused sheet leaves the current one as it was.
    if (!sheet || sheet->GetParent() != ObjOf(this)) return E_FAIL;
    m_current = sheet;
    return S_OK;
  }

 private:
  // The sheet made current (not counted: a sheet lives as long as the drawing holds it, and one
  // that left the drawing is never handed out).
  CATOmbObject* m_current = nullptr;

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

// A sheet's alias is its name.
class CATDftSheetAlias : public CATIAlias {
  CATDeclareClass
 public:
  CATUnicodeString GetAlias() override { return ObjOf(this)->GetAttributeText("name"); }
  void SetAlias(const CATUnicodeString& iName) override {
    // The interface returns nothing here, so a null name is ignored and the sheet keeps its name.
    // Alias and name are the same attribute, so a change through either shows in both.
    if (!iName.IsNull()) ObjOf(this)->SetAttribute("name", iName);
  }
};
CATImplementClass(CATDftSheetAlias, DataExtension, CATBaseUnknown, Sheet)
CATImplementTIE(CATIAlias, CATDftSheetAlias)

// ---- Exports ---------------------------------------------------------------------------------

namespace {

// Wraps a message id of the "CATDrafting" catalog and its parameters in an error and returns the
// HRESULT it is attached to, so callers can pass the result straight on.
HRESULT DraftingFailure(const char* iMsgId, const std::vector<CATUnicodeString>& iParams) {
  CATError* pError = new CATError(iMsgId, "CATDrafting");
  pError->SetNLSParameters(iParams);
  return CATError::GetReturn(2, pError, nullptr, __FILE__, __LINE__);
}

// A sheet name can become part of a file name: not empty, no separator, no control character.
bool FitsAFileName(const std::string& iName) {
  if (iName.empty()) return false;
  // The bytes are read as unsigned, otherwise those of non-ASCII characters could be negative and
  // count as control characters. Dots are accepted: "Sheet.1" passes, while "../x" fails on its
  // slash.
  for (unsigned char c : iName)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
  return true;
}

HRESULT WritePlaceholder(const std::string& iPath, const CATUnicodeString& iFormat, CATDocument& iDocument,
                         const std::string& iSheet) {
  // The text carries the sheet's name as it is, even where the file name had its dots replaced.
  const std::string text = "QKT stand-in " + iFormat.StdString() + " of " + iDocument.DisplayName().StdString() +
                           " sheet " + iSheet + "\n";
  if (CATWriteFileSafely(iPath.c_str(), text.data(), text.size()) != CATLibSuccess)
    return DraftingFailure("CATDrafting.ExportNotWritten_1002", {CATUnicodeString(iPath.c_str())});
  return S_OK;
}

// Checks run from cheap to specific before the first write: the format, the presence of a drawing,
// then the name of each sheet. Only afterwards is it decided whether one file or several are
// written.
HRESULT ExportDrawing(CATDocument& iDocument, const CATUnicodeString& iPath, const CATUnicodeString& iFormat) {
  if (iFormat != "cgm" && iFormat != "pdf") return DraftingFailure("CATDrafting.UnknownFormat_1003", {iFormat});
  CATIDftDocumentServices_var services(&iDocument);
  CATIDrawing* pDrawing = nullptr;
  if (!services || FAILED(services->GetDrawing(IID_CATIDrawing, reinterpret_cast<void**>(&pDrawing))) || !pDrawing)
    return DraftingFailure("CATDrafting.NoDrawing_1004", {iDocument.DisplayName()});
  CATIDrawing_var drawing(pDrawing);
  // The handle now holds its own reference, so the one from GetDrawing is given back at once and
  // the returns below need no cleanup.
  pDrawing->Release();
  CATListValCATBaseUnknown_var sheets;
  (void)drawing->GetSheets(sheets);  // always answers
  std::vector<std::string> names;
  // This list counts from 1. The names are collected in sheet order, which is also the order of
  // writing.
  for (int i = 1; i <= sheets.Size(); ++i) {
    CATIDftSheet_var sheet(sheets[i]);
    const std::string name = !!sheet ? sheet->GetName().StdString() : std::string();
    // The names of all sheets are checked, also for "cgm", where just the current one is written.
    // Testing them inside the writing loop instead would leave the files of earlier sheets behind
    // when a later name is refused.
    if (!FitsAFileName(name)) return DraftingFailure("CATDrafting.SheetNameNotAFileName_1001", {CATUnicodeString(name.c_str())});
    names.push_back(name);
  }
  const std::string path = iPath.StdString();
  // The size test also covers a drawing without sheets. GetCurrentSheet then gives null, and "-"
  // takes the place of the sheet's name.
  if (iFormat == "cgm" || names.size() <= 1) {
    CATIDftSheet_var current = drawing->GetCurrentSheet();
    return WritePlaceholder(path, iFormat, iDocument, !!current ? current->GetName().StdString() : std::string("-"));
  }
  // One file per sheet beside the target, named after it.
  std::string stem = path;
  // Only a lower-case ".pdf" is cut: "D100.pdf" gives the stem "D100", and a path with another
  // ending is kept whole. The size test keeps a path that is nothing but ".pdf" from becoming
  // empty.
  if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".pdf") == 0) stem.erase(stem.size() - 4);
  for (const std::string& name : names) {
    // Works on a copy, because the text still needs the original: with the stem "D100", the sheet
    // "Sheet.1" goes to "D100_Sheet_1.pdf" and is called "Sheet.1" inside.
    std::string part = name;
    for (char& c : part)
      if (c == '.') c = '_';
    const HRESULT hr = WritePlaceholder(stem + "_" + part + ".pdf", iFormat, iDocument, name);
    // Stops at the first file that cannot be written; those written before it remain.
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// The registration runs when the statics of this module are initialised, and the comma expression
// only serves to give the constant a value. From then on SaveAs with a format can reach
// ExportDrawing for documents of type "CATDrawing".
const bool s_bDrawingExporter = (CATRegisterDocumentExporter("CATDrawing", &ExportDrawing), true);

}  // namespace
