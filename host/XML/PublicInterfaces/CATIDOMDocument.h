// A DOM document: the root of a tree and the factory of its nodes.
//
// The document owns all its nodes; it lives as long as a handle holds it or any of its nodes.
// Nodes created here belong to the document but are in no tree until they are appended.
#ifndef CATIDOMDocument_h
#define CATIDOMDocument_h

#include "CATIDOMNode.h"

class CATIDOMElement_var;
class CATIDOMText_var;
class CATIDOMCDATASection_var;

CATDeclareHandler(CATIDOMDocument, CATIDOMNode)

class CATIDOMDocument : public CATIDOMNode {
  CATDeclareInterface
 public:
  // The document element; a null handle (and S_OK) when the document has none yet.
  virtual HRESULT GetDocumentElement(CATIDOMElement_var& oElement) = 0;
  // A new element; fails when iTagName is no XML name.
  virtual HRESULT CreateElement(const CATUnicodeString& iTagName, CATIDOMElement_var& oElement) = 0;
  virtual HRESULT CreateTextNode(const CATUnicodeString& iData, CATIDOMText_var& oText) = 0;
  virtual HRESULT CreateCDATASection(const CATUnicodeString& iData, CATIDOMCDATASection_var& oSection) = 0;
  // Every element of the document with that tag name (the document element included), in
  // document order; "*" matches every element.
  virtual HRESULT GetElementsByTagName(const CATUnicodeString& iName, CATIDOMNodeList_var& oElements) = 0;
};

#endif
