// The gate of the requests that change loaded items: the read registered by the UI library, the
// pass the communication component checks.
#include "QKTChangeGate.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNode.h"
#include "CATIDOMNodeList.h"
#include "CATIXMLDOMDocumentBuilder.h"
#include "CATListOfCATUnicodeString.h"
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

// The functions a request names: the "name" of each of its "function" elements, wherever they
// stand (a request may carry several), read with the XML parser as the service reads them, so
// that what the gate holds is what the service carries out. A "function" element with a prefix
// counts as one (the service compares the element's local name). False when the request is no
// XML document: the service would not carry it out, and the gate does not know it.
bool ParseFunctions(const CATUnicodeString& iusRequest, std::vector<std::string>* oFunctions,
                    std::vector<std::string>* oInformation) {
  oFunctions->clear();
  oInformation->clear();
  const std::string& request = iusRequest.StdString();
  if (request.find_first_not_of(" \t\r\n") == std::string::npos) return true;  // no request: no function
  CATIXMLDOMDocumentBuilder_var spBuilder;
  CATIDOMDocument_var spDocument;
  CATIDOMNodeList_var spElements;
  if (FAILED(::CreateCATIXMLDOMDocumentBuilder(CLSID_XML4C_DOM, spBuilder)) || !spBuilder ||
      FAILED(spBuilder->ParseText(iusRequest, spDocument, CATListOfCATUnicodeString(), CATListOfCATUnicodeString())) ||
      !spDocument || FAILED(spDocument->GetElementsByTagName("*", spElements)) || !spElements) {
    CATError::CATCleanLastError();  // not a request the service reads: none the gate knows
    return false;
  }
  unsigned int Count = 0;
  if (FAILED(spElements->GetLength(Count))) return false;
  for (unsigned int i = 0; i < Count; i++) {
    CATIDOMNode_var spNode;
    if (FAILED(spElements->Item(i, spNode))) return false;
    CATIDOMElement_var spElement(spNode);
    CATUnicodeString usTag;
    if (!spElement || FAILED(spElement->GetTagName(usTag))) return false;
    const std::string& tag = usTag.StdString();
    const size_t colon = tag.rfind(':');
    if ((colon == std::string::npos ? tag : tag.substr(colon + 1)) != "function") continue;
    CATUnicodeString usName;
    if (FAILED(spElement->GetAttribute("name", usName))) {
      CATError::CATCleanLastError();  // no name: a function no list holds
      usName = "";
    }
    oFunctions->push_back(usName.StdString());
    CATUnicodeString usInformation;
    if (FAILED(spElement->GetAttribute("information", usInformation))) {
      CATError::CATCleanLastError();  // none given
      usInformation = "";
    }
    oInformation->push_back(usInformation.StdString());
  }
  return true;
}

// The functions of a request (and the information each gives), as ParseFunctions reads them. A
// request is looked at several times on its way out (known, gated, read before): the last one
// read is kept, so that a large request is parsed once.
bool FunctionsOf(const CATUnicodeString& iusRequest, std::vector<std::string>* oFunctions,
                 std::vector<std::string>* oInformation = nullptr) {
  struct Last {
    std::string request;
    bool bRead = false;
    std::vector<std::string> functions, information;
  };
  static Last s_Last;
  const std::string& request = iusRequest.StdString();
  if (request != s_Last.request || s_Last.request.empty()) {
    s_Last.bRead = ParseFunctions(iusRequest, &s_Last.functions, &s_Last.information);
    s_Last.request = request;
  }
  *oFunctions = s_Last.functions;
  if (oInformation) *oInformation = s_Last.information;
  return s_Last.bRead;
}

// The proofs of reads made elsewhere held now: how many of each function.
std::unordered_map<std::string, int>& ReadsMade() {
  static std::unordered_map<std::string, int> s_Reads;
  return s_Reads;
}

bool IsReadElsewhere(const std::string& iFunction) {
  for (const char* const* pFunction = kFunctionsReadElsewhere; *pFunction; ++pFunction)
    if (iFunction == *pFunction) return true;
  return false;
}

