// The host's level: version, release, service pack and build numbers and a text.
#ifndef CATGetCATIALevelInfo_h
#define CATGetCATIALevelInfo_h

#include "CATDataType.h"
#include "CATUnicodeString.h"

struct CATIALevelInfo {
  int Version = 0;
  int Release = 0;
  int ServicePack = 0;
  int BuildNumber = 0;
  CATUnicodeString LevelName;
};

// Fills the structure with the host's level; 0 on success, -1 for a null pointer.
int CATGetCATIALevelInfo(CATIALevelInfo* oInfo);

#endif
