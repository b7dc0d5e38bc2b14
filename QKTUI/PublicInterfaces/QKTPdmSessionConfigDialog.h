// The session-configuration dialog: the schema's session-configuration form, whose OK and Apply
// send the names and values to the PDM; the server's answer replaces the session information.
#ifndef QKTPdmSessionConfigDialog_h
#define QKTPdmSessionConfigDialog_h

#include "QKTAttrsDialog.h"

class QKTPdmSessionConfigDialog : public QKTAttrsDialog {
  CATDeclareClass
 public:
  QKTPdmSessionConfigDialog();
  ~QKTPdmSessionConfigDialog() override;

  HRESULT PerformAction(const CATListValCATUnicodeString& iNames, const CATListPtrQKTAttributeValuesContainer& iValues,
                        unsigned char* obKeepOpen) override;
};

#endif
