// The dialog that relates two PDM objects after a paste of one rep node onto another in a PDM
// window. One dialog per application frame: the frame's services (QKTIGlobal) create and build
// it on first demand and hold it; a paste sends it the pair in a QKTCreateRelationNotif. It
// checks the pair, lists the relation classes of the schema that may be created from the left
// (pasted onto) to the right (pasted) object and creates the chosen one: at once when the class
// has no "Create" form, else through the class-attribute dialog. With exactly one applicable
// class it never shows itself and takes that class.
//
// It ends (destroyed at the end of the event, forgotten by the frame's services) when a relation
// was created or its creation failed, and on Cancel, Close or the close box.
#ifndef QKTCreateRelationDialog_h
#define QKTCreateRelationDialog_h

#include "CATIProduct.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTDialog.h"
#include "QKTIRepNode.h"

class CATDlgContainer;
class CATDlgFrame;
class CATDlgSelectorList;

class QKTCreateRelationDialog : public QKTDialog {
 public:
  QKTCreateRelationDialog();
  ~QKTCreateRelationDialog() override;

  CATString GetResourceFilename(int iLevel = 0) const override;

  // Reads the schema's catalog name, builds the widgets and registers the callbacks.
  HRESULT Build();
  // Refills the list with the relation classes applicable from the left to the right rep node.
  HRESULT FillList(const QKTIRepNode_var& spIRepNodeOnLeftObject, const QKTIRepNode_var& spIRepNodeOnRightObject,
                   CATDlgSelectorList* pDlgSelectorList);
  // Takes a QKTCreateRelationNotif (CATNotifDontTransmitToFather); passes every other
  // notification on, and so does a pair it refused (after the message).
  CATNotifPropagationMode AnalyseNotification(CATCommand* ipFromClient, CATNotification* ipNotification) override;

  // The list's selection: creates the relation of the one selected line; a selection that leaves
  // no line (or several) selected does nothing.
  void CreateRelation(CATCommand* iSendingCommand, CATNotification* iNotification, CATCommandClientData iData);
  // Cancel, Close and the close box.
  void Cancel(CATCommand* iSendingCommand, CATNotification* iNotification, CATCommandClientData iData);

  // Registers the creator of this dialog with the application services and the delivery of the
  // paste's notification (done once when the library loads; tests that replace them call it to
  // put them back).
  static void RegisterWithApplicationServices();

 private:
  // Ends the dialog: destroyed when the event ends and forgotten by the frame's services.
  void Close();
  // The relation's "Create" form in the class-attribute dialog, which creates the relation.
  HRESULT OpenClassAttributesDialog(const CATUnicodeString& iusRelationClassName);
  // The cache-mode check after the relation synchronized a product.
  HRESULT CheckCatiaPropertiesAfterSync();

  QKTIRepNode_var m_spIRepNodeOnLeftObject;
  QKTIRepNode_var m_spIRepNodeOnRightObject;
  CATIProduct_var m_spIProductOnPsnInstanceNode;
  CATDlgContainer* m_pDlgContainer;
  CATDlgFrame* m_pDlgFrame;
  CATDlgSelectorList* m_pDlgSelectorList;
  CATListValCATUnicodeString m_ListOfRelationNames;
  CATUnicodeString m_usCatalogName;
  int m_NumberOfRelations;
};

#endif
