// The attributes of a feature: their keys, type texts, qualities and values.
//
// On the objects of stand-in documents an attribute is a child element "SpecAttr" of the
// feature with "name", "type" (the type text: "Integer", "Real", "String", "Boolean", "Octet",
// "SpecObject", "Component", "External", or "List of " and the element type, as in
// "List of integer", "List of SpecObject", "List of Components", "List of External"), an
// optional "quality" ("in", "out", "neutral") and its value:
//   a single value in "value"; a list as child elements "Item", each with its "value";
//   a feature (SpecObject, Component) in "target": the name of a feature of the same document;
//   an external link in "document" (the file name of a document of the session, whose root
//   product, or else root object, it points to) and "binary" (its binary name, stored as text).
// Single values are read at index 0, list elements at indexes 1 to the list size.
#ifndef CATISpecAttrAccess_h
#define CATISpecAttrAccess_h

#include <vector>

#include "CATBaseUnknown.h"
#include "CATILinkableObject.h"
#include "CATISpecAttrKey.h"
#include "CATISpecObject.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATUnicodeString.h"

// The direction of an attribute in the feature's update.
enum CATAttrInOut { sp_NEUTRAL = 0, sp_IN = 1, sp_OUT = 2 };

// The binary name of an external link.
struct CATOctetSequence {
  std::vector<unsigned char> octets;
  unsigned long length() const { return static_cast<unsigned long>(octets.size()); }
};

CATDeclareHandler(CATISpecAttrAccess, CATBaseUnknown)

class CATISpecAttrAccess : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The keys of the feature's attributes (each answers CATISpecAttrKey), in their order.
  virtual HRESULT ListAttrKeys(CATListValCATBaseUnknown_var& oKeys) = 0;
  // The type text of the attribute, empty for a key of another feature.
  virtual CATUnicodeString GetTypeText(const CATISpecAttrKey_var& iKey) = 0;
  virtual CATAttrInOut GetQuality(const CATISpecAttrKey_var& iKey) = 0;
  // Values; 0, 0.0, an empty text or NULL_var where there is none.
  virtual int GetInteger(const CATISpecAttrKey_var& iKey, int iIndex = 0) = 0;
  virtual double GetDouble(const CATISpecAttrKey_var& iKey, int iIndex = 0) = 0;
  virtual CATUnicodeString GetString(const CATISpecAttrKey_var& iKey, int iIndex = 0) = 0;
  virtual CATISpecObject_var GetSpecObject(const CATISpecAttrKey_var& iKey, int iIndex = 0) = 0;
  virtual int GetListSize(const CATISpecAttrKey_var& iKey) = 0;
  // The object an external link points to, NULL_var when its document is not in the session.
  virtual CATILinkableObject_var GetExternalObject(const CATISpecAttrKey_var& iKey, int iIndex = 0) = 0;
  virtual HRESULT GetExternalBinaryName(const CATISpecAttrKey_var& iKey, int iIndex, CATOctetSequence& oName) = 0;
};

#endif
