#include "PdmStatefulService.h"

#include <fcntl.h>
#include <unistd.h>

#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_set>

#include "PdmServer.h"
#include "PdmXml.h"

namespace pdmserver {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string Hex(const unsigned char* iBytes, size_t iLength) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < iLength; ++i) {
    text += digits[iBytes[i] >> 4];
    text += digits[iBytes[i] & 15];
  }
  return text;
}

std::string HexOf(const std::string& iText) {
  return Hex(reinterpret_cast<const unsigned char*>(iText.data()), iText.size());
}

const std::string* Find(const PdmPairs& iPairs, const std::string& iName) {
  for (const auto& [name, value] : iPairs)
    if (name == iName) return &value;
  return nullptr;
}

void Set(PdmPairs& ioPairs, const std::string& iName, const std::string& iValue) {
  for (auto& [name, value] : ioPairs)
    if (name == iName) {
      value = iValue;
      return;
    }
  ioPairs.emplace_back(iName, iValue);
}

// The "a" children of an element by name (the last of equal names wins).
PdmPairs AttributesOf(const xmlNode* iElement) {
  PdmPairs pairs;
  PdmPairsSetter set(pairs);
  for (xmlNode* a : PdmChildren(iElement, "a")) set.Set(PdmAttr(a, "name"), PdmText(a));
  return pairs;
}

// The value of one "a" child of an element; none when it has no such child.
std::optional<std::string> AttributeOf(const xmlNode* iElement, const std::string& iName) {
  std::optional<std::string> value;
  for (xmlNode* a : PdmChildren(iElement, "a"))
    if (PdmAttr(a, "name") == iName) value = PdmText(a);
  return value;
}

// The "a" elements anywhere below an element, by name.
void AllAttributesInto(const xmlNode* iElement, PdmPairsSetter& ioPairs) {
  for (xmlNode* c : PdmChildren(iElement)) {
    if (PdmIs(c, "a")) ioPairs.Set(PdmAttr(c, "name"), PdmText(c));
    else AllAttributesInto(c, ioPairs);
  }
}
void AllAttributes(const xmlNode* iElement, PdmPairs& oPairs) {
  PdmPairsSetter pairs(oPairs);
  AllAttributesInto(iElement, pairs);
}

std::vector<std::string> SplitBar(const std::string& iText) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t bar = iText.find('|', start);
    parts.push_back(iText.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return parts;
}

// A list value of "QktInfo": {a}{b}{c}; a text without braces is a list of one.
std::vector<std::string> SplitList(const std::string& iText) {
  // Blanks around the list, then the braces at its ends, go (each end cut once).
  std::string text;
  size_t first = iText.find_first_not_of(' '), last = iText.find_last_not_of(' ');
  if (first != std::string::npos) {
    first = iText.find_first_not_of('{', first);
    last = iText.find_last_not_of('}', last);
    if (first != std::string::npos && last != std::string::npos && first <= last) text = iText.substr(first, last - first + 1);
  }
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t sep = text.find("}{", start);
    parts.push_back(text.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
    if (sep == std::string::npos) break;
    start = sep + 2;
  }
  return parts;
}

// The items of a list as a request names instances in it: each "{...}" group, whatever stands
// between them (the add-in joins the instances of one relation that a delete names with blanks:
// "{a} {b}"); a text without braces is a list of one.
std::vector<std::string> RequestList(const std::string& iText) {
  if (iText.find('{') == std::string::npos) return {iText};
  std::vector<std::string> items;
  for (size_t open = iText.find('{'); open != std::string::npos; open = iText.find('{', open + 1)) {
    const size_t close = iText.find('}', open + 1);
    if (close == std::string::npos) break;
    items.push_back(iText.substr(open + 1, close - open - 1));
    open = close;
  }
  return items;
}

std::string JoinList(const std::vector<std::string>& iParts) {
  std::string text;
  for (const std::string& part : iParts) text += "{" + part + "}";
  return text;
}

