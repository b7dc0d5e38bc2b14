// Look-up of command headers by name.
#ifndef CATAfrCommandHeaderServices_h
#define CATAfrCommandHeaderServices_h

#include "CATString.h"

class CATCommandHeader;

// The header registered under iHeaderID: 1 and the header when found, 0 and null otherwise.
// When several live headers share a name, the one created last is found.
int CATAfrGetCommandHeader(const CATString& iHeaderID, CATCommandHeader*& oHeader);

#endif
