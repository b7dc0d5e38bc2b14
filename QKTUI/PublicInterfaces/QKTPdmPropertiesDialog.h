// The PDM properties dialog of the Properties command (view only) and of the UpdateItem command
// (the edited values are written to the PDM on OK). It shows the given rep node, or else the
// current selection: a rep node of a PDM window, or a CATIA product (or the drawing) of a CATIA
// window.
//
// OK writes every frame and closes the dialog; an update that fails keeps it open with the
// user's values and shows why, except at the end of the PDM session, which closes it (the
// login-expired handling has run already). Cancel, Close and the close box write nothing.
#ifndef QKTPdmPropertiesDialog_h
#define QKTPdmPropertiesDialog_h

#include "CATBaseUnknown.h"
#include "QKTDialog.h"
#include "QKTIRepNode.h"

class QKTPdmPropertiesMainFrame;

class QKTPdmPropertiesDialog : public QKTDialog {
 public:
  explicit QKTPdmPropertiesDialog(const CATBaseUnknown_var& ispRepNode);
  ~QKTPdmPropertiesDialog() override;
  CATString GetResourceFilename(int iLevel = 0) const override;

  // Every failure is shown inside and ends the dialog.
  void Build(unsigned char& ibUpdateItem);

  virtual void OnOK(CATCommand* iFrom, CATNotification* iNotification, CATCommandClientData iData);
  virtual void OnCancel(CATCommand* iFrom, CATNotification* iNotification, CATCommandClientData iData);

  QKTPdmPropertiesMainFrame* GetMainFrame() const { return m_pPdmPropertiesMainFrame; }

 private:
  QKTPdmPropertiesMainFrame* m_pPdmPropertiesMainFrame;
  QKTIRepNode_var m_spIRepNode;
};

#endif
