// Resource catalogs: resources/msgcatalog/<catalog>.CATRsc, in the format of the message
// catalogs (CATMsgCatalog.h). They hold what is not a text to translate: sizes, column widths,
// icon names. A resource catalog and the message catalog of the same name are distinct files.
// CATMsgCatalog::Reset forgets both kinds.
#ifndef CATRscCatalog_h
#define CATRscCatalog_h

#include "CATUnicodeString.h"

class CATRscCatalog {
 public:
  // The resource of iKey with the parameters filled in; iDefault (empty when null) when the
  // catalog or the key is missing. Unlike a message, a missing resource never gives the key.
  static CATUnicodeString BuildResource(const char* iCatalog, const char* iKey, const CATUnicodeString* iParams = nullptr,
                                        int iNbParams = 0, const char* iDefault = nullptr);
  // The resource read as a decimal whole number; iDefault when it is missing, empty or not a
  // number.
  static int BuildIntResource(const char* iCatalog, const char* iKey, int iDefault);
};

#endif
