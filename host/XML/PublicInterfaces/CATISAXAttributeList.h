// The attributes of an element start reported by the SAX parser, in document order.
#ifndef CATISAXAttributeList_h
#define CATISAXAttributeList_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

CATDeclareHandler(CATISAXAttributeList, CATBaseUnknown)

class CATISAXAttributeList : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual HRESULT GetLength(int& oLength) = 0;
  // Name and value at iIndex (0 .. length - 1); E_INVALIDARG outside.
  virtual HRESULT GetName(int iIndex, CATUnicodeString& oName) = 0;
  virtual HRESULT GetValue(int iIndex, CATUnicodeString& oValue) = 0;
  // The value of the attribute of that name; S_FALSE and the empty text when there is none.
  virtual HRESULT GetValue(const CATUnicodeString& iName, CATUnicodeString& oValue) = 0;
};

#endif
