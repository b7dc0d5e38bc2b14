// The PDM attributes of one PDM node in the schema form of its class. In properties mode the
// form "Properties" is shown and nothing is written; in update-item mode the form "UpdateItem"
// is shown (a read-only notice for a node that may not be edited) and OK and Apply send the
// form's values with one updateItem request when any of them changed.
//
// The frame never destroys itself: its owner (the main frame, and the dialog or editor page
// around it) does. After a successful update the merged values become the form's reference
// values, so a later OK or Apply without a new edit sends nothing; an edit sends every field of
// the form again, the fields the user did not edit as the graph's node holds them at that OK or
// Apply (another window may have updated the node since the form was filled). A check of the form that refuses (a required field empty, a date refused)
// tells the user, sends nothing and is reported through Refused. A session time-out leaves the
// frame as it is and is reported through SessionTimedOut.
#ifndef QKTPdmPropertiesFrame_h
#define QKTPdmPropertiesFrame_h

#include "CATDlgFrame.h"
#include "CATIProduct.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNode.h"

class CATListPtrQKTDialogElementContainer;
class QKTFormAttrListCont;

// Which node a frame stands for; it selects the texts of its notices.
enum QKTPdmPropertiesFrameKind {
  QKTPdmPropsFrameRepNode = 0,
  QKTPdmPropsFramePartRel = 1,
  QKTPdmPropsFramePartObj = 2,
  QKTPdmPropsFrameFileObj = 3
};

class QKTPdmPropertiesFrame : public CATDlgFrame {
 public:
  explicit QKTPdmPropertiesFrame(CATDialog* iParent);
  ~QKTPdmPropertiesFrame() override;
  CATString GetResourceFilename(int iLevel = 0) const override;

  HRESULT Build(unsigned char& ibUpdateItem, const QKTIRepNode_var& ispIRepNode);
  HRESULT Build(unsigned char& ibUpdateItem, QKTIPdmObjNode_var* ipspIPdmObjNode, CATIProduct_var* ipspIProduct,
                int& iFrameKind);
  HRESULT Build(unsigned char& ibUpdateItem, QKTIPdmRelNode_var* ipspIPdmRelNode, CATIProduct_var* ipspIProduct,
                int& iFrameKind);
  HRESULT Build(unsigned char& ibUpdateItem, QKTIPdmNode_var* ipspIPdmNode, CATIProduct_var* ipspIProduct,
                int& iFrameKind);

  HRESULT CreatePropertyList(const QKTIPdmNode_var& ispIPdmNode);
  // ibClose: started by OK (TRUE) or by Apply (FALSE).
  HRESULT PerformUpdateItem(unsigned char& ibClose);
  HRESULT UpdatePsnNodeCatProps(const CATIProduct_var* ipspIProduct);

  HRESULT OK();
  HRESULT Apply();
  HRESULT Cancel();

  void ReinvokeDependendMethods(CATCommand* iFrom, CATNotification* iNotification, CATCommandClientData iData);

  QKTFormAttrListCont* GetFormAttrListCont() const { return m_pFormAttrListCont; }
  const QKTIPdmNode_var& GetPdmNode() const { return m_spIPdmNode; }
  // The last update met the end of the PDM session.
  unsigned char SessionTimedOut() const { return m_bSessionTimedOut; }
  // The last OK or Apply was refused by a check of the form (a required field empty, a date
  // refused): the user was told, nothing was sent and the form keeps the user's values.
  unsigned char Refused() const { return m_bRefused; }
  // How many updateItem requests this frame sent successfully.
  int GetUpdateCount() const { return m_iUpdates; }

 private:
  // Reads the node's values into the form's fields and keeps them as the reference values.
  HRESULT FillFromPdmNode();
  // Reads the widgets of the fields back and keeps what they give as the reference values.
  HRESULT SaveShownValues(const CATListPtrQKTDialogElementContainer& iElements);
  // Takes the graph's node of the frame's key.
  HRESULT FollowGraphNode();
  // Fills the fields the user did not edit from the frame's node as it is now and keeps them as
  // their reference values; the edited fields stay as they are. oUnheld gets the names of the
  // unedited fields whose attribute the node does not hold.
  HRESULT TakeUneditedFieldsFromPdmNode(CATListValCATUnicodeString* oUnheld);

  CATDlgFrame* m_pMainFrame;
  QKTFormAttrListCont* m_pFormAttrListCont;
  QKTIPdmNode_var m_spIPdmNode;
  CATIProduct_var m_spIProduct;
  unsigned char m_bUpdateItem;
  unsigned char m_bSessionTimedOut;
  unsigned char m_bRefused = FALSE;
  int m_iUpdates;
};

#endif
