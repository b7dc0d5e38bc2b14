// The attributes of an element, in document order, indexed from 0 and by name.
#ifndef CATIDOMNamedNodeMap_h
#define CATIDOMNamedNodeMap_h

#include "CATIDOMNode.h"

CATDeclareHandler(CATIDOMNamedNodeMap, CATBaseUnknown)

class CATIDOMNamedNodeMap : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual HRESULT GetLength(unsigned int& oLength) = 0;
  // The attribute node at iIndex; E_INVALIDARG and a null handle outside the map.
  virtual HRESULT Item(unsigned int iIndex, CATIDOMNode_var& oNode) = 0;
  // The attribute node of that name; a null handle (and S_OK) when there is none.
  virtual HRESULT GetNamedItem(const CATUnicodeString& iName, CATIDOMNode_var& oNode) = 0;
};

#endif
