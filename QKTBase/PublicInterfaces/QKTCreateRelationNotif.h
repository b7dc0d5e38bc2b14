// The request to create a relation between two rep nodes, sent when a rep node is pasted onto
// another in a PDM window and read by the create-relation dialog. One process-wide instance is
// filled anew before every send; it keeps its last pair until a new pair replaces it.
#ifndef QKTCreateRelationNotif_h
#define QKTCreateRelationNotif_h

#include "CATIProduct.h"
#include "CATNotification.h"
#include "CATUnicodeString.h"
#include "QKTIRepNode.h"

class QKTCreateRelationNotif : public CATNotification {
  CATDeclareClass
 public:
  QKTCreateRelationNotif();
  ~QKTCreateRelationNotif() override;

  // Stores both rep nodes (left: the node pasted onto; right: the pasted node) when both hold
  // a node; otherwise fails and keeps the earlier pair.
  HRESULT SetLeftAndRightObject(const QKTIRepNode_var& spIRepNodeOnLeftObject,
                                const QKTIRepNode_var& spIRepNodeOnRightObject);
  HRESULT GetLeftAndRightObject(QKTIRepNode_var* pspIRepNodeOnLeftObject, QKTIRepNode_var* pspIRepNodeOnRightObject);
  // The product instance the pasted node stands for; an empty handle is stored as well.
  HRESULT SetPsnInstanceNode(const CATIProduct_var& spIProductOnPsnInstanceNode);
  HRESULT GetPsnInstanceNode(CATIProduct_var* pspIProductOnPsnInstanceNode);
  // "QKTCreateRelationNotif".
  CATUnicodeString GetNotificationName() override;

 private:
  QKTCreateRelationNotif(const QKTCreateRelationNotif&) = delete;
  QKTCreateRelationNotif& operator=(const QKTCreateRelationNotif&) = delete;

  QKTIRepNode_var m_spIRepNodeOnLeftObject;
  QKTIRepNode_var m_spIRepNodeOnRightObject;
  CATIProduct_var m_spIProductOnPsnInstanceNode;
};

#endif
