// The stateful PDM service as a whole: a request checked for its session, answered by the rule
// of its function, undone when its state cannot be saved; the service made from its dataset.
#include "PdmStatefulImpl.h"

#include <unistd.h>

namespace pdmserver {

using namespace stateful;

const std::set<std::string>& PdmChangingFunctions() {
  static const std::set<std::string> kChanging = {
      "checkOut",   "checkOut2",         "checkIn",          "promote",         "revise",
      "delNewestFileOfBusObj",           "upload",           "createItem",      "createItemDP",
      "contextCreateItem",               "uploadAndRegister", "updateItem",     "createRelation",
      "delete",     "updatePdmFileData", "synchronizeSubParts", "synchronizeSubPart", "synchronizePart",
      "updateSubCmpRels", "createNewMinorObjects", "execute", "dynamicInvoke"};
  return kChanging;
}

// Whether a function may change the state (the others only read it).
bool PdmStatefulService::Impl::MayChange(const std::string& f) { return PdmChangingFunctions().count(f) > 0; }

bool PdmStatefulService::Impl::Dispatch(Call& c) {
  const std::string& f = c.function;
  if (f == "getQktSessionInformation" || f == "setQktSessionConfig") return SessionInformation(c);
  if (f == "query" || f == "count") return Query(c);
  if (f == "expand" || f == "multiExpand") return ExpandFunction(c);
  if (f == "customExpand") return CustomExpand(c);
  if (f == "getFilteredModelsForPartSet") return FilteredModels(c);
  if (f == "execute") return Execute(c);
  if (f == "checkOut" || f == "checkOut2") return CheckOut(c);
  if (f == "checkIn") return CheckIn(c);
  if (f == "promote") return Promote(c);
  if (f == "revise") return Revise(c);
  if (f == "delNewestFileOfBusObj") return DeleteNewestFile(c);
  if (f == "download") return Download(c);
  if (f == "upload") return Upload(c);
  if (f == "createItem" || f == "createItemDP" || f == "contextCreateItem" || f == "uploadAndRegister") return CreateItem(c);
  if (f == "updateItem") return UpdateItem(c);
  if (f == "createRelation") return CreateRelation(c);
  if (f == "delete") return Delete(c);
  if (f == "getMetaDataOfObject" || f == "getMetaDataOfObjects") return MetaData(c);
  if (f == "updatePdmFileData") return UpdateFileData(c);
  if (f == "createNewMinorObjects" || f == "updateSubCmpRels") return Objects(c);
  if (f == "dynamicInvoke") return DynamicInvoke(c);
  if (f == "synchronizeSubParts" || f == "synchronizeSubPart") return SynchronizeSubParts(c);
  if (f == "synchronizePart") return SynchronizePart(c);
  c.fault = "pdmserver: the function \"" + f + "\" is not known";
  return false;
}

PdmRule PdmStatefulService::Impl::Answer(const PdmReceivedRequest& iRequest) {
  // A login takes the lock only to open its session: its hash is no wait for the others.
  if (iRequest.operation == "login") return Login(iRequest);
  PdmRule rule;
  bool open = false;
  if (iRequest.sessionId || iRequest.operation == "logout") {
    std::lock_guard<std::mutex> lock(mutex);
    std::set<std::string> watched = WatchStore();
    ExpireSessions();
    open = iRequest.operation == "logout" || sessions.count(*iRequest.sessionId) > 0;
    Call c;
    if (open) rule = AnswerRequest(iRequest, c);
    TidyStore(std::move(watched), open ? &c : nullptr);
  }
  // A request of no open session reads nothing of the state: it is answered outside the lock,
  // whatever it holds.
  if (!open) {
    Call c;
    rule = AnswerRequest(iRequest, c, false);
  }
  // An upload that was not taken leaves nothing behind, whichever way the answer went.
  if (iRequest.data && !iRequest.data->file.empty() &&
      fs::path(iRequest.data->file).parent_path() == fs::path(incoming)) {
    std::error_code ec;
    fs::remove(iRequest.data->file, ec);
  }
  return rule;
}

PdmRule PdmStatefulService::Impl::AnswerRequest(const PdmReceivedRequest& iRequest, Call& c, bool iLocked) {
  if (iLocked) ExpireSessions();
  PdmRule rule;
  rule.operation = iRequest.operation;
  auto session = sessions.end();
  if (iLocked && iRequest.sessionId) session = sessions.find(*iRequest.sessionId);
  if (iRequest.operation == "logout") {
    if (iLocked && session != sessions.end()) EndSession(session);
    rule.returnText = "<response><status success=\"true\"/></response>";
    return rule;
  }

  c.request = &iRequest;
  const std::string text = iRequest.Part("request").value_or("");
  std::string error;
  PdmXmlDoc doc;
  if (text.size() > PdmStatefulService::kMaxRequestBytes) error = "the request is larger than the service takes";
  else doc = PdmParseXml(text, "request", error);
  xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  c.fn = root ? PdmChild(root, "function") : nullptr;
  if (doc && !c.fn) error = "the request has no \"function\" element";
  if (!error.empty()) {
    // The client sent what cannot be read: its fault, not the service's.
    rule.faultString = "pdmserver: malformed request: " + error;
    rule.faultCode = "SOAP-ENV:Client";
    return rule;
  }
  c.function = PdmAttr(c.fn, "name");
  if (c.function.empty() || c.function == "invoke") c.function = iRequest.Part("functionName").value_or("");

  if (!iLocked || session == sessions.end()) {
    if (c.function == "synchronizePart") {
      rule.returnText = "<response><function name=\"synchronizePart\"><transactionStatus>FAILED_SESSIONTIMEOUT"
                        "</transactionStatus></function></response>";
    } else {
      rule.faultString = "SESSION_TIMEOUT";
    }
    return rule;
  }
  TouchSession(session);
  c.user = session->second.user;
  c.dateForm = DateFormOf(session->second.language);

  // The answer is written in place: the handlers append to the open function element.
  std::string head = "<response><function name=\"";
  PdmEscape(head, c.function);
  head += "\">";
  c.body = head;
  // What a change is undone to when its state cannot be saved: the state as it was before the
  // request, with the transactions and the counters that hand out keys. Only a request that
  // may change the state is saved, and only with a state folder.
  struct Before {
    PdmState state;
    std::map<std::string, PdmRules::ItemNumber> itemNumbers;
    std::map<SyncSubject, Transaction> transactions;
    std::map<SyncSubject, std::string> carriedOut;
    long long serial;
  };
  std::optional<Before> before;
  if (!options.stateOut.empty() && MayChange(c.function))
    before = Before{data.state, data.rules.itemNumbers, transactions, carriedOut, serial};
  const bool done = Dispatch(c);
  if (!c.fault.empty()) {
    rule.faultString = c.fault;
    return rule;
  }
  // A refused request answers its messages only.
  if (!done) c.body = head;
  if (done && c.hasReturn) PdmXmlOut(c.body).Element("return", c.returnText);
  c.body += "</function>";
  if (!c.messages.empty()) {
    c.body += "<pdmMessages>";
    for (const auto& [type, message] : c.messages)
      PdmXmlOut(c.body).OpenWith("pdmMessage", "type", type).Text(message).Close("pdmMessage");
    c.body += "</pdmMessages>";
  }
  c.body += "</response>";
  std::string why;
  if (done && c.changed && !Save(&why)) {
    // Nothing of a change that does not reach the disk is kept: the client is told so, and
    // the service goes on from the state it last saved.
    if (before) {
      data.state = std::move(before->state);
      data.rules.itemNumbers = std::move(before->itemNumbers);
      transactions = std::move(before->transactions);
      carriedOut = std::move(before->carriedOut);
      serial = before->serial;
    }
    rule.faultString = "pdmserver: the state cannot be saved (" + why + "); the request \"" + c.function +
                       "\" was not carried out";
    return rule;
  }
  rule.returnText = std::move(c.body);
  if (done) rule.attachments = c.attachments;
  return rule;
}

bool PdmStatefulService::Impl::Save(std::string* oWhy) {
  if (options.stateOut.empty()) return true;
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<state>\n";
  PdmXmlOut out(text);
  for (const PdmItem* item : data.state.SortedItems()) {
    out.Open("o").A(N().key, item->key).A(N().cls, item->cls);
    for (const auto& [name, value] : item->attrs) out.A(name, value);
    PdmPairs info = item->info;
    if (!item->lockedBy.empty()) Set(info, "QktIsCheckedOutBy", item->lockedBy);
    if (!item->supersedes.empty()) Set(info, "QktSupersedes", item->supersedes);
    InfoList(out, info);
    for (const PdmFileVersion& v : item->versions) {
      std::string open = "<file path=\"";
      PdmEscape(open, v.path);
      if (!v.savedBy.empty()) {
        open += "\" by=\"";
        PdmEscape(open, v.savedBy);
      }
      out.Raw(open + "\">").Text(v.lastUpdate).Close("file");
    }
    for (const auto& [name, v] : item->derived)
      out.OpenWith("derived", "name", name).OpenWith("file", "path", v.path).Text(v.lastUpdate).Close("file").Close("derived");
    out.Close("o");
    text += '\n';
  }
  for (const PdmRelation* r : data.state.SortedRelations()) {
    WriteRelation(out, *r, kPdmStoredDateForm);
    text += '\n';
  }
  text += "</state>\n";
  // A state that cannot be saved leaves the last good one.
  return WriteSafely(options.stateOut + "/state.xml", text, oWhy);
}

PdmStatefulService::PdmStatefulService() : m(std::make_unique<Impl>()) {}

PdmStatefulService::~PdmStatefulService() {
  if (!m) return;
  if (m->loginsAdded >= 0) {
    // The run ends with the list of the addresses written whole.
    std::lock_guard<std::mutex> file(m->loginsFileMutex);
    bool added = false;
    {
      std::lock_guard<std::mutex> lock(m->knownMutex);
      added = m->addedCount > 0;
    }
    if (added) (void)m->CompactLogins();  // one that fails leaves the records added: the next start reads them
    ::close(m->loginsAdded);
  }
  if (m->ownStore) {
    std::error_code ec;
    fs::remove_all(m->store, ec);
  }
}

std::unique_ptr<PdmStatefulService> PdmStatefulService::Create(const PdmStatefulOptions& iOptions, std::string& oError) {
  std::unique_ptr<PdmStatefulService> service(new PdmStatefulService());
  Impl& d = *service->m;
  d.options = iOptions;
  if (!(iOptions.sessionTimeoutSec > 0)) {
    oError = "the session time-out must be more than 0 seconds";
    return nullptr;
  }
  if (!PdmLoadDataset(iOptions.dataset, d.data, oError)) return nullptr;
  if (!PdmLoadUsers(iOptions.users, d.users, oError)) return nullptr;
  for (size_t i = 0; i < d.users.size(); ++i) d.userIndex.emplace(d.users[i].name, i);
  std::error_code ec;
  if (!iOptions.stateOut.empty()) {
    fs::create_directories(iOptions.stateOut, ec);
    if (ec || !fs::is_directory(iOptions.stateOut)) {
      oError = iOptions.stateOut + ": the state folder cannot be made";
      return nullptr;
    }
    // The state of an earlier run, and the files it names, are never written over: the service
    // starts from its dataset, and only the user knows whether the old state may go.
    const std::string state = iOptions.stateOut + "/state.xml";
    if (fs::symlink_status(state, ec).type() != fs::file_type::not_found) {
      // A run killed between a file's rename into the store and the state's save left a file
      // there that the state does not name: it goes where the next start removes it.
      MoveOutUnnamed(state, iOptions.stateOut + "/files");
      oError = state + ": the state folder holds the state of an earlier run; remove it or name another folder";
      return nullptr;
    }
    // What a run that was killed while it saved left behind is no state.
    fs::remove(state + ".tmp", ec);
    if (ec) {
      oError = state + ".tmp: " + ec.message();
      return nullptr;
    }
    d.store = iOptions.stateOut + "/files";
    // Nor are the file versions an earlier run stored: this run's would take their names. What
    // an upload left half-received in the incoming folder is no stored file (it goes below).
    for (const fs::directory_entry& entry : fs::directory_iterator(d.store, ec))
      if (entry.path().filename() != "incoming") {
        oError = d.store + ": the state folder holds the files of an earlier run; remove them or name another folder";
        return nullptr;
      }
  } else {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pdmserver-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      oError = "no temporary folder for the file store";
      return nullptr;
    }
    d.store = pattern;
    d.ownStore = true;
  }
  if (!d.ReadKnownAddresses(oError)) return nullptr;
  d.incoming = d.store + "/incoming";
  // What an upload of a run that was killed left half-written there belongs to no state.
  fs::remove_all(d.incoming, ec);
  if (!ec) fs::create_directories(d.incoming, ec);
  if (ec) {
    oError = d.incoming + ": " + ec.message();
    return nullptr;
  }
  d.incoming = fs::absolute(d.incoming).string();
  d.store = fs::absolute(d.store).string();
  std::string why;
  if (!d.Save(&why)) {
    oError = "the state cannot be saved: " + why;
    return nullptr;
  }
  return service;
}

