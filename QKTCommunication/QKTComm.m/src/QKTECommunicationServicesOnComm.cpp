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

// ---- Operations of the file transfer, the external programs and the PDM graph, which this
// build does not provide yet: each fails with the user message that the function is not
// available. ----

HRESULT QKTECommunicationServicesOnComm::UpdatePdmFileData(CATListValCATBaseUnknown_var*,
                                                           const CATListValCATUnicodeString&,
                                                           const CATListValCATBaseUnknown_var&,
                                                           const CATListValCATUnicodeString&, CATIDOMDocument_var*,
                                                           const CATUnicodeString&,
                                                           const CATListValCATBaseUnknown_var*) {
  return NotAvailable("UpdatePdmFileData");
}
HRESULT QKTECommunicationServicesOnComm::CustomExpand(const QKTINodeAttributes_var&, const QKTDialogObjContainer&,
                                                      CATIDOMDocument_var*) {
  return NotAvailable("CustomExpand");
}
HRESULT QKTECommunicationServicesOnComm::GetFilteredModelsForPartSet(const CATListValCATBaseUnknown_var&,
                                                                     const QKTDialogObjContainer&,
                                                                     CATIDOMDocument_var*) {
  return NotAvailable("GetFilteredModelsForPartSet");
}
HRESULT QKTECommunicationServicesOnComm::SynchronizePart(const CATUnicodeString&, QKTIPsnNode_var*,
                                                         CATIDOMDocument_var*) {
  return NotAvailable("SynchronizePart");
}
HRESULT QKTECommunicationServicesOnComm::SynchronizeSubParts(const CATUnicodeString&, QKTIPsnNode_var*,
                                                             CATIDOMDocument_var*) {
  return NotAvailable("SynchronizeSubParts");
}
HRESULT QKTECommunicationServicesOnComm::CreateNewMinorObjects(const CATListValCATBaseUnknown_var&,
                                                               CATIDOMDocument_var*) {
  return NotAvailable("CreateNewMinorObjects");
}
HRESULT QKTECommunicationServicesOnComm::DeleteNewestFileOfBusinessObject(const CATListValCATBaseUnknown_var&,
                                                                          CATIDOMDocument_var*) {
  return NotAvailable("DeleteNewestFileOfBusinessObject");
}
HRESULT QKTECommunicationServicesOnComm::Revise(const CATListValCATBaseUnknown_var&, CATIDOMDocument_var*) {
  return NotAvailable("Revise");
}
HRESULT QKTECommunicationServicesOnComm::UpdateSubCmpRels(const QKTIPdmObjNode_var&, CATIDOMDocument_var*,
                                                          const CATUnicodeString&) {
  return NotAvailable("UpdateSubCmpRels");
}
HRESULT QKTECommunicationServicesOnComm::DoInvoke(QKTInvokeMethodContainer*) { return NotAvailable("DoInvoke"); }
HRESULT QKTECommunicationServicesOnComm::ContextCreateItem(const QKTINodeAttributes_var&,
                                                           const QKTDialogObjContainer&) {
  return NotAvailable("ContextCreateItem");
}
