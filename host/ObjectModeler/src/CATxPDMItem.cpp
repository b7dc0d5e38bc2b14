// The xPDM item of documents and the session's refresh of an item from disk.
#include "CATIxPDMItem.h"

#include <unistd.h>

#include <string>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATOmbErrors.h"

const IID IID_CATIxPDMItem = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x20, 0x01}};
CATImplementInterface(CATIxPDMItem, CATBaseUnknown)

class CATxPDMItemOnDocument : public CATIxPDMItem {
  CATDeclareClass
 public:
  // No document pointer is stored: the extension asks for the object it extends, and the cast
  // gives null if that is not a CATDocument.
  CATDocument* GetDocument() override { return dynamic_cast<CATDocument*>(GetImpl()); }
};
CATImplementClass(CATxPDMItemOnDocument, DataExtension, CATBaseUnknown, CATDocument)
CATImplementTIE(CATIxPDMItem, CATxPDMItemOnDocument)

HRESULT CATxPDMSessionServices::RefreshItemInformation(CATIxPDMItem_var& ispItem, ItemRefresh& ioMode) {
  if (ioMode != ItemRefreshFromDisk)
    return CATOmbFail("CATObjectModeler.RefreshModeNotSupported_1041",
                      CATUnicodeString(std::to_string(static_cast<int>(ioMode))));
  // The handle is tested before it is followed, so an empty item and an item without a document
  // end in the same failure.
  CATDocument* pDocument = !ispItem ? nullptr : ispItem->GetDocument();
  if (!pDocument) return CATOmbFail("CATObjectModeler.NoItemDocument_1042");
  if (!pDocument->IsSaved()) return CATOmbFail("CATObjectModeler.NoFileName_1006", pDocument->DisplayName());
  const std::string path = pDocument->StorageName().ConvertToChar();
  const CATDocFileStamp stamp = CATDocFileStamp::Of(path);
  // This check comes before the setters, so a file that cannot be found leaves the document's
  // stamp and read-only flag as they were.
  if (!stamp.exists) return CATOmbFail("CATObjectModeler.CannotOpen_1002", pDocument->StorageName(), CATOmbSystemReason());
  pDocument->SetFileStamp(stamp);
  // access returns 0 when the process may write the file, so the flag is set or cleared to match
  // the disk.
  pDocument->SetReadOnly(::access(path.c_str(), W_OK) != 0 ? TRUE : FALSE);
  return CATResetDocumentBrokenLinks(pDocument);
}
