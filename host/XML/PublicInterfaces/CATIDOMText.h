// A text node (CDATA sections are text nodes too, see CATIDOMCDATASection).
#ifndef CATIDOMText_h
#define CATIDOMText_h

#include "CATIDOMCharacterData.h"

CATDeclareHandler(CATIDOMText, CATIDOMCharacterData)

class CATIDOMText : public CATIDOMCharacterData {
  CATDeclareInterface
};

#endif