// The time of a new file version as the add-in reads it, "YYYY-MM-DDTHH:MM:SS.mmm" (UTC), later
// than ioLast (the one handed out before, in milliseconds): two versions never share one.
std::string NextVersionTime(long long& ioLast) {
  long long now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  if (now <= ioLast) now = ioLast + 1;
  ioLast = now;
  const std::time_t t = static_cast<std::time_t>(now / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
  char millis[8];
  std::snprintf(millis, sizeof millis, ".%03lld", now % 1000);
  return std::string(text) + millis;
}

// Writes a file safely: a temporary file in the same folder, flushed to disk, renamed over
// the target. A crash leaves the former file or the new one, never a part of one. A failure
// leaves the former file and says why in oWhy (when given).
bool WriteSafely(const std::string& iPath, const std::string& iText, std::string* oWhy = nullptr) {
  const std::string temp = iPath + ".tmp";
  int error = 0;
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (oWhy) *oWhy = temp + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < iText.size()) {
    ssize_t n = ::write(fd, iText.data() + done, iText.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  const bool written = !error && done == iText.size();
  std::string where = temp;
  if (written && ::rename(temp.c_str(), iPath.c_str()) != 0) {
    error = errno;
    where = iPath;
  }
  if (!written || error) {
    ::unlink(temp.c_str());
    if (oWhy) *oWhy = where + ": " + std::strerror(error ? error : EIO);
    return false;
  }
  return true;
}

// The attribute of a part-to-part relation that counts the instances it holds.
const char* const kQuantity = "quantity";

struct SyncRecord {
  std::string status, cls, info, key;
};

struct SyncEntry {
  bool main = false;
  PdmPairs props;  // CATIA properties of the product
  SyncRecord part, file, rel;
  std::string partNumber;
  std::map<std::string, PdmPairs> forms;  // the register dialog's answers in the record, by class
};

SyncRecord ReadRecord(const xmlNode* iEntry, const char* iTag, const PdmNames& iNames) {
  SyncRecord record;
  xmlNode* e = PdmChild(iEntry, iTag);
  if (!e) return record;
  record.status = PdmAttr(e, "pdmStatus");
  record.cls = PdmAttr(e, "pdmClass");
  if (record.cls == "-") record.cls.clear();
  record.info = PdmAttr(e, "pdmInfo");
  if (xmlNode* node = PdmChild(e, "pdmNode")) {
    PdmPairs attrs = AttributesOf(node);
    if (const std::string* key = Find(attrs, iNames.key)) record.key = *key;
  }
  return record;
}

}  // namespace

struct PdmStatefulService::Impl {
  PdmStatefulOptions options;
  PdmDataset data;
  std::vector<PdmUser> users;  // never changed after Create: logins read them without the lock
  mutable std::mutex mutex;

  // Logins hash their passwords outside the lock above, a few at a time, so that a flood of
  // them leaves processors to the other requests. The failed logins in a row of each user name
  // (whatever the client or connection) slow down the further tries of that name. Under
  // loginMutex, which is never held together with the lock above.
  const int kMaxHashing = std::max(1, static_cast<int>(std::thread::hardware_concurrency() / 4));
  static constexpr size_t kMaxLoginFailureRecords = 4096;
  static constexpr std::chrono::seconds kLoginFailureMemory{60};
  struct LoginFailures {
    int count = 0;
    Clock::time_point last;   // of the last failure
    Clock::time_point until;  // no try of the name before this
  };
  std::mutex loginMutex;
  std::condition_variable hashSlot;
  int hashing = 0;
  std::map<std::string, LoginFailures> loginFailures;  // by user name

  struct Session {
    std::string user;
    Clock::time_point last;
  };
  std::map<std::string, Session> sessions;
  // The session settings each user set (setQktSessionConfig), by user: they outlast the user's
  // sessions.
  std::map<std::string, PdmPairs> settings;

  // One synchronization transaction of a user and a part number.
  struct Transaction {
    std::map<std::string, std::string> created;  // "part:PN", "file:PN", "rel:PN" -> key
    std::vector<PdmItem> items;                  // created, not yet in the state
    std::vector<PdmRelation> relations;
    std::map<std::string, PdmPairs> dialogAnswers;  // part number -> values
    std::string waitingFor;                         // part number whose dialog is asked
    // The numbers the PDM gave new parts (a dialog's item number) and the number the request
    // named each part with before: the client takes the PDM's number at once, so a later round
    // names the part, its file and its place in the structure by the new one.
    std::map<std::string, std::string> renamed;
    PdmItem* Pending(const std::string& iKey) {
      for (PdmItem& item : items)
        if (item.key == iKey) return &item;
      return nullptr;
    }
  };
  std::map<std::pair<std::string, std::string>, Transaction> transactions;
  // The last synchronization of a user and a part number that took effect: what it changed
  // (keys), for the answer to a cancel that comes after it.
  std::map<std::pair<std::string, std::string>, std::string> carriedOut;

  std::string store;     // file store: uploaded versions
  std::string incoming;  // uploads as they arrive
  bool ownStore = false;
  long long serial = 0;      // relation keys, file names
  long long lastStamp = 0;   // the last file version's time, in milliseconds
  std::vector<std::string> keptByRequest;  // files the request in hand moved into the store

  // The request in hand.
  struct Call {
    const PdmReceivedRequest* request = nullptr;
    std::string user, function;
    xmlNode* fn = nullptr;  // the "function" element
    std::string body;       // inside the answer's "function" element
    std::string returnText;
    bool hasReturn = false;
    std::vector<std::pair<std::string, std::string>> messages;  // type, text
    std::vector<PdmAttachment> attachments;
    std::string fault;
    bool changed = false;
    void Message(const char* iType, const std::string& iText) { messages.emplace_back(iType, iText); }
    bool Refuse(const std::string& iText) {
      messages.emplace_back("ERROR", iText);
      return false;
    }
  };

  const PdmNames& N() const { return data.rules.names; }
  PdmState& S() { return data.state; }

  // A value of the session information; "" when it names none.
  std::string SessionValue(const std::string& iName) const {
    std::string error, value;
    PdmXmlDoc doc = PdmParseXml(data.sessionObject, "the session information", error);
    if (doc)
      for (xmlNode* a : PdmChildren(xmlDocGetRootElement(doc.get()), "a"))
        if (PdmAttr(a, "name") == iName) value = PdmText(a);
    return value;
  }
  // The class of CATIA drawings and the relation from a CATIA document to a drawing of it, as
  // the session information tells the client.
  std::string DrawingClass() const { return SessionValue("CATDrawingType"); }
  std::string DrawingRelation() const { return SessionValue("CatiaDocToDrwRelType"); }
  bool IsDrawing(const PdmItem& iItem) const {
    const std::string cls = DrawingClass();
    return !cls.empty() && iItem.cls == cls;
  }
  // Whether a relation of the class joins the two items already.
  bool Related(const std::string& iClass, const std::string& iLeft, const std::string& iRight) {
    for (const std::string& rk : S().RelationsFrom(iLeft)) {
      const PdmRelation* r = S().Relation(rk);
      if (r && r->cls == iClass && r->right == iRight) return true;
    }
    return false;
  }

  // ---- sessions ---------------------------------------------------------------------------
  void EndSession(std::map<std::string, Session>::iterator iSession) {
    const std::string user = iSession->second.user;
    sessions.erase(iSession);
    for (const auto& [id, session] : sessions)
      if (session.user == user) return;
    // The user's last session: the transactions go with it; the locks stay.
    for (auto it = transactions.begin(); it != transactions.end();)
      it = it->first.first == user ? transactions.erase(it) : std::next(it);
    for (auto it = carriedOut.begin(); it != carriedOut.end();)
      it = it->first.first == user ? carriedOut.erase(it) : std::next(it);
  }
  void ExpireSessions() {
    const auto now = Clock::now();
    const auto limit = std::chrono::duration<double>(options.sessionTimeoutSec);
    for (auto it = sessions.begin(); it != sessions.end();) {
      auto next = std::next(it);
      if (now - it->second.last > limit) EndSession(it);
      it = next;
    }
  }
  std::string NewSessionId() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return std::string();
    return Hex(bytes, sizeof bytes);
  }

  // ---- keys -------------------------------------------------------------------------------
  // Whether a key is used by the state or by an item or relation a transaction created.
  bool Taken(const std::string& iKey) const {
    if (data.state.Item(iKey) || data.state.Relation(iKey)) return true;
    for (const auto& [id, tx] : transactions) {
      for (const PdmItem& item : tx.items)
        if (item.key == iKey) return true;
      for (const PdmRelation& relation : tx.relations)
        if (relation.key == iKey) return true;
    }
    return false;
  }
  // A new item's key, which is also its number when it is given none: neither a key nor a number
  // of the class that is taken.
  std::string NewItemKey(const std::string& iClass) {
    auto rule = data.rules.itemNumbers.find(iClass);
    for (;;) {
      std::string key = rule != data.rules.itemNumbers.end() ? rule->second.prefix + std::to_string(rule->second.next++)
                                                             : "ITEM-" + std::to_string(++serial);
      if (!Taken(key) && !HolderOf(iClass, N().partNumber, key)) return key;
    }
  }

  // ---- item numbers and file names --------------------------------------------------------
  // The first revision of an item's line: the revisions of one item share its number.
  std::string FirstRevision(const std::string& iKey) const {
    std::string key = iKey;
    for (const PdmItem* p = data.state.Item(key); p && !p->supersedes.empty(); p = data.state.Item(key)) key = p->supersedes;
    return key;
  }
  // The item of the class that holds the value of the attribute, other than the item iSelf and
  // the other revisions of its line; null when there is none.
  const PdmItem* HolderOf(const std::string& iClass, const std::string& iAttr, const std::string& iValue,
                          const std::string& iSelf = std::string()) const {
    if (iValue.empty()) return nullptr;
    const std::string self = iSelf.empty() ? std::string() : FirstRevision(iSelf);
    // A "*" in the value would match any text: the hits are compared as they stand.
    for (const std::string& key : data.state.Match(iClass, iAttr, iValue)) {
      const PdmItem* item = data.state.Item(key);
      const std::string* value = item ? item->Attr(iAttr) : nullptr;
      if (!value || *value != iValue || (!self.empty() && FirstRevision(key) == self)) continue;
      return item;
    }
    return nullptr;
  }
  // Why the item cannot be in the PDM with its number and its CATIA file's name: an item number
  // is unique in its class, and so is the file name among the file objects of a class. Empty
  // when it can; iSelf is the item (of the state) that the values are to be given to.
  std::string Clash(const PdmItem& iItem, const std::string& iSelf = std::string()) const {
    const std::string* number = iItem.Attr(N().partNumber);
    if (const PdmItem* other = number ? HolderOf(iItem.cls, N().partNumber, *number, iSelf) : nullptr)
      return "The item number \"" + *number + "\" is taken in the class \"" + iItem.cls + "\" by \"" + other->key +
             "\": an item number is unique in its class.";
    const std::string* file = N().fileName.empty() ? nullptr : iItem.Attr(N().fileName);
    if (const PdmItem* other = file ? HolderOf(iItem.cls, N().fileName, *file, iSelf) : nullptr)
      return "The file name \"" + *file + "\" is taken in the class \"" + iItem.cls + "\" by \"" + other->key +
             "\": a file name is unique among the file objects of a class.";
    return std::string();
  }
  // The same for a new item of the class with these values, before it is made.
  std::string ClashOfNew(const std::string& iClass, const PdmPairs& iValues) const {
    PdmItem item;
    item.cls = iClass;
    for (const std::string* name : {&N().partNumber, &N().fileName})
      if (const std::string* value = Find(iValues, *name); value && !name->empty()) Set(item.attrs, *name, *value);
    return Clash(item);
  }
  std::string NewRelationKey() {
    for (;;) {
      std::string key = "REL-" + std::to_string(++serial);
      if (!Taken(key)) return key;
    }
  }

  // ---- answers ----------------------------------------------------------------------------
  // The state a promote takes the item to; empty when its state is the lifecycle's last one or
  // none of it.
  std::string NextState(const PdmItem& iItem) const {
    const std::vector<std::string>& states = data.rules.lifecycle;
    const std::string* state = iItem.Attr(N().state);
    size_t at = 0;
    while (at < states.size() && (!state || states[at] != *state)) ++at;
    return at + 1 < states.size() ? states[at + 1] : std::string();
  }
  void WriteItem(PdmXmlOut& out, const PdmItem& iItem, const std::string& iUser) const {
    const PdmNames& n = N();
    out.Open("o").A(n.key, iItem.key).A(n.cls, iItem.cls);
    const bool version = !n.version.empty() && !iItem.versions.empty();
    for (const auto& [name, value] : iItem.attrs)
      if (!version || name != n.version) out.A(name, value);
    if (version) out.A(n.version, std::to_string(iItem.versions.size()));
    PdmPairs info = iItem.info;
    Set(info, "QktKey", iItem.key);
    Set(info, "QktIsCheckedOutBy", iItem.lockedBy);
    const bool holder = !iItem.lockedBy.empty() && iItem.lockedBy == iUser;
    Set(info, "QktIsEditAllowed", holder ? "true" : "false");
    Set(info, "QktIsCheckInAllowed", holder ? "true" : "false");
    Set(info, "QktIsCheckOutAllowed", iItem.lockedBy.empty() && iItem.supersededBy.empty() ? "true" : "false");
    Set(info, "QktIsUpdateSubCmpRelsAllowed", holder ? "true" : "false");
    // Promote is offered where a promote request would pass: nobody else holds the item and its
    // state has a next one in the lifecycle.
    Set(info, "QktIsPromoteAllowed",
        (iItem.lockedBy.empty() || holder) && !NextState(iItem).empty() ? "true" : "false");
    if (const std::string* state = iItem.Attr(n.state)) Set(info, "QktLifecycleState", *state);
    Set(info, "QktVersion", std::to_string(iItem.versions.size()));
    Set(info, "QktHasFile", iItem.versions.empty() ? "false" : "true");
    if (!iItem.versions.empty()) Set(info, "QktLastUpdate", iItem.versions.back().lastUpdate);
    if (!iItem.versions.empty() && !iItem.versions.back().savedBy.empty())
      Set(info, "QktLastUpdateBy", iItem.versions.back().savedBy);
    if (const std::string* number = iItem.Attr(n.partNumber)) Set(info, "CatiaPartNumber", *number);
    if (const std::string* file = iItem.Attr(n.fileName)) {
      Set(info, "CatiaFileName", *file);
      // The file object's name (its file name without extension) and class: the client keys
      // the CATIA files of a session by it. A value the dataset gives stays.
      if (!Find(info, "QktPdmFileObjInfo")) Set(info, "QktPdmFileObjInfo", file->substr(0, file->rfind('.')) + "/" + iItem.cls);
    }
    // The revision chain stays the service's own: to the client "QktSupersedes" means that a
    // node takes the place of another in its graph, while an old revision keeps its place in
    // the structures that use it.
    InfoList(out, info);
    out.Close("o");
  }
  void WriteRelation(PdmXmlOut& out, const PdmRelation& iRelation, const PdmPairs& iExtraInfo = {}) const {
    const PdmNames& n = N();
    out.Open("r").A(n.key, iRelation.key).A(n.cls, iRelation.cls);
    if (n.relation != n.cls) out.A(n.relation, iRelation.cls);
    out.A(n.left, iRelation.left).A(n.right, iRelation.right);
    // The add-in names a relation in its requests by these four, whatever the schema calls its
    // ends: the keys and the classes of the left and the right item.
    if (n.left != "Left") out.A("Left", iRelation.left);
    if (n.right != "Right") out.A("Right", iRelation.right);
    const PdmItem* left = data.state.Item(iRelation.left);
    const PdmItem* right = data.state.Item(iRelation.right);
    const std::string leftClass = left ? left->cls : std::string(), rightClass = right ? right->cls : std::string();
    out.A("Class1", leftClass).A("Class2", rightClass);
    // The classes of the ends also under the names the schema gives them: the add-in reads a
    // relation's ends there. They are the items' classes now, whatever a request once sent.
    if (n.leftClass != "Class1") out.A(n.leftClass, leftClass);
    if (n.rightClass != "Class2" && n.rightClass != n.leftClass) out.A(n.rightClass, rightClass);
    for (const auto& [name, value] : iRelation.attrs)
      if (name != n.leftClass && name != n.rightClass) out.A(name, value);
    PdmPairs info = iRelation.info;
    Set(info, "QktKey", iRelation.key);
    for (const auto& [name, value] : iExtraInfo) Set(info, name, value);
    InfoList(out, info);
    out.Close("r");
  }
  static void InfoList(PdmXmlOut& out, const PdmPairs& iInfo) {
    out.Raw("<a name=\"QktInfo\" type=\"GenericNameValueList\">");
    for (const auto& [name, value] : iInfo) out.V(name, value);
    out.Close("a");
  }

  // The item of a request's object element: by the key attribute, or by "key" for a client
  // that knows no schema (the file transceiver).
  std::string KeyOf(const xmlNode* iObject) const {
    PdmPairs attrs = AttributesOf(iObject);
    if (const std::string* key = Find(attrs, N().key)) return *key;
    if (const std::string* key = Find(attrs, "key")) return *key;
    return std::string();
  }
  // The items the request's object elements name; a refusal when one is unknown.
  bool Items(Call& c, std::vector<const PdmItem*>& oItems) {
    for (xmlNode* o : PdmChildren(c.fn, "o")) {
      const std::string key = KeyOf(o);
      const PdmItem* item = S().Item(key);
      if (!item) return c.Refuse("There is no item \"" + key + "\".");
      oItems.push_back(item);
    }
    return true;
  }
  bool NotLockedByOther(Call& c, const PdmItem& iItem) {
    if (!iItem.lockedBy.empty() && iItem.lockedBy != c.user)
      return c.Refuse("\"" + iItem.key + "\" is checked out by " + iItem.lockedBy + ".");
    return true;
  }
  bool Holder(Call& c, const PdmItem& iItem) {
    if (iItem.lockedBy != c.user)
      return c.Refuse(iItem.lockedBy.empty() ? "\"" + iItem.key + "\" is not checked out."
                                             : "\"" + iItem.key + "\" is checked out by " + iItem.lockedBy + ".");
    return true;
  }
  void Item(Call& c, const std::string& iKey) {
    if (const PdmItem* item = S().Item(iKey)) {
      PdmXmlOut out(c.body);
      WriteItem(out, *item, c.user);
    }
  }

  // ---- functions --------------------------------------------------------------------------
  // The session information as the user sees it: the dataset's, with the values the user set.
  std::string SessionObjectOf(const std::string& iUser) const {
    auto own = settings.find(iUser);
    if (own == settings.end()) return data.sessionObject;
    std::string error;
    PdmXmlDoc doc = PdmParseXml(data.sessionObject, "the session information", error);
    if (!doc) return data.sessionObject;  // it was parsed when the dataset was loaded
    xmlNode* o = xmlDocGetRootElement(doc.get());
    for (xmlNode* a : PdmChildren(o, "a"))
      if (const std::string* value = Find(own->second, PdmAttr(a, "name"))) {
        // Sets the text as it stands (xmlNodeSetContent would read entity references in it).
        xmlNodeSetContent(a, nullptr);
        xmlNodeAddContentLen(a, BAD_CAST value->data(), static_cast<int>(value->size()));
      }
    return PdmDump(o);
  }

  // Why the session settings cannot be set as the request asks; empty when they can. A user
  // sets values of the session information that are the session's (the file service's address
  // is the service's own), each to a value.
  std::string SettingsRefused(const PdmPairs& iValues) const {
    std::set<std::string> known;
    std::string error;
    if (PdmXmlDoc doc = PdmParseXml(data.sessionObject, "the session information", error))
      for (xmlNode* a : PdmChildren(xmlDocGetRootElement(doc.get()), "a")) known.insert(PdmAttr(a, "name"));
    for (const auto& [name, value] : iValues) {
      if (!known.count(name) || name.compare(0, 25, "FileServiceRequestTarget_") == 0)
        return "The session has no setting \"" + name + "\" that a user can set.";
      if (value.empty()) return "The session setting \"" + name + "\" needs a value.";
    }
    return std::string();
  }

  // The session information; setQktSessionConfig sets values of it for the user, kept for this
  // and every later session of the user. A refused request keeps nothing of it: its return
  // names the reason (the client shows a return other than "OK" as the PDM's error), and the
  // answer holds the information as it stays.
  bool SessionInformation(Call& c) {
    if (c.function == "setQktSessionConfig") {
      const PdmPairs values = AttributesOf(PdmChild(PdmChild(c.fn, "o"), "d"));
      c.hasReturn = true;
      c.returnText = SettingsRefused(values);
      if (c.returnText.empty()) {
        PdmPairsSetter own(settings[c.user]);
        for (const auto& [name, value] : values) own.Set(name, value);
        c.returnText = "OK";
      }
    }
    c.body += SessionObjectOf(c.user);
    return true;
  }

  bool Query(Call& c) {
    xmlNode* o = PdmChild(c.fn, "o");
    if (!o) return c.Refuse("The query names no class.");
    const bool onlyCount = PdmAttr(o, "onlyCount") == "true" || c.function == "count";
    std::string cls;
    cls = AttributeOf(o, N().cls).value_or("");
    if (cls == "*") cls.clear();
    PdmPairs filters;
    for (const auto& [name, value] : AttributesOf(PdmChild(o, "d")))
      if (!value.empty() && value != "*") filters.emplace_back(name, value);
    std::vector<std::string> keys;
    if (filters.empty()) {
      if (!cls.empty()) {
        keys.assign(S().KeysOfClass(cls).begin(), S().KeysOfClass(cls).end());
      } else {
        for (const auto& [name, members] : S().Classes()) keys.insert(keys.end(), members.begin(), members.end());
      }
    } else {
      keys = S().Match(cls, filters[0].first, filters[0].second);
    }
    std::set<std::string> hits;
    for (const std::string& key : keys) {
      const PdmItem* item = S().Item(key);
      if (!item || !item->supersededBy.empty()) continue;
      bool all = true;
      for (size_t i = 1; i < filters.size() && all; ++i) {
        const std::string& name = filters[i].first;
        const std::string* value = name == N().key ? &item->key : item->Attr(name);
        all = value && PdmMatches(*value, filters[i].second);
      }
      if (all) hits.insert(key);
    }
    if (onlyCount) {
      c.hasReturn = true;
      c.returnText = std::to_string(hits.size());
      return true;
    }
    if (hits.empty()) {
      c.hasReturn = true;
      c.returnText = "NO_OBJECTS_FOUND";
      return true;
    }
    for (const std::string& key : hits) Item(c, key);
    return true;
  }

  // Relations of a class (any when empty) from an item and the objects at their right ends, or
  // backwards (iUsedIn): the relations to the item and the objects at their left ends.
  void Expand(Call& c, const std::string& iRoot, const std::string& iRelation, bool iAllLevels, bool iUsedIn) {
    // Objects and relations go into the answer as they are met: the client reads the objects
    // among the function's children and the relations wherever they are.
    PdmXmlOut out(c.body);
    std::unordered_set<std::string> seen{iRoot};
    std::deque<std::string> queue{iRoot};
    Item(c, iRoot);
    while (!queue.empty()) {
      const std::string key = queue.front();
      queue.pop_front();
      for (const std::string& rk : iUsedIn ? S().RelationsTo(key) : S().RelationsFrom(key)) {
        const PdmRelation* r = S().Relation(rk);
        if (!iRelation.empty() && r->cls != iRelation) continue;
        const PdmItem* other = S().Item(iUsedIn ? r->left : r->right);
        if (!other) continue;
        WriteRelation(out, *r);
        if (seen.insert(other->key).second) {
          WriteItem(out, *other, c.user);
          if (iAllLevels) queue.push_back(other->key);
        }
      }
    }
  }

  bool ExpandFunction(Call& c) {
    xmlNode* o = PdmChild(c.fn, "o");
    const std::string key = o ? KeyOf(o) : std::string();
    if (!S().Item(key)) return c.Refuse("There is no item \"" + key + "\".");
    PdmPairs r = AttributesOf(PdmChild(o, "r"));
    const std::string* relation = Find(r, N().relation);
    const std::string* expected = Find(r, "ExpectedObjectClass");
    // The add-in names an expected class only when it expands from the right end of the
    // relation to the left one (where used), and there it names only the relation's first left
    // class: it tells the direction, and every item at the left ends is answered.
    const bool usedIn = expected && !expected->empty();
    Expand(c, key, relation ? *relation : "", c.function == "multiExpand", usedIn);
    return true;
  }

  // A class list is "A|B", or as the add-in writes a PDM tree's object classes, "{ A B }": the
  // names joined by blanks inside braces (a name may hold blanks itself, so a class is in the
  // set when its words stand together there). The lists of a level of a PDM tree are read once
  // for the request; each class is looked up once, through an index of the lists' names and
  // words, and its answer kept.
  class ClassLists {
   public:
    explicit ClassLists(const std::vector<std::string>& iLists) : m_words(iLists.size()) {
      for (size_t i = 0; i < iLists.size(); ++i) {
        const std::string& list = iLists[i];
        const int index = static_cast<int>(i);
        if (list.size() >= 2 && list.front() == '{' && list.back() == '}') {
          std::vector<std::string> words = Words(list.substr(1, list.size() - 2));
          m_words[i] = " ";
          for (const std::string& word : words) {
            m_words[i] += word + " ";
            AddTo(m_byWord[word], index);
          }
        } else {
          for (const std::string& name : SplitBar(list)) AddTo(m_byName[name], index);
        }
      }
    }
    // The first list (by its place) that holds the class; -1 when none does.
    int First(const std::string& iClass) {
      auto known = m_first.find(iClass);
      if (known != m_first.end()) return known->second;
      int first = -1;
      auto named = m_byName.find(iClass);
      if (named != m_byName.end()) first = named->second.front();
      const std::vector<std::string> words = Words(iClass);
      if (!words.empty()) {
        std::string wanted = " ";
        for (const std::string& word : words) wanted += word + " ";
        auto holders = m_byWord.find(words.front());
        if (holders != m_byWord.end())
          for (int i : holders->second) {
            if (first >= 0 && i >= first) break;
            if (m_words[static_cast<size_t>(i)].find(wanted) != std::string::npos) {
              first = i;
              break;
            }
          }
      }
      m_first.emplace(iClass, first);
      return first;
    }

   private:
    static std::vector<std::string> Words(const std::string& iText) {
      std::vector<std::string> words;
      size_t at = 0;
      for (;;) {
        while (at < iText.size() && std::isspace(static_cast<unsigned char>(iText[at]))) ++at;
        if (at == iText.size()) return words;
        const size_t start = at;
        while (at < iText.size() && !std::isspace(static_cast<unsigned char>(iText[at]))) ++at;
        words.push_back(iText.substr(start, at - start));
      }
    }
    static void AddTo(std::vector<int>& ioLists, int iList) {
      if (ioLists.empty() || ioLists.back() != iList) ioLists.push_back(iList);
    }
    std::vector<std::string> m_words;  // of each list in braces: " w1 w2 ... "
    std::unordered_map<std::string, std::vector<int>> m_byName, m_byWord;  // -> lists, in order
    std::unordered_map<std::string, int> m_first;
  };

  // A level of a PDM tree: its relations ("pdmTreeRel"), each with its class list, direction
  // and objects ("pdmTreeObj") with their class lists.
  struct TreeRelation {
    ClassLists relationClass;
    bool reverse = false;
    std::vector<xmlNode*> objects;
    ClassLists objectClasses;
  };
  // The levels of the PDM trees of one request, each read when first walked.
  using TreeLevels = std::unordered_map<const xmlNode*, std::vector<TreeRelation>>;
  static std::vector<TreeRelation>& LevelOf(const xmlNode* iTreeLevel, TreeLevels& ioLevels) {
    auto known = ioLevels.find(iTreeLevel);
    if (known != ioLevels.end()) return known->second;
    std::vector<TreeRelation> level;
    for (xmlNode* rel : PdmChildren(iTreeLevel, "pdmTreeRel")) {
      std::vector<xmlNode*> objects = PdmChildren(rel, "pdmTreeObj");
      std::vector<std::string> classes;
      for (xmlNode* obj : objects) classes.push_back(PdmAttr(obj, "class"));
      level.push_back(TreeRelation{ClassLists({PdmAttr(rel, "class")}), PdmAttr(rel, "direction") == "RIGHT_TO_LEFT",
                                   std::move(objects), ClassLists(classes)});
    }
    return ioLevels.emplace(iTreeLevel, std::move(level)).first->second;
  }

  // Follows a PDM tree's relations ("pdmTreeRel" with "pdmTreeObj" below) from an item. Each of
  // the item's relations goes with the first object of its tree relation whose classes hold the
  // item at the relation's other end: the objects take their relations in their order, each
  // object its relations in key order, and a relation met before is not followed again.
  void WalkTree(Call& c, const std::string& iKey, const xmlNode* iTreeLevel, std::unordered_set<std::string>& ioSeen,
                TreeLevels& ioLevels, int iDepth) {
    if (iDepth > 64) return;
    PdmXmlOut out(c.body);
    for (TreeRelation& treeRelation : LevelOf(iTreeLevel, ioLevels)) {
      std::vector<std::pair<int, const PdmRelation*>> taken;  // object, relation
      for (const std::string& rk : treeRelation.reverse ? S().RelationsTo(iKey) : S().RelationsFrom(iKey)) {
        const PdmRelation* r = S().Relation(rk);
        if (treeRelation.relationClass.First(r->cls) < 0) continue;
        const PdmItem* other = S().Item(treeRelation.reverse ? r->left : r->right);
        if (!other) continue;
        const int object = treeRelation.objectClasses.First(other->cls);
        if (object >= 0) taken.emplace_back(object, r);
      }
      std::stable_sort(taken.begin(), taken.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [object, r] : taken) {
        if (!ioSeen.insert("r" + r->key).second) continue;
        const PdmItem* other = S().Item(treeRelation.reverse ? r->left : r->right);
        WriteRelation(out, *r);
        if (ioSeen.insert("o" + other->key).second) WriteItem(out, *other, c.user);
        WalkTree(c, other->key, treeRelation.objects[static_cast<size_t>(object)], ioSeen, ioLevels, iDepth + 1);
      }
    }
  }

  bool CustomExpand(Call& c) {
    xmlNode* o = PdmChild(c.fn, "o");
    const std::string key = o ? KeyOf(o) : std::string();
    if (!S().Item(key)) return c.Refuse("There is no item \"" + key + "\".");
    xmlNode* tree = PdmChild(c.fn, "pdmTree");
    if (!tree) return c.Refuse("The request names no PDM tree.");
    std::unordered_set<std::string> seen{"o" + key};
    TreeLevels levels;
    Item(c, key);
    WalkTree(c, key, tree, seen, levels, 0);
    return true;
  }

  // The XML form of the part-to-file information: per group the parts ("o") and the PDM
  // tree ("pdmTree") whose relations lead from a part to its CATIA file objects.
  bool FilteredModels(Call& c) {
    xmlNode* info = PdmChild(c.fn, "partToFileInfo");
    if (!info) return c.Refuse("The request holds no part-to-file information.");
    std::unordered_set<std::string> seen;
    TreeLevels levels;
    for (xmlNode* group : PdmChildren(info, "partToFilePdmTreeInfo")) {
      xmlNode* tree = PdmChild(group, "pdmTree");
      if (!tree) return c.Refuse("The group \"" + PdmAttr(group, "pdmTreeName") + "\" has no PDM tree.");
      for (xmlNode* o : PdmChildren(group, "o")) {
        const std::string key = KeyOf(o);
        if (!S().Item(key)) return c.Refuse("There is no item \"" + key + "\".");
        if (seen.insert("o" + key).second) Item(c, key);
        WalkTree(c, key, tree, seen, levels, 0);
      }
    }
    return true;
  }

  bool Execute(Call& c) {
    std::vector<const PdmItem*> items;
    if (!Items(c, items)) return false;
    for (const PdmItem* item : items) Item(c, item->key);
    c.hasReturn = true;
    c.returnText = data.rules.executeReturn;
    return true;
  }

  // The CATIA file objects of a part (through the part-to-file relation): a part's lock
  // covers them, so that the user who checked the part out may also write its documents.
  std::vector<const PdmItem*> FilesOf(const PdmItem& iPart) const {
    std::vector<const PdmItem*> files;
    if (data.rules.partFileRelation.empty()) return files;
    for (const std::string& rk : data.state.RelationsFrom(iPart.key)) {
      const PdmRelation* r = data.state.Relation(rk);
      if (r->cls != data.rules.partFileRelation) continue;
      if (const PdmItem* file = data.state.Item(r->right)) files.push_back(file);
    }
    return files;
  }

  bool CheckOut(Call& c) {
    std::vector<const PdmItem*> items;
    if (!Items(c, items)) return false;
    std::vector<const PdmItem*> files;
    for (const PdmItem* item : items) {
      if (!NotLockedByOther(c, *item)) return false;
      for (const PdmItem* file : FilesOf(*item)) {
        if (!NotLockedByOther(c, *file)) return false;
        files.push_back(file);
      }
    }
    for (const PdmItem* item : items) {
      if (item->lockedBy != c.user) c.changed = true;
      S().SetLock(item->key, c.user);
      Item(c, item->key);
    }
    for (const PdmItem* file : files) {
      if (file->lockedBy == c.user) continue;
      c.changed = true;
      S().SetLock(file->key, c.user);
      Item(c, file->key);
    }
    return true;
  }

  bool CheckIn(Call& c) {
    std::vector<const PdmItem*> items;
    if (!Items(c, items)) return false;
    for (const PdmItem* item : items)
      if (!Holder(c, *item)) return false;
    std::vector<const PdmItem*> files;
    for (const PdmItem* item : items)
      for (const PdmItem* file : FilesOf(*item))
        if (file->lockedBy == c.user) files.push_back(file);
    for (const PdmItem* item : items) {
      S().SetLock(item->key, "");
      Item(c, item->key);
    }
    for (const PdmItem* file : files) {
      if (file->lockedBy.empty()) continue;  // also named in the request
      S().SetLock(file->key, "");
      Item(c, file->key);
    }
    c.changed = true;
    return true;
  }

  bool Promote(Call& c) {
    std::vector<const PdmItem*> items;
    if (!Items(c, items)) return false;
    std::vector<std::string> next;
    for (const PdmItem* item : items) {
      if (!NotLockedByOther(c, *item)) return false;
      next.push_back(NextState(*item));
      if (next.back().empty()) {
        const std::string* state = item->Attr(N().state);
        return c.Refuse("\"" + item->key + "\" cannot be promoted from \"" + (state ? *state : "") + "\".");
      }
    }
    for (size_t i = 0; i < items.size(); ++i) {
      S().SetAttr(items[i]->key, N().state, next[i]);
      Item(c, items[i]->key);
    }
    c.changed = true;
    return true;
  }

  static std::string NextRevision(const std::string& iRevision) {
    if (iRevision.size() == 1 && iRevision[0] >= 'A' && iRevision[0] < 'Z') return std::string(1, char(iRevision[0] + 1));
    return iRevision.empty() ? "B" : iRevision + "+";
  }

  // The next revision of an item as a new item: the old one's attributes and fixed entries with
  // the next revision, the first state of the lifecycle, no file, checked out to the user who
  // made it (who then gives it its file).
  PdmItem NextRevisionOf(const PdmItem& iOld, const std::string& iUser) {
    PdmItem item = iOld;
    const std::string* revision = iOld.Attr(N().revision);
    const std::string next = NextRevision(revision ? *revision : "A");
    std::string base = iOld.key;
    for (const PdmItem* p = &iOld; p && !p->supersedes.empty(); p = S().Item(p->supersedes)) base = p->supersedes;
    item.key = base + "-" + next;
    while (Taken(item.key)) item.key += "+";
    Set(item.attrs, N().revision, next);
    if (Find(item.info, "CatiaRevision")) Set(item.info, "CatiaRevision", next);
    Set(item.attrs, N().state, data.rules.lifecycle.front());
    item.lockedBy = iUser;
    item.versions.clear();
    item.supersedes = iOld.key;
    item.supersededBy.clear();
    return item;
  }

  // The path of the next version of the item's files in the store, in the item's folder there,
  // which it creates; `oError` says when creating it failed.
  std::string NewStorePath(const std::string& iKey, std::error_code& oError) {
    const fs::path folder = fs::path(store) / HexOf(iKey);
    fs::create_directories(folder, oError);
    return (folder / std::to_string(++serial)).string();
  }

  // A copy of a file version in the store, as a version of the item; empty when it fails,
  // and then no part of it stays.
  std::string CopyIntoStore(const std::string& iPath, const std::string& iKey) {
    std::error_code ec;
    const std::string target = NewStorePath(iKey, ec);
    if (ec) return std::string();
    fs::copy_file(iPath, target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      std::error_code ignored;
      fs::remove(target, ignored);  // a partial copy, on a disk that may be full
      return std::string();
    }
    keptByRequest.push_back(target);
    return target;
  }

  // The file versions of the items that the open transactions created.
  std::set<std::string> PendingFiles() const {
    std::set<std::string> paths;
    for (const auto& [id, tx] : transactions)
      for (const PdmItem& item : tx.items) {
        for (const PdmFileVersion& v : item.versions) paths.insert(v.path);
        for (const auto& [name, v] : item.derived) paths.insert(v.path);
      }
    return paths;
  }

  // Removes those of the files that no item of the state or of an open transaction names any
  // longer: what a refused, undone or cancelled request had put into the store.
  void RemoveUnnamedFiles(std::set<std::string> ioPaths) {
    if (ioPaths.empty()) return;
    for (const std::string& path : PendingFiles()) ioPaths.erase(path);
    for (const PdmItem* item : data.state.SortedItems()) {
      if (ioPaths.empty()) return;
      for (const PdmFileVersion& v : item->versions) ioPaths.erase(v.path);
      for (const auto& [name, v] : item->derived) ioPaths.erase(v.path);
    }
    for (const std::string& path : ioPaths) {
      std::error_code ec;
      fs::remove(path, ec);
    }
  }

  // A new revision is an item of its own beside the old one, which keeps its items, relations
  // and files: the old revision's relations are copied to it, its own CATIA file objects (through
  // the part-to-file relation) are revised with it, each with a copy of the old one's newest
  // file. An item revised alone gets no file (the client copies the old revision's file to it).
  // The answer holds the new revision only.
  bool Revise(Call& c) {
    std::vector<const PdmItem*> items;
    if (!Items(c, items)) return false;
    for (const PdmItem* item : items) {
      if (!NotLockedByOther(c, *item)) return false;
      if (!item->supersededBy.empty())
        return c.Refuse("\"" + item->key + "\" is not the newest revision: \"" + item->supersededBy + "\" is.");
      for (const PdmItem* file : FilesOf(*item))
        if (!file->supersededBy.empty())
          return c.Refuse("\"" + file->key + "\" is not the newest revision: \"" + file->supersededBy + "\" is.");
    }
    // The files are copied first: a copy that fails refuses the request before anything changed.
    std::map<std::string, std::string> copies;  // old file key -> the copy of its newest version
    for (const PdmItem* old : items)
      for (const PdmItem* file : FilesOf(*old)) {
        if (file->versions.empty() || copies.count(file->key)) continue;
        const std::string path = CopyIntoStore(file->versions.back().path, file->key);
        if (path.empty()) {
          std::error_code ec;
          for (const auto& [key, copy] : copies) fs::remove(copy, ec);
          return c.Refuse("The file of \"" + file->key + "\" could not be copied to its new revision.");
        }
        copies[file->key] = path;
      }
    std::map<std::string, std::string> newFiles;  // old file key -> its new revision
    for (const PdmItem* old : items) {
      PdmItem item = NextRevisionOf(*old, c.user);
      const std::string oldKey = old->key, newKey = item.key;
      for (const PdmItem* file : FilesOf(*old)) {
        if (newFiles.count(file->key)) continue;
        PdmItem next = NextRevisionOf(*file, c.user);
        if (copies.count(file->key)) next.versions.push_back(PdmFileVersion{copies[file->key], NextVersionTime(lastStamp), c.user});
        newFiles[file->key] = next.key;
        const std::string fileKey = file->key;
        S().AddItem(next);
        S().SetSupersededBy(fileKey, next.key);
      }
      S().AddItem(item);
      S().SetSupersededBy(oldKey, newKey);
      for (const std::string& rk : std::set<std::string>(S().RelationsFrom(oldKey))) {
        PdmRelation r = *S().Relation(rk);
        r.key = NewRelationKey();
        r.left = newKey;
        if (r.cls == data.rules.partFileRelation && newFiles.count(r.right)) r.right = newFiles[r.right];
        S().AddRelation(r);
      }
      Item(c, newKey);
    }
    c.changed = true;
    return true;
  }

  bool DeleteNewestFile(Call& c) {
    std::vector<const PdmItem*> items;
    if (!Items(c, items)) return false;
    for (const PdmItem* item : items) {
      if (!NotLockedByOther(c, *item)) return false;
      if (item->versions.size() < 2)
        return c.Refuse("\"" + item->key + "\" keeps its last file version; it cannot be deleted.");
    }
    for (const PdmItem* item : items) {
      S().Versions(item->key)->pop_back();
      Item(c, item->key);
    }
    c.changed = true;
    return true;
  }

  bool Download(Call& c) {
    std::vector<const PdmItem*> items;
    if (!Items(c, items)) return false;
    if (items.size() != 1) return c.Refuse("A download names one item.");
    const PdmItem& item = *items[0];
    if (item.versions.empty()) return c.Refuse("\"" + item.key + "\" has no file.");
    PdmAttachment attachment;
    // The client decides where the file goes: the attachment names no file.
    attachment.file = item.versions.back().path;
    attachment.id = "pdmserver-" + HexOf(item.key);
    c.attachments.push_back(attachment);
    Item(c, item.key);
    return true;
  }

  // Moves an uploaded file into the store and gives its path there; empty when it fails.
  std::string Keep(const PdmReceivedRequest::Data& iData, const std::string& iKey) {
    std::error_code ec;
    const std::string target = NewStorePath(iKey, ec);
    bool kept = false;
    if (!iData.file.empty()) {
      const bool ours = fs::path(iData.file).parent_path() == fs::path(incoming);
      if (ours) fs::rename(iData.file, target, ec);
      else fs::copy_file(iData.file, target, fs::copy_options::overwrite_existing, ec);
      kept = !ec;
    } else {
      kept = WriteSafely(target, iData.bytes);
    }
    if (!kept) return std::string();
    keptByRequest.push_back(target);
    return target;
  }

  static bool WantsNewVersion(const xmlNode* iObject) {
    PdmPairs attrs = AttributesOf(iObject);
    if (const std::string* flag = Find(attrs, "QktCreateNewVersion")) return *flag == "true";
    for (xmlNode* a : PdmChildren(iObject, "a"))
      if (PdmAttr(a, "name") == "QktInfo")
        for (xmlNode* v : PdmChildren(a, "v"))
          if (PdmAttr(v, "name") == "QktCreateNewVersion") return PdmText(v) == "true";
    return false;
  }

  // Adds the uploaded file to an item (of the state, or one a transaction of the user created).
  bool Upload(Call& c) {
    const PdmReceivedRequest::Data* data = c.request->data ? &*c.request->data : nullptr;
    xmlNode* o = PdmChild(c.fn, "o");
    if (!o) return c.Refuse("The upload names no item.");
    const std::string key = KeyOf(o);
    std::vector<PdmFileVersion>* versions = nullptr;
    const PdmItem* item = S().Item(key);
    if (item) {
      if (!Holder(c, *item)) return false;
      versions = S().Versions(key);
    } else {
      for (auto& [id, tx] : transactions)
        if (id.first == c.user)
          if (PdmItem* pending = tx.Pending(key)) versions = &pending->versions;
      if (!versions) return c.Refuse("There is no item \"" + key + "\".");
    }
    if (!data || (data->file.empty() && data->bytes.size() != data->size)) return c.Refuse("The upload carries no file.");
    const std::optional<std::string> fileName = AttributeOf(o, "QktUploadFileName");
    if (item && fileName && !fileName->empty()) {
      PdmItem named = *item;
      Set(named.attrs, N().fileName, *fileName);
      if (const std::string why = Clash(named, key); !why.empty()) return c.Refuse(why);
    }
    const std::string path = Keep(*data, key);
    if (path.empty()) return c.Refuse("The uploaded file of \"" + key + "\" could not be stored.");
    PdmFileVersion version{path, NextVersionTime(lastStamp), c.user};
    // A drawing's own file has the drawing's extension; a file of another one (its CGM or PDF
    // export) is derived from it and kept beside its versions.
    if (item && IsDrawing(*item) && fileName && !fileName->empty()) {
      const std::string* own = item->Attr(N().fileName);
      const auto extension = [](const std::string& iName) {
        const size_t dot = iName.rfind('.');
        return dot == std::string::npos ? std::string() : iName.substr(dot);
      };
      if (own && !own->empty() && extension(*fileName) != extension(*own)) {
        S().SetDerived(key, *fileName, version);
        Item(c, key);
        c.changed = true;
        return true;
      }
    }
    if (WantsNewVersion(o) || versions->empty()) versions->push_back(version);
    else versions->back() = version;
    if (item) {
      if (fileName && !fileName->empty()) S().SetAttr(key, N().fileName, *fileName);
      Item(c, key);
      c.changed = true;
    }
    return true;
  }

  PdmItem NewItem(const std::string& iClass, const PdmPairs& iValues, const std::string& iUser) {
    PdmItem item;
    item.cls = iClass;
    item.key = NewItemKey(iClass);
    PdmPairsSetter attrs(item.attrs);
    for (const auto& [name, value] : iValues)
      if (name != N().key && name != N().cls && !value.empty()) attrs.Set(name, value);
    if (!attrs.Find(N().partNumber)) attrs.Set(N().partNumber, item.key);
    if (!attrs.Find(N().revision)) attrs.Set(N().revision, "A");
    if (!attrs.Find(N().state)) attrs.Set(N().state, data.rules.lifecycle.front());
    // A drawing's revision is what the client writes into its derived files' names.
    if (IsDrawing(item)) Set(item.info, "CatiaRevision", *item.Attr(N().revision));
    item.lockedBy = iUser;
    return item;
  }

  bool CreateItem(Call& c) {
    xmlNode* o = PdmChild(c.fn, "o");
    const std::optional<std::string> cls = AttributeOf(o, N().cls);
    if (!cls || cls->empty()) return c.Refuse("The request names no class.");
    PdmPairs values = AttributesOf(PdmChild(o, "d"));
    std::string parent, relationClass;
    if (c.function == "contextCreateItem") {
      parent = KeyOf(PdmChild(o, "parentObject"));
      const PdmItem* p = S().Item(parent);
      if (!p) return c.Refuse("There is no item \"" + parent + "\".");
      if (!NotLockedByOther(c, *p)) return false;
      auto rule = data.rules.contextRelations.find(p->cls);
      if (rule == data.rules.contextRelations.end())
        return c.Refuse("Nothing can be created below an item of the class \"" + p->cls + "\".");
      relationClass = rule->second;
    }
    if (c.function == "uploadAndRegister" && !c.request->data) return c.Refuse("The upload carries no file.");
    // The CATIA properties of the request describe the item's CATIA file, as they do in a
    // synchronization: its part number and file name where the form gave none, the others as
    // they come.
    const PdmPairs catia = AttributesOf(PdmChild(o, "catiaProperties"));
    for (const auto& [name, attr] : {std::make_pair("CatiaPartNumber", N().partNumber), std::make_pair("CatiaFileName", N().fileName)}) {
      const std::string* value = Find(catia, name);
      const std::string* given = Find(values, attr);
      if (value && !value->empty() && (!given || given->empty())) Set(values, attr, *value);
    }
    if (const std::string why = ClashOfNew(*cls, values); !why.empty()) return c.Refuse(why);
    PdmItem item = NewItem(*cls, values, c.user);
    PdmPairsSetter info(item.info);
    for (const auto& [name, value] : catia)
      if (name != "CatiaPartNumber" && name != "CatiaFileName" && name.compare(0, 5, "Catia") == 0) info.Set(name, value);
    const std::string key = item.key;
    S().AddItem(item);
    std::string relations;
    if (!parent.empty()) {
      PdmRelation r{NewRelationKey(), relationClass, parent, key, {}, {}};
      S().AddRelation(r);
      PdmXmlOut rout(relations);
      WriteRelation(rout, r);
    }
    if (c.function == "uploadAndRegister") {
      const std::string path = Keep(*c.request->data, key);
      if (!path.empty()) S().Versions(key)->push_back(PdmFileVersion{path, NextVersionTime(lastStamp), c.user});
    }
    Item(c, key);
    c.body += relations;
    c.changed = true;
    return true;
  }

  bool UpdateItem(Call& c) {
    xmlNode* e = PdmChild(c.fn, "o");
    const bool relation = !e;
    if (!e) e = PdmChild(c.fn, "r");
    const std::string key = e ? KeyOf(e) : std::string();
    PdmPairs values = AttributesOf(PdmChild(e, "d"));
    if (relation) {
      const PdmRelation* r = S().Relation(key);
      if (!r) return c.Refuse("There is no relation \"" + key + "\".");
      const PdmItem* left = S().Item(r->left);
      if (left && !Holder(c, *left)) return false;
      PdmRelation changed = *r;
      PdmPairsSetter attrs(changed.attrs);
      for (const auto& [name, value] : values) attrs.Set(name, value);
      S().RemoveRelation(key);
      S().AddRelation(changed);
      PdmXmlOut out(c.body);
      WriteRelation(out, changed);
    } else {
      const PdmItem* item = S().Item(key);
      if (!item) return c.Refuse("There is no item \"" + key + "\".");
      if (!Holder(c, *item)) return false;
      PdmPairs changes;
      for (const auto& [name, value] : values)
        if (name != N().key && name != N().cls) changes.emplace_back(name, value);
      PdmItem changed = *item;
      PdmPairsSetter attrs(changed.attrs);
      for (const auto& [name, value] : changes) attrs.Set(name, value);
      if (const std::string why = Clash(changed, key); !why.empty()) return c.Refuse(why);
      S().SetAttrs(key, changes);
      Item(c, key);
    }
    c.changed = true;
    return true;
  }

  bool CreateRelation(Call& c) {
    xmlNode* o = PdmChild(c.fn, "o");
    PdmPairs attrs = AttributesOf(o);
    const std::string* cls = Find(attrs, "Class");
    const std::string* left = Find(attrs, "Left");
    const std::string* right = Find(attrs, "Right");
    if (!cls || !left || !right) return c.Refuse("The relation needs a class, a left and a right item.");
    const PdmItem* l = S().Item(*left);
    if (!l || !S().Item(*right)) return c.Refuse("The relation joins an unknown item.");
    if (!NotLockedByOther(c, *l)) return false;
    PdmRelation r{NewRelationKey(), *cls, *left, *right, {}, {}};
    PdmPairsSetter relationAttrs(r.attrs);
    for (const auto& [name, value] : attrs)
      if (name != "Class" && name != "Class1" && name != "Class2" && name != "Left" && name != "Right")
        relationAttrs.Set(name, value);
    S().AddRelation(r);
    PdmXmlOut out(c.body);
    WriteRelation(out, r);
    c.changed = true;
    return true;
  }

  bool Delete(Call& c) {
    std::vector<std::string> items, relations;
    for (xmlNode* e : PdmChildren(c.fn)) {
      const std::string key = KeyOf(e);
      if (PdmIs(e, "r") || S().Relation(key)) {
        const PdmRelation* r = S().Relation(key);
        if (!r) return c.Refuse("There is no relation \"" + key + "\".");
        const PdmItem* left = S().Item(r->left);
        if (left && !NotLockedByOther(c, *left)) return false;
        relations.push_back(key);
      } else {
        const PdmItem* item = S().Item(key);
        if (!item) return c.Refuse("There is no item \"" + key + "\".");
        if (!NotLockedByOther(c, *item)) return false;
        items.push_back(key);
      }
    }
    // A part takes its CATIA file objects with it, as the user was told when he confirmed, unless
    // an item that stays still links to one.
    std::set<std::string> leaving(items.begin(), items.end());
    const std::vector<std::string> requested = items;
    for (size_t i = 0, parts = items.size(); i < parts; ++i) {
      for (const PdmItem* file : FilesOf(*S().Item(items[i]))) {
        if (leaving.count(file->key)) continue;
        bool linked = false;
        for (const std::string& rk : S().RelationsTo(file->key)) linked = linked || !leaving.count(S().Relation(rk)->left);
        if (linked) continue;
        if (!NotLockedByOther(c, *file)) return false;
        leaving.insert(file->key);
        items.push_back(file->key);
      }
    }
    // The drawings of the documents that leave with their part go too (they are CATIA files of
    // the part), unless a document that stays still relates to one.
    const std::string drawingRelation = DrawingRelation();
    for (size_t i = 0, files = items.size(); i < files && !drawingRelation.empty(); ++i) {
      if (std::find(requested.begin(), requested.end(), items[i]) != requested.end()) continue;
      for (const std::string& rk : S().RelationsFrom(items[i])) {
        const PdmRelation* r = S().Relation(rk);
        if (r->cls != drawingRelation || leaving.count(r->right) || !S().Item(r->right)) continue;
        bool shown = false;
        for (const std::string& tk : S().RelationsTo(r->right)) shown = shown || !leaving.count(S().Relation(tk)->left);
        if (shown) continue;
        if (!NotLockedByOther(c, *S().Item(r->right))) return false;
        leaving.insert(r->right);
        items.push_back(r->right);
      }
    }
    // An item takes the relations to it along: each of them changes its left item, as a
    // relation deleted by its own name does, and so passes the same check.
    for (const std::string& key : items)
      for (const std::string& rk : S().RelationsTo(key)) {
        const PdmItem* left = S().Item(S().Relation(rk)->left);
        if (left && !NotLockedByOther(c, *left)) return false;
      }
    // A part used in the structure of an item that stays is not deleted: that structure would
    // lose it unasked. The relation named in the same request, or its left item leaving too,
    // lets it go.
    const std::set<std::string> namedRelations(relations.begin(), relations.end());
    for (const std::string& key : items)
      for (const std::string& rk : S().RelationsTo(key)) {
        const PdmRelation* r = S().Relation(rk);
        if (!data.rules.structureRelations.count(r->cls) || namedRelations.count(rk) || leaving.count(r->left)) continue;
        return c.Refuse("\"" + key + "\" is used in the structure of \"" + r->left + "\" and was not deleted.");
      }
    // The answer names every item and relation that leaves the PDM, each once: the client takes
    // them out of its graph by these names. An item takes the relations at either end with it.
    std::vector<std::string> goneItems, goneRelations;
    std::set<std::string> named;
    for (const std::string& key : relations)
      if (named.insert("r" + key).second) goneRelations.push_back(key);
    for (const std::string& key : items) {
      if (!named.insert("o" + key).second) continue;
      goneItems.push_back(key);
      for (const std::set<std::string>* ends : {&S().RelationsFrom(key), &S().RelationsTo(key)})
        for (const std::string& rk : *ends)
          if (named.insert("r" + rk).second) goneRelations.push_back(rk);
    }
    for (const std::string& key : relations) S().RemoveRelation(key);
    for (const std::string& key : items) S().RemoveItem(key);
    PdmXmlOut out(c.body);
    for (const std::string& key : goneItems) out.Element("objectToDelete", key);
    for (const std::string& key : goneRelations) out.Element("relationToDelete", key);
    c.Message("INFORMATION", std::to_string(items.size() + relations.size()) + " deleted.");
    c.changed = true;
    return true;
  }

  bool MetaData(Call& c) {
    std::string relations;
    PdmXmlOut rout(relations);
    for (xmlNode* e : PdmChildren(c.fn)) {
      const std::string key = KeyOf(e);
      if (const PdmRelation* r = S().Relation(key)) WriteRelation(rout, *r);
      else if (S().Item(key)) Item(c, key);
      else return c.Refuse("There is no item \"" + key + "\".");
    }
    c.body += relations;
    return true;
  }

  // The placement a relation element of the PDM update carries: a single-quantity relation
  // takes its 16 matrix entries and its unit as they come; a multi-quantity relation takes, for
  // each instance the request lists by matrix index, that instance's item of each matrix list.
  // False (with the reason) when the request does not fit the relation.
  static bool PlacementUpdate(const PdmRelation& iRelation, xmlNode* iElement, PdmPairs& oInfo, std::string& oWhy) {
    const PdmPairs matrix = AttributesOf(PdmChild(iElement, "catiaMatrix"));
    const PdmPairs props = AttributesOf(PdmChild(iElement, "catiaProperties"));
    oInfo = iRelation.info;
    if (matrix.empty()) return true;
    PdmPairsSetter info(oInfo);
    const std::string* indices = Find(props, "CatiaMatrixIndices");
    const std::string* stored = Find(iRelation.info, "CatiaMatrixIndices");
    if (!indices) {
      if (stored) {
        oWhy = "the relation \"" + iRelation.key + "\" holds several instances, but its update names none";
        return false;
      }
      for (const auto& [name, value] : matrix) info.Set(name, value);
      if (const std::string* unit = Find(props, "CatiaUnit")) info.Set("CatiaUnit", *unit);
      // A relation made without CATIA (a paste) takes the name of its instance; a name the
      // relation has stays.
      const std::string* name = Find(props, "CatiaInstanceName");
      if (name && !name->empty() && !Find(iRelation.info, "CatiaInstanceName")) info.Set("CatiaInstanceName", *name);
      return true;
    }
    if (!stored) {
      oWhy = "the relation \"" + iRelation.key + "\" holds one instance, but its update names several";
      return false;
    }
    const std::vector<std::string> sent = SplitList(*indices), have = SplitList(*stored);
    for (const auto& [name, value] : matrix) {
      const std::vector<std::string> items = SplitList(value);
      const std::string* old = info.Find(name);
      std::vector<std::string> lists = old ? SplitList(*old) : std::vector<std::string>();
      if (items.size() != sent.size() || lists.size() != have.size()) {
        oWhy = "the entry \"" + name + "\" of the relation \"" + iRelation.key + "\" does not list one value per instance";
        return false;
      }
      for (size_t k = 0; k < sent.size(); ++k) {
        const auto at = std::find(have.begin(), have.end(), sent[k]);
        if (at == have.end()) {
          oWhy = "the relation \"" + iRelation.key + "\" has no instance of the matrix index " + sent[k];
          return false;
        }
        lists[static_cast<size_t>(at - have.begin())] = items[k];
      }
      info.Set(name, JoinList(lists));
    }
    return true;
  }

  bool UpdateFileData(Call& c) {
    std::vector<std::pair<std::string, PdmPairs>> updates, placements;
    std::vector<std::pair<std::string, std::string>> drawn;  // new document-to-drawing relations
    std::set<std::string> changed;                            // the items whose values change
    const std::string drawingClass = DrawingClass(), relation = DrawingRelation();
    for (xmlNode* o : PdmChildren(c.fn, "o")) {
      const std::string key = KeyOf(o);
      const PdmItem* item = S().Item(key);
      if (!item) {
        if (S().Relation(key)) continue;
        return c.Refuse("There is no item \"" + key + "\".");
      }
      // Every user may read an item's file data: another user's lock refuses only a request
      // that changes the item (a value it does not hold yet, a relation to it).
      PdmPairs props = AttributesOf(PdmChild(o, "catiaProperties"));
      const bool changes = std::any_of(props.begin(), props.end(), [&](const std::pair<std::string, std::string>& p) {
        const std::string* held = Find(item->info, p.first);
        return !held || *held != p.second;
      });
      if (changes && !NotLockedByOther(c, *item)) return false;
      if (changes) changed.insert(key);
      updates.emplace_back(key, props);
      // A drawing is related to the documents it shows, which the client names by their keys.
      const std::optional<std::string> targets = AttributeOf(PdmChild(o, "d"), "QktLinkTargetKeys");
      if (drawingClass.empty() || item->cls != drawingClass || relation.empty() || !targets) continue;
      for (const std::string& target : SplitBar(*targets)) {
        const std::pair<std::string, std::string> pair(target, key);
        if (target.empty() || Related(relation, target, key) ||
            std::find(drawn.begin(), drawn.end(), pair) != drawn.end())
          continue;
        const PdmItem* document = S().Item(target);
        if (!document) return c.Refuse("There is no item \"" + target + "\" that \"" + key + "\" could be related to.");
        if (!NotLockedByOther(c, *item) || !NotLockedByOther(c, *document)) return false;
        drawn.push_back(pair);
      }
    }
    // The changed placements of instances, on their relations.
    for (xmlNode* r : PdmChildren(c.fn, "r")) {
      const std::string key = KeyOf(r);
      const PdmRelation* relation = S().Relation(key);
      if (!relation) return c.Refuse("There is no relation \"" + key + "\".");
      const PdmItem* left = S().Item(relation->left);
      if (left && !NotLockedByOther(c, *left)) return false;
      PdmPairs info;
      std::string why;
      if (!PlacementUpdate(*relation, r, info, why)) return c.Refuse("The placement cannot be stored: " + why + ".");
      placements.emplace_back(key, info);
    }
    for (const auto& [key, props] : updates) {
      S().SetInfos(key, props);
      Item(c, key);
    }
    std::string relations;
    PdmXmlOut rout(relations);
    for (const auto& [key, info] : placements) {
      S().SetRelationInfos(key, info);
      WriteRelation(rout, *S().Relation(key));
    }
    for (const auto& [document, drawing] : drawn) {
      PdmRelation r{NewRelationKey(), relation, document, drawing, {}, {}};
      S().AddRelation(r);
      WriteRelation(rout, r);
    }
    c.body += relations;
    c.changed = !changed.empty() || !placements.empty() || !drawn.empty();
    return true;
  }

  bool Objects(Call& c) {
    std::vector<const PdmItem*> items;
    if (!Items(c, items)) return false;
    std::string relations;
    PdmXmlOut rout(relations);
    for (const PdmItem* item : items) {
      Item(c, item->key);
      if (c.function == "updateSubCmpRels")
        for (const std::string& rk : S().RelationsFrom(item->key)) WriteRelation(rout, *S().Relation(rk));
    }
    c.body += relations;
    return true;
  }

  bool DynamicInvoke(Call& c) {
    const std::string cls = PdmText(PdmChild(c.fn, "class_of_method"));
    const std::string method = PdmText(PdmChild(c.fn, "method_of_class"));
    auto found = data.rules.methods.find(cls + "/" + method);
    if (found == data.rules.methods.end() && method == "GetNextItemNumber") return NextItemNumber(c, cls);
    if (found == data.rules.methods.end()) return c.Refuse("There is no method \"" + method + "\" of \"" + cls + "\".");
    PdmXmlOut(c.body).Element("return", "OKAY").Open("output").Raw(found->second).Close("output");
    return true;
  }

  // The next number of a class's item-number counter, which a create form shows in its number
  // field: the counter new items take their keys from, so that each number is handed out once.
  // The class is the in-argument named like the class attribute (the method's class without
  // one); the answer's attribute is the out-argument the request asks for (the part-number
  // attribute without one).
  bool NextItemNumber(Call& c, const std::string& iMethodClass) {
    std::string cls = iMethodClass, name = N().partNumber;
    for (xmlNode* argument : PdmChildren(PdmChild(c.fn, "input"), "argument")) {
      const std::string value = PdmText(argument);
      if (PdmAttr(argument, "name") == N().cls && !value.empty() && value != "none") cls = value;
    }
    for (xmlNode* argument : PdmChildren(PdmChild(c.fn, "output"), "argument")) {
      const std::string wanted = PdmAttr(argument, "name");
      if (!wanted.empty() && wanted != "sMessage") name = wanted;
    }
    if (!data.rules.itemNumbers.count(cls)) return c.Refuse("There is no item number counter for \"" + cls + "\".");
    PdmXmlOut(c.body).Element("return", "OKAY").Open("output").A(name, NewItemKey(cls)).Close("output");
    return true;
  }

  // ---- sub-parts --------------------------------------------------------------------------
  std::set<std::string> InstanceNamesBelow(const std::string& iPart, const std::set<std::string>& iLeaving) const {
    std::set<std::string> names;
    for (const std::string& rk : data.state.RelationsFrom(iPart)) {
      if (iLeaving.count(rk)) continue;
      const PdmRelation* r = data.state.Relation(rk);
      if (const std::string* name = Find(r->info, "CatiaInstanceName")) names.insert(*name);
      if (const std::string* list = Find(r->info, "CatiaInstanceNames"))
        for (const std::string& name : SplitList(*list)) names.insert(name);
    }
    return names;
  }
  // The wanted instance name, or when it is empty or taken the first free "PARTNUMBER.N". Names
  // are only added while a request is answered, so the search for a part number goes on where
  // its last one ended (ioNext) instead of from 1 again.
  static std::string FreeName(const std::string& iWanted, const std::string& iPartNumber, std::set<std::string>& ioUsed,
                              std::map<std::string, long long>& ioNext) {
    std::string name = iWanted;
    if (name.empty() || ioUsed.count(name)) {
      long long& n = ioNext.emplace(iPartNumber, 1).first->second;
      for (name = iPartNumber + "." + std::to_string(n); ioUsed.count(name); name = iPartNumber + "." + std::to_string(n)) ++n;
    }
    ioUsed.insert(name);
    return name;
  }

  // The entries of a relation's information that hold one item per instance are lists ("{a}{b}").
  static bool PerInstance(const std::string& iValue) {
    const size_t first = iValue.find_first_not_of(' ');
    return first != std::string::npos && iValue[first] == '{';
  }
  static bool IsIndex(const std::string& iText) {
    return !iText.empty() && iText.find_first_not_of("0123456789") == std::string::npos && std::atoll(iText.c_str()) > 0;
  }
  // A relation of several instances: its instance names, and its quantity the number of them.
  static bool HoldsSeveral(const PdmRelation& iRelation) { return Find(iRelation.info, "CatiaInstanceNames") != nullptr; }
  static void CountInstances(PdmRelation& ioRelation) {
    const std::string* names = Find(ioRelation.info, "CatiaInstanceNames");
    Set(ioRelation.attrs, kQuantity, std::to_string(names ? SplitList(*names).size() : 1));
  }

  // Takes instances out of a relation of several: each named by its matrix index where the
  // request gives one, else by its name; every list of the relation loses their items. False
  // (with the reason) for an instance the relation does not hold.
  static bool RemoveInstances(PdmRelation& ioRelation, const std::vector<std::string>& iNames,
                              const std::vector<std::string>& iIndices, std::set<std::string>& ioFreed, std::string& oWhy) {
    const std::vector<std::string> names = SplitList(*Find(ioRelation.info, "CatiaInstanceNames"));
    const std::string* stored = Find(ioRelation.info, "CatiaMatrixIndices");
    const std::vector<std::string> indices = stored ? SplitList(*stored) : std::vector<std::string>();
    std::set<size_t> gone;
    for (size_t k = 0; k < iNames.size(); ++k) {
      const bool byIndex = k < iIndices.size() && IsIndex(iIndices[k]);
      const std::vector<std::string>& list = byIndex ? indices : names;
      const auto at = std::find(list.begin(), list.end(), byIndex ? iIndices[k] : iNames[k]);
      if (at == list.end()) {
        oWhy = "the relation \"" + ioRelation.key + "\" holds no instance " +
               (byIndex ? "of the matrix index " + iIndices[k] : "\"" + iNames[k] + "\"");
        return false;
      }
      gone.insert(static_cast<size_t>(at - list.begin()));
    }
    for (size_t position : gone)
      if (position < names.size()) ioFreed.insert(names[position]);
    PdmPairsSetter info(ioRelation.info);
    for (const auto& [name, value] : PdmPairs(ioRelation.info)) {
      if (!PerInstance(value)) continue;
      std::vector<std::string> items = SplitList(value), kept;
      if (items.size() != names.size()) continue;  // not a list of the instances
      for (size_t i = 0; i < items.size(); ++i)
        if (!gone.count(i)) kept.push_back(items[i]);
      info.Set(name, JoinList(kept));
    }
    CountInstances(ioRelation);
    return true;
  }

  // Adds instances to a relation of several: their names (as given), the next free matrix
  // indices, and their items of every list of the relation from the request's lists (iNew); a
  // list the relation does not have yet gets empty items for the instances it had. False (with
  // the reason) when the request lacks a list the relation keeps a placement in.
  static bool AddInstances(PdmRelation& ioRelation, const PdmPairs& iNew, const std::vector<std::string>& iNames,
                           std::string& oWhy) {
    std::vector<std::string> names = SplitList(*Find(ioRelation.info, "CatiaInstanceNames"));
    const size_t had = names.size();
    const std::string* stored = Find(ioRelation.info, "CatiaMatrixIndices");
    std::vector<std::string> indices = stored ? SplitList(*stored) : std::vector<std::string>();
    const std::string* asked = Find(iNew, "CatiaMatrixIndices");
    const std::vector<std::string> wanted = asked ? SplitList(*asked) : std::vector<std::string>();
    long long highest = 0;
    for (const std::string& index : indices) highest = std::max(highest, std::atoll(index.c_str()));
    PdmPairsSetter info(ioRelation.info);
    for (const auto& [name, value] : PdmPairs(ioRelation.info)) {
      if (!PerInstance(value) || name == "CatiaInstanceNames" || name == "CatiaMatrixIndices") continue;
      const std::string* given = Find(iNew, name);
      std::vector<std::string> items = SplitList(value), more = given ? SplitList(*given) : std::vector<std::string>();
      if (more.size() != iNames.size()) {
        oWhy = "the new instance of the relation \"" + ioRelation.key + "\" brings no value of \"" + name + "\"";
        return false;
      }
      items.insert(items.end(), more.begin(), more.end());
      info.Set(name, JoinList(items));
    }
    for (const auto& [name, value] : iNew) {
      if (!PerInstance(value) || name.compare(0, 5, "Catia") != 0 || info.Find(name) || name == "CatiaInstanceNames" ||
          name == "CatiaMatrixIndices")
        continue;
      std::vector<std::string> items(had), more = SplitList(value);
      items.insert(items.end(), more.begin(), more.end());
      info.Set(name, JoinList(items));
    }
    for (size_t k = 0; k < iNames.size(); ++k) {
      names.push_back(iNames[k]);
      const bool keep = k < wanted.size() && IsIndex(wanted[k]) &&
                        std::find(indices.begin(), indices.end(), wanted[k]) == indices.end();
      if (keep) highest = std::max(highest, std::atoll(wanted[k].c_str()));
      indices.push_back(keep ? wanted[k] : std::to_string(++highest));
    }
    info.Set("CatiaInstanceNames", JoinList(names));
    info.Set("CatiaMatrixIndices", JoinList(indices));
    CountInstances(ioRelation);
    return true;
  }

  // Instances added below a part and instances taken away. An instance of a relation of several
  // ("multi") joins the relation of several the part has to its child, or makes one; such a
  // relation loses a deleted instance and goes with its last one, and its quantity counts the
  // instances it holds. Any other relation holds one instance.
  bool SynchronizeSubParts(Call& c) {
    xmlNode* o = PdmChild(c.fn, "o");
    const std::string partKey = o ? KeyOf(o) : std::string();
    const PdmItem* part = S().Item(partKey);
    if (!part) return c.Refuse("There is no item \"" + partKey + "\".");
    if (!NotLockedByOther(c, *part)) return false;
    const std::string relationClass =
        data.rules.structureRelations.empty() ? std::string("-") : *data.rules.structureRelations.begin();
    xmlNode* children = PdmChild(c.fn, "children");
    std::set<std::string> leaving;
    std::map<std::string, PdmRelation> changed;  // relations of several instances that keep some, as they become
    std::set<std::string> freed;                 // the names of the instances that leave them
    std::string why;
    for (xmlNode* r : PdmChildren(children, "r")) {
      if (PdmAttr(r, "action") != "delete") continue;
      const std::string key = KeyOf(r);
      const PdmRelation* relation = S().Relation(key);
      if (!relation || relation->left != partKey) return c.Refuse("\"" + key + "\" is no relation below \"" + partKey + "\".");
      const PdmPairs props = AttributesOf(PdmChild(r, "catiaProperties"));
      const std::string* names = Find(props, "CatiaInstanceNames");
      if (PdmAttr(r, "relationType") != "multi" || !names || !HoldsSeveral(*relation)) {
        leaving.insert(key);
        continue;
      }
      if (leaving.count(key)) continue;
      PdmRelation& kept = changed.emplace(key, *relation).first->second;
      const std::string* indices = Find(props, "CatiaMatrixIndices");
      if (!RemoveInstances(kept, RequestList(*names), indices ? RequestList(*indices) : std::vector<std::string>(), freed,
                           why))
        return c.Refuse("The instance cannot be deleted: " + why + ".");
      if (Find(kept.info, "CatiaInstanceNames")->empty()) {  // its last instance went
        changed.erase(key);
        leaving.insert(key);
      }
    }
    std::set<std::string> used = InstanceNamesBelow(partKey, leaving);
    for (const std::string& name : freed) used.erase(name);
    std::map<std::string, long long> nextNumber;  // per part number: where the search for a free name goes on
    std::vector<std::pair<PdmRelation, PdmPairs>> added;  // relation, what the answer says beside
    std::map<std::string, std::vector<std::string>> origs;  // a changed relation's instances as the request named them
    for (xmlNode* child : PdmChildren(children, "o")) {
      if (PdmAttr(child, "action") != "create") continue;
      const std::string childKey = KeyOf(child);
      const PdmItem* item = S().Item(childKey);
      if (!item) return c.Refuse("There is no item \"" + childKey + "\".");
      const std::string* number = item->Attr(N().partNumber);
      const std::string partNumber = number ? *number : childKey;
      PdmPairs props = AttributesOf(PdmChild(child, "catiaProperties"));
      PdmPairs matrix = AttributesOf(PdmChild(child, "catiaMatrix"));
      xmlNode* marker = nullptr;
      for (xmlNode* r : PdmChildren(child, "r"))
        if (PdmHasAttr(r, "relationType")) marker = r;
      const bool multi = marker && PdmAttr(marker, "relationType") == "multi";
      PdmRelation r{std::string(), relationClass, partKey, childKey, {}, {}};
      PdmPairs answer;
      if (multi) {
        PdmPairs all;
        AllAttributes(child, all);
        std::vector<std::string> wanted, given;
        if (const std::string* names = Find(all, "CatiaInstanceNames")) wanted = SplitList(*names);
        for (const std::string& name : wanted) given.push_back(FreeName(name, partNumber, used, nextNumber));
        // The relation of several instances that the part has to the child already.
        PdmRelation* into = nullptr;
        for (auto& [key, held] : changed)
          if (held.right == childKey) into = &held;
        for (const std::string& rk : S().RelationsFrom(partKey)) {
          const PdmRelation* held = S().Relation(rk);
          if (into || leaving.count(rk) || held->right != childKey || !data.rules.structureRelations.count(held->cls) ||
              !HoldsSeveral(*held))
            continue;
          into = &changed.emplace(rk, *held).first->second;
        }
        if (into) {
          auto orig = origs.find(into->key);
          if (orig == origs.end()) orig = origs.emplace(into->key, SplitList(*Find(into->info, "CatiaInstanceNames"))).first;
          if (!AddInstances(*into, all, given, why)) return c.Refuse("The instance cannot be added: " + why + ".");
          orig->second.insert(orig->second.end(), wanted.begin(), wanted.end());
          continue;
        }
        PdmPairsSetter info(r.info);
        for (const auto& [name, value] : all)
          if (name.compare(0, 5, "Catia") == 0) info.Set(name, value);
        info.Set("CatiaInstanceNames", JoinList(given));
        // A new instance comes without its matrix index (-1): it takes the next free one, by
        // which later placement updates name it.
        if (const std::string* indices = info.Find("CatiaMatrixIndices")) {
          std::vector<std::string> list = SplitList(*indices);
          long long highest = 0;
          for (const std::string& index : list) highest = std::max(highest, std::atoll(index.c_str()));
          for (std::string& index : list)
            if (std::atoll(index.c_str()) <= 0) index = std::to_string(++highest);
          info.Set("CatiaMatrixIndices", JoinList(list));
        }
        Set(answer, "OrigCatiaInstanceNames", JoinList(wanted));
      } else {
        const std::string* wanted = Find(props, "CatiaInstanceName");
        const std::string orig = wanted ? *wanted : std::string();
        const std::string name = FreeName(orig, partNumber, used, nextNumber);
        PdmPairsSetter info(r.info);
        info.Set("CatiaInstanceName", name);
        for (const auto& [n, value] : matrix) info.Set(n, value);
        Set(answer, "OrigCatiaInstanceName", orig.empty() ? name : orig);
      }
      CountInstances(r);
      r.key = NewRelationKey();
      added.emplace_back(r, answer);
    }
    for (const std::string& key : leaving) S().RemoveRelation(key);
    std::map<std::string, PdmPairs> extra;
    for (auto& [key, relation] : changed) {
      S().RemoveRelation(key);
      S().AddRelation(relation);
      if (auto orig = origs.find(key); orig != origs.end()) Set(extra[key], "OrigCatiaInstanceNames", JoinList(orig->second));
    }
    for (auto& [relation, answer] : added) {
      extra[relation.key] = answer;
      S().AddRelation(relation);
    }
    Item(c, partKey);
    std::string relations;
    PdmXmlOut out(c.body), rout(relations);
    std::unordered_set<std::string> children2;
    for (const std::string& rk : S().RelationsFrom(partKey)) {
      const PdmRelation* r = S().Relation(rk);
      if (!data.rules.structureRelations.count(r->cls)) continue;
      PdmPairs more;
      auto found = extra.find(rk);
      if (found != extra.end()) {
        more = found->second;
      } else {
        if (const std::string* name = Find(r->info, "CatiaInstanceName")) Set(more, "OrigCatiaInstanceName", *name);
        if (const std::string* names = Find(r->info, "CatiaInstanceNames")) Set(more, "OrigCatiaInstanceNames", *names);
      }
      WriteRelation(rout, *r, more);
      if (children2.insert(r->right).second)
        if (const PdmItem* child = S().Item(r->right)) WriteItem(out, *child, c.user);
    }
    c.body += relations;
    c.changed = !leaving.empty() || !added.empty() || !changed.empty();
    return true;
  }

  // ---- synchronization --------------------------------------------------------------------
  void SyncRecordOut(PdmXmlOut& out, const char* iTag, const std::string& iStatus, const std::string& iClass,
                     const std::string& iKey) {
    out.Raw(std::string("<") + iTag + " pdmStatus=\"").Text(iStatus).Raw("\" pdmClass=\"").Text(iClass).Raw("\">");
    if (!iKey.empty()) out.Open("pdmNode").A(N().cls, iClass).A(N().key, iKey).Close("pdmNode");
    out.Raw(std::string("</") + iTag + ">");
  }

  bool SynchronizePart(Call& c);

  // Whether a function may change the state (the others only read it).
  static bool MayChange(const std::string& f) {
    static const std::set<std::string> kChanging = {
        "checkOut",   "checkOut2",         "checkIn",          "promote",         "revise",
        "delNewestFileOfBusObj",           "upload",           "createItem",      "createItemDP",
        "contextCreateItem",               "uploadAndRegister", "updateItem",     "createRelation",
        "delete",     "updatePdmFileData", "synchronizeSubParts", "synchronizeSubPart", "synchronizePart"};
    return kChanging.count(f) > 0;
  }

  // ---- the whole request ------------------------------------------------------------------
  bool Dispatch(Call& c);
  PdmRule Answer(const PdmReceivedRequest& iRequest);
  PdmRule AnswerRequest(const PdmReceivedRequest& iRequest);  // under the lock
  PdmRule Login(const PdmReceivedRequest& iRequest);          // takes the lock itself
  // How long a user name's logins still wait after its failed ones (0: none); a failed login
  // makes the wait of its name longer, for each further failure in a row.
  int LoginWaitMs(const std::string& iUser);
  void NoteFailedLogin(const std::string& iUser);
  bool Save(std::string* oWhy = nullptr);
};

