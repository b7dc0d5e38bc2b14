// From a rep node to the matching product nodes of the CATIA product structure.
//
// Interface identifier: IID_QKTILinkToPsn; handle: QKTILinkToPsn_var.
#ifndef QKTILinkToPsn_h
#define QKTILinkToPsn_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

class CATFrmWindow;
class CATIProduct_var;
class CATListValCATBaseUnknown_var;
class CATListValQKTPartInstanceInfo;

CATDeclareHandler(QKTILinkToPsn, CATBaseUnknown)

class QKTILinkToPsn : public CATBaseUnknown {
  CATDeclareInterface

 public:
  QKTILinkToPsn();
  QKTILinkToPsn(const QKTILinkToPsn& iOther);
  QKTILinkToPsn& operator=(const QKTILinkToPsn& iOther);
  ~QKTILinkToPsn() override;

  // Two results have to be read: the HRESULT reports on the call itself, the flag carries the
  // answer. A successful call can still answer 0, so test both before using the product handle.
  virtual HRESULT CorrespondingPsnNodeExists(unsigned char* pbExists, CATIProduct_var* pspIProductOnPsnNode) = 0;
  virtual HRESULT CorrespondingPsnNodesExist(unsigned char* pbExist, CATListValCATBaseUnknown_var* pPsnNodes,
                                             CATFrmWindow** ppFrmWindow) = 0;
  virtual HRESULT GetPathToRootPartInstanceInfo(CATListValQKTPartInstanceInfo* pPathToRootPartInstanceInfoList,
                                                CATUnicodeString* pusPathText, CATUnicodeString* pusFileName) = 0;
  // The option is a const reference while the flag is a value. An override must repeat this
  // exactly, or it declares a new function and the class stays abstract.
  virtual HRESULT HighlightPsnNodes(unsigned char ibHighlightFlag, const unsigned char& ibHighlightOption,
                                    CATFrmWindow** ppFrmWindow) = 0;
};

#endif
