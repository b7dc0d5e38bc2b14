// A CDATA section: text that is written inside <![CDATA[ ... ]]>.
#ifndef CATIDOMCDATASection_h
#define CATIDOMCDATASection_h

#include "CATIDOMText.h"

CATDeclareHandler(CATIDOMCDATASection, CATIDOMText)

class CATIDOMCDATASection : public CATIDOMText {
  CATDeclareInterface
};

#endif
