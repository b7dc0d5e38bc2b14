// A product of the product structure: a reference product (the root product of a CATProduct,
// CATPart, cgr or model document, or the reference of an embedded component) or an instance
// of a reference under a father reference.
//
// An instance names its reference's document by file; while that document is not loaded the
// instance has no reference product and answers its part number from what it recorded. An
// embedded component is an instance whose reference lives inside the father's document.
#ifndef CATIProduct_h
#define CATIProduct_h

#include "CATBaseUnknown.h"
#include "CATILinkableObject.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATUnicodeString.h"

CATDeclareHandler(CATIProduct, CATBaseUnknown)

class CATIProduct : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // S_OK for a reference product, E_FAIL for an instance.
  virtual HRESULT IsReference() = 0;
  // The reference: the product itself for a reference; for an instance its reference, or
  // NULL_var while the reference's document is not loaded.
  virtual CATIProduct_var GetReferenceProduct() = 0;
  // The reference product that holds an instance; NULL_var for a reference.
  virtual CATIProduct_var GetFatherProduct() = 0;

  // The instance in the context of a reference product: this instance when that reference
  // (or an instance of it) is its father's reference; NULL_var otherwise and for a reference.
  virtual CATIProduct_var FindInstance(const CATIProduct_var& iContext) = 0;

  // The part number of the reference (an unloaded instance's recorded one).
  virtual CATUnicodeString GetPartNumber() = 0;
  // Sets the part number of the reference (and records it on an instance).
  virtual HRESULT SetPartNumber(const CATUnicodeString& iPartNumber) = 0;
  // The name of an instance; E_FAIL for a reference.
  virtual HRESULT GetPrdInstanceName(CATUnicodeString& oName) = 0;
  virtual HRESULT SetPrdInstanceName(const CATUnicodeString& iName) = 0;

  // The instances under the product's reference (direct ones, or all levels: each child, then
  // everything below it), as the interface named; new lists the caller deletes.
  virtual int GetChildrenCount() = 0;
  virtual CATListValCATBaseUnknown_var* GetChildren(const char* iInterfaceName = "CATIProduct") = 0;
  virtual CATListValCATBaseUnknown_var* GetAllChildren(const char* iInterfaceName = "CATIProduct") = 0;
  // A new instance of a reference product of another document under this reference; its
  // name is the part number followed by "." and the next free number.
  virtual CATIProduct_var AddProduct(const CATIProduct_var& iReference) = 0;
  // A new embedded component (an instance with a reference inside this document).
  virtual CATIProduct_var AddProduct(const CATUnicodeString& iPartNumber) = 0;
  // Removes an instance held by this reference.
  virtual HRESULT RemoveProduct(const CATIProduct_var& iInstance) = 0;

  // Shape representations of the reference (for an embedded component or an instance whose
  // reference is not loaded: of the instance itself). oAnswer 1 when one of that name exists.
  virtual HRESULT IsAssociatedToShape(const CATUnicodeString& iShapeName, int* oAnswer, int iLoaded = 1) = 0;
  // The representation (its CATILinkableObject gives the document of its file when that is
  // loaded); ioType receives 0 for a CATPart file, 1 for cgr, 2 for model, 3 otherwise. With
  // iLoad an instance whose reference is not loaded first opens the reference's document.
  virtual HRESULT GetShapeRep(CATILinkableObject_var& oRep, const CATUnicodeString& iShapeName, int* ioType,
                              int iLoad = 1, int iMode = 0) = 0;
  // Adds or replaces a representation pointing at a file.
  virtual HRESULT AddShapeRep(const CATUnicodeString& iFilePath, const CATUnicodeString& iShapeName) = 0;
  // The show state of a product is its visualization properties' (CATIVisProperties, show
  // attribute): an instance is shown or hidden, a reference is always shown.
};

#endif