PdmRule PdmStatefulService::Answer(const PdmReceivedRequest& iRequest) { return m->Answer(iRequest); }

void PdmStatefulService::Read(const std::function<void(const PdmStateView&)>& iReader) const {
  std::lock_guard<std::mutex> lock(m->mutex);
  PdmStateView view{m->data.state, {}, {}, m->settings, m->store, m->PendingFiles()};
  for (const auto& [user, own] : m->userSessions) view.sessionsPerUser[user] = static_cast<int>(own.size());
  for (const auto& [id, tx] : m->transactions) view.transactions.emplace(id.user, id.partNumber);
  iReader(view);
}

const std::string& PdmStatefulService::IncomingFolder() const { return m->incoming; }

bool PdmStatefulService::HasSession(const std::string& iSessionId) const {
  std::lock_guard<std::mutex> lock(m->mutex);
  auto session = m->sessions.find(iSessionId);
  return session != m->sessions.end() &&
         Clock::now() - session->second.last <= std::chrono::duration<double>(m->options.sessionTimeoutSec);
}

std::string PdmStatefulService::UserOf(const std::string& iSessionId) const {
  std::lock_guard<std::mutex> lock(m->mutex);
  auto session = m->sessions.find(iSessionId);
  if (session == m->sessions.end() ||
      Clock::now() - session->second.last > std::chrono::duration<double>(m->options.sessionTimeoutSec))
    return std::string();
  return session->second.user;
}

