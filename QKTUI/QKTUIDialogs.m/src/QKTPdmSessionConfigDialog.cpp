// The session-configuration dialog's action: one session-configuration request.
#include "QKTPdmSessionConfigDialog.h"

#include "CATDlgDialog.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDialogObjContainer.h"
#include "QKTFailureChecks.h"
#include "QKTICommunicationServices.h"

CATImplementClass(QKTPdmSessionConfigDialog, Implementation, CATDlgDialog, CATNull)

QKTPdmSessionConfigDialog::QKTPdmSessionConfigDialog() {}
QKTPdmSessionConfigDialog::~QKTPdmSessionConfigDialog() {}

HRESULT QKTPdmSessionConfigDialog::PerformAction(const CATListValCATUnicodeString& iNames,
                                                 const CATListPtrQKTAttributeValuesContainer& iValues,
                                                 unsigned char* obKeepOpen) {
  QKTDebugUtil debug("QKTPdmSessionConfigDialog::PerformAction", 0);
  (void)obKeepOpen;  // OK always closes after a successful request
  QKTDialogObjContainer DialogObjectContainer;
  QKT_CHECK_HR(DialogObjectContainer.SetAttributeNamesList(iNames), "DialogObjectContainer.SetAttributeNamesList");
  QKT_CHECK_HR(DialogObjectContainer.SetAttributeValuesList(iValues), "DialogObjectContainer.SetAttributeValuesList");
  QKT_CHECK_HR(DialogObjectContainer.SetClass(m_usClassName), "DialogObjectContainer.SetClass");
  QKTICommunicationServices_var spICommunicationServicesOnComm;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServicesOnComm), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServicesOnComm);
  CATIDOMDocument_var spResponse;
  QKT_CHECK_HR(spICommunicationServicesOnComm->SetPdmSessionConfig(DialogObjectContainer, &spResponse),
               "spICommunicationServicesOnComm->SetPdmSessionConfig");
  QKT_RETURN_OK;
}
