// The gate of the requests that change loaded items: the read registered by the UI library, the
// pass the communication component checks.
#include "QKTChangeGate.h"

#include <cctype>
#include <string>
#include <unordered_set>
#include <vector>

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

// A context create makes a new item and its relation to the loaded parent; an update of the
// sub-component relations rewrites the loaded item's structure; an execute runs the site's action
// on the loaded item.
const char* const kGatedFunctions[] = {"updateItem", "revise", "delete", "createRelation", "promote",
                                       "delNewestFileOfBusObj", "updateSubCmpRels", "contextCreateItem",
                                       "execute", NULL};
// Read before they are written elsewhere (see FunctionsReadElsewhere); a createItem of a register
// by the query for an item of its class and number.
const char* const kFunctionsReadElsewhere[] = {
    "checkOut",        "checkOut2",          "checkIn",           "upload",            "updatePdmFileData",
    "synchronizePart", "synchronizeSubPart", "synchronizeSubParts", "createItem",      "createItemDP",
    "uploadAndRegister", "createNewMinorObjects", "dynamicInvoke", NULL};
const char* const kReadingFunctions[] = {
    "login", "logout", "getQktSessionInformation", "setQktSessionConfig", "query", "expand", "multiExpand",
    "customExpand", "download", "getMetaDataOfObject", "getMetaDataOfObjects", "getFilteredModelsForPartSet", NULL};

// The functions a request names: the "name" of each of its "function" elements (a request may
// carry several, with the name anywhere among the tag's attributes).
std::vector<std::string> FunctionsOf(const std::string& iRequest) {
  const std::string kTag = "<function";
  std::vector<std::string> functions;
  for (size_t at = iRequest.find(kTag); at != std::string::npos; at = iRequest.find(kTag, at + kTag.size())) {
    const size_t after = at + kTag.size();
    if (after >= iRequest.size() || !(iRequest[after] == ' ' || iRequest[after] == '\t' || iRequest[after] == '\n' ||
                                      iRequest[after] == '\r'))
      continue;  // another element whose name begins so, or one with no attributes
    const size_t close = iRequest.find('>', after);
    const std::string tag = iRequest.substr(after, close == std::string::npos ? std::string::npos : close - after);
    for (const char quote : {'"', '\''}) {
      const std::string kName = std::string("name=") + quote;
      size_t name = tag.find(kName);
      // "name=" only as an attribute of its own, not the end of another's name
      while (name != std::string::npos && name > 0 && !std::isspace(static_cast<unsigned char>(tag[name - 1])))
        name = tag.find(kName, name + 1);
      if (name == std::string::npos) continue;
      const size_t from = name + kName.size();
      const size_t end = tag.find(quote, from);
      if (end != std::string::npos) functions.push_back(tag.substr(from, end - from));
      break;
    }
  }
  return functions;
}

// The items a request changes, each once, in the order given: a relation changes the structure
// of its left object.
void ItemsOf(const CATListValCATBaseUnknown_var& iNodes, std::unordered_set<std::string>* ioKeys,
             CATListValCATBaseUnknown_var* oItems) {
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
    if (!spIPdmNode || !ioKeys->insert(spIPdmNode->GetPdmKey().StdString()).second) continue;
    oItems->Append(CATBaseUnknown_var(spIPdmNode));
  }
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
  CATListValCATBaseUnknown_var Items;
  std::unordered_set<std::string> Keys;
  change_gate::ItemsOf(iNodes, &Keys, &Items);
  // A change of which nothing can be read is not sent unread.
  QKT_ASSERT(Items.Size() > 0);
  CATListValCATBaseUnknown_var Named;
  for (int i = 1; ipNamed && i <= ipNamed->Size(); i++) {
    QKTIPdmNode_var spIPdmNode((*ipNamed)[i]);
    if (!spIPdmNode || !Keys.insert(spIPdmNode->GetPdmKey().StdString()).second) continue;
    Named.Append(CATBaseUnknown_var(spIPdmNode));
  }
  const Reader Read = change_gate::ReaderSlot();
  if (Read == NULL) return QKTReturnFailedCall(E_FAIL, "QKTChangeGate::Reader", __LINE__, __FILE__);
  bool bChanged = false;
  QKT_CHECK_HR(Read(iAction, Items, Named, &bChanged, NULL), "QKTChangeGate::Reader");
  if (bChanged) QKT_RETURN_OK;
  change_gate::OpenSend open;
  // The request's failure goes back as it came, with its error (a refusal of the PDM, a lost
  // answer), for the command to read.
  const HRESULT hrSend = iSend();
  if (FAILED(hrSend)) return hrSend;
  *obSent = true;
  QKT_RETURN_OK;
}

