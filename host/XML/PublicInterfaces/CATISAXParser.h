// A SAX parser: reports the content of an XML file or input source to a document handler and
// its warnings and errors to an error handler. The same safety rules as the DOM builder hold:
// no network, no external DTD, no external entity.
#ifndef CATISAXParser_h
#define CATISAXParser_h

#include "CATBaseUnknown.h"
#include "CATISAXDocumentHandler.h"
#include "CATISAXErrorHandler.h"
#include "CATISAXInputSource.h"
#include "CATUnicodeString.h"

CATDeclareHandler(CATISAXParser, CATBaseUnknown)

class CATISAXParser : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual HRESULT SetDocumentHandler(const CATISAXDocumentHandler_var& iHandler) = 0;
  virtual HRESULT SetErrorHandler(const CATISAXErrorHandler_var& iHandler) = 0;
  // Parses the file at iPath. A malformed file gives FatalError to the error handler (when
  // set) and a failed result with a CATError naming file, line and message.
  virtual HRESULT Parse(const CATUnicodeString& iPath) = 0;
  virtual HRESULT Parse(const CATISAXInputSource_var& iSource) = 0;
};

#endif
