// The host's standard implementation of CATIIniSettingManagment for one named repository, the
// base of the data extensions that give a settings controller its management.
#ifndef CATEIniSettingManagment_h
#define CATEIniSettingManagment_h

#include "CATIIniSettingManagment.h"

typedef CATIniSettingManagmentAdapter CATEIniSettingManagment;

#endif
