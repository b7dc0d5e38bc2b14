// The highlighted set of objects of an editor.
#ifndef CATHSO_h
#define CATHSO_h

#include "CATSO.h"

class CATHSO : public CATSO {};

#endif
