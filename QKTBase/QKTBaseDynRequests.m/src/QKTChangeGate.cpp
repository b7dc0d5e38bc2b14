// The gate of the requests that change loaded items: the read registered by the UI library, the
// pass the communication component checks.
#include "QKTChangeGate.h"

#include <string>
#include <unordered_set>

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"

namespace {
namespace change_gate {

QKTChangeGate::Reader& ReaderSlot() {
  static QKTChangeGate::Reader s_Reader = NULL;
  return s_Reader;
}

// How many sends the gate holds open now (one thread: a send inside a send is counted).
int& OpenSends() {
  static int s_Open = 0;
  return s_Open;
}

// Holds the gate open for one send, on every way out of it.
class OpenSend {
 public:
  OpenSend() { ++OpenSends(); }
  ~OpenSend() { --OpenSends(); }
  OpenSend(const OpenSend&) = delete;
  OpenSend& operator=(const OpenSend&) = delete;
};

const char* const kGatedFunctions[] = {"updateItem", "revise", "delete", "createRelation", "promote",
                                       "delNewestFileOfBusObj", NULL};
// Read before they are written elsewhere (see FunctionsReadElsewhere); a createItem of a register
// by the query for an item of its class and number.
const char* const kFunctionsReadElsewhere[] = {
    "checkOut",        "checkOut2",          "checkIn",           "upload",            "updatePdmFileData",
    "synchronizePart", "synchronizeSubPart", "synchronizeSubParts", "createItem",      "createItemDP",
    "contextCreateItem", "uploadAndRegister", NULL};

// The function a request names: the name of its first "function" element, as the request writer
// writes it ("" when it names none).
std::string FunctionOf(const std::string& iRequest) {
  const std::string kStart = "<function name=\"";
  const size_t at = iRequest.find(kStart);
  if (at == std::string::npos) return std::string();
  const size_t from = at + kStart.size();
  const size_t end = iRequest.find('"', from);
  return end == std::string::npos ? std::string() : iRequest.substr(from, end - from);
}

}  // namespace change_gate
}  // namespace


QKTChangeGate::Reader QKTChangeGate::SetReader(Reader iReader) {
  const Reader previous = change_gate::ReaderSlot();
  change_gate::ReaderSlot() = iReader;
  return previous;
}

HRESULT QKTChangeGate::Send(Action iAction, const CATListValCATBaseUnknown_var& iNodes,
                            const std::function<HRESULT()>& iSend, bool* obSent,
                            const CATListValCATBaseUnknown_var* ipNamed) {
  QKTDebugUtil debug("QKTChangeGate::Send", 0);
  QKT_ASSERT(obSent != NULL);
  QKT_ASSERT(!!iSend);
  *obSent = false;
  // The items the request changes, each once: a relation changes the structure of its left object.
  CATListValCATBaseUnknown_var Items;
  std::unordered_set<std::string> Keys;
  for (int i = 1; i <= iNodes.Size(); i++) {
    QKTIPdmNode_var spIPdmNode;
    QKTIPdmRelNode_var spIPdmRelNode(iNodes[i]);
    if (!!spIPdmRelNode) {
      QKTIPdmObjNode_var spIPdmObjNodeOnLeft;
      if (FAILED(spIPdmRelNode->GetLeftObject(&spIPdmObjNodeOnLeft))) CATError::CATCleanLastError();  // none to read
      spIPdmNode = spIPdmObjNodeOnLeft;
    } else {
      spIPdmNode = iNodes[i];
    }
    if (!spIPdmNode || !Keys.insert(spIPdmNode->GetPdmKey().StdString()).second) continue;
    Items.Append(CATBaseUnknown_var(spIPdmNode));
  }
  CATListValCATBaseUnknown_var Named;
  for (int i = 1; ipNamed && i <= ipNamed->Size(); i++) {
    QKTIPdmNode_var spIPdmNode((*ipNamed)[i]);
    if (!spIPdmNode || !Keys.insert(spIPdmNode->GetPdmKey().StdString()).second) continue;
    Named.Append(CATBaseUnknown_var(spIPdmNode));
  }
  if (Items.Size() + Named.Size() > 0) {
    const Reader Read = change_gate::ReaderSlot();
    if (Read == NULL) return QKTReturnFailedCall(E_FAIL, "QKTChangeGate::Reader", __LINE__, __FILE__);
    bool bChanged = false;
    QKT_CHECK_HR(Read(iAction, Items, Named, &bChanged), "QKTChangeGate::Reader");
    if (bChanged) QKT_RETURN_OK;
  }
  change_gate::OpenSend open;
  // The request's failure goes back as it came, with its error (a refusal of the PDM, a lost
  // answer), for the command to read.
  const HRESULT hrSend = iSend();
  if (FAILED(hrSend)) return hrSend;
  *obSent = true;
  QKT_RETURN_OK;
}

const char* const* QKTChangeGate::GatedFunctions() { return change_gate::kGatedFunctions; }

const char* const* QKTChangeGate::FunctionsReadElsewhere() { return change_gate::kFunctionsReadElsewhere; }

bool QKTChangeGate::IsGatedRequest(const CATUnicodeString& iusRequestXml) {
  const std::string Function = change_gate::FunctionOf(iusRequestXml.StdString());
  for (const char* const* pFunction = change_gate::kGatedFunctions; *pFunction; ++pFunction)
    if (Function == *pFunction) return true;
  return false;
}

bool QKTChangeGate::IsOpen() { return change_gate::OpenSends() > 0; }

void QKTChangeGate::HoldOpen(bool ibOpen) { change_gate::OpenSends() += ibOpen ? 1 : -1; }
