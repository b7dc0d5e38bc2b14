// The walk: generated sessions of two users against the stateful PDM service of the demo dataset,
// with faults on the way, checked after every step against what must always hold.
//
// Three hosts run side by side, each a long-running `cadhost --go-on` fed statements on its
// standard input, each behind a proxy of its own that can drop, hold, reshape or delay one answer:
// the first user ("demo") with an exchange map, a second host of the same user on the same
// exchange map, and a second user ("other") with an exchange map of their own. A seed draws the
// actions among those valid now (query and expand, load, check-out, check-in, a move, a changed
// property, a changed document saved, Update PDM with and without versions, revise, promote,
// delete of a newest file, paste, delete a line, logout and login, a host ended and started
// again) and the faults at
// random steps, each only where its request will come (a host killed while the proxy holds its
// answer, before the host's own time-out; an answer dropped after the service carried the request
// out; a download cut or longer than announced; a late answer; upload answers lost). After every
// step the walk reads the service's state, the stored files, each exchange map's files and
// records and what each host told, and checks:
//   1 no edit lost: a move or a name stays pending until the PDM's newest file of its document
//     holds it, or a question the user answered Yes gave it up; an update that reported the file
//     sent, or told success without a word of the document, and left it out breaks it;
//   2 records true: a record names a version the PDM held, and a file its record calls that
//     version (its time as recorded) is that version byte for byte, and after an update each file
//     it reported uploaded is recorded by the time it was sent with (unchanged since);
//   3 model equals bill of material: the lines below an assembly whose newest model came from an
//     update hold the model's shown instances (part, name, placement with its rotation), each
//     instance on one line, each line's quantity its instances, and no pair has two lines;
//   4 one identity: no two current items of a class share a number, each newest file carries
//     its item's number, and nothing changes in a superseded revision;
//   5 locks: after a check-in that told no failure, the item is not locked;
//   6 told as it went: after a check-out that told no failure, the user holds the item; a delete
//     of a newest file removes the version the window showed of the model, no newer one.
// Each walk logs how often each fault met its request and each property compared something. A
// broken property fails the test with the seed, the property and its evidence, and the steps
// as session statements of each host; the steps are shrunk first to a shorter walk that still
// breaks the same property. Walks that once broke a property are kept as their steps
// (tests/walks/*.steps) and replayed.
//
// CI runs a few fixed seeds. A longer run: QKT_WALK_SEED=N (the first seed), QKT_WALK_SEEDS=K
// (how many seeds from it), QKT_WALK_STEPS=S (steps per walk), QKT_WALK_SHRINK_SECONDS=T (the
// time the shrinking may take, 0: none), QKT_WALK_LEAVE_OUT=paste,revise (actions never drawn, to
// look past a fault known), QKT_WALK_PAST=3,4 (properties whose breaks are only logged),
// QKT_WALK_LOG=FILE (each walk's log into FILE.SEED, its steps into FILE.SEED.steps),
// QKT_WALK_KEPT=NAME (the kept walk NAME.steps only), e.g.
//   QKT_WALK_SEED=100 QKT_WALK_SEEDS=50 QKT_WALK_STEPS=80 build/bin/cadhost_walk_tests
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "PdmDataset.h"
#include "PdmServer.h"
#include "PdmStatefulService.h"
#include "QKTTestSupport.h"
#include "TSTBuildPaths.h"
#include "TSTDemoService.h"
#include "TSTRawSocket.h"

namespace {
namespace cadhost_walk_tests {

using tst_demo_service::DemoMd5Hex;
using tst_demo_service::DemoShell;
using tst_demo_service::kDemoPassword;

int EnvInt(const char* iName, int iDefault) {
  const char* value = std::getenv(iName);
  if (!value || !*value) return iDefault;
  char* end = nullptr;
  const long number = std::strtol(value, &end, 10);
  return end && *end == '\0' ? static_cast<int>(number) : iDefault;
}

// ---- What a step is ------------------------------------------------------------------------

// (A kept walk's steps name their kinds by number: a new kind goes at the end.)
enum class Kind { Login, Logout, Restart, Expand, Load, CheckOut, CheckIn, Move, Rename, Update, Revise, Promote,
                  Paste, DeleteLine, AddInstance, SaveAs, Save, DeleteNewest, Register, NewPart, Duplicate, UpdateItem,
                  ModeSwitch, ForceLoad, CheckInSeveral, Drawing, ChangeBehind, PdmRestart, OtherCustomization };

enum class FaultKind { None, Drop, HoldAndKill, Reshape, Delay, UploadAnswerLost };

struct Step {
  int actor = 0;
  Kind kind = Kind::Expand;
  std::string item;       // the part number an action names (check-out, paste's child ...)
  std::string parent;     // paste's and delete-line's parent
  std::string path;       // an instance path of the product window (move, rename)
  std::string value;      // a move's twelve numbers, a new name
  bool yes = true;        // the answer to the load's question
  bool versions = false;  // update with "Keep the versions"
  FaultKind fault = FaultKind::None;
  std::string marker;     // the request the fault meets
  long announced = 0;     // a reshaped download's surplus (negative: short)
};

const char* KindName(Kind iKind) {
  switch (iKind) {
    case Kind::Login: return "login";
    case Kind::Logout: return "logout";
    case Kind::Restart: return "restart";
    case Kind::Expand: return "expand";
    case Kind::Load: return "load";
    case Kind::CheckOut: return "check-out";
    case Kind::CheckIn: return "check-in";
    case Kind::Move: return "move";
    case Kind::Rename: return "rename";
    case Kind::Update: return "update";
    case Kind::Revise: return "revise";
    case Kind::Promote: return "promote";
    case Kind::Paste: return "paste";
    case Kind::DeleteLine: return "delete-line";
    case Kind::AddInstance: return "add-instance";
    case Kind::SaveAs: return "save-as";
    case Kind::Save: return "save";
    case Kind::DeleteNewest: return "delete-newest";
    case Kind::Register: return "register";
    case Kind::NewPart: return "new-part";
    case Kind::Duplicate: return "duplicate";
    case Kind::UpdateItem: return "update-item";
    case Kind::ModeSwitch: return "mode-switch";
    case Kind::ForceLoad: return "force-load";
    case Kind::CheckInSeveral: return "check-in-several";
    case Kind::Drawing: return "drawing";
    case Kind::ChangeBehind: return "change-behind";
    case Kind::PdmRestart: return "pdm-restart";
    case Kind::OtherCustomization: return "other-customization";
  }
  return "?";
}

// The fault and the request it is drawn for, as the tally counts them.
std::string FaultKey(const Step& iStep) {
  switch (iStep.fault) {
    case FaultKind::None: return "";
    case FaultKind::Drop: return "drop " + iStep.marker;
    case FaultKind::HoldAndKill: return "kill " + iStep.marker;
    case FaultKind::Reshape: return "reshape " + iStep.marker;
    case FaultKind::Delay: return "late " + iStep.marker;
    case FaultKind::UploadAnswerLost: return "upload answers lost";
  }
  return "";
}

std::string FaultText(const Step& iStep) {
  switch (iStep.fault) {
    case FaultKind::None: return "";
    case FaultKind::Drop: return "the answer of the request holding '" + iStep.marker + "' dropped";
    case FaultKind::HoldAndKill: return "the host killed while the answer of '" + iStep.marker + "' is held";
    case FaultKind::Reshape:
      return "the download answer announcing " + std::to_string(iStep.announced) + " bytes " +
             (iStep.announced < 0 ? "fewer" : "more") + " than it carries";
    case FaultKind::Delay: return "the answer of '" + iStep.marker + "' late, past the time-out";
    case FaultKind::UploadAnswerLost: return "the uploads reach the PDM, their answers time out";
  }
  return "";
}

// The actors: two hosts of "demo" on one exchange map, one host of "other" on another.
struct ActorSpec {
  const char* name;
  const char* user;
  const char* xmap;
};
const ActorSpec kActors[] = {{"demo-1", "demo", "xmap"}, {"demo-2", "demo", "xmap"}, {"other", "other", "xmap2"}};
const int kActorCount = 3;

const char* const kProductWindow = "A-100.CATProduct";
const std::vector<std::string> kItems = {"A-100", "A-200", "P-300", "P-301"};
const std::vector<std::string> kInstances = {"A-200.1", "P-300.1", "A-200.1/P-301.1", "A-200.1/P-301.2"};

// ---- What the service holds ------------------------------------------------------------------

struct ItemSeen {
  std::string key, cls, number, supersededBy, lockedBy, fileName;
  std::vector<std::pair<std::string, std::string>> versions;  // (lastUpdate, path)
  std::vector<std::string> savedBy;
  std::string attrs;  // every attribute and info entry, for the superseded revision's check
};
struct RelationSeen {
  std::string key, cls, left, right, quantity;
  std::map<std::string, std::string> info;
};
struct Seen {
  std::map<std::string, ItemSeen> items;
  std::map<std::string, RelationSeen> relations;
};

Seen ReadService(const pdmserver::PdmServer& iServer) {
  Seen seen;
  iServer.ReadState([&](const pdmserver::PdmStateView& v) {
    for (const pdmserver::PdmItem* item : v.state.SortedItems()) {
      ItemSeen s;
      s.key = item->key;
      s.cls = item->cls;
      if (const std::string* n = item->Attr("item_number")) s.number = *n;
      if (const std::string* f = item->Attr("native_file")) s.fileName = *f;
      s.supersededBy = item->supersededBy;
      s.lockedBy = item->lockedBy;
      for (const pdmserver::PdmFileVersion& version : item->versions) {
        s.versions.emplace_back(version.lastUpdate, version.path);
        s.savedBy.push_back(version.savedBy);
      }
      for (const auto& [name, value] : item->attrs) s.attrs += name + "=" + value + ";";
      for (const auto& [name, value] : item->info) s.attrs += "info:" + name + "=" + value + ";";
      s.attrs += "lock=" + item->lockedBy + ";versions=" + std::to_string(item->versions.size());
      seen.items[s.key] = s;
    }
    for (const pdmserver::PdmRelation* relation : v.state.SortedRelations()) {
      RelationSeen r;
      r.key = relation->key;
      r.cls = relation->cls;
      r.left = relation->left;
      r.right = relation->right;
      for (const auto& [name, value] : relation->attrs)
        if (name == "quantity") r.quantity = value;
      for (const auto& [name, value] : relation->info) r.info[name] = value;
      seen.relations[r.key] = r;
    }
  });
  return seen;
}

// The values of a list "{a}{b}" (a single value without braces is a list of one).
std::vector<std::string> BraceList(const std::string& iText) {
  if (iText.empty() || iText[0] != '{') return {iText};
  std::vector<std::string> values;
  std::regex item("\\{([^}]*)\\}");
  for (auto m = std::sregex_iterator(iText.begin(), iText.end(), item); m != std::sregex_iterator(); ++m)
    values.push_back(m->str(1));
  return values;
}

double Number(const std::string& iText, bool* ioOk) {
  std::istringstream in(iText);
  in.imbue(std::locale::classic());
  double value = 0;
  in >> value;
  if (in.fail()) *ioOk = false;
  return value;
}

// An instance of a model file: its part number, whether it shows, its placement's translation.
struct ModelInstance {
  std::string partNumber, file;
  bool shown = true;
  double x = 0, y = 0, z = 0;
  std::string position;
};
struct Model {
  std::string partNumber, nomenclature;
  std::map<std::string, ModelInstance> instances;  // by instance name
};

std::string Attribute(const std::string& iElement, const std::string& iName) {
  std::smatch m;
  if (std::regex_search(iElement, m, std::regex("\\s" + iName + "=\"([^\"]*)\""))) return m.str(1);
  return "";
}

Model ReadModel(const std::string& iText) {
  Model model;
  std::smatch product;
  if (std::regex_search(iText, product, std::regex("<Product\\s[^>]*>"))) {
    model.partNumber = Attribute(product.str(0), "partNumber");
    model.nomenclature = Attribute(product.str(0), "nomenclature");
  }
  std::regex instance("<Instance\\s[^>]*>");
  for (auto m = std::sregex_iterator(iText.begin(), iText.end(), instance); m != std::sregex_iterator(); ++m) {
    const std::string element = m->str(0);
    ModelInstance i;
    i.partNumber = Attribute(element, "partNumber");
    i.file = Attribute(element, "file");
    i.shown = Attribute(element, "show") != "0";
    i.position = Attribute(element, "position");
    std::istringstream in(i.position);
    in.imbue(std::locale::classic());
    std::vector<double> numbers;
    for (double n; in >> n;) numbers.push_back(n);
    if (numbers.size() == 12) {
      i.x = numbers[9];
      i.y = numbers[10];
      i.z = numbers[11];
    }
    model.instances[Attribute(element, "name")] = i;
  }
  return model;
}

bool Near(double a, double b) { return std::fabs(a - b) < 1e-6 * std::max(1.0, std::fabs(a) + std::fabs(b)); }

std::vector<double> Numbers(const std::string& iText) {
  std::istringstream in(iText);
  in.imbue(std::locale::classic());
  std::vector<double> numbers;
  for (double n; in >> n;) numbers.push_back(n);
  return numbers;
}

const char* PropertyName(int iProperty) {
  static const char* const kNames[] = {"the walk itself (a host crashed or could not start)", "no edit lost", "records true",
                                       "model equals bill of material", "one identity", "locks", "told as it went"};
  return iProperty >= 0 && iProperty <= 6 ? kNames[iProperty] : "?";
}

// A step as one line of text, its fields separated by tabs (none of them holds a tab), and back:
// a walk kept as it was drawn is replayed from its steps, whatever the drawing draws since.
std::string StepLine(const Step& iStep) {
  return std::to_string(iStep.actor) + "\t" + std::to_string(static_cast<int>(iStep.kind)) + "\t" +
         std::to_string(static_cast<int>(iStep.fault)) + "\t" + std::to_string(iStep.announced) + "\t" +
         (iStep.yes ? "1" : "0") + "\t" + (iStep.versions ? "1" : "0") + "\t" + iStep.item + "\t" + iStep.parent + "\t" +
         iStep.path + "\t" + iStep.value + "\t" + iStep.marker;
}
bool ParseStepLine(const std::string& iLine, Step* oStep) {
  std::vector<std::string> fields;
  size_t from = 0;
  for (size_t tab; (tab = iLine.find('\t', from)) != std::string::npos; from = tab + 1) fields.push_back(iLine.substr(from, tab - from));
  fields.push_back(iLine.substr(from));
  if (fields.size() != 11) return false;
  Step s;
  bool ok = true;
  s.actor = static_cast<int>(Number(fields[0], &ok));
  s.kind = static_cast<Kind>(static_cast<int>(Number(fields[1], &ok)));
  s.fault = static_cast<FaultKind>(static_cast<int>(Number(fields[2], &ok)));
  s.announced = static_cast<long>(Number(fields[3], &ok));
  s.yes = fields[4] == "1";
  s.versions = fields[5] == "1";
  s.item = fields[6];
  s.parent = fields[7];
  s.path = fields[8];
  s.value = fields[9];
  s.marker = fields[10];
  *oStep = s;
  return ok && s.actor >= 0 && s.actor < 3;
}

// ---- One host --------------------------------------------------------------------------------

struct Edit {
  std::string document;  // the file whose model holds the change
  std::string instance;  // a move: the instance's name; a rename: empty
  std::string value;     // a move's twelve numbers; a rename's name
};

struct Actor {
  int index = 0;
  std::string name, user, xmap;
  std::unique_ptr<TSTFaultProxy> proxy;
  std::unique_ptr<DemoShell> shell;
  size_t read = 0;  // what of the shell's output the walk has read
  int marks = 0;
  bool loggedIn = false, windowOpen = false, loaded = false;
  std::string window;               // the PDM window's name
  std::vector<std::string> labels;  // its rows as paths of labels
  std::vector<Edit> pending;        // edits of this session no update reported sent yet
  std::string transcript;           // every statement typed, for the printout of a failure
  bool lost = false;                // the host ended, or hung, before a statement was through
};

// The host shell's printout of one PDM window ("print window"): its name and the paths of its rows.
void ReadWindow(const std::string& iPrintout, std::string* oName, std::vector<std::string>* oPaths) {
  std::istringstream in(iPrintout);
  std::vector<std::string> stack;
  oPaths->clear();
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, std::regex("^window \"(.*)\" document "))) {
      *oName = m.str(1);
      stack.clear();
      oPaths->clear();
      continue;
    }
    if (line.empty() || line[0] == '>' || line.rfind("line ", 0) == 0) continue;
    size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos || indent % 2 != 0) continue;
    std::string label = line.substr(indent);
    if (label.size() > 2 && label.compare(label.size() - 2, 2, " *") == 0) label.resize(label.size() - 2);
    const size_t depth = indent / 2;
    if (depth > stack.size()) continue;
    stack.resize(depth);
    stack.push_back(label);
    std::string path;
    for (const std::string& part : stack) path += (path.empty() ? "" : "/") + part;
    oPaths->push_back(path);
  }
}

