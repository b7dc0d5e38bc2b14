// Message catalogs: resources/msgcatalog/<catalog>.CATNls.
//
// Format: one entry per line, `Key = "text";`. Lines starting with "//" and blank lines are
// ignored. In the text, \" is a quote, \\ a backslash and \n a line break; /p1 ... /p9 are
// replaced by the message parameters in order (a missing parameter leaves the placeholder
// empty).
#ifndef CATMsgCatalog_h
#define CATMsgCatalog_h

#include "CATUnicodeString.h"

class CATMsgCatalog {
 public:
  // The text of iKey with the parameters filled in; iDefault (or the key) when the catalog
  // or the key is missing.
  static CATUnicodeString BuildMessage(const char* iCatalog, const char* iKey, const CATUnicodeString* iParams = nullptr,
                                       int iNbParams = 0, const char* iDefault = nullptr);
  static bool HasKey(const char* iCatalog, const char* iKey);
  // The text of iKey with the parameters filled in, in *oMessage, when the catalog holds the
  // key (true); false and *oMessage unchanged otherwise. One look-up, for callers that would
  // otherwise ask HasKey first.
  static bool BuildKnownMessage(const char* iCatalog, const char* iKey, const CATUnicodeString* iParams, int iNbParams,
                                CATUnicodeString* oMessage);
  // Forgets the loaded catalogs (they are read again on next use).
  static void Reset();
};

#endif
