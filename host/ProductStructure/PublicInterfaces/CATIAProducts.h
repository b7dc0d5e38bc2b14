// The automation collection of the children of a reference product: adding instances of
// products in the session, of new or opened documents, new embedded products, and replacing a
// child by the root product of a file. Every product handed out is a new reference the caller
// releases; on failure the out pointer is null.
//
// Interface identifier: IID_CATIAProducts; handle: CATIAProducts_var.
#ifndef CATIAProducts_h
#define CATIAProducts_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

class CATIADocument;
class CATIAProduct;

CATDeclareHandler(CATIAProducts, CATBaseUnknown)

class CATIAProducts : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual HRESULT get_Count(long& oCount) = 0;
  // A new document of the type ("CATPart" or "CATProduct") whose root product carries the part
  // number, stored next to the reference's document under "<part number>.<type>" (not written
  // yet, marked changed), instantiated below the reference. Refused when a file or a session
  // document of that path exists.
  virtual HRESULT AddNewComponent(const CATUnicodeString& iDocumentType, const CATUnicodeString& iPartNumber,
                                  CATIAProduct*& oNewProduct) = 0;
  // A further instance of the product's reference (which lives in a document of its own).
  virtual HRESULT AddComponent(CATIAProduct* iProduct, CATIAProduct*& oNewProduct) = 0;
  // A new empty product (an embedded component) with the part number.
  virtual HRESULT AddNewProduct(const CATUnicodeString& iPartNumber, CATIAProduct*& oNewProduct) = 0;
  // An instance of the root product of a document of the session that has a file.
  virtual HRESULT AddExternalComponent(CATIADocument* iDocument, CATIAProduct*& oNewProduct) = 0;
  // Replaces the child by an instance of the root product of the file (opened when needed),
  // keeping its name and position; with iAllInstances every child of the same reference.
  virtual HRESULT ReplaceComponent(CATIAProduct* iOldComponent, const CATUnicodeString& iFilePath,
                                   CATBoolean iAllInstances, CATIAProduct*& oNewComponent) = 0;
};

#endif