// The row of the window that shows the item (the last label of its path starts with its number
// and a comma), reached from the root through the lines of the gearbox's structure; "" if none
// or several.
std::string RowOf(const std::vector<std::string>& iPaths, const std::string& iNumber, const std::string& iBelow = "") {
  std::string found;
  int count = 0;
  for (const std::string& path : iPaths) {
    const size_t slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (last.rfind(iNumber + ",", 0) != 0) continue;
    if (!iBelow.empty()) {
      if (slash == std::string::npos) continue;
      const std::string above = path.substr(0, path.rfind('/', slash - 1) == std::string::npos ? 0 : path.rfind('/', slash - 1));
      const size_t s2 = above.rfind('/');
      const std::string parentLabel = s2 == std::string::npos ? above : above.substr(s2 + 1);
      if (parentLabel.rfind(iBelow + ",", 0) != 0) continue;
    }
    if (found.empty() || path.size() < found.size()) found = path;
    ++count;
  }
  (void)count;
  return found;
}

std::string Quoted(const std::string& iText) {
  std::string q = "\"";
  for (char c : iText) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

// ---- The world of one walk -------------------------------------------------------------------

struct Broken {
  bool broken = false;
  int property = 0;
  int step = -1;
  std::string evidence;
};

class World {
 public:
  explicit World(bool* oOk) {
    *oOk = false;
    if (!m_folder.Ok()) return;
    namespace fs = std::filesystem;
    fs::create_directories(m_folder.File("xmap"));
    fs::create_directories(m_folder.File("xmap2"));
    fs::create_directories(m_folder.File("state"));
    std::string users;
    for (const char* user : {"demo", "other"})
      users += pdmserver::PdmUserLine(user, DemoMd5Hex(kDemoPassword), 1000) + "\n";
    if (!WriteTextFile(m_folder.File("users"), users)) return;
    fs::permissions(m_folder.File("users"), fs::perms::owner_read | fs::perms::owner_write);
    pdmserver::PdmStatefulOptions options;
    options.dataset = std::string(QKT_DEMO_FOLDER) + "/dataset";
    options.users = m_folder.File("users");
    options.stateOut = m_folder.File("state");
    std::string error;
    if (!m_server.UseDataset(options, &error) || !m_server.Start(0, &error)) {
      m_error = error;
      return;
    }
    for (int i = 0; i < kActorCount; ++i) {
      Actor a;
      a.index = i;
      a.name = kActors[i].name;
      a.user = kActors[i].user;
      a.xmap = m_folder.File(kActors[i].xmap);
      a.proxy = std::make_unique<TSTFaultProxy>(m_server.Port());
      if (a.proxy->Port() <= 0) return;
      m_actors.push_back(std::move(a));
    }
    m_statements = tst_demo_service::TestStatements(m_folder.Path());  // "tst-save-document"
    *oOk = true;
  }
  ~World() {
    for (Actor& a : m_actors) {
      if (a.proxy) a.proxy->ReleaseHeld();
      if (a.shell) a.shell->Kill();
    }
  }
  const std::string& Error() const { return m_error; }
  std::vector<Actor>& Actors() { return m_actors; }
  const pdmserver::PdmServer& Server() const { return m_server; }
  const std::string& Folder() const { return m_folder.Path(); }

  std::vector<std::string> Environment(const Actor& iActor) const {
    return {"QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(iActor.proxy->Port()) + "/QKTConnector",
            "QKT_SCHEMA_FILE=" + std::string(QKT_DEMO_FOLDER) + "/schema.xml", "QKT_XMAP=" + iActor.xmap,
            "QKT_SOAP_CLIENT_CALL_PATH=" + TSTStoryProgram("soapclient"),
            "QKT_FILE_CLIENT_CALL_PATH=" + TSTStoryProgram("transceiver"), "QKT_DEMO_PASSWORD=" + std::string(kDemoPassword),
            "QKT_SOAP_CONNECT_TIMEOUT=8", "QKT_SOAP_SEND_TIMEOUT=8", "QKT_SOAP_RECV_TIMEOUT=8",
            "QKT_TRANSCEIVER_SCRIPT=" + TransferScript(iActor), m_statements[0], m_statements[1]};
  }
  // The file that tells the actor's transfer program how to answer (empty: as it went).
  std::string TransferScript(const Actor& iActor) const { return m_folder.File("transfer-" + iActor.name); }
  // The actor's uploads of the files of these keys reach the PDM, and their answers say they timed out.
  void LoseUploadAnswers(const Actor& iActor, const std::vector<std::string>& iKeys) const {
    std::string script;
    for (const std::string& key : iKeys) script += "result=" + key + "|ERROR|the answer of the PDM timed out\n";
    (void)WriteTextFile(TransferScript(iActor), script);
  }

  // Starts the actor's host (a host that ran before is gone by then).
  bool Start(Actor& ioActor) {
    ioActor.shell = std::make_unique<DemoShell>(std::vector<std::string>{"--go-on"}, Environment(ioActor), m_folder.Path());
    ioActor.read = 0;
    ioActor.lost = false;
    ioActor.loggedIn = ioActor.windowOpen = ioActor.loaded = false;
    ioActor.pending.clear();
    ioActor.transcript += "# (" + ioActor.name + " started)\n";
    return ioActor.shell->Started();
  }

  // Types the statements, then a comment, and reads what the host printed up to that comment;
  // false when the host ended (or hung) before it.
  bool Type(Actor& ioActor, const std::string& iStatements, std::string* oTold, bool iRecord = true) {
    TypeOnly(ioActor, iStatements, iRecord);
    return WaitForMark(ioActor, oTold);
  }

  // Types the statements without waiting (the proxy may hold an answer meanwhile).
  void TypeOnly(Actor& ioActor, const std::string& iStatements, bool iRecord = true) {
    if (iRecord) ioActor.transcript += iStatements;
    ioActor.shell->Type(iStatements + "# walk " + std::to_string(++ioActor.marks) + "\n");
  }
  // Reads what the host printed up to the last comment typed; false when the host ended (or hung)
  // before it.
  bool WaitForMark(Actor& ioActor, std::string* oTold) {
    const std::string mark = "# walk " + std::to_string(ioActor.marks);
    const bool ok = ioActor.shell->ReadUntil("> " + mark + "\n", ioActor.read);
    const std::string& out = ioActor.shell->Output();
    const size_t end = ok ? out.find("> " + mark + "\n", ioActor.read) : out.size();
    *oTold = out.substr(ioActor.read, end - ioActor.read);
    ioActor.read = ok ? end + mark.size() + 3 : out.size();
    if (!ok) ioActor.lost = true;
    return ok;
  }

  // The PDM window's rows as the host shows them now.
  bool LookAtWindow(Actor& ioActor, std::string* ioLog) {
    if (!ioActor.windowOpen) {
      *ioLog += "(no PDM window)\n";
      return false;
    }
    // The window's title follows its root's label, which tells who holds the gearbox.
    std::vector<std::string> titles{ioActor.window};
    for (const char* holder : {"", " (The object is checked out by demo.)", " (The object is checked out by other.)"})
      titles.push_back("A-100, Gearbox" + std::string(holder) + " (logged in as " + ioActor.user + ")");
    std::string told;
    bool found = false;
    for (const std::string& title : titles) {
      const bool typed = Type(ioActor, "switch-window " + Quoted(title) + "\nprint window\n", &told, false);
      if (!typed) return false;
      if (told.find("\nline ") == std::string::npos && told.rfind("line ", 0) != 0) {
        found = true;
        break;
      }
    }
    if (!found) {
      *ioLog += told;
      return false;
    }
    ReadWindow(told, &ioActor.window, &ioActor.labels);
    return !ioActor.labels.empty();
  }

 private:
  TempFolder m_folder;
  pdmserver::PdmServer m_server;
  std::vector<Actor> m_actors;
  std::vector<std::string> m_statements;
  std::string m_error;
};

bool Failed(const std::string& iTold) {
  return iTold.rfind("line ", 0) == 0 || iTold.find("\nline ") != std::string::npos;
}

// What a command told, from its statements' printout: nothing failed when the information list
// printed after it is empty and no statement was refused.
bool ToldNoFailure(const std::string& iTold) {
  return !Failed(iTold) && iTold.find("infolist: none") != std::string::npos &&
         iTold.find("[Message box]") == iTold.rfind("[Message box]") /* the one question at most */ &&
         iTold.find("got no answer") == std::string::npos && iTold.find("rror") == std::string::npos;
}

// ---- The walk --------------------------------------------------------------------------------

class Walk {
 public:
  // iLeaveOut: actions never drawn (names separated by commas), unless QKT_WALK_LEAVE_OUT names others.
  Walk(unsigned iSeed, int iSteps, std::string iLeaveOut = "") : m_steps(iSteps), m_random(iSeed), m_leaveOut(std::move(iLeaveOut)) {
    if (const char* leaveOut = std::getenv("QKT_WALK_LEAVE_OUT")) m_leaveOut = leaveOut;
  }

  // Runs a walk drawn from the seed; the steps it took are kept (Steps()).
  Broken RunDrawn() { return Run(nullptr); }
  // Runs the given steps as they are (a step whose action is not valid then is tried anyway).
  Broken Replay(const std::vector<Step>& iSteps) { return Run(&iSteps); }
  const std::vector<Step>& Steps() const { return m_taken; }
  // How often each fault drawn met its request (drawn, met; by the fault and its marker), and how
  // often each property compared something.
  struct Tally {
    std::map<std::string, std::pair<int, int>> faults;
    int compared[7] = {};
    std::string Text() const {
      std::string text = "faults (drawn, met):";
      for (const auto& [fault, count] : faults)
        text += " [" + fault + "] " + std::to_string(count.first) + ", " + std::to_string(count.second) + ";";
      text += "\nproperties compared:";
      for (int p = 1; p <= 6; ++p) text += " " + std::to_string(p) + ": " + std::to_string(compared[p]) + ";";
      return text + "\n";
    }
    int Drawn() const {
      int n = 0;
      for (const auto& [fault, count] : faults) n += count.first;
      return n;
    }
    int Met() const {
      int n = 0;
      for (const auto& [fault, count] : faults) n += count.second;
      return n;
    }
  };
  const Tally& Counts() const { return m_tally; }
  std::string Transcripts() const { return m_transcripts; }
  std::string Log() const { return m_log; }

 private:
  Broken Run(const std::vector<Step>* iGiven) {
    m_taken.clear();
    m_log.clear();
    m_broken = Broken();
    m_superseded.clear();
    m_versionsEverSeen.clear();
    m_versionsFromUpdates.clear();
    m_unacknowledged.clear();
    m_bomTouched.clear();
    m_modelAtTouch.clear();
    m_tally = Tally();
    bool ok = false;
    World world(&ok);
    if (!ok) {
      m_broken = {true, 0, -1, "the walk's world could not be set up: " + world.Error()};
      return m_broken;
    }
    m_world = &world;
    for (Actor& a : world.Actors()) {
      if (!world.Start(a)) {
        m_broken = {true, 0, -1, "host " + a.name + " did not start"};
        return m_broken;
      }
      Step login;
      login.actor = a.index;
      login.kind = Kind::Login;
      Execute(login);
      m_taken.push_back(login);
      Check(static_cast<int>(m_taken.size()) - 1);
      if (m_broken.broken) break;
    }
    const size_t count = iGiven ? iGiven->size() : static_cast<size_t>(m_steps);
    for (size_t i = iGiven ? kActorCount : 0; i < count && !m_broken.broken; ++i) {
      Step step = iGiven ? (*iGiven)[i] : Draw();
      Execute(step);
      m_taken.push_back(step);
      Check(static_cast<int>(m_taken.size()) - 1);
    }
    m_log += "\n" + m_tally.Text();
    m_transcripts.clear();
    for (Actor& a : world.Actors()) m_transcripts += "## the statements of " + a.name + " (user " + a.user + ")\n" + a.transcript;
    m_world = nullptr;
    return m_broken;
  }

  int Pick(int iCount) { return std::uniform_int_distribution<int>(0, iCount - 1)(m_random); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_random) < p; }
  const std::string& AnyItem() { return kItems[static_cast<size_t>(Pick(static_cast<int>(kItems.size())))]; }

  Step Draw() {
    Step s;
    s.actor = Pick(kActorCount);
    const Actor& a = m_world->Actors()[static_cast<size_t>(s.actor)];
    std::vector<Kind> valid;
    if (!a.loggedIn) {
      valid = {Kind::Login, Kind::Restart};
    } else {
      valid = {Kind::Expand, Kind::Load, Kind::CheckOut, Kind::CheckOut, Kind::CheckIn, Kind::Revise, Kind::Promote,
               Kind::Paste, Kind::DeleteLine, Kind::Logout, Kind::Restart, Kind::DeleteNewest};
      if (a.loaded) {
        for (int k = 0; k < (a.pending.empty() ? 1 : 8); ++k) valid.push_back(Kind::Update);
        for (int k = 0; k < 6; ++k) valid.push_back(Kind::Move);
        for (int k = 0; k < 2; ++k) valid.push_back(Kind::Rename);
        valid.push_back(Kind::AddInstance);
        valid.push_back(Kind::SaveAs);
        // A document the user changed saved before the update (the update then finds it saved,
        // not dirty, and must still send it).
        for (int k = 0; k < (a.pending.empty() ? 0 : 3); ++k) valid.push_back(Kind::Save);
        for (int k = 0; k < 3; ++k) valid.push_back(Kind::Update);
        valid.push_back(Kind::CheckIn);
      } else {
        valid.push_back(Kind::Load);
      }
    }
    // A model whose row in this host's window names an older version than the PDM's newest (another
    // host sent one since the window read it): its delete is drawn more often.
    if (a.loggedIn && !StaleModelsOf(a).empty())
      for (int k = 0; k < 6; ++k) valid.push_back(Kind::DeleteNewest);
    // Actions left out (QKT_WALK_LEAVE_OUT, names separated by commas): to look past a fault known.
    if (!m_leaveOut.empty()) {
      const std::string names = "," + m_leaveOut + ",";
      std::vector<Kind> kept;
      for (Kind k : valid)
        if (names.find(std::string(",") + KindName(k) + ",") == std::string::npos) kept.push_back(k);
      if (!kept.empty()) valid = kept;
    }
    s.kind = valid[static_cast<size_t>(Pick(static_cast<int>(valid.size())))];
    switch (s.kind) {
      case Kind::CheckOut:
      case Kind::CheckIn:
      case Kind::Revise:
      case Kind::Promote:
      case Kind::DeleteNewest:
        s.item = AnyItem();
        break;
      case Kind::Paste: {
        static const std::vector<std::pair<std::string, std::string>> kPairs = {
            {"P-301", "A-100"}, {"P-300", "A-200"}, {"P-301", "A-200"}, {"P-300", "A-100"}, {"A-200", "A-100"}};
        const auto& pair = kPairs[static_cast<size_t>(Pick(static_cast<int>(kPairs.size())))];
        s.item = pair.first;
        s.parent = pair.second;
        break;
      }
      case Kind::DeleteLine: {
        static const std::vector<std::pair<std::string, std::string>> kLines = {
            {"P-301", "A-200"}, {"A-200", "A-100"}, {"P-300", "A-100"}};
        const auto& line = kLines[static_cast<size_t>(Pick(static_cast<int>(kLines.size())))];
        s.item = line.first;
        s.parent = line.second;
        break;
      }
      case Kind::Move: {
        s.path = kInstances[static_cast<size_t>(Pick(static_cast<int>(kInstances.size())))];
        std::ostringstream m;
        m << (Chance(0.5) ? "1 0 0 0 1 0 0 0 1 " : "1 0 0 0 0 -1 0 1 0 ") << (Pick(81) - 40) << " " << (Pick(41) - 20) << ".5 "
          << (Pick(200)) ;
        s.value = m.str();
        break;
      }
      case Kind::Rename: {
        static const std::vector<std::string> kPaths = {".", "A-200.1", "P-300.1", "A-200.1/P-301.1"};
        s.path = kPaths[static_cast<size_t>(Pick(static_cast<int>(kPaths.size())))];
        s.value = "Walk name " + std::to_string(Pick(1000));
        break;
      }
      case Kind::Update:
        s.versions = Chance(0.3);
        break;
      case Kind::AddInstance:
        // An instance of an existing part: a bolt in the drive unit, a housing in the gearbox.
        s.path = Chance(0.5) ? "A-200.1" : ".";
        s.value = s.path == "." ? "P-300.CATPart" : "P-301.CATPart";
        break;
      case Kind::SaveAs:
        // A copy of a part's file saved under a name of its own (as CATIA's Save As does), still
        // carrying the part's number, put into the gearbox.
        s.item = Chance(0.5) ? "P-300" : "P-301";
        s.value = s.item + "-saved" + std::to_string(Pick(3) + 1) + ".CATPart";
        s.path = ".";
        break;
      case Kind::Load:
        s.yes = Chance(0.5);
        break;
      case Kind::Save:
        s.value = a.pending[static_cast<size_t>(Pick(static_cast<int>(a.pending.size())))].document;
        break;
      default:
        break;
    }
    if (s.kind == Kind::DeleteNewest) {
      const std::vector<std::string> stale = StaleModelsOf(a);
      if (!stale.empty() && Chance(0.8)) s.item = stale[static_cast<size_t>(Pick(static_cast<int>(stale.size())))];
    }
    // An edit of a document whose item the user does not hold is mostly preceded by its check-out.
    if (s.kind == Kind::Move || s.kind == Kind::Rename || s.kind == Kind::AddInstance || s.kind == Kind::SaveAs) {
      static const std::map<std::string, std::string> kItemOfEdit = {
          {"add-instance .", "A-100"}, {"add-instance A-200.1", "A-200"}, {"save-as .", "A-100"},
          {"move A-200.1", "A-100"},        {"move P-300.1", "A-100"},         {"move A-200.1/P-301.1", "A-200"},
          {"move A-200.1/P-301.2", "A-200"}, {"rename .", "A-100"},            {"rename A-200.1", "A-200"},
          {"rename P-300.1", "P-300"},       {"rename A-200.1/P-301.1", "P-301"}};
      const std::string item = kItemOfEdit.at(std::string(KindName(s.kind)) + " " + s.path);
      bool held = false;
      for (const auto& [key, seen] : m_last.items)
        if (seen.number == item && seen.supersededBy.empty() && seen.fileName.empty() && seen.lockedBy == a.user) held = true;
      if (!held && Chance(0.9)) {
        s = Step();
        s.actor = static_cast<int>(&a - &m_world->Actors()[0]);
        s.kind = Kind::CheckOut;
        s.item = item;
      }
    }
    // A fault at random steps, on a request the action sends: only where that request comes (an
    // update sends its files and their structure only when the user changed a document; uploads
    // go from the transfer program straight to the service, past the proxy: their fault is the
    // lost upload answer).
    const bool changed = !a.pending.empty();
    std::string lock = "(none)";  // who holds the item the action names, as the PDM held it after the last step
    for (const auto& [key, seen] : m_last.items)
      if (seen.number == s.item && seen.supersededBy.empty() && seen.fileName.empty()) lock = seen.lockedBy;
    const bool sends = s.kind == Kind::Update        ? changed
                       : s.kind == Kind::CheckIn     ? lock == a.user
                       : s.kind == Kind::CheckOut    ? lock.empty()
                       : s.kind == Kind::Revise || s.kind == Kind::Promote || s.kind == Kind::DeleteNewest
                           ? lock.empty() || lock == a.user
                                                                            : true;
    std::map<Kind, std::vector<std::string>> markersOf = {
        {Kind::Update, {"name=\"query\""}},
        {Kind::CheckIn, {"name=\"checkIn\""}},
        {Kind::CheckOut, {"name=\"checkOut\""}},
        {Kind::Revise, {"name=\"revise\""}},
        {Kind::Promote, {">Promote<"}},
        {Kind::DeleteNewest, {"DelNewestFileOfBusObj"}},
        {Kind::Paste, {"name=\"createRelation\""}},
        {Kind::DeleteLine, {"name=\"delete\""}},
        {Kind::Load, {":download>", "getFilteredModelsForPartSet"}},
    };
    if (changed) {
      for (const char* marker : {":synchronizePart>", "UpdateAfterFileUpload"}) markersOf[Kind::Update].push_back(marker);
      if (s.versions) markersOf[Kind::Update].push_back("Versioning");
    }
    const auto markers = markersOf.find(s.kind);
    if (s.kind == Kind::Update && changed && Chance(0.15)) {
      s.fault = FaultKind::UploadAnswerLost;
    } else if (markers != markersOf.end() && sends && Chance(0.3)) {
      s.marker = markers->second[static_cast<size_t>(Pick(static_cast<int>(markers->second.size())))];
      const int kind = Pick(10);
      if (s.marker == ":download>" && kind < 4) {
        s.fault = FaultKind::Reshape;
        s.announced = Chance(0.5) ? 7 : -7;
      } else if (kind < 5) {
        s.fault = FaultKind::Drop;
      } else if (kind < 9) {
        s.fault = FaultKind::HoldAndKill;
      } else {
        s.fault = FaultKind::Delay;
      }
    }
    return s;
  }

  // The statements of the login, the query of the gearbox and its PDM window, expanded.
  void Login(Actor& a) {
    std::string told;
    m_world->Type(a,
                  "command QKTGenWksLoginCmdHdr\nin QKTPdmChooserDialog\nok\nin QKTLoginDialog\nset QKTLoginUser " + a.user +
                      "\nset QKTLoginPassword $QKT_DEMO_PASSWORD\nok\ncommand QKTGenWksQueryCmdHdr\nin QKTQueryDialog\n"
                      "choose QKTQueryList Assembly\nset Assembly/item_number A-100\nok\nprint dialog\n",
                  &told);
    m_log += told;
    if (Failed(told)) {
      std::string ignored;
      m_world->Type(a, "cancel\n", &ignored);
      return;
    }
    a.loggedIn = true;
    OpenWindow(a, told);
  }

  // The gearbox's PDM window, opened from the query dialog the printout shows (the dialog of
  // the query typed last), then expanded.
  void OpenWindow(Actor& a, std::string told) {
    std::smatch row;
    if (!std::regex_search(told, row, std::regex("\"AttributeList\"[^\\n]* rows \\[\"(A-100, Gearbox[^\"|]*?) \\|"))) {
      m_world->Type(a, "cancel\n", &told);
      return;
    }
    m_world->Type(a, "select Assembly/AttributeList " + Quoted(row.str(1)) + "\npress OpenInNewPdmWindowButton\ncancel\nprint window\n",
                  &told);
    m_log += told;
    if (Failed(told)) return;
    ReadWindow(told, &a.window, &a.labels);
    if (a.labels.empty()) return;
    a.windowOpen = true;
    m_world->Type(a, "pick " + Quoted(a.labels.front()) + "\ncommand \"MultiExpandArasPart BOM->BOM\"\n", &told);
    m_log += told;
  }

  // Carries the step out; the statements go into the actor's transcript, what the host told
  // into m_told.
  void Execute(Step& ioStep) {
    Actor& a = m_world->Actors()[static_cast<size_t>(ioStep.actor)];
    m_told.clear();
    m_killed = false;
    m_log += "\n=== step " + std::to_string(m_taken.size()) + ": " + a.name + " " + KindName(ioStep.kind) + " " +
             ioStep.item + " " + ioStep.parent + " " + ioStep.path + " " + ioStep.value +
             (ioStep.fault != FaultKind::None ? " [fault: " + FaultText(ioStep) + "]" : "") + "\n";
    a.transcript += "# step " + std::to_string(m_taken.size()) + ": " + KindName(ioStep.kind) +
                    (ioStep.fault != FaultKind::None ? " (" + FaultText(ioStep) + ")" : "") + "\n";
    if (!a.shell || !a.shell->Started()) return;
    std::string statements;
    switch (ioStep.kind) {
      case Kind::Login:
        if (!a.loggedIn) Login(a);
        return;
      case Kind::Restart:
        a.shell->Kill();
        m_world->Start(a);
        Login(a);
        return;
      case Kind::Logout: {
        std::string told;
        m_world->Type(a, "answer Question yes\ncommand QKTGenWksLogoutCmdHdr\n", &told);
        m_log += told;
        m_told = told;
        // The documents stay open, the product window too, but an update needs the structure
        // loaded in this login.
        a.loggedIn = a.windowOpen = a.loaded = false;
        Login(a);
        return;
      }
      default:
        break;
    }
    statements = Render(a, ioStep);
    if (statements.empty()) {
      m_log += "(not valid now)\n";
      return;
    }
    std::string told;
    const std::string faultKey = ioStep.fault == FaultKind::None ? "" : FaultKey(ioStep);
    if (!faultKey.empty()) ++m_tally.faults[faultKey].first;
    if (ioStep.fault == FaultKind::None) {
      m_world->Type(a, statements, &told);
    } else if (ioStep.fault == FaultKind::UploadAnswerLost) {
      std::vector<std::string> keys;
      for (const auto& [key, item] : m_last.items)
        if (!item.fileName.empty()) keys.push_back(key);
      m_world->LoseUploadAnswers(a, keys);
      m_world->Type(a, statements, &told);
      m_world->LoseUploadAnswers(a, {});
      // Met when an upload reached the PDM: a file version it did not hold before the step.
      const Seen after = ReadService(m_world->Server());
      bool uploaded = false;
      for (const auto& [key, item] : after.items) {
        const auto before = m_last.items.find(key);
        if (!item.versions.empty() && (before == m_last.items.end() || before->second.versions.size() != item.versions.size() ||
                                       before->second.versions.back() != item.versions.back()))
          uploaded = true;
      }
      if (uploaded) ++m_tally.faults[faultKey].second;
      m_log += uploaded ? "(the fault met its request)\n" : "(the fault met no request)\n";
    } else {
      switch (ioStep.fault) {
        case FaultKind::Drop: a.proxy->Arm(ioStep.marker, TSTFaultProxy::Fault::Drop); break;
        case FaultKind::HoldAndKill: a.proxy->Arm(ioStep.marker, TSTFaultProxy::Fault::Hold); break;
        case FaultKind::Reshape: a.proxy->Arm(ioStep.marker, TSTFaultProxy::Fault::Reshape, ioStep.announced); break;
        case FaultKind::Delay: a.proxy->Arm(ioStep.marker, TSTFaultProxy::Fault::Delay, 0, 10000); break;
        case FaultKind::None:
        case FaultKind::UploadAnswerLost: break;
      }
      const int firedBefore = a.proxy->Fired();
      if (ioStep.fault == FaultKind::HoldAndKill) {
        m_world->TypeOnly(a, statements);
        // Looks every tenth of a second whether the answer is held, until it is, or the step is
        // over without the request: the host is killed while it still waits for the answer
        // (its own time-out is 8 s; once it gave up, the proxy lets the held answer go).
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        const std::string mark = "> # walk " + std::to_string(a.marks) + "\n";
        while (!a.proxy->Holding() && std::chrono::steady_clock::now() < limit &&
               a.shell->Output().find(mark, a.read) == std::string::npos)
          a.shell->ReadUntil(mark, a.read, std::chrono::milliseconds(100));
        if (a.proxy->Holding()) {
          const bool died = a.shell->Kill();
          told = a.shell->Output().substr(a.read);
          a.proxy->ReleaseHeld();
          a.proxy->Disarm();
          if (!died) Break(0, static_cast<int>(m_taken.size()), a.name + "'s host was to be killed while its answer was held, and had ended by itself");
          ++m_tally.faults[faultKey].second;
          m_killed = true;
          NoteLinesTouched(ioStep);
          m_log += told + "(killed while the answer was held)\n";
          a.transcript += "# (" + a.name + " killed here)\n";
          m_told = told;
          m_world->Start(a);
          Login(a);
          return;
        }
        m_world->WaitForMark(a, &told);
      } else {
        m_world->Type(a, statements, &told);
      }
      a.proxy->Disarm();
      const bool met = a.proxy->Fired() > firedBefore && ioStep.fault != FaultKind::HoldAndKill;
      if (met) ++m_tally.faults[faultKey].second;
      m_log += met ? "(the fault met its request)\n" : "(the fault met no request)\n";
    }
    m_log += told;
    m_told = told;
    After(a, ioStep, told);
  }

  // The statements of an action in the actor's session as it stands; empty when it is not valid.
  std::string Render(Actor& a, const Step& s) {
    switch (s.kind) {
      case Kind::Move:
        if (!a.loaded) return "";
        return "switch-window " + std::string(kProductWindow) + "\nproduct move " + s.path + " " + Expanded(s.value) + "\n";
      case Kind::AddInstance:
        if (!a.loaded) return "";
        return "switch-window " + std::string(kProductWindow) + "\nproduct add-instance " + s.path + " " + s.value + "\n";
      case Kind::SaveAs: {
        if (!a.loaded) return "";
        const std::string from = a.xmap + "/" + s.item + ".CATPart", to = a.xmap + "/" + s.value;
        if (::access(from.c_str(), F_OK) != 0 || ::access(to.c_str(), F_OK) == 0) return "";
        std::error_code error;
        std::filesystem::copy_file(from, to, error);
        if (error) return "";
        a.transcript += "# (the user saves a copy of " + s.item + ".CATPart as " + s.value + ")\n";
        return "switch-window " + std::string(kProductWindow) + "\nproduct add-instance " + s.path + " " + s.value + "\n";
      }
      case Kind::Save:
        if (!a.loaded || s.value.empty()) return "";
        return "tst-save-document " + s.value + "\n";
      case Kind::Rename:
        if (!a.loaded) return "";
        return "switch-window " + std::string(kProductWindow) + "\nproduct set-property " + s.path + " nomenclature " +
               Quoted(s.value) + "\n";
      case Kind::Update:
        if (!a.loaded) return "";
        return "switch-window " + std::string(kProductWindow) + "\nanswer Question yes\ncommand QKTGenWksUpdatePdmCmdHdr\n"
               "in QKTUpdateParamsDialog\n" + std::string(s.versions ? "activate VersioningCheckButton\n" : "") +
               "press UpdateButton\nprint dialog\nclose\n# the update is over\nprint infolist\n";
      default:
        break;
    }
    if (!m_world->LookAtWindow(a, &m_log)) {
      // The window is gone, or its title changed: a new one from a query.
      if (!a.loggedIn) return "";
      std::string told;
      m_world->Type(a, "command QKTGenWksQueryCmdHdr\nin QKTQueryDialog\nchoose QKTQueryList Assembly\n"
                       "set Assembly/item_number A-100\nok\nprint dialog\n", &told);
      a.windowOpen = false;
      if (Failed(told)) return "";
      OpenWindow(a, told);
      if (!m_world->LookAtWindow(a, &m_log)) return "";
    }
    const std::string root = a.labels.front();
    const std::string pdm = "switch-window " + Quoted(a.window) + "\n";
    if (s.kind == Kind::DeleteNewest) return DeleteNewestOfModel(a, s, pdm);
    switch (s.kind) {
      case Kind::Expand:
        return pdm + "pick " + Quoted(root) + "\ncommand \"MultiExpandArasPart BOM->BOM\"\nprint infolist\n";
      case Kind::Load:
        return pdm + "pick " + Quoted(root) + "\nanswer Question " + (s.yes ? "yes" : "no") +
               "\ncommand QKTPdmWksCtxLoadStructureCmdHdr\nprint infolist\n";
      case Kind::CheckOut:
      case Kind::CheckIn:
      case Kind::Revise:
      case Kind::Promote:
      case Kind::DeleteNewest: {
        const std::string row = RowOf(a.labels, s.item);
        if (row.empty()) return "";
        const char* command = s.kind == Kind::CheckOut  ? "QKTPdmWksCtxCheckOutCmdHdr"
                              : s.kind == Kind::CheckIn ? "QKTPdmWksCtxCheckInCmdHdr"
                              : s.kind == Kind::Revise  ? "QKTPdmWksCtxReviseCmdHdr"
                              : s.kind == Kind::Promote ? "QKTPdmWksCtxPromoteCmdHdr"
                                                        : "QKTPdmWksCtxDelNewestFileOfBusObjCmdHdr";
        return pdm + "pick " + Quoted(row) + "\nanswer Question yes\ncommand " + command + "\nprint infolist\n";
      }
      case Kind::Paste: {
        const std::string child = RowOf(a.labels, s.item), parent = RowOf(a.labels, s.parent);
        if (child.empty() || parent.empty()) return "";
        return pdm + "pick " + Quoted(child) + "\ncopy\npaste " + Quoted(parent) + "\nprint infolist\n";
      }
      case Kind::DeleteLine: {
        const std::string child = RowOf(a.labels, s.item, s.parent);
        if (child.empty()) return "";
        const std::string line = child.substr(0, child.rfind('/'));
        return pdm + "pick " + Quoted(line) + "\nanswer Question yes\ndelete\nprint infolist\n";
      }
      default:
        return "";
    }
  }

  // The row of the item's model below the item's row (its "Part CAD" relation's right end), "" when
  // the window does not show it.
  static std::string ModelRowOf(const std::vector<std::string>& iLabels, const std::string& iRow, const std::string& iNumber) {
    for (const std::string& path : iLabels) {
      if (path.rfind(iRow + "/", 0) != 0) continue;
      const std::string rest = path.substr(iRow.size() + 1);
      const size_t slash = rest.find('/');
      if (slash == std::string::npos || rest.find('/', slash + 1) != std::string::npos) continue;
      if (rest.substr(0, slash).find("(Part CAD)") == std::string::npos) continue;
      if (rest.compare(slash + 1, iNumber.size() + 2, iNumber + ", ") == 0) return path;
    }
    return "";
  }

  // A delete of the newest file acts on the item's model (the item itself holds no file): on its
  // row in the window, which an expand of the item's model relation shows the first time (a read
  // of the PDM as it is now); later deletes of the same host use the row as the window shows it,
  // however long ago it was read.
  std::string DeleteNewestOfModel(Actor& a, const Step& s, const std::string& iPdm) {
    std::string row = RowOf(a.labels, s.item);
    if (row.empty()) return "";
    std::string model = ModelRowOf(a.labels, row, s.item);
    if (model.empty()) {
      // The models of the assemblies too: a later delete of one of them acts on the window as it
      // was read then.
      std::string told, expand = iPdm + "pick " + Quoted(row) + "\ncommand \"SingleExpandArasPart CAD->\"\n";
      for (const char* assembly : {"A-100", "A-200"}) {
        const std::string other = RowOf(a.labels, assembly);
        if (!other.empty() && other != row && ModelRowOf(a.labels, other, assembly).empty())
          expand += "pick " + Quoted(other) + "\ncommand \"SingleExpandArasPart CAD->\"\n";
      }
      m_world->Type(a, expand, &told);
      m_log += told;
      if (!m_world->LookAtWindow(a, &m_log)) return "";
      row = RowOf(a.labels, s.item);
      model = row.empty() ? "" : ModelRowOf(a.labels, row, s.item);
      if (model.empty()) return "";
    }
    m_deleteShown = model;
    return iPdm + "pick " + Quoted(model) + "\nanswer Question yes\ncommand QKTPdmWksCtxDelNewestFileOfBusObjCmdHdr\nprint infolist\n";
  }

  // The items whose model's row in the actor's window names an older version than the PDM's newest
  // (another host sent one since the window read it), and that no other user holds (their lock
  // would stop the delete anyway).
  std::vector<std::string> StaleModelsOf(const Actor& a) const {
    std::vector<std::string> stale;
    for (const std::string& number : kItems) {
      const std::string row = RowOf(a.labels, number);
      const std::string model = row.empty() ? "" : ModelRowOf(a.labels, row, number);
      std::string file;
      const int version = model.empty() ? 0 : ShownVersion(model, number, &file);
      if (version <= 0) continue;
      for (const auto& [key, item] : m_last.items)
        if (item.fileName == file && item.supersededBy.empty() && (item.lockedBy.empty() || item.lockedBy == a.user) &&
            static_cast<int>(item.versions.size()) > version)
          stale.push_back(number);
    }
    return stale;
  }

  static std::string Expanded(const std::string& iValue) {
    // "R... x y z" as twelve numbers: the rotation of nine and the translation.
    return iValue;
  }

  // What the walk learns from what the host told.
  void After(Actor& a, const Step& s, const std::string& iTold) {
    switch (s.kind) {
      case Kind::Load:
        // An edit is given up only where the user chose so: a question that named its document,
        // answered Yes (the PDM's file in its place, also below the user's other host on the same
        // exchange map, whose saved edit was in that file); a No keeps the user's document and its
        // edits.
        for (size_t box = iTold.find("[Message box]"); box != std::string::npos; box = iTold.find("[Message box]", box + 1)) {
          const size_t answer = iTold.find("[Answer] ", box);
          if (answer == std::string::npos || iTold.compare(answer, 12, "[Answer] Yes") != 0) continue;
          const std::string question = iTold.substr(box, answer - box);
          for (Actor& sharing : m_world->Actors()) {
            if (sharing.xmap != a.xmap) continue;
            sharing.pending.erase(std::remove_if(sharing.pending.begin(), sharing.pending.end(),
                                                 [&](const Edit& e) { return question.find(e.document) != std::string::npos; }),
                                  sharing.pending.end());
          }
        }
        if (iTold.find("A-100.CATProduct") != std::string::npos || !Failed(iTold)) a.loaded = true;
        break;
      case Kind::Move:
        if (!Failed(iTold)) {
          const size_t slash = s.path.rfind('/');
          const std::string document = slash == std::string::npos ? "A-100.CATProduct" : "A-200.CATProduct";
          const std::string instance = slash == std::string::npos ? s.path : s.path.substr(slash + 1);
          // A later move of the instance replaces the earlier one.
          a.pending.erase(std::remove_if(a.pending.begin(), a.pending.end(),
                                         [&](const Edit& e) { return e.document == document && e.instance == instance; }),
                          a.pending.end());
          a.pending.push_back({document, instance, s.value});
        }
        break;
      case Kind::Rename:
        if (!Failed(iTold)) {
          static const std::map<std::string, std::string> kDocuments = {{".", "A-100.CATProduct"},
                                                                          {"A-200.1", "A-200.CATProduct"},
                                                                          {"P-300.1", "P-300.CATPart"},
                                                                          {"A-200.1/P-301.1", "P-301.CATPart"}};
          const std::string document = kDocuments.at(s.path);
          a.pending.erase(std::remove_if(a.pending.begin(), a.pending.end(),
                                         [&](const Edit& e) { return e.document == document && e.instance.empty(); }),
                          a.pending.end());
          a.pending.push_back({document, "", s.value});
        }
        break;
      default:
        break;
    }
    NoteLinesTouched(s);
  }

  // A step that changes lines or models outside the models the lines follow, whatever its host
  // learned of it (a host killed while its answer was held learned nothing, and the service had
  // carried the request out).
  void NoteLinesTouched(const Step& s) {
    if (s.kind == Kind::Paste || s.kind == Kind::DeleteLine) {
      // The parent's lines changed outside its model: its model is compared again only once an
      // update sent a newer one.
      m_bomTouched[s.parent] = true;
    }
    if (s.kind == Kind::DeleteNewest) {
      // The item's model went back to an older one than its lines follow: compared again only
      // once an update sent a newer one.
      m_bomTouched[s.item] = true;
    }
  }

  // ---- The properties ----

  void Break(int iProperty, int iStep, const std::string& iEvidence) {
    if (m_broken.broken) return;
    // Properties looked past (QKT_WALK_PAST, numbers separated by commas): to find what else a walk
    // finds while a fault known is not mended; their breaks go into the log only.
    if (const char* past = std::getenv("QKT_WALK_PAST"))
      if (("," + std::string(past) + ",").find("," + std::to_string(iProperty) + ",") != std::string::npos) {
        m_log += "(property " + std::to_string(iProperty) + " broken, looked past: " + iEvidence.substr(0, 300) + ")\n";
        return;
      }
    m_broken = {true, iProperty, iStep, iEvidence};
  }

  // The file item of a part (its "Part CAD" relation's right end).
  const ItemSeen* FileOf(const Seen& iSeen, const std::string& iPartKey) const {
    for (const auto& [key, r] : iSeen.relations)
      if (r.left == iPartKey && r.cls == "Part CAD") {
        const auto f = iSeen.items.find(r.right);
        if (f != iSeen.items.end()) return &f->second;
      }
    return nullptr;
  }

  void Check(int iStep) {
    const Seen seen = ReadService(m_world->Server());
    const Actor& actor = m_world->Actors()[static_cast<size_t>(m_taken[static_cast<size_t>(iStep)].actor)];
    const Step& step = m_taken[static_cast<size_t>(iStep)];
    // A model the PDM stored while its update did not learn so (the upload's answer lost, the host
    // killed), or by an update that failed later on, is compared with its lines once a later
    // update of that document told success (it sent the file again or found the PDM holding it,
    // and must have sent what the PDM lacked): a failed update may leave the PDM half done, and
    // the next one of the document mends it; another update says nothing of it.
    const bool toldSuccess = m_told.find("\"The action was successful") != std::string::npos;
    if (step.kind == Kind::Update && toldSuccess)
      for (auto it = m_unacknowledged.begin(); it != m_unacknowledged.end();) {
        const auto item = seen.items.find(it->substr(0, it->find('|')));
        const std::string file = item != seen.items.end() ? item->second.fileName : "";
        const bool mended = !file.empty() && (m_told.find("The file \"" + file + "\" was uploaded.") != std::string::npos ||
                                              m_told.find("The PDM already holds the file \"" + file + "\"") != std::string::npos);
        it = mended ? m_unacknowledged.erase(it) : std::next(it);
      }
    for (const auto& [key, item] : seen.items)
      for (const auto& version : item.versions)
        if (m_versionsEverSeen.insert(key + "|" + version.first).second && step.kind == Kind::Update) {
          m_versionsFromUpdates.insert(key + "|" + version.first);  // not a revise's copy
          if (!toldSuccess || m_told.find("The file \"" + item.fileName + "\" was uploaded.") == std::string::npos)
            m_unacknowledged.insert(key + "|" + version.first);
        }

    // A host that ended by itself, or hung.
    for (Actor& a : m_world->Actors()) {
      if (!a.shell) continue;
      if (a.lost)
        Break(0, iStep, a.name + "'s host ended or stopped answering; its last words:\n" +
                            a.shell->Output().substr(a.shell->Output().size() > 3000 ? a.shell->Output().size() - 3000 : 0));
      const std::string& out = a.shell->Output();
      for (const char* crash : {"AddressSanitizer", "runtime error:", "Segmentation fault", "terminate called"})
        if (out.find(crash) != std::string::npos) Break(0, iStep, a.name + "'s host crashed: " + crash);
    }

    // 1: no edit lost. An edit stays pending until the PDM's newest file of its document holds it
    // (looked at after every step: an update whose answer was lost may have stored it) or the user
    // chose to give it up (a load answered Yes to replacing the document). An update that
    // reported the document's file uploaded must have stored the edit; one that told success and
    // said nothing of the document (the rows of its dialog aside, which list every document) lost
    // it without a word.
    {
      std::string words;  // what the update told, its dialog's rows left out
      std::istringstream lines(m_told);
      for (std::string line; std::getline(lines, line);)
        if (line.find("\"JobMultiList\"") == std::string::npos) words += line + "\n";
      for (Actor& a : m_world->Actors()) {
        const bool updated = step.kind == Kind::Update && a.index == step.actor;
        std::vector<Edit> still;
        for (const Edit& edit : a.pending) {
          std::string itemKey, have = "no file";
          bool held = false;
          for (const auto& [key, item] : seen.items) {
            if (item.fileName != edit.document || !item.supersededBy.empty() || item.versions.empty()) continue;
            itemKey = key;
            const Model model = ReadModel(ReadTextFile(item.versions.back().second));
            if (edit.instance.empty()) {
              have = "\"" + model.nomenclature + "\"";
              held = model.nomenclature == edit.value;
            } else {
              const auto found = model.instances.find(edit.instance);
              std::string names;
              for (const auto& [name, instance] : model.instances) names += " " + name + (instance.shown ? "" : " (hidden)");
              have = found == model.instances.end() ? "no such instance (its instances:" + names + ")"
                                                    : "\"" + found->second.position + "\"";
              const std::vector<double> want = Numbers(edit.value);
              held = found != model.instances.end() && want.size() == 12;
              const std::vector<double> placed = held ? Numbers(found->second.position) : std::vector<double>();
              held = held && placed.size() == 12;
              for (size_t k = 0; held && k < 12; ++k) held = Near(placed[k], want[k]);
            }
          }
          if (updated) ++m_tally.compared[1];
          if (held) continue;
          if (!updated) {
            still.push_back(edit);
            continue;
          }
          // An instance the update named as left out (a load hid it: the PDM holds no line for it,
          // 2142) was told, not lost: the model that follows the lines leaves it out. What the load
          // told is not enough: the update that drops it says so.
          if (!edit.instance.empty() && m_told.find("\"" + edit.document.substr(0, edit.document.rfind('.')) + "/" + edit.instance +
                                                    "\" is hidden and left out of the update") != std::string::npos)
            continue;
          const std::string what = edit.instance.empty() ? "renamed the product of \"" + edit.document + "\" to \"" + edit.value + "\""
                                                         : "moved \"" + edit.instance + "\" of \"" + edit.document + "\" to \"" +
                                                               edit.value + "\"";
          if (m_told.find("The file \"" + edit.document + "\" was uploaded.") != std::string::npos)
            Break(1, iStep, a.name + " " + what + " and the update reported the file uploaded, but the PDM's newest file of " +
                                itemKey + " holds " + have);
          else if (toldSuccess && words.find(edit.document) == std::string::npos)
            Break(1, iStep, a.name + " " + what + ", and the update told success without a word of \"" + edit.document +
                                "\"; the PDM's newest file of it (" + (itemKey.empty() ? "none" : itemKey) + ") holds " + have);
          else
            still.push_back(edit);
        }
        a.pending = still;
      }
    }

    // 2: records true.
    for (const char* xmapName : {"xmap", "xmap2"}) {
      const std::string xmap = m_world->Folder() + "/" + xmapName;
      const std::string record = ReadTextFile(xmap + "/QKTDownloadedFiles.xml");
      std::regex entry("<file\\s[^>]*>");
      for (auto m = std::sregex_iterator(record.begin(), record.end(), entry); m != std::sregex_iterator(); ++m) {
        const std::string element = m->str(0);
        const std::string name = Attribute(element, "name"), date = Attribute(element, "lastModificationDate");
        const std::string stamp = Attribute(element, "localTimeStampAtLastPdmUpdate");
        if (name.empty() || date.empty()) continue;
        bool held = false;
        for (const auto& [key, item] : seen.items)
          if (item.fileName == name && m_versionsEverSeen.count(key + "|" + date)) held = true;
        if (!held) {
          Break(2, iStep, std::string(xmapName) + "'s record of \"" + name + "\" names the version " + date +
                              ", which the PDM never held");
          continue;
        }
        if (stamp.empty() || RecordStampOfFile(xmap + "/" + name) != stamp) continue;
        ++m_tally.compared[2];
        const std::string local = ReadTextFile(xmap + "/" + name);
        for (const auto& [key, item] : seen.items) {
          if (item.fileName != name) continue;
          for (const auto& version : item.versions)
            if (version.first == date && ReadTextFile(version.second) != local)
              Break(2, iStep, std::string(xmapName) + "'s record calls its file \"" + name + "\" (unchanged since, time " + stamp +
                                  ") the PDM's version " + date + " of " + key + ", but the bytes differ:\n--- the PDM's\n" +
                                  ReadTextFile(version.second) + "--- the exchange map's\n" + local);
        }
      }
    }

    // 3: model equals bill of material; one line per pair.
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> pairs;
    // A line made in a PDM window (it names no instance) where the pair has a line already: an
    // update may give a part a line per instance, a paste adds nothing the PDM lacked.
    std::set<std::pair<std::string, std::string>> windowLines;
    for (const auto& [key, r] : seen.relations)
      if (r.cls == "Part BOM") {
        pairs[{r.left, r.right}].push_back(key);
        if (!r.info.count("CatiaInstanceName") && !r.info.count("CatiaInstanceNames")) windowLines.insert({r.left, r.right});
      }
    for (const auto& [pair, keys] : pairs)
      if (keys.size() > 1 && windowLines.count(pair)) {
        const auto l = seen.items.find(pair.first), r = seen.items.find(pair.second);
        std::string lines;
        for (const std::string& key : keys) {
          lines += "\n  " + key + ":";
          for (const auto& [name, value] : seen.relations.at(key).info) lines += " " + name + "=" + value;
        }
        Break(3, iStep, "the PDM holds " + std::to_string(keys.size()) + " lines " + (l != seen.items.end() ? l->second.number : pair.first) +
                            " -> " + (r != seen.items.end() ? r->second.number : pair.second) + lines);
      }
    for (const auto& [key, item] : seen.items) {
      if (item.cls != "Assembly" || !item.supersededBy.empty()) continue;
      const ItemSeen* file = FileOf(seen, key);
      if (!file || file->versions.empty() || file->savedBy.back().empty()) continue;
      const std::string newestDate = file->versions.back().first;
      if (!m_versionsFromUpdates.count(file->key + "|" + newestDate) || m_unacknowledged.count(file->key + "|" + newestDate)) continue;
      const auto touched = m_bomTouched.find(item.number);
      if (touched != m_bomTouched.end()) {
        // Compared again once a newer model than the one at the touch came.
        const auto at = m_modelAtTouch.find(item.number);
        if (at == m_modelAtTouch.end()) {
          m_modelAtTouch[item.number] = newestDate;
          continue;
        }
        if (at->second == newestDate) continue;
        m_bomTouched.erase(touched);
        m_modelAtTouch.erase(at);
      }
      const Model model = ReadModel(ReadTextFile(file->versions.back().second));
      // instance -> part, placement (the rotation's nine numbers by rows, then the translation)
      std::map<std::string, std::pair<std::string, std::vector<double>>> lines;
      std::string differences;
      for (const auto& [rk, r] : seen.relations) {
        if (r.left != key || r.cls != "Part BOM") continue;
        const auto child = seen.items.find(r.right);
        const std::string number = child != seen.items.end() ? child->second.number : r.right;
        std::vector<std::string> names;
        if (r.info.count("CatiaInstanceNames")) names = BraceList(r.info.at("CatiaInstanceNames"));
        else if (r.info.count("CatiaInstanceName")) names = {r.info.at("CatiaInstanceName")};
        if (names.empty()) continue;  // a line made in a PDM window holds no instance
        bool ok = true;
        if (!r.quantity.empty() && Number(r.quantity, &ok) != static_cast<double>(names.size()))
          differences += "  the line " + rk + " [" + number + "] names " + std::to_string(names.size()) +
                         " instances, its quantity is " + r.quantity + "\n";
        const double unit = r.info.count("CatiaUnit") ? Number(r.info.at("CatiaUnit"), &ok) : 1.0;
        std::vector<std::vector<std::string>> m;
        for (const char* c : {"CatiaMatrix11", "CatiaMatrix12", "CatiaMatrix13", "CatiaMatrix21", "CatiaMatrix22", "CatiaMatrix23",
                              "CatiaMatrix31", "CatiaMatrix32", "CatiaMatrix33", "CatiaMatrix41", "CatiaMatrix42", "CatiaMatrix43"})
          m.push_back(r.info.count(c) ? BraceList(r.info.at(c)) : std::vector<std::string>());
        for (size_t n = 0; n < names.size(); ++n) {
          std::vector<double> placement;
          for (size_t k = 0; k < m.size(); ++k)
            placement.push_back(n < m[k].size() ? Number(m[k][n], &ok) * (k >= 9 ? unit : 1.0) : NAN);
          if (lines.count(names[n]))
            differences += "  two lines name " + names[n] + ": [" + lines[names[n]].first + "] and " + rk + " [" + number + "]\n";
          lines[names[n]] = {number, placement};
        }
      }
      ++m_tally.compared[3];
      for (const auto& [name, instance] : model.instances) {
        if (!instance.shown) continue;
        const auto line = lines.find(name);
        if (line == lines.end()) {
          differences += "  the model shows " + name + " [" + instance.partNumber + "], no line of the PDM names it\n";
          continue;
        }
        if (line->second.first != instance.partNumber)
          differences += "  " + name + ": the model's part " + instance.partNumber + ", the line's " + line->second.first + "\n";
        const std::vector<double>& placement = line->second.second;
        const std::vector<double> placed = Numbers(instance.position);
        bool same = placed.size() == 12;
        for (size_t k = 0; same && k < 12; ++k) same = Near(placement[k], placed[k]);
        if (!same) {
          std::ostringstream d;
          d << "  " << name << ": the model places it at \"" << instance.position << "\", the line at \"";
          for (size_t k = 0; k < placement.size(); ++k) d << (k ? " " : "") << placement[k];
          d << "\"\n";
          differences += d.str();
        }
      }
      for (const auto& [name, line] : lines) {
        const auto instance = model.instances.find(name);
        if (instance == model.instances.end() || !instance->second.shown)
          differences += "  the line names " + name + " [" + line.first + "], the model does not show it\n";
      }
      if (!differences.empty())
        Break(3, iStep, "the newest model of " + item.number + " (" + file->key + " " + newestDate + ", saved by " +
                            file->savedBy.back() + ") and its lines in the PDM differ:\n" + differences);
    }

    // 4: one identity.
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> numbers;
    for (const auto& [key, item] : seen.items)
      if (item.supersededBy.empty() && !item.number.empty()) numbers[{item.cls, item.number}].push_back(key);
    for (const auto& [number, keys] : numbers)
      if (keys.size() > 1)
        Break(4, iStep, "two current items of the class " + number.first + " carry the number " + number.second + ": " +
                            keys.front() + " and " + keys.back());
    for (const auto& [key, item] : seen.items) {
      if (item.versions.empty() || item.number.empty() || item.savedBy.back().empty()) continue;
      if (item.fileName.find(".CATDrawing") != std::string::npos) continue;
      const Model model = ReadModel(ReadTextFile(item.versions.back().second));
      ++m_tally.compared[4];
      if (!model.partNumber.empty() && model.partNumber != item.number)
        Break(4, iStep, "the newest file of " + key + " (number " + item.number + ", \"" + item.fileName + "\", saved by " +
                            item.savedBy.back() + ") carries the part number " + model.partNumber);
    }
    // A model an update sent names, for each part number, the file the PDM holds for that part.
    std::map<std::string, std::string> fileOfNumber;  // current parts' numbers -> their CATIA file's name
    for (const auto& [key, item] : seen.items)
      if (item.supersededBy.empty() && item.fileName.empty() && !item.number.empty())
        if (const ItemSeen* file = FileOf(seen, key)) fileOfNumber[item.number] = file->fileName;
    for (const auto& [key, item] : seen.items) {
      if (item.versions.empty() || !item.supersededBy.empty() || item.fileName.find(".CATProduct") == std::string::npos) continue;
      if (!m_versionsFromUpdates.count(key + "|" + item.versions.back().first)) continue;
      const Model model = ReadModel(ReadTextFile(item.versions.back().second));
      for (const auto& [name, instance] : model.instances) {
        const auto held = fileOfNumber.find(instance.partNumber);
        if (held != fileOfNumber.end() && !instance.file.empty() && held->second != instance.file)
          Break(4, iStep, "the newest model of " + item.number + " (" + key + ", \"" + item.fileName + "\", saved by " +
                              item.savedBy.back() + ") names \"" + instance.file + "\" for its instance " + name + " of " +
                              instance.partNumber + ", whose file in the PDM is \"" + held->second + "\"");
      }
    }
    for (const auto& [key, item] : seen.items) {
      if (item.supersededBy.empty()) continue;
      const auto before = m_superseded.find(key);
      if (before == m_superseded.end()) {
        m_superseded[key] = item.attrs;
        continue;
      }
      if (before->second != item.attrs)
        Break(4, iStep, "the superseded revision " + key + " (" + item.number + ") changed:\n  before: " + before->second +
                            "\n  after:  " + item.attrs);
    }

    // 5 and 6: a check-in or check-out that told no failure (under a fault too: a dropped or late
    // answer must be told as a failure; a host killed told nothing).
    if ((step.kind == Kind::CheckIn || step.kind == Kind::CheckOut) && !m_killed &&
        m_told.find("command QKTPdmWksCtxCheck") != std::string::npos && ToldNoFailure(m_told)) {
      for (const auto& [key, item] : seen.items) {
        if (item.number != step.item || item.cls == "CAD" || !item.supersededBy.empty() || !item.fileName.empty()) continue;
        ++m_tally.compared[step.kind == Kind::CheckIn ? 5 : 6];
        if (step.kind == Kind::CheckIn && !item.lockedBy.empty())
          Break(5, iStep, actor.name + "'s check-in of " + step.item + " told no failure, and " + key + " stays locked by " +
                              item.lockedBy + "; told:\n" + m_told);
        if (step.kind == Kind::CheckOut && item.lockedBy != actor.user)
          Break(6, iStep, actor.name + "'s check-out of " + step.item + " told no failure, and " + key + " is locked by \"" +
                              item.lockedBy + "\"; told:\n" + m_told);
      }
    }
    CheckDeletedVersionsWereShown(iStep, seen);
    CheckRecordsOfFilesSent(iStep, seen);
    m_last = seen;
  }

  // 2, after an update that told no fault: the record of each file it reported uploaded names the
  // PDM's newest version of it by the file as it was sent, which nothing changed since (no other
  // step came between). A record that takes the file just sent for a changed one names other bytes
  // than those sent: the next update would send the same file again, and a load would ask whether
  // the user's change is to be kept.
  void CheckRecordsOfFilesSent(int iStep, const Seen& iSeen) {
    const Step& step = m_taken[static_cast<size_t>(iStep)];
    if (step.kind != Kind::Update || step.fault != FaultKind::None || m_killed) return;
    const Actor& actor = m_world->Actors()[static_cast<size_t>(step.actor)];
    const std::string record = ReadTextFile(actor.xmap + "/QKTDownloadedFiles.xml");
    std::regex entry("<file\\s[^>]*>");
    for (auto m = std::sregex_iterator(record.begin(), record.end(), entry); m != std::sregex_iterator(); ++m) {
      const std::string element = m->str(0);
      const std::string name = Attribute(element, "name"), date = Attribute(element, "lastModificationDate");
      const std::string stamp = Attribute(element, "localTimeStampAtLastPdmUpdate");
      if (name.empty() || m_told.find("The file \"" + name + "\" was uploaded.") == std::string::npos) continue;
      for (const auto& [key, item] : iSeen.items) {
        if (item.fileName != name || !item.supersededBy.empty() || item.versions.empty() || item.versions.back().first != date)
          continue;
        ++m_tally.compared[2];
        const std::string now = RecordStampOfFile(actor.xmap + "/" + name);
        if (stamp != now)
          Break(2, iStep, actor.name + "'s update reported \"" + name + "\" uploaded, and the record names the PDM's newest version " +
                              date + " of " + key + " by the time " + stamp + ", while the file sent, unchanged since, has the time " +
                              now + ": the record takes the file sent for a changed one");
      }
    }
  }

  // 6, for a delete of a newest file: the version it removed is the one the window showed (the
  // model's row names its version), not one another host sent since the window last read it. The
  // user confirmed the delete of the newest file as shown: a version sent since is another user's
  // work, gone unseen.
  void CheckDeletedVersionsWereShown(int iStep, const Seen& iSeen) {
    const Step& step = m_taken[static_cast<size_t>(iStep)];
    const std::string shown = m_deleteShown;
    m_deleteShown.clear();
    if (step.kind != Kind::DeleteNewest || shown.empty()) return;
    const Actor& actor = m_world->Actors()[static_cast<size_t>(step.actor)];
    std::string file;
    const int version = ShownVersion(shown, step.item, &file);
    if (version <= 0) return;
    for (const auto& [key, before] : m_last.items) {
      const auto now = iSeen.items.find(key);
      if (before.fileName != file || !before.supersededBy.empty() || now == iSeen.items.end()) continue;
      for (size_t v = 0; v < before.versions.size(); ++v) {
        if (std::find(now->second.versions.begin(), now->second.versions.end(), before.versions[v]) != now->second.versions.end())
          continue;
        ++m_tally.compared[6];
        if (static_cast<int>(v) + 1 != version)
          Break(6, iStep, actor.name + " deleted the newest file of \"" + shown + "\" as its window showed it (version " +
                              std::to_string(version) + "), and the PDM lost version " + std::to_string(v + 1) + " of " + key +
                              " (" + before.versions[v].first + ", saved by " + before.savedBy[v] + "); told:\n" + m_told);
      }
    }
  }

  // The version a model's row names ("A-200, A-200.CATProduct, 2 ..."), and its file; 0 when the
  // row names none.
  static int ShownVersion(const std::string& iRow, const std::string& iNumber, std::string* oFile) {
    const size_t slash = iRow.rfind('/');
    const std::string label = slash == std::string::npos ? iRow : iRow.substr(slash + 1);
    std::smatch m;
    if (!std::regex_search(label, m, std::regex("^" + iNumber + ", ([^,( ]+), ([0-9]+)"))) return 0;
    *oFile = m.str(1);
    return std::atoi(m.str(2).c_str());
  }

  int m_steps;
  std::mt19937 m_random;
  std::string m_leaveOut;
  World* m_world = nullptr;
  std::vector<Step> m_taken;
  std::string m_told, m_log, m_transcripts;
  Broken m_broken;
  Seen m_last;
  std::map<std::string, std::string> m_superseded;  // key -> its attributes when first seen superseded
  std::set<std::string> m_versionsEverSeen;         // "key|lastUpdate"
  std::set<std::string> m_versionsFromUpdates;      // "key|lastUpdate" of the versions an update made
  std::set<std::string> m_unacknowledged;           // those whose update was not told they were stored
  std::map<std::string, bool> m_bomTouched;         // assemblies (numbers) whose lines a PDM window changed
  std::map<std::string, std::string> m_modelAtTouch;
  Tally m_tally;
  bool m_killed = false;  // the step's host was killed while its answer was held
  std::string m_deleteShown;  // the row of the model whose newest file the step deletes, as the window showed it
};