// Whether a function read elsewhere, sent with the information given, goes out now: the file data
// of anything but the update's write only reads.
bool ReadBeforeSent(const std::string& iFunction, const std::string& iInformation) {
  if (!IsReadElsewhere(iFunction)) return true;
  if (iFunction == "updatePdmFileData" && iInformation != "UpdateBeforeFileUpload" &&
      iInformation != "UpdateAfterFileUpload")
    return true;
  if (OpenSends() > 0) return true;
  const auto held = ReadsMade().find(iFunction);
  return held != ReadsMade().end() && held->second > 0;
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

// The read of a request's items (the nodes: an object itself, a relation its left object) and of
// those it only names; *obChanged when one of them changed since the session loaded it.
HRESULT QKTChangeGate::ReadItems(Action iAction, const CATListValCATBaseUnknown_var& iNodes,
                                 const CATListValCATBaseUnknown_var* ipNamed,
                                 const CATListValCATUnicodeString* ipOverwritten, bool* obChanged) {
  QKTDebugUtil debug("QKTChangeGate::ReadItems", 0);
  *obChanged = false;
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
  // A delete removes the relations among its nodes: their lines are read as well.
  CATListValCATBaseUnknown_var Lines;
  for (int i = 1; iAction == Delete && i <= iNodes.Size(); i++)
    if (!!QKTIPdmRelNode_var(iNodes[i])) Lines.Append(iNodes[i]);
  const Reader Read = change_gate::ReaderSlot();
  if (Read == NULL) return QKTReturnFailedCall(E_FAIL, "QKTChangeGate::Reader", __LINE__, __FILE__);
  QKT_CHECK_HR(Read(iAction, Items, Named, ipOverwritten ? *ipOverwritten : CATListValCATUnicodeString(), Lines,
                    obChanged, NULL),
               "QKTChangeGate::Reader");
  QKT_RETURN_OK;
}

HRESULT QKTChangeGate::Read(Action iAction, const CATListValCATBaseUnknown_var& iNodes, bool* obAsLoaded) {
  QKTDebugUtil debug("QKTChangeGate::Read", 0);
  QKT_ASSERT(obAsLoaded != NULL);
  *obAsLoaded = false;
  bool bChanged = false;
  // A failed read goes back as it came (nothing to read is an internal error of the caller).
  const HRESULT hrRead = ReadItems(iAction, iNodes, NULL, NULL, &bChanged);
  if (FAILED(hrRead)) return hrRead;
  *obAsLoaded = !bChanged;
  QKT_RETURN_OK;
}

HRESULT QKTChangeGate::Send(Action iAction, const CATListValCATBaseUnknown_var& iNodes,
                            const std::function<HRESULT()>& iSend, bool* obSent,
                            const CATListValCATBaseUnknown_var* ipNamed,
                            const CATListValCATUnicodeString* ipOverwritten) {
  QKTDebugUtil debug("QKTChangeGate::Send", 0);
  QKT_ASSERT(obSent != NULL);
  QKT_ASSERT(!!iSend);
  *obSent = false;
  bool bChanged = false;
  const HRESULT hrRead = ReadItems(iAction, iNodes, ipNamed, ipOverwritten, &bChanged);
  if (FAILED(hrRead)) return hrRead;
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
  QKT_CHECK_HR(Read(iAction, Items, CATListValCATBaseUnknown_var(), CATListValCATUnicodeString(),
                    CATListValCATBaseUnknown_var(), &bChanged, &Changed),
               "QKTChangeGate::Reader");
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
  std::vector<std::string> Functions;
  // What cannot be read is held as a change: it goes nowhere without the gate.
  if (!change_gate::FunctionsOf(iusRequestXml, &Functions)) return true;
  for (const std::string& Function : Functions)
    for (const char* const* pFunction = change_gate::kGatedFunctions; *pFunction; ++pFunction)
      if (Function == *pFunction) return true;
  return false;
}

bool QKTChangeGate::IsKnownRequest(const CATUnicodeString& iusRequestXml) {
  std::vector<std::string> Functions;
  if (!change_gate::FunctionsOf(iusRequestXml, &Functions)) return false;
  for (const std::string& Function : Functions) {
    bool bKnown = false;
    for (const char* const* pList :
         {change_gate::kGatedFunctions, change_gate::kFunctionsReadElsewhere, change_gate::kReadingFunctions})
      for (const char* const* pFunction = pList; *pFunction && !bKnown; ++pFunction) bKnown = Function == *pFunction;
    if (!bKnown) return false;
  }
  return true;
}

QKTChangeGate::ReadMade::ReadMade(std::initializer_list<const char*> iFunctions) : m_Functions(iFunctions) {
  for (const char* pFunction : m_Functions) ++change_gate::ReadsMade()[pFunction];
}

QKTChangeGate::ReadMade::~ReadMade() {
  for (const char* pFunction : m_Functions) --change_gate::ReadsMade()[pFunction];
}

std::initializer_list<const char*> QKTChangeGate::UpdateFunctions() {
  static const std::initializer_list<const char*> s_Functions = {
      "upload",      "updatePdmFileData", "synchronizePart", "synchronizeSubPart", "synchronizeSubParts",
      "createItem",  "createItemDP",      "uploadAndRegister", "createNewMinorObjects", "checkIn"};
  return s_Functions;
}

bool QKTChangeGate::IsReadBeforeSent(const CATUnicodeString& iusRequestXml) {
  std::vector<std::string> Functions, Information;
  if (!change_gate::FunctionsOf(iusRequestXml, &Functions, &Information)) return false;
  for (size_t i = 0; i < Functions.size(); i++)
    if (!change_gate::ReadBeforeSent(Functions[i], Information[i])) return false;
  return true;
}

bool QKTChangeGate::IsReadBeforeSent(const char* iFunction) {
  return change_gate::ReadBeforeSent(iFunction ? iFunction : "", "");
}

bool QKTChangeGate::IsOpen() { return change_gate::OpenSends() > 0; }

void QKTChangeGate::HoldOpen(bool ibOpen) { change_gate::OpenSends() += ibOpen ? 1 : -1; }
