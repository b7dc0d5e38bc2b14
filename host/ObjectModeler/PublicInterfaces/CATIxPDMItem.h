// The xPDM view of a document: an item whose information the session can refresh from what is
// on disk. Every document of the session offers it.
//
// CATxPDMSessionServices::RefreshItemInformation with the mode ItemRefreshFromDisk (2) reads
// again what the session knows of the item's document from its file: the file's stamp (the
// document no longer counts as changed on disk), its read-only state (a file the process may
// not write makes the document read-only, else it is writable), and its links: a link whose
// file is missing is pointed at the file of the same name in the document's folder when there
// is one (CATResetDocumentBrokenLinks). S_OK, S_FALSE when a link stays broken. It fails, with
// an error of the object modeler attached, for another mode, a null item, a document that has
// no file yet or whose file is gone. What a PDM-connected host does beyond that has no
// counterpart here.
#ifndef CATIxPDMItem_h
#define CATIxPDMItem_h

#include "CATBaseUnknown.h"

class CATDocument;

CATDeclareHandler(CATIxPDMItem, CATBaseUnknown)

class CATIxPDMItem : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The document of the item (borrowed).
  virtual CATDocument* GetDocument() = 0;
};

class CATxPDMSessionServices {
 public:
  enum ItemRefresh { ItemRefreshNone = 0, ItemRefreshFromSession = 1, ItemRefreshFromDisk = 2 };
  static HRESULT RefreshItemInformation(CATIxPDMItem_var& ispItem, ItemRefresh& ioMode);
};

#endif
