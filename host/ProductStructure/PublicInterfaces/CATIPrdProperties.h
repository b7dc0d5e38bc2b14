// The standard and user-defined properties of a product. The reference properties
// (nomenclature, definition, revision, reference description, user properties) live on the
// reference: an instance reads and writes its reference's (E_FAIL while it is not loaded). The
// instance description belongs to an instance.
#ifndef CATIPrdProperties_h
#define CATIPrdProperties_h

#include "CATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"

CATDeclareHandler(CATIPrdProperties, CATBaseUnknown)

class CATIPrdProperties : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual HRESULT GetNomenclature(CATUnicodeString& oValue) = 0;
  virtual HRESULT SetNomenclature(const CATUnicodeString& iValue) = 0;
  virtual HRESULT GetDefinition(CATUnicodeString& oValue) = 0;
  virtual HRESULT SetDefinition(const CATUnicodeString& iValue) = 0;
  virtual HRESULT GetRevision(CATUnicodeString& oValue) = 0;
  virtual HRESULT SetRevision(const CATUnicodeString& iValue) = 0;
  virtual HRESULT GetDescriptionRef(CATUnicodeString& oValue) = 0;
  virtual HRESULT SetDescriptionRef(const CATUnicodeString& iValue) = 0;
  // Of an instance; E_FAIL for a reference.
  virtual HRESULT GetDescriptionInst(CATUnicodeString& oValue) = 0;
  virtual HRESULT SetDescriptionInst(const CATUnicodeString& iValue) = 0;

  // User-defined properties in their order (parallel lists, replaced).
  virtual HRESULT GetUserProperties(CATListValCATUnicodeString& oNames, CATListValCATUnicodeString& oValues) = 0;
  // Sets a user property, adding it at the end when the reference has none of that name.
  virtual HRESULT SetUserProperty(const CATUnicodeString& iName, const CATUnicodeString& iValue) = 0;
  // E_FAIL when there is none of that name.
  virtual HRESULT GetUserProperty(const CATUnicodeString& iName, CATUnicodeString& oValue) = 0;
  virtual HRESULT RemoveUserProperty(const CATUnicodeString& iName) = 0;
};

#endif