HRESULT QKTChangeGate::SendUnchanged(Action iAction, const CATListValCATBaseUnknown_var& iNodes,
                                     const std::function<HRESULT(const CATListValCATBaseUnknown_var&)>& iSend,
                                     CATListValCATBaseUnknown_var* oSent) {
  QKTDebugUtil debug("QKTChangeGate::SendUnchanged", 0);
  QKT_ASSERT(oSent != NULL);
  QKT_ASSERT(!!iSend);
  oSent->RemoveAll();
  CATListValCATBaseUnknown_var Items;
  std::unordered_set<std::string> Keys;
  for (int i = 1; i <= iNodes.Size(); i++) {
    QKTIPdmObjNode_var spIPdmObjNode(iNodes[i]);
    QKT_CHECK_VAR(spIPdmObjNode);
    QKTIPdmNode_var spIPdmNode(spIPdmObjNode);
    QKT_CHECK_VAR(spIPdmNode);
    if (Keys.insert(spIPdmNode->GetPdmKey().StdString()).second) Items.Append(CATBaseUnknown_var(spIPdmNode));
  }
  QKT_ASSERT(Items.Size() > 0);
  const Reader Read = change_gate::ReaderSlot();
  if (Read == NULL) return QKTReturnFailedCall(E_FAIL, "QKTChangeGate::Reader", __LINE__, __FILE__);
  bool bChanged = false;
  std::vector<int> Changed;
  QKT_CHECK_HR(Read(iAction, Items, CATListValCATBaseUnknown_var(), &bChanged, &Changed), "QKTChangeGate::Reader");
  std::vector<bool> Left(static_cast<size_t>(Items.Size()) + 1, false);
  for (const int position : Changed) {
    QKT_ASSERT(position >= 1 && position <= Items.Size());
    Left[static_cast<size_t>(position)] = true;
  }
  // A change the read found and placed on no item leaves nothing safe to send.
  if (bChanged && Changed.empty()) QKT_RETURN_OK;
  CATListValCATBaseUnknown_var Going;
  for (int i = 1; i <= Items.Size(); i++)
    if (!Left[static_cast<size_t>(i)]) Going.Append(Items[i]);
  if (Going.Size() == 0) QKT_RETURN_OK;
  change_gate::OpenSend open;
  *oSent = Going;
  // The request's failure goes back as it came, with its error, for the command to read.
  const HRESULT hrSend = iSend(Going);
  if (FAILED(hrSend)) return hrSend;
  QKT_RETURN_OK;
}

const char* const* QKTChangeGate::GatedFunctions() { return change_gate::kGatedFunctions; }

const char* const* QKTChangeGate::ReadingFunctions() { return change_gate::kReadingFunctions; }

const char* const* QKTChangeGate::FunctionsReadElsewhere() { return change_gate::kFunctionsReadElsewhere; }

bool QKTChangeGate::IsGatedRequest(const CATUnicodeString& iusRequestXml) {
  for (const std::string& Function : change_gate::FunctionsOf(iusRequestXml.StdString()))
    for (const char* const* pFunction = change_gate::kGatedFunctions; *pFunction; ++pFunction)
      if (Function == *pFunction) return true;
  return false;
}

bool QKTChangeGate::IsKnownRequest(const CATUnicodeString& iusRequestXml) {
  for (const std::string& Function : change_gate::FunctionsOf(iusRequestXml.StdString())) {
    bool bKnown = false;
    for (const char* const* pList :
         {change_gate::kGatedFunctions, change_gate::kFunctionsReadElsewhere, change_gate::kReadingFunctions})
      for (const char* const* pFunction = pList; *pFunction && !bKnown; ++pFunction) bKnown = Function == *pFunction;
    if (!bKnown) return false;
  }
  return true;
}

bool QKTChangeGate::IsOpen() { return change_gate::OpenSends() > 0; }

void QKTChangeGate::HoldOpen(bool ibOpen) { change_gate::OpenSends() += ibOpen ? 1 : -1; }