// Drops steps (not the first logins) while the walk still breaks the same property, within the
// time given.
std::vector<Step> Shrink(const std::vector<Step>& iSteps, int iProperty, unsigned iSeed, int iSeconds, Broken* ioBroken,
                         std::string* oTranscripts, std::string* oLog, const std::string& iLeaveOut) {
  std::vector<Step> steps = iSteps;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(iSeconds);
  for (size_t chunk = std::max<size_t>(1, (steps.size() - kActorCount) / 2); chunk >= 1; chunk /= 2) {
    for (size_t at = kActorCount; at < steps.size() && std::chrono::steady_clock::now() < limit;) {
      std::vector<Step> fewer(steps.begin(), steps.begin() + static_cast<long>(at));
      fewer.insert(fewer.end(), steps.begin() + static_cast<long>(std::min(steps.size(), at + chunk)), steps.end());
      Walk walk(iSeed, 0, iLeaveOut);
      const Broken broken = walk.Replay(fewer);
      if (broken.broken && broken.property == iProperty) {
        steps = std::vector<Step>(walk.Steps().begin(), walk.Steps().end());
        *ioBroken = broken;
        *oTranscripts = walk.Transcripts();
        *oLog = walk.Log();
      } else {
        at += chunk;
      }
    }
    if (chunk == 1 || std::chrono::steady_clock::now() >= limit) break;
  }
  return steps;
}

