// The component "QKTComm", its registration, and the operations served elsewhere.
#include "QKTECommunicationServicesOnComm.h"

#include "CATIDOMDocument.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTMessageUtil.h"

CATImplementClass(QKTComm, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(QKTECommunicationServicesOnComm, DataExtension, CATBaseUnknown, QKTComm)
CATImplementTIE(QKTICommunicationServices, QKTECommunicationServicesOnComm)

QKTComm::QKTComm() = default;
QKTComm::~QKTComm() = default;

QKTECommunicationServicesOnComm::QKTECommunicationServicesOnComm() = default;
QKTECommunicationServicesOnComm::~QKTECommunicationServicesOnComm() = default;

HRESULT QKTECommunicationServicesOnComm::NotAvailable(const char* iOperation) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::NotAvailable", 0);
  QKT_TRACE(CATUnicodeString("QKTECommunicationServicesOnComm -> not available in this build: ") + iOperation);
  QKT_RETURN_ERROR(QKTMessageUtil::FunctionalityNotImplemented());
}

HRESULT QKTECommunicationServicesOnComm::Delete(const CATBaseUnknown_var& ispNode,
                                                CATIDOMDocument_var* pspIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::Delete", 0);
  CATListValCATBaseUnknown_var Nodes;
  Nodes.Append(ispNode);
  QKT_CHECK_HR(Delete(Nodes, pspIDOMDocumentOnResponse), "Delete");
  QKT_RETURN_OK;
}
