// Receives the content events of a SAX parse in document order. A failed result from any
// callback stops the parse, which then fails.
#ifndef CATISAXDocumentHandler_h
#define CATISAXDocumentHandler_h

#include "CATBaseUnknown.h"
#include "CATISAXAttributeList.h"
#include "CATISAXLocator.h"
#include "CATUnicodeString.h"

CATDeclareHandler(CATISAXDocumentHandler, CATBaseUnknown)

class CATISAXDocumentHandler : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // Character data (text and CDATA sections, plain text); the data of one element may come in
  // several pieces.
  virtual HRESULT Characters(const CATUnicodeString& iChars) = 0;
  virtual HRESULT EndDocument() = 0;
  virtual HRESULT EndElement(const CATUnicodeString& iName) = 0;
  virtual HRESULT IgnorableWhiteSpace(const CATUnicodeString& iChars) = 0;
  virtual HRESULT ProcessingInstruction(const CATUnicodeString& iTarget, const CATUnicodeString& iData) = 0;
  virtual HRESULT SetDocumentLocator(const CATISAXLocator_var& iLocator) = 0;
  virtual HRESULT StartDocument() = 0;
  virtual HRESULT StartElement(const CATUnicodeString& iName, const CATISAXAttributeList_var& iAttributes) = 0;
};

#endif
