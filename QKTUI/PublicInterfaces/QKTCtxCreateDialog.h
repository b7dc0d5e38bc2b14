// The creation of a PDM item in the context of the rep node selected in a PDM window: it only
// remembers the class to create and, in Build, opens the class-attribute dialog in its
// context-create mode (which takes the selected rep node itself), then ends. It has no widget and
// no callback of its own.
#ifndef QKTCtxCreateDialog_h
#define QKTCtxCreateDialog_h

#include "QKTDialog.h"

class QKTExpDlgRelCtxCreateInfo;

class QKTCtxCreateDialog : public QKTDialog {
 public:
  // Throws an internal error for missing expand information or a missing schema object.
  explicit QKTCtxCreateDialog(QKTExpDlgRelCtxCreateInfo* pExpandInfo);
  ~QKTCtxCreateDialog() override;

  CATString GetResourceFilename(int iLevel = 0) const override;

  // Opens and shows the class-attribute dialog; this dialog ends in every case (a failure is
  // shown first).
  void Build();
  virtual void Cancel(CATCommand* iSendingCommand, CATNotification* iNotification, CATCommandClientData iData);

  const CATUnicodeString& GetClassName() const { return m_usClassName; }

 private:
  CATUnicodeString m_usClassName;
};

#endif
