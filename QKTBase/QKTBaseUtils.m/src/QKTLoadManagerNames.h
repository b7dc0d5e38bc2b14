// Attribute names and the flag text that the session index's sources share.
#ifndef QKTLoadManagerNames_h
#define QKTLoadManagerNames_h

#include "CATUnicodeString.h"
#include "QKTLoadManager.h"

inline constexpr const char* kIsAuxFile = "IsAuxFile";
inline constexpr const char* kIgnoreAtUpdateRef = "IgnoreAtUpdateRef";
// A product's PDM node type, chosen or derived, is kept for the structure mode it was chosen in:
// with bill of material a CATPart stands for a part, without one for its CATIA file object, so a
// type of one mode is no answer in the other (after a switch it is derived again).
inline constexpr const char* kPdmNodeType = "PdmNodeType";
inline constexpr const char* kPdmNodeTypeWithoutBom = "PdmNodeTypeWithoutBom";
inline constexpr const char* kCreatedAtLoad = "CreatedAtLoad";

// "true" or "false".
inline CATUnicodeString QKTLoadManagerFlagText(const unsigned char& ibFlag) { return ibFlag ? usTRUE : usFALSE; }

#endif
