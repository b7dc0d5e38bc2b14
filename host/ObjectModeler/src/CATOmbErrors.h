// Errors of the object modeler: a CATError of the catalog "CATObjectModeler" attached to E_FAIL.
#ifndef CATOmbErrors_h
#define CATOmbErrors_h

#include <vector>

#include "CATError.h"
#include "CATUnicodeString.h"

HRESULT CATOmbFailure(const char* iMsgId, const std::vector<CATUnicodeString>& iParams, const char* iFile, int iLine);
#define CATOmbFail(id, ...) CATOmbFailure(id, {__VA_ARGS__}, __FILE__, __LINE__)

// The reason of the last failed system call, for messages.
CATUnicodeString CATOmbSystemReason();

#endif