bool PdmStatefulService::Impl::SynchronizePart(Call& c) {
  const std::string partNumber = PdmText(PdmChild(c.fn, "partNumber"));
  xmlNode* mainNode = PdmChild(c.fn, "mainPsnNodeForSync");
  if (partNumber.empty() || !mainNode) return c.Refuse("The synchronization names no part number or main product.");
  const auto id = std::make_pair(c.user, partNumber);
  xmlNode* fromUser = PdmChild(c.fn, "dialogFromUser");
  std::string sections;
  PdmXmlOut out(c.body), sec(sections);
  auto finish = [&](const std::string& iStatus) {
    c.body += sections;
    out.Element("transactionStatus", iStatus);
    return true;
  };
  if (fromUser && PdmAttr(fromUser, "pdmInfo") == "TRANSACTION_CANCELLED") {
    // A cancel may come for a synchronization that has already taken effect (its answer did
    // not reach the client): the answer says what the PDM keeps, not that nothing is kept.
    auto done = carriedOut.find(id);
    if (transactions.erase(id)) {
      c.Message("INFORMATION", "The synchronization of \"" + partNumber + "\" was cancelled; nothing of it is kept.");
    } else if (done != carriedOut.end()) {
      c.Message("INFORMATION", "The synchronization of \"" + partNumber +
                                   "\" had already been carried out and cannot be cancelled; the PDM keeps what it changed: " +
                                   done->second + ".");
    } else {
      c.Message("INFORMATION", "No synchronization of \"" + partNumber + "\" is in progress; nothing was cancelled.");
    }
    if (done != carriedOut.end()) carriedOut.erase(done);
    return finish("CANCELLED_BY_USER");
  }
  carriedOut.erase(id);
  Transaction& tx = transactions[id];
  auto fail = [&](const std::string& iWhy) {
    transactions.erase(id);
    c.Message("ERROR", iWhy);
    sections.clear();
    return finish("FAILED");
  };

  // The entries: the main product, then the auxiliary ones.
  std::vector<SyncEntry> entries;
  auto read = [&](xmlNode* iNode, bool iMain) {
    SyncEntry e;
    e.main = iMain;
    AllAttributes(PdmChild(iNode, "psnNode"), e.props);
    e.part = ReadRecord(iNode, "partPdmNodeForSync", N());
    e.file = ReadRecord(iNode, "filePdmNodeForSync", N());
    e.rel = ReadRecord(iNode, "structRelPdmNodeForSync", N());
    const std::string* number = Find(e.props, "CatiaPartNumber");
    e.partNumber = number ? *number : (iMain ? partNumber : std::string());
    if (auto before = tx.renamed.find(e.partNumber); before != tx.renamed.end()) e.partNumber = before->second;
    for (xmlNode* d : PdmChildren(iNode, "d")) e.forms[PdmAttr(d, "class")] = AttributesOf(d);
    entries.push_back(e);
  };
  read(mainNode, true);
  for (xmlNode* aux : PdmChildren(PdmChild(c.fn, "auxPsnNodesForSync"), "auxPsnNodeForSync")) read(aux, false);

  // Answers to the dialog the last round asked for: those the request hands back as the user's,
  // or the part form of the register dialog in the record of the part they are for. A client
  // that asked its user before the first round (a duplicate) sends that form with the new
  // part's record unasked: it answers the dialog all the same.
  if (fromUser && !tx.waitingFor.empty()) {
    tx.dialogAnswers[tx.waitingFor] = AttributesOf(PdmChild(fromUser, "d"));
    tx.waitingFor.clear();
  }
  for (const SyncEntry& e : entries) {
    const bool asked = !tx.waitingFor.empty() && e.partNumber == tx.waitingFor;
    const bool unasked = tx.waitingFor.empty() && e.part.status == "NOT_IN_PDM" && !tx.dialogAnswers.count(e.partNumber);
    if (!asked && !unasked) continue;
    auto form = e.forms.find(e.part.cls.empty() ? data.rules.defaultPartClass : e.part.cls);
    if (form == e.forms.end()) continue;
    tx.dialogAnswers[e.partNumber] = form->second;
    tx.waitingFor.clear();
  }

  // Every record that names a node must name a known one the user may change; a record of a
  // part or file that is not in the PDM yet names none (whatever it carries is not read). The
  // main product's part is the left end of what the transaction relates: it is in the PDM, new
  // in this transaction or to be made.
  const std::string& mainStatus = entries[0].part.status;
  if (mainStatus != "NOT_IN_PDM" && mainStatus != "EXISTING" && mainStatus != "NEW_IN_TRANSACTION")
    return fail("The main product's part has the status \"" + mainStatus + "\"; it must be NOT_IN_PDM, EXISTING or "
                "NEW_IN_TRANSACTION.");
  std::map<std::string, std::string> relationStatus;  // the relations to delete or move
  for (const SyncEntry& e : entries) {
    for (const SyncRecord* r : {&e.part, &e.file}) {
      if (r->status == "NOT_IN_PDM" || (r->key.empty() && r->status != "EXISTING" && r->status != "NEW_IN_TRANSACTION"))
        continue;
      const PdmItem* item = S().Item(r->key);
      if (!item && !tx.Pending(r->key)) return fail("There is no item \"" + r->key + "\".");
      if (item && !item->lockedBy.empty() && item->lockedBy != c.user)
        return fail("\"" + item->key + "\" is checked out by " + item->lockedBy + ".");
    }
    if (e.rel.status == "TO_BE_DELETED" || e.rel.status == "TO_BE_MOVED") {
      const PdmRelation* relation = S().Relation(e.rel.key);
      if (!relation) return fail("There is no relation \"" + e.rel.key + "\".");
      // Deleting or moving a relation changes its left item, as a delete or an update would.
      const PdmItem* left = S().Item(relation->left);
      if (left && !left->lockedBy.empty() && left->lockedBy != c.user)
        return fail("\"" + left->key + "\" is checked out by " + left->lockedBy + ".");
      // One relation is deleted or moved, not both.
      auto [named, first] = relationStatus.emplace(e.rel.key, e.rel.status);
      if (!first && named->second != e.rel.status)
        return fail("The relation \"" + e.rel.key + "\" is to be deleted and to be moved.");
    }
  }

  // New items, asking for the dialog of a class the rules name until its answers came.
  std::string mainPartKey, needsUpload;
  for (const SyncEntry& e : entries) {
    std::string partKey = e.part.key;
    const std::string partClass = e.part.cls.empty() ? data.rules.defaultPartClass : e.part.cls;
    if (e.part.status == "NOT_IN_PDM" && partClass == e.file.cls && !e.file.key.empty() &&
        (S().Item(e.file.key) || tx.Pending(e.file.key))) {
      // Without a bill of material the CATIA file object is the product's item: a part of its
      // class would be a second item of its number.
      partKey = e.file.key;
    } else if (e.part.status == "NOT_IN_PDM") {
      auto made = tx.created.find("part:" + e.partNumber);
      if (made != tx.created.end()) {
        partKey = made->second;
      } else {
        const std::string cls = e.part.cls.empty() ? data.rules.defaultPartClass : e.part.cls;
        auto dialog = data.rules.dialogs.find(cls);
        if (dialog != data.rules.dialogs.end() && !tx.dialogAnswers.count(e.partNumber)) {
          // The client's register dialog describes the new part (its class's form) together
          // with its CATIA file: the request names no class, the defaults are the class's.
          tx.waitingFor = e.partNumber;
          PdmXmlOut(sections).OpenWith("dialogToUser", "pdmClass", "").Open("d");
          for (const auto& [name, value] : dialog->second) PdmXmlOut(sections).A(name, value);
          PdmXmlOut(sections).A(N().partNumber, e.partNumber).Close("d").Close("dialogToUser");
          return finish("WAITING_FOR_USER");
        }
        PdmPairs values{{N().partNumber, e.partNumber}};
        if (const std::string* name = Find(e.props, "CatiaNomenclature")) values.emplace_back("name", *name);
        if (const std::string* revision = Find(e.props, "CatiaRevision")) values.emplace_back(N().revision, *revision);
        auto answers = tx.dialogAnswers.find(e.partNumber);
        if (answers != tx.dialogAnswers.end())
          for (const auto& [name, value] : answers->second) Set(values, name, value);
        if (const std::string why = ClashOfNew(cls, values); !why.empty()) return fail(why);
        PdmItem item = NewItem(cls, values, c.user);
        for (const auto& [name, value] : e.props)
          if (name.compare(0, 5, "Catia") == 0 && name != "CatiaPartNumber") Set(item.info, name, value);
        if (const std::string* given = item.Attr(N().partNumber); given && *given != e.partNumber)
          tx.renamed[*given] = e.partNumber;
        partKey = item.key;
        tx.created["part:" + e.partNumber] = partKey;
        tx.items.push_back(item);
      }
    }
    if (e.main) mainPartKey = partKey;
    // The CATIA file object of a product: created when missing, and uploaded before the end.
    if (e.file.status == "NOT_IN_PDM" && !data.rules.fileClass.empty() && !partKey.empty()) {
      std::string fileKey;
      auto made = tx.created.find("file:" + e.partNumber);
      if (made != tx.created.end()) {
        fileKey = made->second;
      } else if (const PdmItem* own = tx.Pending(partKey); own && own->cls == e.file.cls) {
        // Without a bill of material the part is of the file's class: it is the file object.
        fileKey = partKey;
        tx.created["file:" + e.partNumber] = fileKey;
      } else {
        // The file object carries its part's number (the one the PDM or the dialog gave it,
        // when one did) and the values of the file's form of the register dialog.
        const PdmItem* part = S().Item(partKey) ? S().Item(partKey) : tx.Pending(partKey);
        const std::string* number = part ? part->Attr(N().partNumber) : nullptr;
        PdmPairs values{{N().partNumber, number ? *number : e.partNumber}};
        if (const std::string* file = Find(e.props, "CatiaFileName")) values.emplace_back(N().fileName, *file);
        const std::string fileClass = e.file.cls.empty() ? data.rules.fileClass : e.file.cls;
        auto fileForm = e.forms.find(fileClass);
        if (fileForm != e.forms.end())
          for (const auto& [name, value] : fileForm->second)
            if (name != N().partNumber && name != N().fileName) Set(values, name, value);
        if (const std::string why = ClashOfNew(fileClass, values); !why.empty()) return fail(why);
        PdmItem item = NewItem(fileClass, values, c.user);
        fileKey = item.key;
        tx.created["file:" + e.partNumber] = fileKey;
        tx.items.push_back(item);
        if (!data.rules.partFileRelation.empty())
          tx.relations.push_back(PdmRelation{NewRelationKey(), data.rules.partFileRelation, partKey, fileKey, {}, {}});
      }
      const PdmItem* pending = tx.Pending(fileKey);
      if (pending && pending->versions.empty() && needsUpload.empty()) needsUpload = e.partNumber;
    } else if (e.file.status == "NEW_IN_TRANSACTION") {
      PdmItem* pending = tx.Pending(e.file.key);
      if (pending && pending->versions.empty() && needsUpload.empty()) needsUpload = e.partNumber;
      // The client registered the CATIA file as an item of its own (createItem) in place of
      // the one the transaction made for it: that item takes the other's place.
      // (A part the dialog renumbered is named by its first number here: see "renamed".)
      const std::string made = tx.created.count("file:" + e.partNumber) ? tx.created["file:" + e.partNumber] : "";
      if (!pending && !made.empty() && made != e.file.key && S().Item(e.file.key) && tx.Pending(made)) {
        tx.items.erase(std::remove_if(tx.items.begin(), tx.items.end(), [&](const PdmItem& i) { return i.key == made; }),
                       tx.items.end());
        for (PdmRelation& r : tx.relations) {
          if (r.right == made) r.right = e.file.key;
          if (r.left == made) r.left = e.file.key;
        }
        tx.created["file:" + e.partNumber] = e.file.key;
        // A part that was the file object (no bill of material) goes with it.
        if (tx.created.count("part:" + e.partNumber) && tx.created["part:" + e.partNumber] == made) {
          tx.created["part:" + e.partNumber] = e.file.key;
          if (e.main) mainPartKey = e.file.key;
        }
      }
    }
    // An existing file object not yet related to its part gets the relation; one the PDM
    // already relates to it (the client may not know of it) gets no second one.
    auto related = [&](const std::string& iPart, const std::string& iFile) {
      for (const std::string& rk : S().RelationsFrom(iPart)) {
        const PdmRelation* r = S().Relation(rk);
        if (r && r->cls == data.rules.partFileRelation && r->right == iFile) return true;
      }
      return false;
    };
    if (e.file.status == "EXISTING" && e.file.info == "NOT_RELATED_TO_PART" && !data.rules.partFileRelation.empty() &&
        !partKey.empty() && !tx.created.count("filerel:" + e.partNumber) && !related(partKey, e.file.key)) {
      tx.created["filerel:" + e.partNumber] = "";
      tx.relations.push_back(PdmRelation{NewRelationKey(), data.rules.partFileRelation, partKey, e.file.key, {}, {}});
    }
    if (!e.main && !tx.created.count("rel:" + e.partNumber) && e.rel.status == "NOT_IN_PDM" && !partKey.empty()) {
      tx.created["rel:" + e.partNumber] = "";
      PdmRelation r{NewRelationKey(),
                    data.rules.structureRelations.empty() ? std::string("-") : *data.rules.structureRelations.begin(),
                    "", partKey, {}, {}};
      if (const std::string* name = Find(e.props, "CatiaInstanceName")) Set(r.info, "CatiaInstanceName", *name);
      CountInstances(r);
      tx.relations.push_back(r);
    }
  }
  for (PdmRelation& r : tx.relations)
    if (r.left.empty()) r.left = mainPartKey;

  // The drawings of a drawing group. Each is the PDM's item of that file name (the client does
  // not know whether there is one), else a new one with the main part's number and the values
  // of its register form; it is related to the main part's CATIA file object, as a drawing of a
  // document is (a part without one relates to no drawing: the drawing keeps the part's number).
  struct SyncDrawing {
    xmlNode* node;
    std::string key;
  };
  std::vector<SyncDrawing> drawings;
  const std::string drawingRelation = DrawingRelation();
  for (xmlNode* aux : PdmChildren(PdmChild(c.fn, "auxDrwNodesForSync"), "auxDrwNodeForSync")) {
    xmlNode* drawing = PdmChild(aux, "drwNode");
    const std::string fileName = AttributeOf(PdmChild(drawing, "catiaProperties"), "CatiaFileName").value_or("");
    const SyncRecord file = ReadRecord(aux, "filePdmNodeForSync", N());
    const std::string cls = file.cls.empty() ? DrawingClass() : file.cls;
    if (fileName.empty() || cls.empty() || mainPartKey.empty()) continue;
    std::string key;
    if (auto made = tx.created.find("drawing:" + fileName); made != tx.created.end()) key = made->second;
    for (const std::string& k : key.empty() ? S().Match(cls, N().fileName, fileName) : std::vector<std::string>()) {
      const PdmItem* item = S().Item(k);
      const std::string* name = item ? item->Attr(N().fileName) : nullptr;
      if (!name || *name != fileName || !item->supersededBy.empty()) continue;
      if (!item->lockedBy.empty() && item->lockedBy != c.user)
        return fail("\"" + item->key + "\" is checked out by " + item->lockedBy + ".");
      key = k;
      break;
    }
    if (key.empty()) {
      const PdmItem* part = S().Item(mainPartKey) ? S().Item(mainPartKey) : tx.Pending(mainPartKey);
      const std::string* number = part ? part->Attr(N().partNumber) : nullptr;
      PdmPairs values{{N().partNumber, number ? *number : partNumber}, {N().fileName, fileName}};
      for (xmlNode* d : PdmChildren(aux, "d"))
        if (PdmAttr(d, "class") == cls)
          for (const auto& [name, value] : AttributesOf(d))
            if (name != N().partNumber && name != N().fileName) Set(values, name, value);
      PdmItem item = NewItem(cls, values, c.user);
      key = item.key;
      tx.created["drawing:" + fileName] = key;
      tx.items.push_back(item);
    }
    std::string document;
    for (const std::string& rk : S().RelationsFrom(mainPartKey)) {
      const PdmRelation* r = S().Relation(rk);
      if (r && r->cls == data.rules.partFileRelation && document.empty()) document = r->right;
    }
    for (const PdmRelation& r : tx.relations)
      if (r.cls == data.rules.partFileRelation && r.left == mainPartKey && document.empty()) document = r.right;
    if (!document.empty() && !drawingRelation.empty() && !tx.created.count("drawingrel:" + fileName) &&
        !Related(drawingRelation, document, key)) {
      tx.created["drawingrel:" + fileName] = "";
      tx.relations.push_back(PdmRelation{NewRelationKey(), drawingRelation, document, key, {}, {}});
    }
    drawings.push_back(SyncDrawing{drawing, key});
  }

  // What the answer tells about the records, whatever the status.
  auto keyStatus = [&](const std::string& iKey) {
    return tx.Pending(iKey) ? "NEW_IN_TRANSACTION" : "EXISTING";
  };
  auto classOf = [&](const std::string& iKey) {
    if (const PdmItem* item = S().Item(iKey)) return item->cls;
    if (const PdmItem* item = tx.Pending(iKey)) return item->cls;
    return std::string();
  };
  auto created = [&](const std::string& iWhat) {
    auto found = tx.created.find(iWhat);
    return found == tx.created.end() ? std::string() : found->second;
  };
  auto records = [&](const SyncEntry& e) {
    const std::string partKey = e.part.status == "NOT_IN_PDM" ? created("part:" + e.partNumber) : e.part.key;
    const std::string fileKey = e.file.status == "NOT_IN_PDM" ? created("file:" + e.partNumber) : e.file.key;
    if (!partKey.empty()) SyncRecordOut(sec, "partPdmNodeForSync", keyStatus(partKey), classOf(partKey), partKey);
    if (!fileKey.empty())
      SyncRecordOut(sec, e.main ? "mainFilePdmNodeForSync" : "filePdmNodeForSync", keyStatus(fileKey), classOf(fileKey), fileKey);
  };
  sec.Open("mainPsnNodeForSync");
  records(entries[0]);
  sec.Close("mainPsnNodeForSync").Open("auxPsnNodesForSync");
  for (size_t i = 1; i < entries.size(); ++i) {
    sec.Open("auxPsnNodeForSync").Open("psnNode").Open("catiaProperties").A("CatiaPartNumber", entries[i].partNumber);
    sec.Close("catiaProperties").Close("psnNode");
    records(entries[i]);
    sec.Close("auxPsnNodeForSync");
  }
  sec.Close("auxPsnNodesForSync");
  if (!drawings.empty()) {
    sec.Open("auxDrwNodesForSync");
    for (const SyncDrawing& d : drawings) {
      sec.Open("auxDrwNodeForSync").Raw(PdmDump(d.node));
      SyncRecordOut(sec, "auxFilePdmNodeForSync", keyStatus(d.key), classOf(d.key), d.key);
      sec.Close("auxDrwNodeForSync");
    }
    sec.Close("auxDrwNodesForSync");
  }

  if (!needsUpload.empty()) {
    for (const PdmItem& item : tx.items) WriteItem(out, item, c.user);
    sec.Element("catiaFileToUpload", needsUpload);
    return finish("WORKING");
  }

  // Everything is there. The relations were queued in this round or in earlier ones, and the
  // PDM may have changed in between: each must still join two items (of the PDM or made by the
  // transaction), and another user's lock on its left item refuses it, as it refuses a
  // relation created on its own.
  for (const PdmRelation& r : tx.relations) {
    for (const std::string* end : {&r.left, &r.right})
      if (!S().Item(*end) && !tx.Pending(*end)) return fail("There is no item \"" + *end + "\".");
    const PdmItem* left = S().Item(r.left);
    if (left && !left->lockedBy.empty() && left->lockedBy != c.user)
      return fail("\"" + left->key + "\" is checked out by " + left->lockedBy + ".");
  }
  // The numbers and file names of its new items must still be free (another transaction may
  // have taken one since), and so must the part number an existing part takes from its product.
  for (const PdmItem& item : tx.items)
    if (const std::string why = Clash(item); !why.empty()) return fail(why);
  for (const SyncEntry& e : entries) {
    const std::string* number = Find(e.props, "CatiaPartNumber");
    const PdmItem* part = e.part.status == "EXISTING" ? S().Item(e.part.key) : nullptr;
    if (!number || !part) continue;
    PdmItem renumbered = *part;
    Set(renumbered.attrs, N().partNumber, *number);
    if (const std::string why = Clash(renumbered, part->key); !why.empty()) return fail(why);
  }
  // The transaction takes effect.
  for (const PdmItem& item : tx.items) S().AddItem(item);
  for (const PdmRelation& r : tx.relations) S().AddRelation(r);
  std::set<std::string> touched;
  for (const PdmItem& item : tx.items) touched.insert(item.key);
  for (const SyncDrawing& d : drawings) touched.insert(d.key);
  for (const SyncEntry& e : entries) {
    if (e.part.status == "EXISTING") {
      for (const auto& [name, value] : e.props)
        if (name == "CatiaPartNumber") S().SetAttr(e.part.key, N().partNumber, value);
        else if (name.compare(0, 5, "Catia") == 0) S().SetInfo(e.part.key, name, value);
      touched.insert(e.part.key);
    }
    if (e.rel.status == "TO_BE_DELETED") S().RemoveRelation(e.rel.key);
    if (e.rel.status == "TO_BE_MOVED" && !mainPartKey.empty()) {
      PdmRelation moved = *S().Relation(e.rel.key);
      S().RemoveRelation(moved.key);
      moved.left = mainPartKey;
      S().AddRelation(moved);
      touched.insert(moved.right);
    }
  }
  for (const std::string& key : touched) Item(c, key);
  PdmXmlOut rout(c.body);
  for (const PdmRelation& r : tx.relations) WriteRelation(rout, r);
  // The CATIA files the request referred to, each with its product's properties and the item it
  // has now (a file new in this transaction by the item made for it), their design tables as
  // they came.
  if (xmlNode* refs = PdmChild(c.fn, "refCatiaFileNodesForSync")) {
    sec.Open("refCatiaFileNodesForSync");
    for (xmlNode* ref : PdmChildren(refs, "refCatiaFileNodeForSync")) {
      PdmPairs props;
      AllAttributes(PdmChild(ref, "psnNode"), props);
      const std::string* number = Find(props, "CatiaPartNumber");
      std::string named = number ? *number : std::string();
      if (auto before = tx.renamed.find(named); before != tx.renamed.end()) named = before->second;
      const SyncRecord file = ReadRecord(ref, "filePdmObj", N());
      const std::string key =
          file.status == "NOT_IN_PDM" ? (number ? created("file:" + named) : std::string()) : file.key;
      if (key.empty() || !PdmChild(ref, "psnNode") || (!S().Item(key) && !tx.Pending(key))) continue;
      sec.Open("refCatiaFileNodeForSync").Raw(PdmDump(PdmChild(ref, "psnNode")));
      SyncRecordOut(sec, "filePdmObj", keyStatus(key), classOf(key), key);
      if (xmlNode* tables = PdmChild(ref, "designTableMgrForSync")) sec.Raw(PdmDump(tables));
      sec.Close("refCatiaFileNodeForSync");
    }
    sec.Close("refCatiaFileNodesForSync");
  }
  std::string changed;
  auto name = [&](const std::string& iKey) { changed += (changed.empty() ? "" : ", ") + iKey; };
  for (const std::string& key : touched) name(key);
  for (const PdmRelation& r : tx.relations) name(r.key);
  for (const SyncEntry& e : entries)
    if (e.rel.status == "TO_BE_DELETED" || e.rel.status == "TO_BE_MOVED") name(e.rel.key);
  carriedOut[id] = changed;
  transactions.erase(id);
  c.changed = true;
  return finish("SUCCEEDED");
}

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

