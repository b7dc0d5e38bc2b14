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

// ---- Operations of the file transfer, which this build does not provide yet: each fails with
// the user message that the function is not available. ----

HRESULT QKTECommunicationServicesOnComm::DownloadWithClientFileTransceiver(CATListValCATBaseUnknown_var*,
                                                                           CATListValQKTCftResultMessage*,
                                                                           CATUnicodeString*) {
  return NotAvailable("DownloadWithClientFileTransceiver");
}
HRESULT QKTECommunicationServicesOnComm::DownloadWithClientFileTransceiver(const CATBaseUnknown_var&) {
  return NotAvailable("DownloadWithClientFileTransceiver");
}
HRESULT QKTECommunicationServicesOnComm::UploadWithClientFileTransceiver(
    const CATListValCATUnicodeString&, const CATListValCATUnicodeString&, const CATListValCATUnicodeString&,
    const CATListValCATUnicodeString&, const CATListValCATUnicodeString&, CATListValQKTCftResultMessage*) {
  return NotAvailable("UploadWithClientFileTransceiver");
}
HRESULT QKTECommunicationServicesOnComm::UploadWithClientFileTransceiver(const QKTIPdmNode_var&,
                                                                         const CATUnicodeString&) {
  return NotAvailable("UploadWithClientFileTransceiver");
}
HRESULT QKTECommunicationServicesOnComm::Download(const CATUnicodeString&, const CATBaseUnknown_var&,
                                                  const unsigned char&, CATUnicodeString, CATUnicodeString) {
  return NotAvailable("Download");
}
HRESULT QKTECommunicationServicesOnComm::Upload(const CATUnicodeString&, const CATBaseUnknown_var&) {
  return NotAvailable("Upload");
}
