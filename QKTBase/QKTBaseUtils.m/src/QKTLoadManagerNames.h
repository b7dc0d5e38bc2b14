// Attribute names and the flag text that the session index's sources share.
#ifndef QKTLoadManagerNames_h
#define QKTLoadManagerNames_h

#include "CATUnicodeString.h"
#include "QKTLoadManager.h"

inline constexpr const char* kIsAuxFile = "IsAuxFile";
inline constexpr const char* kIgnoreAtUpdateRef = "IgnoreAtUpdateRef";
inline constexpr const char* kPdmNodeType = "PdmNodeType";
inline constexpr const char* kCreatedAtLoad = "CreatedAtLoad";

// "true" or "false".
inline CATUnicodeString QKTLoadManagerFlagText(const unsigned char& ibFlag) { return ibFlag ? usTRUE : usFALSE; }

#endif
