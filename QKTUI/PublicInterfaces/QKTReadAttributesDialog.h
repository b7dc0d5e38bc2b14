// Shows attributes read-only in one multi-column list. Preview: the columns that the list view
// shows for a PDM class, titles only. Node: those columns with one row of the node's values;
// a class without list-view columns shows all string attributes of the node, each column
// titled with its attribute name. OK, Cancel and the close box end the dialog.
#ifndef QKTReadAttributesDialog_h
#define QKTReadAttributesDialog_h

#include "QKTDialog.h"
#include "QKTINodeAttributes.h"

class CATDlgFrame;
class CATDlgMultiList;

class QKTReadAttributesDialog : public QKTDialog {
 public:
  QKTReadAttributesDialog();
  ~QKTReadAttributesDialog() override;

  CATString GetResourceFilename(int iLevel = 0) const override;

  // Builds the list; failures are returned (nothing shown), and the callbacks are registered
  // only by a build that succeeds.
  HRESULT Build(const CATBaseUnknown_var& ispNode, const CATUnicodeString& iusClassName, unsigned char bPreviewOnly);

  virtual void OnOk(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  virtual void OnCancel(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  virtual void OnColumnSelected(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);

  CATDlgMultiList* GetList() const { return m_pDlgMultiList; }

 private:
  CATDlgFrame* m_pListFrame;
  CATDlgMultiList* m_pDlgMultiList;
  QKTINodeAttributes_var m_spINodeAttributes;
};

#endif
