// Receives the warnings and errors of a parse: where (system id, line and column, from 1) and
// the parser's message. Error is a recoverable error (the parse goes on), FatalError a
// well-formedness error (the parse fails).
#ifndef CATISAXErrorHandler_h
#define CATISAXErrorHandler_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

CATDeclareHandler(CATISAXErrorHandler, CATBaseUnknown)

class CATISAXErrorHandler : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual HRESULT Warning(const CATUnicodeString& iMessage, const CATUnicodeString& iSystemId, int iLine,
                          int iColumn) = 0;
  virtual HRESULT Error(const CATUnicodeString& iMessage, const CATUnicodeString& iSystemId, int iLine,
                        int iColumn) = 0;
  virtual HRESULT FatalError(const CATUnicodeString& iMessage, const CATUnicodeString& iSystemId, int iLine,
                             int iColumn) = 0;
};

#endif