// The seeds CI walks.
const unsigned kCiSeeds[] = {2, 9, 1};

// One walk of the seed given, or, when QKT_WALK_SEED is set, the walks the environment asks for
// (in the first instance only).
class CadhostWalkTest : public QKTHostTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  void Walks(unsigned iSeed, int iSteps, const std::string& iLeaveOut = "") {
    const bool asked = std::getenv("QKT_WALK_SEED") != nullptr;
    if (asked && GetParam() != kCiSeeds[0]) GTEST_SKIP() << "QKT_WALK_SEED is set: the first instance walks its seeds";
    const unsigned first = asked ? static_cast<unsigned>(EnvInt("QKT_WALK_SEED", 1)) : iSeed;
    const int seeds = asked ? EnvInt("QKT_WALK_SEEDS", 1) : 1;
    const int steps = EnvInt("QKT_WALK_STEPS", iSteps);
    for (int k = 0; k < seeds; ++k) {
      const unsigned seed = first + static_cast<unsigned>(k);
      Walk walk(seed, steps, iLeaveOut);
      const Broken broken = walk.RunDrawn();
      Report(walk, broken, "the walk of seed " + std::to_string(seed) + " (" + std::to_string(steps) + " steps)",
             std::to_string(seed), seed, iLeaveOut);
      // A walk whose faults never met their requests walked without them.
      if (!broken.broken && walk.Counts().Drawn() > 0 && walk.Counts().Met() == 0)
        ADD_FAILURE() << "the walk of seed " << seed << " drew faults and none met its request:\n" << walk.Counts().Text();
    }
  }

  // Replays the walks kept as they were drawn (the files "*.steps" of the folder given, one step
  // a line).
  void KeptWalks(const std::string& iFolder) {
    std::vector<std::string> files;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(iFolder))
      if (entry.path().extension() == ".steps" &&
          (!std::getenv("QKT_WALK_KEPT") || entry.path().stem().string() == std::getenv("QKT_WALK_KEPT")))
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << iFolder;
    for (const std::string& file : files) {
      std::vector<Step> steps;
      std::istringstream lines(ReadTextFile(file));
      for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        Step step;
        ASSERT_TRUE(ParseStepLine(line, &step)) << file << ": " << line;
        steps.push_back(step);
      }
      Walk walk(0, 0);
      const Broken broken = walk.Replay(steps);
      const std::string name = std::filesystem::path(file).stem().string();
      Report(walk, broken, "the kept walk " + name + " (" + std::to_string(steps.size()) + " steps)", name, 0, "");
    }
  }

  // Logs the walk (QKT_WALK_LOG), prints its tally, and fails with its shrunk steps when it broke a
  // property.
  static void Report(const Walk& iWalk, Broken iBroken, const std::string& iWhat, const std::string& iName, unsigned iSeed,
                     const std::string& iLeaveOut) {
    std::cout << "[walk] " << iWhat << ": " << (iBroken.broken ? "broke property " + std::to_string(iBroken.property) : "held")
              << "\n" << iWalk.Counts().Text() << std::flush;
    if (const char* log = std::getenv("QKT_WALK_LOG")) {
      (void)WriteTextFile(std::string(log) + "." + iName,
                          iWalk.Log() + "\n\n" + iWalk.Transcripts() + "\nbroken: " + std::to_string(iBroken.property) + " at " +
                              std::to_string(iBroken.step) + "\n" + iBroken.evidence + "\n");
      std::string lines = "# " + iWhat + "\n";
      for (const Step& step : iWalk.Steps()) lines += StepLine(step) + "\n";
      (void)WriteTextFile(std::string(log) + "." + iName + ".steps", lines);
    }
    if (!iBroken.broken) return;
    const int shrinkSeconds = EnvInt("QKT_WALK_SHRINK_SECONDS", 240);
    std::string transcripts = iWalk.Transcripts(), log = iWalk.Log();
    std::vector<Step> shrunk = iWalk.Steps();
    if (iBroken.property > 0 && shrinkSeconds > 0)
      shrunk = Shrink(iWalk.Steps(), iBroken.property, iSeed, shrinkSeconds, &iBroken, &transcripts, &log, iLeaveOut);
    std::string shrunkLines;
    for (const Step& step : shrunk) shrunkLines += StepLine(step) + "\n";
    ADD_FAILURE() << iWhat << " broke property " << iBroken.property << " (" << PropertyName(iBroken.property) << ") at step "
                  << iBroken.step << " of " << iWalk.Steps().size() << " (shrunk to " << shrunk.size() << " steps):\n"
                  << iBroken.evidence << "\n\nThe steps as session statements of each host:\n"
                  << transcripts << "\nThe shrunk walk's steps (to keep it in tests/walks/NAME.steps):\n" << shrunkLines
                  << "\nWhat the hosts told (the end of the shortest walk that broke it):\n"
                  << log.substr(log.size() > 20000 ? log.size() - 20000 : 0);
  }
};

