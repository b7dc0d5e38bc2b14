#include "CATGetCATIALevelInfo.h"

int CATGetCATIALevelInfo(CATIALevelInfo* oInfo) {
  if (!oInfo) return -1;
  // The stand-in host answers as the level the add-in was written for.
  oInfo->Version = 5;
  oInfo->Release = 28;
  oInfo->ServicePack = 0;
  oInfo->BuildNumber = 0;
  oInfo->LevelName = "V5R28 headless stand-in";
  return 0;
}
