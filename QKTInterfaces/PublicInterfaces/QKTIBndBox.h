// A bounding box shown in 3D: an origin, three edge vectors, a mark and the id of the rep node
// the box belongs to. A new box has origin 0, the unit vectors along x, y and z, no mark and an
// empty id.
//
// Interface identifier: IID_QKTIBndBox; handle: QKTIBndBox_var.
#ifndef QKTIBndBox_h
#define QKTIBndBox_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

class CATMathPoint;
class CATMathVector;

CATDeclareHandler(QKTIBndBox, CATBaseUnknown)

class QKTIBndBox : public CATBaseUnknown {
  CATDeclareInterface

 public:
  QKTIBndBox();
  QKTIBndBox(const QKTIBndBox& iOther);
  QKTIBndBox& operator=(const QKTIBndBox& iOther);
  ~QKTIBndBox() override;

  virtual HRESULT SetOrigin(const CATMathPoint& iOrigin) = 0;
  virtual HRESULT SetVector1(const CATMathVector& iVector1) = 0;
  virtual HRESULT SetVector2(const CATMathVector& iVector2) = 0;
  virtual HRESULT SetVector3(const CATMathVector& iVector3) = 0;
  virtual HRESULT GetOrigin(CATMathPoint& oOrigin) = 0;
  virtual HRESULT GetVector1(CATMathVector& oVector1) = 0;
  virtual HRESULT GetVector2(CATMathVector& oVector2) = 0;
  virtual HRESULT GetVector3(CATMathVector& oVector3) = 0;
  virtual unsigned char IsMarked() = 0;
  virtual HRESULT SetMarked(const unsigned char& ibMarked) = 0;
  virtual CATUnicodeString GetRepNodeId() = 0;
  virtual HRESULT SetRepNodeId(const CATUnicodeString& iusRepNodeId) = 0;
};

#endif