PdmRule PdmStatefulService::Impl::Login(const PdmReceivedRequest& iRequest) {
  PdmRule rule;
  rule.operation = "login";
  const std::string user = iRequest.Part("user").value_or("");
  const std::string password = iRequest.Part("password").value_or("");
  // A user name whose logins failed in a row waits before its password is tried again: a try
  // within the wait is refused at once, unchecked, so that no connection or thread is held by
  // it and guesses at one name go no faster for coming over many connections.
  if (const int waitMs = LoginWaitMs(user); waitMs > 0) {
    rule.returnText =
        "<response><status success=\"false\"/><pdmMessages><pdmMessage type=\"ERROR\">The login was refused: "
        "after failed logins this user name is tried again only in " +
        std::to_string((waitMs + 999) / 1000) + " s.</pdmMessage></pdmMessages></response>";
    return rule;
  }
  const PdmUser* known = nullptr;
  for (const PdmUser& u : users)
    if (u.name == user) known = &u;
  // An unknown user costs as much as a wrong password, and both get the same answer. The hash
  // is computed outside the service's lock (the users never change), by a few logins at a time.
  const PdmUser stand{"", users.empty() ? 1 : users.front().iterations, "salt", std::string(32, '\0')};
  bool fits = false;
  {
    std::unique_lock<std::mutex> lock(loginMutex);
    hashSlot.wait(lock, [this] { return hashing < kMaxHashing; });
    ++hashing;
  }
  fits = PdmPasswordFits(known ? *known : stand, password) && known;
  {
    std::lock_guard<std::mutex> lock(loginMutex);
    --hashing;
  }
  hashSlot.notify_one();
  std::string id = fits ? NewSessionId() : std::string();
  if (!fits || id.empty()) {
    NoteFailedLogin(user);
    rule.returnText =
        "<response><status success=\"false\"/><pdmMessages><pdmMessage type=\"ERROR\">The login was refused: "
        "the user name or the password is wrong.</pdmMessage></pdmMessages></response>";
    return rule;
  }
  {
    std::lock_guard<std::mutex> lock(loginMutex);
    loginFailures.erase(user);
  }
  std::lock_guard<std::mutex> lock(mutex);
  ExpireSessions();
  sessions[id] = Session{user, Clock::now()};
  rule.sessionId = id;
  rule.returnText = "<response><status success=\"true\"/></response>";
  return rule;
}

