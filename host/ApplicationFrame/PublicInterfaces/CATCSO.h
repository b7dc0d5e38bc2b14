// The current set of objects of an editor: what the user selected.
#ifndef CATCSO_h
#define CATCSO_h

#include "CATSO.h"

class CATCSO : public CATSO {};

#endif
