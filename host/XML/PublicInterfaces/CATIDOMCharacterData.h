// A node that holds character data: text, CDATA section or comment.
#ifndef CATIDOMCharacterData_h
#define CATIDOMCharacterData_h

#include "CATIDOMNode.h"

CATDeclareHandler(CATIDOMCharacterData, CATIDOMNode)

class CATIDOMCharacterData : public CATIDOMNode {
  CATDeclareInterface
 public:
  virtual HRESULT GetData(CATUnicodeString& oData) = 0;
  virtual HRESULT SetData(const CATUnicodeString& iData) = 0;
  virtual HRESULT AppendData(const CATUnicodeString& iData) = 0;
  // The length of the data in characters.
  virtual HRESULT GetLength(unsigned int& oLength) = 0;
};

#endif