int PdmStatefulService::Impl::LoginWaitMs(const std::string& iUser) {
  std::lock_guard<std::mutex> lock(loginMutex);
  const auto found = loginFailures.find(iUser);
  if (found == loginFailures.end()) return 0;
  const auto left = found->second.until - Clock::now();
  return left > Clock::duration::zero()
             ? static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count())
             : 0;
}

void PdmStatefulService::Impl::NoteFailedLogin(const std::string& iUser) {
  const auto now = Clock::now();
  std::lock_guard<std::mutex> lock(loginMutex);
  if (loginFailures.size() >= kMaxLoginFailureRecords) {
    for (auto it = loginFailures.begin(); it != loginFailures.end();)
      it = now - it->second.last > kLoginFailureMemory ? loginFailures.erase(it) : std::next(it);
    if (loginFailures.size() >= kMaxLoginFailureRecords) loginFailures.clear();
  }
  LoginFailures& failures = loginFailures[iUser];
  if (now - failures.last > kLoginFailureMemory) failures.count = 0;
  failures.last = now;
  ++failures.count;
  // The first failure costs no wait; each further one in a row waits twice as long as the one
  // before, from a quarter of a second up to eight seconds.
  if (failures.count < 2) return;
  const int doublings = std::min(failures.count - 2, 5);
  failures.until = now + std::chrono::milliseconds(250 << doublings);
}

