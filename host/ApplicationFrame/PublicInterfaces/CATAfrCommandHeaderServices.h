// Look-up of command headers by name, and the headers the host keeps.
#ifndef CATAfrCommandHeaderServices_h
#define CATAfrCommandHeaderServices_h

#include <vector>

#include "CATString.h"

class CATCommandHeader;

// The header registered under iHeaderID: 1 and the header when found, 0 and null otherwise.
// When several live headers share a name, the one created last is found.
int CATAfrGetCommandHeader(const CATString& iHeaderID, CATCommandHeader*& oHeader);
// Every live header, in creation order (borrowed).
std::vector<CATCommandHeader*> CATAfrListCommandHeaders();

// The host takes a header that an add-in or a workshop created with new: it lives until
// CATAfrDeleteKeptCommandHeaders (the shell's end, a test's reset).
void CATAfrKeepCommandHeader(CATCommandHeader* iHeader);
// Deletes the headers the host keeps, the newest first; how many.
int CATAfrDeleteKeptCommandHeaders();

#endif