TEST_P(CadhostWalkTest, GeneratedSessionsOfTwoUsersKeepWhatMustAlwaysHold) {
#ifdef QKT_WALK_SHORT
  // The sanitizer build: one short walk.
  if (GetParam() != kCiSeeds[0]) GTEST_SKIP() << "the sanitizer build walks the first seed only";
  Walks(GetParam(), 12);
#else
  Walks(GetParam(), 20);
#endif
}

// A walk of the gearbox's own structure: loads, check-outs and check-ins, instances added, copies
// saved under names of their own and put into the gearbox, updates (with their faults).
TEST_P(CadhostWalkTest, GeneratedUpdatesOfTheGearboxKeepOneIdentityPerDocument) {
#ifdef QKT_WALK_SHORT
  GTEST_SKIP() << "the sanitizer build walks the first seed of the walk of every action only";
#else
  Walks(GetParam() + 3999, 30, "paste,revise,promote,delete-line,logout,restart,rename,move");
#endif
}

// Walks that once broke what must always hold, kept as they were drawn: their steps replayed
// from tests/walks/*.steps (each file says what it found), whatever the drawing draws since.
TEST_P(CadhostWalkTest, KeptWalksKeepWhatMustAlwaysHold) {
#ifdef QKT_WALK_SHORT
  GTEST_SKIP() << "the sanitizer build walks the first seed of the walk of every action only";
#else
  if (GetParam() != kCiSeeds[1]) GTEST_SKIP() << "one instance walks the kept walks";
  KeptWalks(QKT_WALKS_FOLDER);
#endif
}

INSTANTIATE_TEST_SUITE_P(Seeds, CadhostWalkTest, ::testing::ValuesIn(kCiSeeds),
                         [](const ::testing::TestParamInfo<unsigned>& iInfo) { return "Seed" + std::to_string(iInfo.param); });

}  // namespace cadhost_walk_tests
}  // namespace
