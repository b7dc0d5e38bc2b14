// An ordered list of DOM nodes, indexed from 0.
#ifndef CATIDOMNodeList_h
#define CATIDOMNodeList_h

#include "CATIDOMNode.h"

CATDeclareHandler(CATIDOMNodeList, CATBaseUnknown)

class CATIDOMNodeList : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual HRESULT GetLength(unsigned int& oLength) = 0;
  // The node at iIndex (0 .. length - 1); E_INVALIDARG and a null handle outside.
  virtual HRESULT Item(unsigned int iIndex, CATIDOMNode_var& oNode) = 0;
};

#endif