bool PdmStatefulService::KnowsUser(const std::string& iName) const { return m->userIndex.count(iName) > 0; }

void PdmStatefulService::ServeAt(const std::string& iProtocol, const std::string& iHost, int iPort) {
  std::lock_guard<std::mutex> lock(m->mutex);
  std::string error;
  PdmXmlDoc doc = PdmParseXml(m->data.sessionObject, "the session information", error);
  if (!doc) return;  // it was parsed when the dataset was loaded
  xmlNode* o = xmlDocGetRootElement(doc.get());
  const std::pair<const char*, std::string> target[] = {{"FileServiceRequestTarget_Protocol", iProtocol},
                                                        {"FileServiceRequestTarget_Host", iHost},
                                                        {"FileServiceRequestTarget_Port", std::to_string(iPort)}};
  for (const auto& [name, value] : target) {
    xmlNode* found = nullptr;
    for (xmlNode* a : PdmChildren(o, "a"))
      if (PdmAttr(a, "name") == name) found = a;
    if (!found) continue;  // a dataset that names no file service keeps naming none
    // Sets the text as it stands (xmlNodeSetContent would read entity references in it).
    xmlNodeSetContent(found, nullptr);
    xmlNodeAddContentLen(found, BAD_CAST value.data(), static_cast<int>(value.size()));
  }
  m->data.sessionObject = PdmDump(o);
}

}  // namespace pdmserver
