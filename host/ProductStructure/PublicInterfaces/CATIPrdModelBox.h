// The bounding box of a part's model, as recorded on its reference product (six limits).
#ifndef CATIPrdModelBox_h
#define CATIPrdModelBox_h

#include "CATBaseUnknown.h"

class CATMathBox;

CATDeclareHandler(CATIPrdModelBox, CATBaseUnknown)

class CATIPrdModelBox : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The recorded box; an empty box (and S_FALSE) when none is recorded.
  virtual HRESULT GetModelBox(CATMathBox& oBox) = 0;
  // Records the box; an empty box removes the record.
  virtual HRESULT SetModelBox(const CATMathBox& iBox) = 0;
};

#endif
