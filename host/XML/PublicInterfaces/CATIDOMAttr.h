// An attribute of an element.
#ifndef CATIDOMAttr_h
#define CATIDOMAttr_h

#include "CATIDOMNode.h"

class CATIDOMElement_var;

CATDeclareHandler(CATIDOMAttr, CATIDOMNode)

class CATIDOMAttr : public CATIDOMNode {
  CATDeclareInterface
 public:
  virtual HRESULT GetName(CATUnicodeString& oName) = 0;
  virtual HRESULT GetValue(CATUnicodeString& oValue) = 0;
  virtual HRESULT SetValue(const CATUnicodeString& iValue) = 0;
  // The element that carries the attribute; a null handle once it was removed.
  virtual HRESULT GetOwnerElement(CATIDOMElement_var& oElement) = 0;
};

#endif
