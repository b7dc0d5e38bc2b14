// The component "QKTComm", its registration, and the single-node form of Delete.
#include "QKTECommunicationServicesOnComm.h"

#include "CATIDOMDocument.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"

// The extension class is attached to the component as a data extension, so each QKTComm object
// carries its own instance and members such as m_DebugFlag and m_SoapComm keep their values
// between calls. The TIE lets a client holding QKTComm query it for QKTICommunicationServices.
CATImplementClass(QKTComm, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(QKTECommunicationServicesOnComm, DataExtension, CATBaseUnknown, QKTComm)
CATImplementTIE(QKTICommunicationServices, QKTECommunicationServicesOnComm)

QKTComm::QKTComm() = default;
QKTComm::~QKTComm() = default;

QKTECommunicationServicesOnComm::QKTECommunicationServicesOnComm() = default;
QKTECommunicationServicesOnComm::~QKTECommunicationServicesOnComm() = default;

// Passing a list selects the list overload, so this is not recursion. The node is appended without
// a null check, and the response pointer is handed on unchanged.
HRESULT QKTECommunicationServicesOnComm::Delete(const CATBaseUnknown_var& ispNode,
                                                CATIDOMDocument_var* pspIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::Delete", 0);
  CATListValCATBaseUnknown_var Nodes;
  Nodes.Append(ispNode);
  QKT_CHECK_HR(Delete(Nodes, pspIDOMDocumentOnResponse), "Delete");
  QKT_RETURN_OK;
}
