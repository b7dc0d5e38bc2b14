// Base class of SAX handler components. It answers CATISAXDocumentHandler and
// CATISAXErrorHandler by calling its own virtual functions of the same names, which do nothing
// and answer S_OK; a handler derives from it and overrides the callbacks it needs. Create it
// with new (one reference) and hand it to a parser through the interface handles.
#ifndef CATSAXHandlerBase_h
#define CATSAXHandlerBase_h

#include "CATBaseUnknown.h"
#include "CATISAXAttributeList.h"
#include "CATISAXLocator.h"
#include "CATUnicodeString.h"

class CATSAXHandlerBase : public CATBaseUnknown {
  CATDeclareClass
 public:
  CATSAXHandlerBase();
  ~CATSAXHandlerBase() override;
  HRESULT QueryInterface(const IID& iIID, void** oPPV) override;

  // Document handler callbacks.
  virtual HRESULT Characters(const CATUnicodeString& iChars);
  virtual HRESULT EndDocument();
  virtual HRESULT EndElement(const CATUnicodeString& iName);
  virtual HRESULT IgnorableWhiteSpace(const CATUnicodeString& iChars);
  virtual HRESULT ProcessingInstruction(const CATUnicodeString& iTarget, const CATUnicodeString& iData);
  virtual HRESULT SetDocumentLocator(const CATISAXLocator_var& iLocator);
  virtual HRESULT StartDocument();
  virtual HRESULT StartElement(const CATUnicodeString& iName, const CATISAXAttributeList_var& iAttributes);
  // Error handler callbacks.
  virtual HRESULT Warning(const CATUnicodeString& iMessage, const CATUnicodeString& iSystemId, int iLine, int iColumn);
  virtual HRESULT Error(const CATUnicodeString& iMessage, const CATUnicodeString& iSystemId, int iLine, int iColumn);
  virtual HRESULT FatalError(const CATUnicodeString& iMessage, const CATUnicodeString& iSystemId, int iLine,
                             int iColumn);

 private:
  CATSAXHandlerBase(const CATSAXHandlerBase&) = delete;
  CATSAXHandlerBase& operator=(const CATSAXHandlerBase&) = delete;
};

#endif
