// Shared by the writers of the data containers.
#ifndef QKTDataContainerXml_h
#define QKTDataContainerXml_h

#include "CATUnicodeString.h"

// The value of a single attribute freed of leading and trailing blanks; with tracing on, a
// change is reported with the attribute's name.
CATUnicodeString QKTStripAttributeValue(const CATUnicodeString& iusName, const CATUnicodeString& iusValue);

#endif
