// The preselected set of objects of an editor.
#ifndef CATPSO_h
#define CATPSO_h

#include "CATSO.h"

class CATPSO : public CATSO {};

#endif