PdmRule PdmStatefulService::Impl::Answer(const PdmReceivedRequest& iRequest) {
  // A login takes the lock only to open its session: its hash is no wait for the others.
  if (iRequest.operation == "login") return Login(iRequest);
  std::lock_guard<std::mutex> lock(mutex);
  // The files of the store that the request may leave unnamed: those it put there and those
  // of the items its user's transactions held before it.
  std::set<std::string> unnamed = PendingFiles();
  keptByRequest.clear();
  PdmRule rule = AnswerRequest(iRequest);
  unnamed.insert(keptByRequest.begin(), keptByRequest.end());
  RemoveUnnamedFiles(unnamed);
  // An upload that was not taken leaves nothing behind, whichever way the answer went.
  if (iRequest.data && !iRequest.data->file.empty() &&
      fs::path(iRequest.data->file).parent_path() == fs::path(incoming)) {
    std::error_code ec;
    fs::remove(iRequest.data->file, ec);
  }
  return rule;
}

PdmRule PdmStatefulService::Impl::AnswerRequest(const PdmReceivedRequest& iRequest) {
  ExpireSessions();
  PdmRule rule;
  rule.operation = iRequest.operation;
  auto session = sessions.end();
  if (iRequest.sessionId) session = sessions.find(*iRequest.sessionId);
  if (iRequest.operation == "logout") {
    if (session != sessions.end()) EndSession(session);
    rule.returnText = "<response><status success=\"true\"/></response>";
    return rule;
  }

  Call c;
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

  if (session == sessions.end()) {
    if (c.function == "synchronizePart") {
      rule.returnText = "<response><function name=\"synchronizePart\"><transactionStatus>FAILED_SESSIONTIMEOUT"
                        "</transactionStatus></function></response>";
    } else {
      rule.faultString = "SESSION_TIMEOUT";
    }
    return rule;
  }
  session->second.last = Clock::now();
  c.user = session->second.user;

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
    std::map<std::pair<std::string, std::string>, Transaction> transactions;
    std::map<std::pair<std::string, std::string>, std::string> carriedOut;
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
    WriteRelation(out, *r);
    text += '\n';
  }
  text += "</state>\n";
  // A state that cannot be saved leaves the last good one.
  return WriteSafely(options.stateOut + "/state.xml", text, oWhy);
}

PdmStatefulService::PdmStatefulService() : m(std::make_unique<Impl>()) {}

PdmStatefulService::~PdmStatefulService() {
  if (m && m->ownStore) {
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
    // an upload left half-received in the incoming folder is no stored file.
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
  d.incoming = d.store + "/incoming";
  fs::create_directories(d.incoming, ec);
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
  PdmStateView view{m->data.state, {}, {}, m->settings};
  for (const auto& [id, session] : m->sessions) ++view.sessionsPerUser[session.user];
  for (const auto& [id, tx] : m->transactions) view.transactions.insert(id);
  iReader(view);
}

const std::string& PdmStatefulService::IncomingFolder() const { return m->incoming; }

bool PdmStatefulService::HasSession(const std::string& iSessionId) const {
  std::lock_guard<std::mutex> lock(m->mutex);
  auto session = m->sessions.find(iSessionId);
  return session != m->sessions.end() &&
         Clock::now() - session->second.last <= std::chrono::duration<double>(m->options.sessionTimeoutSec);
}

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
