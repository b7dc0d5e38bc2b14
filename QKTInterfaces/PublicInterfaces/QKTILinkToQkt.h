// The link of a CATIA product to the PDM nodes and rep nodes that belong to it.
//
// Interface identifier: IID_QKTILinkToQkt; handle: QKTILinkToQkt_var.
#ifndef QKTILinkToQkt_h
#define QKTILinkToQkt_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

class CATFrmWindow;
class QKTIPdmNode_var;
class QKTIPdmObjNode_var;
class QKTIPdmRelNode_var;

CATDeclareHandler(QKTILinkToQkt, CATBaseUnknown)

class QKTILinkToQkt : public CATBaseUnknown {
  CATDeclareInterface

 public:
  QKTILinkToQkt();
  QKTILinkToQkt(const QKTILinkToQkt& iOther);
  QKTILinkToQkt& operator=(const QKTILinkToQkt& iOther);
  ~QKTILinkToQkt() override;

  // One flag stands beside two handles, for the part and for the instance. Check each handle for
  // null before use, since the flag cannot tell which of them was filled.
  virtual HRESULT ProdStrucPdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspIPdmNodeOnPart,
                                         QKTIPdmRelNode_var* pspIPdmRelNodeOnInstance) = 0;
  // Here both flags are passed by value, unlike HighlightPsnNodes in QKTILinkToPsn, so an override
  // copied from there does not match.
  virtual HRESULT HighlightProdStrucNode(unsigned char ibHighlightFlag, unsigned char ibHighlightOption,
                                         CATFrmWindow** ppFrmWindow) = 0;
  virtual HRESULT CatiaFilePdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspIPdmNode) = 0;
  virtual HRESULT HighlightCatiaFileNode(unsigned char ibHighlightFlag, unsigned char ibHighlightOption,
                                         CATFrmWindow** ppFrmWindow) = 0;
  virtual HRESULT FileStrucPdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspIPdmNode,
                                         unsigned char* pbFileStrucFlag) = 0;
  // A single flag covers three results: relation node, part node and file node. Test the handles
  // one by one rather than inferring all three from it.
  virtual HRESULT CorrespondingPdmNodesExist(unsigned char* pbExist, QKTIPdmRelNode_var* pspIPdmRelNode,
                                             QKTIPdmObjNode_var* pspIPdmObjNodeOnPart,
                                             QKTIPdmObjNode_var* pspIPdmObjNodeOnFile) = 0;
  virtual HRESULT SetCatiaPartNumberForLink(const CATUnicodeString& iusPartNumber) = 0;
  // ibLoadDocument lets the caller decide whether a document may be loaded to find the number;
  // pass 0 where that side effect is unwelcome.
  virtual HRESULT GetCatiaPartNumberForLink(CATUnicodeString* pusPartNumber, const unsigned char& ibLoadDocument) = 0;
};

#endif
