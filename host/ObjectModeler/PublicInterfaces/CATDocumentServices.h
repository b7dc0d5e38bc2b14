// Creating, opening, saving and removing documents of the session, on real files.
//
// Document types for New: "CATProduct", "CATPart", "CATDrawing", "cgr", "model", "QKTDoc" or
// the aliases "Product", "Part", "Drawing" and "QKTDocument". A new document gets a root
// object and, for product-structure types, a root product with a new part number ("Product1",
// "Part1", ...); its display name is that part number with the type as extension.
//
// Open reads a stand-in file and, for a product, opens the documents its instances and shape
// representations name when their files exist (a missing file leaves the reference unloaded).
// Opening a file already in the session hands out the document there.
//
// Save writes the document to its file, SaveAs to another file (the document then lives
// there), SaveAsNew like SaveAs with a new identity. Files are written safely (temporary file,
// flush, rename). A read-only document is not saved; a SaveAs onto the file of another
// document of the session is refused; a failed SaveAs leaves the document as it was. The
// formats "cgm" and "pdf" write a derived file and leave the document where it is: the exporter
// registered for the document's type writes it (a drawing's, see CATIDrawing.h), else a
// placeholder file at the path.
//
// Failures carry a CATError of the catalog "CATObjectModeler".
#ifndef CATDocumentServices_h
#define CATDocumentServices_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

class CATDocument;

class CATDocumentServices {
 public:
  static HRESULT New(const CATUnicodeString& iType, CATDocument*& oDocument);
  static HRESULT OpenDocument(const CATUnicodeString& iPath, CATDocument*& oDocument, CATBoolean iReadOnly = FALSE);
  // Reads the file as OpenDocument does (its type from the file name, a stand-in document of that
  // type), without a document of the session: the part number of its root product, empty for a
  // document without one (a drawing). Fails as OpenDocument does.
  static HRESULT ReadRootPartNumber(const CATUnicodeString& iPath, CATUnicodeString& oPartNumber);
  static HRESULT Save(CATDocument& iDocument, CATBoolean iCheck = FALSE);
  static HRESULT SaveAs(CATDocument& iDocument, const CATUnicodeString& iPath, const CATUnicodeString& iFormat = "",
                        CATBoolean iCheck = FALSE);
  static HRESULT SaveAsNew(CATDocument& iDocument, const CATUnicodeString& iPath, CATBoolean iCheck = FALSE);
  // Removes the document from the session; refused (E_FAIL) while it is locked. iForce is
  // accepted for the host's signature and changes nothing.
  static HRESULT Remove(CATDocument& iDocument, CATBoolean iForce = FALSE);
  // The document whose storage name is iName, else the first whose display name is iName.
  static HRESULT GetDocumentInSession(const CATUnicodeString& iName, CATDocument*& oDocument);
  // The document type for a type name or alias of New, empty when unknown.
  static CATUnicodeString ResolveType(const CATUnicodeString& iType);
};

// Writes the derived file(s) of a document for an export to iPath in the format ("cgm", "pdf");
// a library registers the exporter of its document type when it is loaded.
typedef HRESULT (*CATDocumentExporter)(CATDocument& iDocument, const CATUnicodeString& iPath,
                                       const CATUnicodeString& iFormat);
void CATRegisterDocumentExporter(const char* iDocumentType, CATDocumentExporter iExporter);

// Brings what a document records of other documents up to date just before it is written to its
// own file (a stand-in file, not a derived one); a library registers one when it is loaded, and
// each registered runs, in the order registered, before every write.
typedef void (*CATDocumentWritePreparer)(CATDocument& iDocument);
void CATRegisterDocumentWritePreparer(CATDocumentWritePreparer iPreparer);

// Locks and unlocks a document against removal; unlocking a document that is not locked fails.
HRESULT CATLockDocument(CATDocument& iDocument);
HRESULT CATUnLockDocument(CATDocument& iDocument);

// Repairs the broken links of a document: a link or instance whose file does not exist is
// pointed at the file of the same name in the document's own folder when that exists.
// S_OK when nothing was broken or everything was repaired, S_FALSE when some link stays broken.
HRESULT CATResetDocumentBrokenLinks(CATDocument* iDocument);

#endif
