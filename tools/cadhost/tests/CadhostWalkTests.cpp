// The walk: generated sessions of two users against the stateful PDM service of the demo dataset,
// with faults on the way, checked after every step against what must always hold.
//
// Three hosts run side by side, each a long-running `cadhost --go-on` fed statements on its
// standard input, each behind a proxy of its own that can drop, hold, reshape or delay one answer:
// the first user ("demo") with an exchange map, a second host of the same user on the same
// exchange map, and a second user ("other") with an exchange map of their own. A seed draws the
// actions among those valid now (query and expand, load, check-out, check-in, a move, a changed
// property, a changed document saved (mostly with a property changed and Update PDM at once, at
// times its host killed while the answer after the upload is held), Update PDM with and without
// versions, revise, promote,
// delete of a newest file, paste, delete a line, logout and login, a host ended and started
// again; a new part or sub-assembly through its form, filled, closed or refused, put into the
// gearbox or the drive unit and sent by Update PDM; register of a new part file and onto a part
// without a file; duplicate and duplicate-and-delete of a part and of one instance of the bolt's
// line, Yes and No at the question that names the others; the switch to file mode and back in
// one session, the update-item dialog, force load, a check-in of several items, drawings of one
// model and of two) and the faults at
// random steps, each only where its request will come (a host killed while the proxy holds its
// answer, before the host's own time-out; an answer dropped after the service carried the request
// out; a download cut or longer than announced; a late answer; upload answers lost), and events
// (the PDM service restarted with its state; a file of an exchange map changed behind its hosts;
// a login to the schema's other customization and back; a host killed while it logs in). After every
// step the walk reads the service's state, the stored files, each exchange map's files and
// records and what each host told, and checks:
//   1 no edit lost: a move or a name stays pending until the PDM's newest file of its document
//     holds it, or a question the user answered Yes gave it up (also one of the user's other host
//     of the exchange map that wrote over the file the edit was saved in; a name saved in the file
//     gives way to a newer name that other host gave the document after its load kept that file);
//     an update that reported the file sent, or told success without a word of the document, and
//     left it out breaks it; a name sent in file mode stays pending until an update in BOM mode,
//     which must keep it, or until its file is changed behind the hosts; an update of the gearbox
//     says nothing of a document it does not reach (the session shows a duplicate, or the file a
//     load put, in its place, or its instances are hidden: a load refused as a whole hides nothing
//     and shows nothing again);
//   2 records true: a record names a version the PDM held, and a file its record calls that
//     version (its time as recorded) is that version byte for byte; the bytes a record's stamp
//     calls that version (their size and digest) are the bytes the PDM stored, whatever the time
//     (for a version the PDM replaced or removed since, the bytes it stored under it);
//     and after an update each file it reported uploaded is recorded by the time it was sent with
//     (unchanged since);
//   3 model equals bill of material: the lines below an assembly whose newest model came from an
//     update hold the model's shown instances (part, name, placement with its rotation), each
//     instance on one line, each line's quantity its instances, and no pair has two lines;
//   4 one identity: no two current items of a class share a number, each newest file carries
//     its item's number, and nothing changes in a superseded revision; on the volume that ignores
//     case no host tells of a file as another file than its item's by another spelling of its name;
//   5 locks: after a check-in that told no failure, the item is not locked;
//   6 told as it went: after a check-out that told no failure, the user holds the item; a delete
//     of a newest file removes the version the window showed of the model, no newer one;
//   7 nothing made or removed that nobody asked for: every item, relation and file version the
//     PDM gains or loses in a step is one the step's action makes or removes (a table by the
//     action's kind; a kind without a row is not checked); under a fault, what the action makes
//     though its host never learned so;
//   8 another user's work survives: a file version, value or line another actor stored is replaced
//     or removed only by an actor who viewed the PDM since, or was asked and answered Yes;
//   9 no session left open: a host killed while it logged in, started again and logged in,
//     leaves the user no more open sessions than before that login.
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
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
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
#include <openssl/evp.h>

#include "PdmDataset.h"
#include "PdmServer.h"
#include "PdmStatefulService.h"
#include "QKTTestSupport.h"
#include "TSTBuildPaths.h"
#include "TSTDemoService.h"
#include "TSTHostFiles.h"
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
  std::map<std::string, std::string> values;  // the attributes, and the info entries as "info:NAME"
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
      for (const auto& [name, value] : item->attrs) s.values[name] = value;
      for (const auto& [name, value] : item->info) s.values["info:" + name] = value;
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

// The SHA-256 of the bytes, in lower-case hex (as the records keep it).
std::string Sha256Hex(const std::string& iBytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(iBytes.data(), iBytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return std::string();
  static const char* const kHex = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

const char* PropertyName(int iProperty) {
  if (iProperty == 9) return "no session left open for a host killed while it logged in";
  static const char* const kNames[] = {"the walk itself (a host crashed or could not start)", "no edit lost", "records true",
                                       "model equals bill of material", "one identity", "locks", "told as it went",
                                       "nothing made or removed that nobody asked for", "another user's work survives"};
  return iProperty >= 0 && iProperty <= 8 ? kNames[iProperty] : "?";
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
  bool sentInFileMode = false;  // a value the user sent in file mode: kept until an update in BOM mode
  bool savedInFile = false;     // the user's save wrote it into the document's file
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
  bool fileMode = false;            // the session keeps no bill of material (as its login or switch read it)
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

// ---- The volume of the exchange map ----------------------------------------------------------

// The volume (and the machines) the exchange map of user demo lies on: the tests' own folder as
// it is, or one where the product behaves differently, each made by a preloaded library of the
// tests or the host's own switch, for the hosts and the programs they start, and as the walk's
// own file changes and looks see it:
//   case-blind    names ignore case, each spelling with an inode number of its own (FAT or exFAT
//                 through FUSE); the gearbox's instances are also added by other spellings, and
//                 the other user's new parts mostly get files named as the housing's or the
//                 bolt's by another spelling (two PDM files of one name there)
//   coarse-times  the files' times kept to 2 seconds (FAT; QKT_WALK_COARSE_SECONDS another interval)
//   no-locks      no lock taken (ENOLCK) and no named pipe held (an NFS share without its lock
//                 service, an SMB share)
//   two-machines  the second host of demo in a process-id namespace of its own, as on a second
//                 machine on the same exchange map, with the first host's process number where
//                 the test may give it; locks as the kernel keeps them (add no-locks: refused)
//   full          the volume full in turns of eight steps: every file the hosts write there, and
//                 every file their transfers move, fails with "No space left on device"
// Several go together, separated by commas ("two-machines,no-locks").
struct Volume {
  bool caseBlind = false, coarse = false, noLocks = false, twoMachines = false, full = false;
  int coarseSeconds = 2;
  std::string name;  // as said ("" for the tests' own folder)
  bool Ordinary() const { return !caseBlind && !coarse && !noLocks && !twoMachines && !full; }
  // Whether the volume is full at the step of this index (the hosts' logins at the start aside).
  bool FullAt(size_t iStep) const { return full && iStep >= static_cast<size_t>(kActorCount) && (iStep / 8) % 2 == 1; }
};

// The volume of a name as QKT_WALK_VOLUME or a kept walk's line "# volume: NAME" says it; false
// for a word it does not know.
bool ParseVolume(const std::string& iName, Volume* oVolume, std::string* oUnknown) {
  Volume v;
  v.name = iName;
  v.coarseSeconds = std::max(1, EnvInt("QKT_WALK_COARSE_SECONDS", 2));
  std::istringstream words(iName);
  for (std::string word; std::getline(words, word, ',');) {
    word.erase(0, word.find_first_not_of(' '));
    word.erase(word.find_last_not_of(' ') + 1);
    if (word.empty() || word == "ordinary") continue;
    if (word == "case-blind") v.caseBlind = true;
    else if (word == "coarse-times") v.coarse = true;
    else if (word == "no-locks") v.noLocks = true;
    else if (word == "two-machines") v.twoMachines = true;
    else if (word == "full") v.full = true;
    else {
      *oUnknown = word;
      return false;
    }
  }
  if (v.Ordinary()) v.name.clear();
  *oVolume = v;
  return true;
}

// The volume the walks of this moment walk on (set by the test case for its walks and their
// shrinking).
Volume& WalkVolume() {
  static Volume s_volume;
  return s_volume;
}

// Another spelling of the file's name that lies in its folder ("" when the name itself is there,
// or none): on a volume that ignores case, that file is the name's.
std::string OtherSpellingOf(const std::string& iPath) {
  namespace fs = std::filesystem;
  const fs::path path(iPath);
  std::error_code error;
  if (fs::exists(path, error)) return "";
  std::string name = path.filename().string();
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const fs::directory_entry& entry : fs::directory_iterator(path.parent_path(), error)) {
    std::string other = entry.path().filename().string();
    std::transform(other.begin(), other.end(), other.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (other == name) return entry.path().string();
  }
  return "";
}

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
    if (m_volume.twoMachines) {
      // The launcher in the namespace gives the host the process number asked for, where it may
      // (the next process made there gets it), and hands it the standard input. It is the first
      // process of the namespace, whose end ends every process there: like the init of a
      // machine, it runs on after the host while any other process there runs (the programs a
      // killed host started, which end by themselves as on any machine, a login's client
      // leaving the session it was answered in the exchange map), and then ends with the host's
      // status. The host alone is killed (DemoShell::Kill), not the launcher.
      if (!WriteTextFile(m_folder.File("other-machine.sh"),
                         "#!/bin/sh\n[ -n \"$TST_WALK_PROCESS_NUMBER\" ] && echo $((TST_WALK_PROCESS_NUMBER - 1)) "
                         "> /proc/sys/kernel/ns_last_pid 2>/dev/null\nexec 3<&0\n\"$@\" <&3 3<&- &\nwait $!\nhost=$?\n"
                         "while :; do\n  running=\n  for stat in /proc/[0-9]*/stat; do\n"
                         "    [ \"$stat\" = /proc/1/stat ] && continue\n    line=\n"
                         "    { read -r line < \"$stat\"; } 2>/dev/null\n"
                         "    case \"$line\" in \"\"|*\") Z \"*) ;; *) running=1 ;; esac\n  done\n"
                         "  [ -z \"$running\" ] && exit $host\n  sleep 0.1\ndone\n") ||
          ::chmod(m_folder.File("other-machine.sh").c_str(), 0700) != 0)
        return;
    }
    if (!MakeSecondCustomization(WalkSchema())) return;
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
    std::vector<std::string> environment = OrdinaryEnvironment(iActor);
    if (iActor.xmap != m_folder.File("xmap")) return environment;  // the other user's exchange map is as ever
    std::string preload;
    const std::string xmap = iActor.xmap;
    if (m_volume.caseBlind) {
      preload += std::string(":") + QKT_CASE_BLIND_VOLUME_LIBRARY;
      environment.push_back("TST_CASE_BLIND_UNDER=" + xmap);
    }
    if (m_volume.coarse) {
      preload += std::string(":") + QKT_COARSE_TIMES_LIBRARY;
      environment.push_back("TST_COARSE_TIMES_UNDER=" + xmap);
      environment.push_back("TST_COARSE_TIMES_SECONDS=" + std::to_string(m_volume.coarseSeconds));
    }
    if (m_volume.noLocks) {
      preload += std::string(":") + QKT_NO_LOCKS_LIBRARY + ":" + QKT_NO_PIPES_LIBRARY;
      environment.push_back("TST_NO_LOCKS_UNDER=" + xmap);
      environment.push_back("TST_NO_PIPES_UNDER=" + xmap);
    }
    if (!preload.empty()) environment.push_back("LD_PRELOAD=" + preload.substr(1));
    if (m_volume.twoMachines && iActor.index == 1 && !m_actors.empty() && m_actors[0].shell && m_actors[0].shell->Started())
      environment.push_back("TST_WALK_PROCESS_NUMBER=" + std::to_string(m_actors[0].shell->Pid()));
    return environment;
  }
  std::vector<std::string> OrdinaryEnvironment(const Actor& iActor) const {
    return {"QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(iActor.proxy->Port()) + "/QKTConnector",
            "QKT_SCHEMA_FILE=" + m_folder.File("schema-lean.xml"), "CAT_RESOURCES_PATH=" + m_folder.File("resources"),
            "QKT_XMAP=" + iActor.xmap,
            "QKT_SOAP_CLIENT_CALL_PATH=" + TSTStoryProgram("soapclient"),
            "QKT_FILE_CLIENT_CALL_PATH=" + TSTStoryProgram("transceiver"), "QKT_DEMO_PASSWORD=" + std::string(kDemoPassword),
            "QKT_SOAP_CONNECT_TIMEOUT=8", "QKT_SOAP_SEND_TIMEOUT=8", "QKT_SOAP_RECV_TIMEOUT=8",
            "QKT_TRANSCEIVER_SCRIPT=" + TransferScript(iActor), m_statements[0], m_statements[1]};
  }
  // The demo schema whose session form also offers the bill of material's switch (file mode and
  // BOM mode in one session), and whose parts and assemblies have an update-item form.
  static std::string WalkSchema() {
    std::string schema = ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/schema.xml");
    const std::string session = "        <formAttribute name=\"working_directory\"";
    const size_t at = schema.find(session);
    if (at == std::string::npos) return "";
    schema.insert(at, "        <formAttribute name=\"UseBomPartStructure\" widgetType=\"SingleLineEditor\" mode=\"update\"/>\n");
    const std::string form =
        "      <form name=\"UpdateItem\">\n"
        "        <formAttribute name=\"item_number\" widgetType=\"SingleLineEditor\" mode=\"output\" displayOnly=\"true\"/>\n"
        "        <formAttribute name=\"name\" widgetType=\"SingleLineEditor\" mode=\"update\" required=\"true\"/>\n"
        "        <formAttribute name=\"make_buy\" widgetType=\"ComboBox\" mode=\"update\"/>\n"
        "      </form>\n";
    const std::string properties = "      <form name=\"Properties\">";
    for (size_t p = schema.find(properties), n = 0; p != std::string::npos && n < 2; p = schema.find(properties, p), ++n) {
      schema.insert(p, form);
      p += form.size() + properties.size();
    }
    return schema;
  }
  // The file that tells the actor's transfer program how to answer (empty: as it went).
  std::string TransferScript(const Actor& iActor) const { return m_folder.File("transfer-" + iActor.name); }
  // The actor's uploads of the files of these keys reach the PDM, and their answers say they timed out.
  void LoseUploadAnswers(const Actor& iActor, const std::vector<std::string>& iKeys) const {
    std::string script = FullVolumeScript(iActor);
    for (const std::string& key : iKeys) script += "result=" + key + "|ERROR|the answer of the PDM timed out\n";
    (void)WriteTextFile(TransferScript(iActor), script);
  }

  const Volume& OnVolume() const { return m_volume; }
  bool OnSpecialVolume(const Actor& iActor) const { return iActor.xmap == m_folder.File("xmap") && !m_volume.Ordinary(); }
  bool Full() const { return m_full; }
  // The transfers of a host on the full volume move no file there (the keys of the files the PDM
  // holds fail with the volume's reason); "" otherwise.
  std::string FullVolumeScript(const Actor& iActor) const {
    if (!m_full || iActor.xmap != m_folder.File("xmap")) return "";
    std::string script;
    for (const std::string& key : m_fileKeys) script += "fail=" + key + "|No space left on device\n";
    return script;
  }
  // Fills the volume (every write of the hosts on it fails) or frees it; iFileKeys: the keys of the
  // files the PDM holds, whose transfers fail while it is full.
  void SetFull(bool iFull, const std::vector<std::string>& iFileKeys) {
    if (iFull == m_full) return;
    m_full = iFull;
    m_fileKeys = iFileKeys;
    for (Actor& a : m_actors) {
      if (a.xmap != m_folder.File("xmap")) continue;
      (void)WriteTextFile(TransferScript(a), FullVolumeScript(a));
      a.transcript += iFull ? "# (the volume of the exchange map is full)\n" : "# (the volume of the exchange map has room again)\n";
      std::string told;
      if (a.shell && a.shell->Started() && !a.lost) Type(a, iFull ? "tst-fill-disk\n" : "tst-free-disk\n", &told);
    }
  }

  // Starts the actor's host (a host that ran before is gone by then).
  bool Start(Actor& ioActor) {
    std::vector<std::string> launcher;
    if (m_volume.twoMachines && ioActor.index == 1)
      launcher = {"/usr/bin/unshare", "--pid", "--fork", "--mount-proc", "--kill-child", m_folder.File("other-machine.sh")};
    ioActor.shell = std::make_unique<DemoShell>(std::vector<std::string>{"--go-on"}, Environment(ioActor), m_folder.Path(), launcher);
    ioActor.read = 0;
    ioActor.lost = false;
    ioActor.loggedIn = ioActor.windowOpen = ioActor.loaded = false;
    ioActor.fileMode = false;
    ioActor.pending.clear();
    ioActor.transcript += "# (" + ioActor.name + " started)\n";
    if (!ioActor.shell->Started()) return false;
    if (m_full && ioActor.xmap == m_folder.File("xmap")) {
      std::string told;
      Type(ioActor, "tst-fill-disk\n", &told);
    }
    return true;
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

  // The PDM service stopped and started again on its port, with the state it held (its items,
  // files, locks and sessions: the service object stays), as a PDM that keeps its state in its
  // database does; the connections kept alive to it are closed.
  bool RestartPdm(std::string* oError) {
    const int port = m_server.Port();
    m_server.Stop();
    return m_server.Start(port, oError);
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
  // The demo's schema with a second customization, "Lean" (the demo's without its node
  // behaviours), which the login dialog's chooser offers as "Lean Aras Innovator (demo)": the
  // host's resources are the demo's, with the display names of "Lean" those of the demo under
  // its own name.
  bool MakeSecondCustomization(std::string schema) {
    namespace fs = std::filesystem;
    if (schema.empty()) return false;
    const size_t begin = schema.find("<QKTSchema "), end = schema.find("</QKTSchema>");
    if (begin == std::string::npos || end == std::string::npos) return false;
    std::string lean = schema.substr(begin, end + std::string("</QKTSchema>").size() - begin);
    const size_t customization = lean.find("customization=\"Demo\"");
    const size_t behaviours = lean.find("<catiaNodeBehaviorDefinitions>");
    const size_t behavioursEnd = lean.find("</catiaNodeBehaviorDefinitions>");
    if (customization == std::string::npos || behaviours == std::string::npos || behavioursEnd == std::string::npos) return false;
    lean.erase(behaviours, behavioursEnd + std::string("</catiaNodeBehaviorDefinitions>").size() - behaviours);
    lean.replace(customization, 20, "customization=\"Lean\"");
    schema.insert(end + std::string("</QKTSchema>").size(), "\n  " + lean);
    if (!WriteTextFile(m_folder.File("schema-lean.xml"), schema)) return false;
    const std::string resources = m_folder.File("resources");
    std::error_code error;
    fs::create_directories(resources + "/msgcatalog", error);
    fs::create_directory_symlink(std::string(QKT_RESOURCES_FOLDER) + "/dictionary", resources + "/dictionary", error);
    for (const fs::directory_entry& entry : fs::directory_iterator(std::string(QKT_RESOURCES_FOLDER) + "/msgcatalog", error))
      fs::create_symlink(entry.path(), resources + "/msgcatalog/" + entry.path().filename().string(), error);
    std::string names = ReadTextFile(std::string(QKT_RESOURCES_FOLDER) + "/msgcatalog/QKTSchemaDisplayNames_Aras_Demo.CATNls");
    const size_t system = names.find("NLS_PdmSystem = \"");
    if (system == std::string::npos) return false;
    names.replace(system, 17, "NLS_PdmSystem = \"Lean ");
    return WriteTextFile(resources + "/msgcatalog/QKTSchemaDisplayNames_Aras_Lean.CATNls", names);
  }

  TempFolder m_folder;
  pdmserver::PdmServer m_server;
  std::vector<Actor> m_actors;
  std::vector<std::string> m_statements;
  std::string m_error;
  Volume m_volume = WalkVolume();
  bool m_full = false;
  std::vector<std::string> m_fileKeys;  // while full: the files whose transfers fail
};

bool Failed(const std::string& iTold) {
  return iTold.rfind("line ", 0) == 0 || iTold.find("\nline ") != std::string::npos;
}

// Whether a command told success: its result in the information list, or the update dialog's
// status shown (a hidden status label holds a text too).
bool ToldSuccess(const std::string& iTold) {
  std::istringstream lines(iTold);
  for (std::string line; std::getline(lines, line);)
    if (line.find("\"The action was successful") != std::string::npos && line.find(" hidden \"") == std::string::npos) return true;
  return false;
}

// What a command told, from its statements' printout: nothing failed when the information list
// printed after it is empty and no statement was refused.
bool ToldNoFailure(const std::string& iTold) {
  return !Failed(iTold) && iTold.find("infolist: none") != std::string::npos &&
         iTold.find("[Message box]") == iTold.rfind("[Message box]") /* the one question at most */ &&
         iTold.find("got no answer") == std::string::npos && iTold.find("rror") == std::string::npos;
}

// ---- What a step may make and remove ----------------------------------------------------------

// An item, relation or file version the PDM gained or lost in one step.
struct Change {
  enum What { ItemMade, ItemRemoved, RelationMade, RelationRemoved, VersionMade, VersionRemoved } what;
  std::string key;      // the item's or relation's
  std::string version;  // a version's time
};

const ItemSeen* ItemIn(const Seen& iSeen, const std::string& iKey) {
  const auto found = iSeen.items.find(iKey);
  return found == iSeen.items.end() ? nullptr : &found->second;
}
const RelationSeen* RelationIn(const Seen& iSeen, const std::string& iKey) {
  const auto found = iSeen.relations.find(iKey);
  return found == iSeen.relations.end() ? nullptr : &found->second;
}
// The number of an item as the PDM held it before or after the step (its key when it has none).
std::string NumberIn(const Seen& iBefore, const Seen& iAfter, const std::string& iKey) {
  const ItemSeen* item = ItemIn(iAfter, iKey);
  if (!item) item = ItemIn(iBefore, iKey);
  return item && !item->number.empty() ? item->number : iKey;
}
// The file item of a part (its "Part CAD" relation's right end), before or after the step.
const ItemSeen* FileItemIn(const Seen& iBefore, const Seen& iAfter, const std::string& iPartKey) {
  for (const Seen* seen : {&iAfter, &iBefore})
    for (const auto& [key, r] : seen->relations)
      if (r.left == iPartKey && r.cls == "Part CAD")
        if (const ItemSeen* file = ItemIn(*seen, r.right)) return file;
  return nullptr;
}

// What a step may make and remove, as its host reported it: the step, the PDM before and after
// it, what its host told, and the user's view.
struct ChangeContext {
  const Step& step;
  const Seen& before;
  const Seen& after;
  const std::string& told;
  bool fault;  // a fault met the step's request: the service may have carried it out unreported
  std::set<std::string> structureFiles, structureNumbers;  // the documents of the actor's loaded structure
  std::set<std::string> newVersionOf;                     // the items that gained a version in the step
  const std::map<std::string, std::string>& newestShown;  // file item -> the newest version the actor's window showed
  bool Made(const std::string& iItemKey) const { return !ItemIn(before, iItemKey) && ItemIn(after, iItemKey); }
};

// Whether the change made (or removed) a bill-of-material line of the pair the step picked (its
// parent and item).
bool IsLineOfPickedPair(const Change& c, Change::What iWhat, const ChangeContext& x) {
  const RelationSeen* r = RelationIn(iWhat == Change::RelationMade ? x.after : x.before, c.key);
  return c.what == iWhat && r && r->cls == "Part BOM" && NumberIn(x.before, x.after, r->left) == x.step.parent &&
         NumberIn(x.before, x.after, r->right) == x.step.item;
}

// A rule: empty when the change is one the step's action makes, else what the action makes.
using ChangeRule = std::function<std::string(const Change&, const ChangeContext&)>;

// The table by step kind of what each action may make and remove (items, relations, file versions;
// locks, states and values are not made or removed). A kind without a row is not checked.
const std::map<Kind, ChangeRule>& ChangeRules() {
  static const ChangeRule kNothing = [](const Change&, const ChangeContext&) {
    return std::string("the action makes and removes nothing");
  };
  static const std::map<Kind, ChangeRule> kRules = {
      {Kind::Login, kNothing},
      {Kind::Logout, kNothing},
      {Kind::Restart, kNothing},
      {Kind::Expand, kNothing},
      {Kind::Load, kNothing},
      {Kind::CheckOut, kNothing},
      {Kind::CheckIn, kNothing},
      {Kind::Move, kNothing},
      {Kind::Rename, kNothing},
      {Kind::Save, kNothing},
      {Kind::AddInstance, kNothing},
      {Kind::SaveAs, kNothing},
      {Kind::Promote, kNothing},
      // A paste adds a line of the pair picked.
      {Kind::Paste,
       [](const Change& c, const ChangeContext& x) -> std::string {
         if (IsLineOfPickedPair(c, Change::RelationMade, x)) return std::string();
         return "a paste adds a line " + x.step.parent + " -> " + x.step.item + " only";
       }},
      // A delete of a line removes lines of the parent and child picked only.
      {Kind::DeleteLine,
       [](const Change& c, const ChangeContext& x) -> std::string {
         if (IsLineOfPickedPair(c, Change::RelationRemoved, x)) return std::string();
         return "a delete of a line removes a line " + x.step.parent + " -> " + x.step.item + " only";
       }},
      // A delete of the newest file removes the newest version of the item picked, one its
      // user's window showed.
      {Kind::DeleteNewest,
       [](const Change& c, const ChangeContext& x) -> std::string {
         const std::string why = "a delete of the newest file removes the newest version of " + x.step.item + " only";
         const ItemSeen* file = ItemIn(x.before, c.key);
         if (c.what != Change::VersionRemoved || !file) return why;
         bool picked = file->number == x.step.item;
         for (const auto& [key, item] : x.before.items)
           if (item.number == x.step.item && item.fileName.empty())
             if (const ItemSeen* its = FileItemIn(x.before, x.after, key)) picked = picked || its->key == c.key;
         if (!picked || file->versions.empty() || file->versions.back().first != c.version) return why;
         // (Whether it is the version the window showed is told by the version its row names:
         // the walk's notion of what a window last read lags behind the window's own reads.)
         return std::string();
       }},
      // A revise makes the new revision (of the item and of its files, with their relations and
      // a copy of each file).
      {Kind::Revise,
       [](const Change& c, const ChangeContext& x) -> std::string {
         const std::string why = "a revise makes the new revision of " + x.step.item + " only";
         if (c.what == Change::ItemMade) {
           for (const auto& [key, old] : x.after.items) {
             const ItemSeen* was = ItemIn(x.before, key);
             if (old.supersededBy != c.key || !was || !was->supersededBy.empty()) continue;
             if (old.number == x.step.item) return std::string();
             for (const auto& [partKey, part] : x.before.items)
               if (part.number == x.step.item && part.fileName.empty())
                 if (const ItemSeen* its = FileItemIn(x.before, x.before, partKey); its && its->key == key) return std::string();
           }
           return why;
         }
         if (c.what == Change::RelationMade) {
           const RelationSeen* r = RelationIn(x.after, c.key);
           return r && (x.Made(r->left) || x.Made(r->right)) ? std::string() : why;
         }
         if (c.what == Change::VersionMade) return x.Made(c.key) ? std::string() : why;
         return why;
       }},
      // An update adds versions, items and lines of its loaded structure's documents only (the
      // versions it reported sent), and changes the lines of the models it sent or found held.
      {Kind::Update,
       [](const Change& c, const ChangeContext& x) -> std::string {
         const std::string why = "an update adds versions, items and lines of its structure's documents only";
         switch (c.what) {
           case Change::VersionMade: {
             const ItemSeen* file = ItemIn(x.after, c.key);
             if (!file || !x.structureFiles.count(file->fileName)) return why;
             if (!x.fault && x.told.find("The file \"" + file->fileName + "\" was uploaded.") == std::string::npos)
               return "an update adds the versions it reported uploaded only";
             return std::string();
           }
           case Change::ItemMade: {
             const ItemSeen* item = ItemIn(x.after, c.key);
             if (item && (item->fileName.empty() ? x.structureNumbers.count(item->number) > 0 : x.structureFiles.count(item->fileName) > 0))
               return std::string();
             return why;
           }
           case Change::RelationMade:
           case Change::RelationRemoved: {
             const RelationSeen* r = RelationIn(c.what == Change::RelationMade ? x.after : x.before, c.key);
             if (!r) return why;
             if (r->cls != "Part BOM") return c.what == Change::RelationMade && (x.Made(r->left) || x.Made(r->right)) ? std::string() : why;
             const ItemSeen* model = FileItemIn(x.before, x.after, r->left);
             if (!model || !x.structureFiles.count(model->fileName)) return why;
             if (x.fault || x.newVersionOf.count(model->key) ||
                 x.told.find("The PDM already holds the file \"" + model->fileName + "\"") != std::string::npos)
               return std::string();
             // Below a part the user may not edit (its document read-only, named so before the
             // update) the new instances' lines are made; its removed ones are withheld and named.
             const size_t readOnly = x.told.find("will not be updated:");
             const size_t readOnlyEnd = x.told.find("Update the other documents?", readOnly);
             if (c.what == Change::RelationMade && readOnly != std::string::npos &&
                 x.told.substr(readOnly, readOnlyEnd == std::string::npos ? std::string::npos : readOnlyEnd - readOnly)
                         .find(", " + model->fileName + ",") != std::string::npos)
               return std::string();
             return "an update changes the lines of the models it sent only (\"" + model->fileName + "\" was not)";
           }
           case Change::VersionRemoved: {
             // Without "Keep the versions" the file sent takes the place of the newest version.
             const ItemSeen* file = ItemIn(x.before, c.key);
             if (file && x.structureFiles.count(file->fileName) && x.newVersionOf.count(c.key) && !file->versions.empty() &&
                 file->versions.back().first == c.version && (!x.step.versions || x.fault))
               return std::string();
             return "an update without \"Keep the versions\" replaces only the newest version of a file it sent";
           }
           case Change::ItemRemoved: break;
         }
         return why;
       }},
  };
  return kRules;
}

// ---- The walk --------------------------------------------------------------------------------

class Walk {
 public:
  // iLeaveOut: actions never drawn (names separated by commas), unless QKT_WALK_LEAVE_OUT names others.
  Walk(unsigned iSeed, int iSteps, std::string iLeaveOut = "")
      : m_steps(iSteps), m_random(iSeed), m_chainRandom(iSeed ^ 0x5a7e5u), m_leaveOut(std::move(iLeaveOut)) {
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
    int compared[9] = {};
    // The events besides the user's actions (the PDM restarted, a file changed behind the hosts, a
    // login to another customization, a host killed while it logs in): drawn, and carried out.
    std::map<std::string, std::pair<int, int>> events;
    int sessionsCompared = 0;  // the open sessions counted after a host killed while it logged in
    std::map<std::string, std::pair<int, int>> made;  // new parts, registers, duplicates: (drawn, the PDM gained items)
    std::map<std::string, std::pair<int, int>> actions;  // by the action's name: (taken, did something)
    std::string Text() const {
      std::string text = "faults (drawn, met):";
      for (const auto& [fault, count] : faults)
        text += " [" + fault + "] " + std::to_string(count.first) + ", " + std::to_string(count.second) + ";";
      if (!events.empty()) {
        text += "\nevents (drawn, carried out):";
        for (const auto& [event, count] : events)
          text += " [" + event + "] " + std::to_string(count.first) + ", " + std::to_string(count.second) + ";";
        text += " sessions counted: " + std::to_string(sessionsCompared) + ";";
      }
      if (!made.empty()) text += "\nitems made (drawn, the PDM gained items):";
      for (const auto& [action, count] : made)
        text += " [" + action + "] " + std::to_string(count.first) + ", " + std::to_string(count.second) + ";";
      text += "\nactions (taken, did something):";
      for (const auto& [action, count] : actions)
        text += " [" + action + "] " + std::to_string(count.first) + ", " + std::to_string(count.second) + ";";
      text += "\nproperties compared:";
      for (int p = 1; p <= 8; ++p) text += " " + std::to_string(p) + ": " + std::to_string(compared[p]) + ";";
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
    m_fileNamesEverSeen.clear();
    m_storedBytes.clear();
    m_saveChain.clear();
    m_versionsFromUpdates.clear();
    m_unacknowledged.clear();
    m_bomTouched.clear();
    m_modelAtTouch.clear();
    m_storedBy.clear();
    m_versionSentBy.clear();
    for (int i = 0; i < kActorCount; ++i) {
      m_viewedAt[i] = -1;
      m_newestShown[i].clear();
      m_lineShownAt[i].clear();
    }
    m_behind.clear();
    m_behindBy.clear();
    m_sentSetAside.clear();
    m_behindRecords.clear();
    m_unsentNew.clear();
    m_toldLeftOut.clear();
    m_notCome.clear();
    m_structureAtLoad.clear();
    m_lineKept.clear();
    m_duplicated.clear();
    m_tally = Tally();
    m_userFileMode.clear();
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
      TurnVolume(i);
      Step step = iGiven ? (*iGiven)[i] : Draw();
      Execute(step);
      TallyAction(step);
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
  // A chance drawn from the random source of its own of the situations a walk draws seldom (a
  // document saved before Update PDM, a new part's file named as another's by another spelling):
  // the walk's other draws stay as they were.
  bool SideChance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_chainRandom) < p; }
  const std::string& AnyItem() { return kItems[static_cast<size_t>(Pick(static_cast<int>(kItems.size())))]; }

  // On a volume of coarse times a document an update just uploaded is mostly moved in and saved
  // again at once, within the interval of the time its record took: the file keeps that time.
  bool DrawnAtOnce(Step* oStep) {
    if (!m_world->OnVolume().coarse || m_taken.empty()) return false;
    const Step& last = m_taken.back();
    const Actor& a = m_world->Actors()[static_cast<size_t>(last.actor)];
    if (!m_world->OnSpecialVolume(a) || !a.loaded || !Chance(0.7)) return false;
    Step s;
    s.actor = last.actor;
    if (last.kind == Kind::Update && m_told.find("\" was uploaded.") != std::string::npos) {
      s.kind = Kind::Move;
      s.path = kInstances[static_cast<size_t>(Pick(static_cast<int>(kInstances.size())))];
      s.value = "1 0 0 0 1 0 0 0 1 " + std::to_string(Pick(81) - 40) + " " + std::to_string(Pick(41) - 20) + ".25 " + std::to_string(Pick(200));
    } else if (last.kind == Kind::Move && m_taken.size() >= 2 && m_taken[m_taken.size() - 2].kind == Kind::Update &&
               m_taken[m_taken.size() - 2].actor == last.actor) {
      s.kind = Kind::Save;
      s.value = last.path.find('/') == std::string::npos ? "A-100.CATProduct" : "A-200.CATProduct";
    } else {
      return false;
    }
    *oStep = s;
    return true;
  }

  // A document saved before Update PDM, drawn at once: after a property changed (a rename) the
  // user mostly saves that document and updates; after a save, renames it (where no property
  // change waits) and updates. The update's file data then go ahead of its files while the
  // exchange map's file holds the saved change, and its host is at times killed while the answer
  // after the upload is held: the record must still name the bytes the PDM stored. Drawn from a
  // random source of its own, so that a walk draws as before up to its first such chain; a step of
  // the chain that did nothing ends it.
  bool DrawnAfterSave(Step* oStep) {
    if (m_taken.empty()) return false;
    const Step& last = m_taken.back();
    const Actor& a = m_world->Actors()[static_cast<size_t>(last.actor)];
    if (!m_did || !a.loggedIn || !a.loaded) {
      m_saveChain.clear();
      return false;
    }
    // (A walk that leaves out any of its actions draws no such chain.)
    for (const char* kind : {"rename", "save", "update"})
      if (("," + m_leaveOut + ",").find(std::string(",") + kind + ",") != std::string::npos) return false;
    if (!m_saveChain.empty()) {
      *oStep = m_saveChain.front();
      m_saveChain.erase(m_saveChain.begin());
      return true;
    }
    const auto chance = [&](double p) { return SideChance(p); };
    static const std::map<std::string, std::string> kRenamed = {
        {".", "A-100.CATProduct"}, {"A-200.1", "A-200.CATProduct"}, {"P-300.1", "P-300.CATPart"}, {"A-200.1/P-301.1", "P-301.CATPart"}};
    Step next;
    next.actor = last.actor;
    if (last.kind == Kind::Rename && last.fault == FaultKind::None && chance(0.3)) {
      next.kind = Kind::Save;
      next.value = DocumentNow(a, kRenamed.at(last.path));
      m_saveChain.push_back(next);
    } else if (last.kind == Kind::Save && last.fault == FaultKind::None && chance(0.7)) {
      const bool renamed = std::any_of(a.pending.begin(), a.pending.end(), [](const Edit& e) { return e.instance.empty(); });
      for (const auto& [path, document] : kRenamed)
        if (!renamed && DocumentNow(a, document) == last.value) {
          next.kind = Kind::Rename;
          next.path = path;
          next.value = "Walk name " + std::to_string(std::uniform_int_distribution<int>(0, 999)(m_chainRandom));
          m_saveChain.push_back(next);
        }
    } else {
      return false;
    }
    Step update;
    update.actor = last.actor;
    update.kind = Kind::Update;
    update.versions = chance(0.3);
    if (chance(0.35)) {
      update.fault = FaultKind::HoldAndKill;
      update.marker = "UpdateAfterFileUpload";
    }
    m_saveChain.push_back(update);
    *oStep = m_saveChain.front();
    m_saveChain.erase(m_saveChain.begin());
    return true;
  }

  // On the volume that ignores case, after the other user's new part whose file is named as the
  // housing's or the bolt's by another spelling went to the PDM, a host of demo mostly loads the
  // gearbox at once: the two PDM files meet in its exchange map.
  bool DrawnAfterSpelledPart(Step* oStep) {
    if (m_taken.empty() || !m_world->OnVolume().caseBlind) return false;
    const Step& last = m_taken.back();
    if (last.kind != Kind::NewPart || last.parent.empty() || !m_did || !SideChance(0.7)) return false;
    const int loader = SideChance(0.5) ? 0 : 1;
    if (!m_world->Actors()[static_cast<size_t>(loader)].loggedIn) return false;
    Step s;
    s.actor = loader;
    s.kind = Kind::Load;
    s.yes = SideChance(0.5);
    *oStep = s;
    return true;
  }

  // The full volume fills and gets room again in turns of steps (FullAt).
  void TurnVolume(size_t iStep) {
    if (!m_world->OnVolume().full) return;
    std::vector<std::string> keys;
    for (const auto& [key, item] : m_last.items)
      if (!item.fileName.empty()) keys.push_back(key);
    const bool wasFull = m_world->Full();
    m_world->SetFull(m_world->OnVolume().FullAt(iStep), keys);
    if (wasFull != m_world->Full()) m_log += m_world->Full() ? "\n(the volume is full)\n" : "\n(the volume has room again)\n";
  }

  Step Draw() {
    Step s;
    if (DrawnAtOnce(&s)) return s;
    if (DrawnAfterSave(&s)) return s;
    if (DrawnAfterSpelledPart(&s)) return s;
    s.actor = Pick(kActorCount);
    const Actor& a = m_world->Actors()[static_cast<size_t>(s.actor)];
    std::vector<Kind> valid;
    if (!a.loggedIn) {
      valid = {Kind::Login, Kind::Restart};
    } else {
      valid = {Kind::Expand, Kind::Load, Kind::CheckOut, Kind::CheckOut, Kind::CheckIn, Kind::Revise, Kind::Promote,
               Kind::Paste, Kind::DeleteLine, Kind::Logout, Kind::Restart, Kind::DeleteNewest};
      // The PDM restarted; a login killed (a new login of the host, killed while the PDM's answer
      // is on its way); a login to the schema's other customization and back.
      // Each about a third as often as an action.
      for (Kind k : {Kind::PdmRestart, Kind::Login, Kind::OtherCustomization})
        if (Chance(0.35)) valid.push_back(k);
      if (a.loaded) {
        // A file of the exchange map changed behind the host.
        for (int k = 0; k < 2; ++k) valid.push_back(Kind::ChangeBehind);
        // ... whose change an update of the exchange map's hosts is to send.
        const auto behind = m_behind.find(a.xmap);
        for (int k = 0; k < (behind == m_behind.end() || behind->second.empty() ? 0 : 4); ++k) valid.push_back(Kind::Update);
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
        for (int k = 0; k < 2; ++k) valid.push_back(Kind::NewPart);
        for (int k = 0; k < 2; ++k) valid.push_back(Kind::Duplicate);
        valid.push_back(Kind::Register);
      } else {
        valid.push_back(Kind::Load);
      }
      AddModeKinds(a, &valid);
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
        // On a volume that ignores case the user may pick the file by another spelling of its name.
        if (m_world->OnSpecialVolume(a) && m_world->OnVolume().caseBlind && Chance(0.5)) s.value = "p" + s.value.substr(1);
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
      case Kind::Login:
        // Logged in already: a new login, killed; logged out: the login, killed or not.
        if (a.loggedIn || Chance(0.5)) {
          s.fault = FaultKind::HoldAndKill;
          s.marker = ":login>";
        }
        break;
      case Kind::ChangeBehind: {
        // path: who changes it ("program", "copy", "host": the other host of the user on the
        // exchange map, which renames the product of its document and saves it); item: the file;
        // value: the product's new name; yes: the file keeps its time; parent: a copy's source,
        // the file of the same name in another exchange map, or another part's file.
        static const std::vector<std::string> kFiles = {"A-100.CATProduct", "A-200.CATProduct", "P-300.CATPart", "P-301.CATPart"};
        const int who = Pick(3);
        s.path = who == 0 || (who == 2 && a.user != "demo") ? "program" : who == 1 ? "copy" : "host";
        s.item = kFiles[static_cast<size_t>(Pick(static_cast<int>(kFiles.size())))];
        s.value = "Behind name " + std::to_string(Pick(1000));
        s.yes = Chance(0.5);
        if (s.path == "copy") {
          s.item = Chance(0.5) ? "P-300.CATPart" : "P-301.CATPart";
          s.parent = Chance(0.6) ? (a.xmap.size() >= 5 && a.xmap.compare(a.xmap.size() - 5, 5, "xmap2") == 0 ? "xmap" : "xmap2")
                                 : (s.item == "P-300.CATPart" ? "P-301.CATPart" : "P-300.CATPart");
        }
        break;
      }
      case Kind::OtherCustomization:
        s.yes = Chance(0.5);  // the structure loaded in the other customization's login
        break;
      case Kind::NewPart:
      case Kind::Register:
      case Kind::Duplicate:
        DrawMaking(&s);
        break;
      case Kind::ModeSwitch:
        // To file mode: the part's model loaded as a CATIA document, checked out, renamed and sent
        // (with or without versions); back to BOM mode: the gearbox's structure loaded (the answer
        // to its question drawn).
        s.parent = a.fileMode ? "bom" : "file";
        s.yes = Chance(0.5);
        if (!a.fileMode) {
          s.item = Chance(0.5) ? "P-300" : "P-301";
          s.value = "File mode name " + std::to_string(Pick(1000));
          s.versions = Chance(0.5);
        }
        break;
      case Kind::UpdateItem:
        // A value changed and OK (the gearbox keeps its name: its window is found by it), or Cancel
        // or the close box.
        s.item = AnyItem();
        s.yes = Chance(0.6);
        if (!s.yes) {
          s.path = Chance(0.5) ? "cancel" : "close";
        } else if (s.item == "A-100" || Chance(0.3)) {
          s.path = "make_buy";
          s.value = Chance(0.5) ? "Make" : "Buy";
        } else {
          s.path = "name";
          s.value = "Walk item name " + std::to_string(Pick(1000));
        }
        break;
      case Kind::ForceLoad:
        s.path = kInstances[static_cast<size_t>(Pick(static_cast<int>(kInstances.size())))];
        break;
      case Kind::Drawing: {
        // A drawing of the bolt's model, of the drive unit's, or of the housing's and the bolt's:
        // made (saved in the exchange map, opened, its PDM item made by the update's form), or, once
        // there, changed and updated again; the update's word on a newer revision of a model it
        // shows followed (that revision's structure loaded) or not.
        static const std::vector<std::string> kModels = {"P-301", "A-200", "P-300,P-301"};
        s.item = kModels[static_cast<size_t>(Pick(static_cast<int>(kModels.size())))];
        s.value = "Walk drawing " + std::to_string(Pick(1000));
        s.yes = Chance(0.7);
        break;
      }
      case Kind::CheckInSeveral: {
        // Two or three items picked at once, those the user holds first.
        std::vector<std::string> items;
        for (const std::string& number : kItems)
          for (const auto& [key, seen] : m_last.items)
            if (seen.number == number && seen.supersededBy.empty() && seen.fileName.empty() && seen.lockedBy == a.user && Chance(0.8))
              items.push_back(number);
        std::vector<std::string> others = kItems;
        std::shuffle(others.begin(), others.end(), m_random);
        for (const std::string& number : others)
          if (items.size() < 2 || (items.size() < 3 && Chance(0.3)))
            if (std::find(items.begin(), items.end(), number) == items.end()) items.push_back(number);
        for (const std::string& number : items) s.item += (s.item.empty() ? "" : ",") + number;
        break;
      }
      default:
        break;
    }
    // A new part goes into an assembly the user mostly holds already.
    if (s.kind == Kind::NewPart) MostlyCheckOutFirst(a, s.path == "." ? "A-100" : "A-200", &s);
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
      MostlyCheckOutFirst(a, kItemOfEdit.at(std::string(KindName(s.kind)) + " " + s.path), &s);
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
        {Kind::CheckInSeveral, {"name=\"checkIn\""}},
    };
    // On the full volume the transfers move no file, and where the exchange map's record names the
    // PDM's newest version of every file there is none to move: no download comes.
    if ((m_world->Full() && m_world->OnSpecialVolume(a)) || !LacksANewestFile(a))
      markersOf[Kind::Load] = {"getFilteredModelsForPartSet"};
    if (changed) {
      for (const char* marker : {":synchronizePart>", "UpdateAfterFileUpload"}) markersOf[Kind::Update].push_back(marker);
      if (s.versions) markersOf[Kind::Update].push_back("Versioning");
    }
    const auto markers = markersOf.find(s.kind);
    if (s.kind == Kind::CheckInSeveral && markers != markersOf.end() && Chance(0.3)) {
      // Drawn only where the check-in is sent: one of the items picked is the user's.
      bool held = false;
      for (const std::string& number : Items(s.item))
        for (const auto& [key, seen] : m_last.items)
          if (seen.number == number && seen.supersededBy.empty() && seen.fileName.empty() && seen.lockedBy == a.user) held = true;
      if (held) {
        s.marker = markers->second.front();
        const int kind = Pick(10);
        s.fault = kind < 5 ? FaultKind::Drop : kind < 9 ? FaultKind::HoldAndKill : FaultKind::Delay;
      }
      return s;
    }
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

  // A step that changes a document of an item the user does not hold (as the PDM held it after
  // the last step) becomes, mostly, the item's check-out.
  void MostlyCheckOutFirst(const Actor& a, const std::string& iItem, Step* ioStep) {
    bool held = false;
    for (const auto& [key, seen] : m_last.items)
      if (seen.number == iItem && seen.supersededBy.empty() && seen.fileName.empty() && seen.lockedBy == a.user) held = true;
    if (held || !Chance(0.9)) return;
    *ioStep = Step();
    ioStep->actor = a.index;
    ioStep->kind = Kind::CheckOut;
    ioStep->item = iItem;
  }

  // Whether the actor's exchange map lacks the PDM's newest version of a current file (as the PDM
  // held it after the last step): a load then downloads it.
  bool LacksANewestFile(const Actor& a) const {
    const std::string record = ReadTextFile(a.xmap + "/QKTDownloadedFiles.xml");
    std::set<std::string> recorded;  // "name|lastModificationDate"
    std::regex entry("<file\\s[^>]*>");
    for (auto m = std::sregex_iterator(record.begin(), record.end(), entry); m != std::sregex_iterator(); ++m)
      recorded.insert(Attribute(m->str(0), "name") + "|" + Attribute(m->str(0), "lastModificationDate"));
    for (const auto& [key, item] : m_last.items)
      if (item.supersededBy.empty() && !item.fileName.empty() && !item.versions.empty() &&
          !recorded.count(item.fileName + "|" + item.versions.back().first))
        return true;
    return false;
  }

  // A new part, a register, a duplicate: what its step carries.
  //   new part:  value the new document's file (NP-n.CATPart, or NA-n.CATProduct: a sub-assembly
  //              holding the new part NB-n.CATPart and a bolt), path the instance it goes into
  //              ("." the gearbox, "A-200.1" the drive unit), item the number typed into its form
  //              (the part's in the Create form of a PDM window, the sub-assembly's in the update's
  //              form; "" the form closed, a number the PDM holds: refused, then closed);
  //   register:  value the part file the user made, item the number it carries, path "existing"
  //              (a part of that number made first through the Create form, holding no file) or
  //              "new", yes the update pressed (else the dialog closed unsent);
  //   duplicate: path the instance picked (the housing, or one of the bolt's two instances), item
  //              the duplicate's number, parent "delete" for duplicate-and-delete, yes the answer
  //              to the question that names the other instances that become the duplicate.
  void DrawMaking(Step* ioStep) {
    Step& s = *ioStep;
    const std::string n = std::to_string(Pick(900) + 100);
    const int form = Pick(10);  // 0-5: filled and OK, 6-7: closed, 8-9: a number the PDM holds
    switch (s.kind) {
      case Kind::NewPart: {
        const bool assembly = Chance(0.5);
        s.value = assembly ? "NA-" + n + ".CATProduct" : "NP-" + n + ".CATPart";
        s.path = Chance(0.5) ? "." : "A-200.1";
        s.item = form < 6 ? (assembly ? "NA-" : "NP-") + n : form < 8 ? "" : assembly ? "A-200" : "P-301";
        // Where demo's exchange map ignores case, the other user's new part (on an exchange map
        // that keeps case) may get a file named as the housing's or the bolt's by another spelling:
        // two PDM files whose names differ in case only, which a load into demo's exchange map must
        // never put into one file. (parent: the number the file carries, where its name is not it.)
        if (!assembly && m_world->OnVolume().caseBlind &&
            !m_world->OnSpecialVolume(m_world->Actors()[static_cast<size_t>(s.actor)]) && SideChance(0.8)) {
          s.parent = "NP-" + n;
          s.value = SideChance(0.5) ? "p-300.CATPart" : "p-301.CATPart";
        }
        break;
      }
      case Kind::Register:
        s.item = "NR-" + n;
        s.value = "NR-" + n + ".CATPart";
        s.path = Chance(0.5) ? "existing" : "new";
        s.yes = Pick(5) > 0;
        break;
      case Kind::Duplicate: {
        static const std::vector<std::string> kPicked = {"P-300.1", "A-200.1/P-301.1", "A-200.1/P-301.2"};
        s.path = kPicked[static_cast<size_t>(Pick(static_cast<int>(kPicked.size())))];
        s.item = "PD-" + n;
        s.parent = Chance(0.4) ? "delete" : "";
        s.yes = s.path == "P-300.1" || Chance(0.7);
        break;
      }
      default:
        break;
    }
  }

  // The answers to the forms an update asks for the new sub-assemblies of the session that no
  // update sent yet: one is given its own number; of several, whose forms come in an order the
  // walk does not know, each form is closed (their synchronization cancelled).
  std::string UnsentForms(const Actor& a) {
    std::set<std::string>& unsent = m_unsentNew[a.index];
    for (auto it = unsent.begin(); it != unsent.end();) {
      bool held = false;
      for (const auto& [key, item] : m_last.items) held = held || item.fileName == *it;
      it = held ? unsent.erase(it) : std::next(it);
    }
    std::string text;
    for (const std::string& file : unsent)
      text += "in QKTCreateClassAttrsDialog\n" +
              (unsent.size() == 1 ? "set item_number " + file.substr(0, file.rfind('.')) + "\nset name \"Walk unit\"\nok\n"
                                  : std::string("close\n")) +
              "# the form of " + file + " is over\n";
    return text.empty() ? "" : text + "in QKTUpdateParamsDialog\n";
  }

  // The statements of a new part, a register or a duplicate; empty when it is not valid now (its
  // file is in the exchange map already, the structure is not loaded). The files the user made
  // are written here, as the user makes them.
  std::string RenderMaking(Actor& a, const Step& s) {
    const std::string product = "switch-window " + std::string(kProductWindow) + "\n";
    const std::string update = "answer Question yes\ncommand QKTGenWksUpdatePdmCmdHdr\nin QKTUpdateParamsDialog\npress UpdateButton\n";
    const std::string updateOver = "in QKTUpdateParamsDialog\nprint dialog\nclose\n# the update is over\nprint infolist\n";
    const auto writeNew = [&](const std::string& iFile, const std::string& iText) {
      const std::string path = a.xmap + "/" + iFile;
      if (::access(path.c_str(), F_OK) == 0) return false;
      return WriteTextFile(path, iText);
    };
    const auto part = [](const std::string& iNumber, const std::string& iName) {
      return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document type=\"CATPart\" format=\"1\">\n  <Product partNumber=\"" +
             iNumber + "\" nomenclature=\"" + iName + "\" definition=\"\" revision=\"A\" descriptionRef=\"\"/>\n</Document>\n";
    };
    const auto createForm = [](const std::string& iCls, const std::string& iNumber, const std::string& iName, bool iOk) {
      std::string text = "command QKTGenWksCreateCmdHdr\nin QKTCreateDialog\nselect QKTCreateList " + iCls +
                         "\nok\nin QKTCreateClassAttrsDialog\n";
      if (!iOk) return text + "close\n";
      return text + "set item_number " + iNumber + "\nset name " + Quoted(iName) + "\nok\n";
    };
    const bool held = [&] {  // a number the PDM held after the last step
      for (const auto& [key, seen] : m_last.items)
        if (seen.number == s.item && seen.supersededBy.empty()) return true;
      return false;
    }();
    switch (s.kind) {
      case Kind::NewPart: {
        if (!a.loaded || !a.loggedIn) return "";
        const std::string stem = s.parent.empty() ? s.value.substr(0, s.value.rfind('.')) : s.parent;  // the number
        const bool assembly = s.value.find(".CATProduct") != std::string::npos;
        const std::string unsent = UnsentForms(a);
        // Its own form comes first only when no other new sub-assembly of the session waits for one.
        if (assembly && !unsent.empty()) return "";
        std::string statements;
        if (assembly) {
          const std::string inner = "NB-" + stem.substr(3);
          if (!writeNew(inner + ".CATPart", part(inner, "Walk bracket " + stem.substr(3)))) return "";
          const std::string text =
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document type=\"CATProduct\" format=\"1\">\n  <Product partNumber=\"" +
              stem + "\" nomenclature=\"Walk unit\" definition=\"\" revision=\"A\" descriptionRef=\"\">\n"
              "    <Instance name=\"" + inner + ".1\" partNumber=\"" + inner + "\" file=\"" + inner + ".CATPart\" show=\"1\" "
              "descriptionInst=\"\" position=\"1 0 0 0 1 0 0 0 1 0 0 0\"/>\n"
              "    <Instance name=\"P-301.1\" partNumber=\"P-301\" file=\"P-301.CATPart\" show=\"1\" descriptionInst=\"\" "
              "position=\"1 0 0 0 1 0 0 0 1 0 0 5\"/>\n  </Product>\n</Document>\n";
          if (!writeNew(s.value, text)) return "";
          a.transcript += "# (the user makes the sub-assembly " + s.value + " holding the new part " + inner + ".CATPart and a bolt)\n";
        } else {
          if (!writeNew(s.value, part(stem, "Walk part " + stem.substr(3)))) return "";
          a.transcript += "# (the user makes the part " + s.value + ")\n";
          // The part's item first, through the Create form of a PDM window: its number typed (the
          // file's; or one the PDM holds, refused, and the form closed), or the form closed: the
          // update then makes the part from the file.
          statements += createForm("Part", s.item, "Walk part " + stem.substr(3), !s.item.empty());
          if (!s.item.empty() && s.item != stem) statements += "close\n";
          statements += "# the form is over\n";
        }
        const std::string instance = (s.path == "." ? "" : s.path + "/") + stem + ".1";
        statements += product + "product add-instance " + s.path + " " + s.value + "\nproduct move " + instance +
                      " 1 0 0 0 1 0 0 0 1 " + stem.substr(3) + " 7 0\n" + update;
        if (assembly) {
          // The update's form of the new sub-assembly; closed or refused, the user updates again
          // and fills it.
          const std::string fill = "in QKTCreateClassAttrsDialog\nset item_number " + stem + "\nset name \"Walk unit\"\nok\n";
          if (s.item == stem) {
            statements += fill + updateOver;
          } else {
            // A refused number may leave the form open or end the synchronization: the form is
            // closed where it is still open.
            statements += "in QKTCreateClassAttrsDialog\n" +
                          (s.item.empty() ? std::string()
                                          : "set item_number " + s.item + "\nset name \"Walk unit\"\nok\n# the number refused\n"
                                            "in QKTCreateClassAttrsDialog\n") +
                          "close\n# the form closed\n" + updateOver + product + update + fill + updateOver;
          }
        } else {
          statements += unsent + "print dialog\nclose\n# the update is over\nprint infolist\n";
        }
        return statements;
      }
      case Kind::Register: {
        if (!a.loggedIn) return "";
        if (s.path == "existing" && held) return "";
        if (!writeNew(s.value, part(s.item, "Walk spacer"))) return "";
        a.transcript += "# (the user makes the part " + s.value + ", number " + s.item + ")\n";
        std::string statements;
        if (s.path == "existing") statements += createForm("Part", s.item, "Walk spacer", true) + "# the form is over\n";
        statements += "command CATFileOpenHdr\nin FileOpen\nset FileName $QKT_XMAP/" + s.value +
                      "\nok\ncommand QKTGenWksRegisterCmdHdr\nin QKTUpdateParamsDialog\n";
        if (!s.yes) return statements + "close\n# the register is over\nprint infolist\n";
        return statements + "press UpdateButton\nprint dialog\nclose\n# the update is over\nprint infolist\n";
      }
      case Kind::Duplicate: {
        if (!a.loaded || !a.loggedIn) return "";
        const char* command = s.parent == "delete" ? "QKTGenWksCtxDuplicateDeleteCmdHdr" : "QKTGenWksCtxDuplicateCmdHdr";
        std::string statements = product + "pick " + s.path + "\nanswer Question " + (s.yes ? "yes" : "no") +
                                 "\nanswer 1146 ok\ncommand " + command + "\n";
        // No at the question: no form opens.
        if (s.yes) statements += "in QKTCreateClassAttrsDialog\nset item_number " + s.item + "\nok\n";
        return statements + "# the duplicate is over\nprint infolist\n";
      }
      default:
        return "";
    }
  }

  // The actions of the modes: in BOM mode the switch to file mode, the update-item dialog, a
  // check-in of several items, force load and drawings besides the others; in file mode the
  // actions of documents and locks, and the switch back.
  void AddModeKinds(const Actor& a, std::vector<Kind>* ioValid) {
    if (a.fileMode) {
      static const std::set<Kind> kInFileMode = {Kind::Expand, Kind::Load, Kind::CheckOut, Kind::CheckIn, Kind::Logout, Kind::Restart,
                                                 Kind::Update, Kind::Move, Kind::Rename, Kind::Save};
      std::vector<Kind> kept;
      for (Kind k : *ioValid)
        if (kInFileMode.count(k)) kept.push_back(k);
      *ioValid = kept;
      for (int k = 0; k < 4; ++k) ioValid->push_back(Kind::ModeSwitch);
      ioValid->push_back(Kind::UpdateItem);
      ioValid->push_back(Kind::CheckInSeveral);
      return;
    }
    for (Kind k : {Kind::ModeSwitch, Kind::UpdateItem, Kind::CheckInSeveral}) ioValid->push_back(k);
    if (a.loaded)
      for (Kind k : {Kind::ForceLoad, Kind::Drawing, Kind::Drawing}) ioValid->push_back(k);
  }

  // The item numbers of a step that names several, separated by commas.
  static std::vector<std::string> Items(const std::string& iList) {
    std::vector<std::string> items;
    std::istringstream in(iList);
    for (std::string item; std::getline(in, item, ',');)
      if (!item.empty()) items.push_back(item);
    return items;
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
    // The mode the PDM's session information names for the user (a switch is kept for the user's
    // later sessions, on every host).
    a.fileMode = m_userFileMode[a.user];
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
    m_duplicatedWhenKilled.clear();
    m_madeWhenKilled.clear();
    m_expandedAgain = false;
    m_expandedOnItsWay = false;
    m_did = false;
    m_fileModeStep = a.fileMode;
    m_picked.clear();
    m_log += "\n=== step " + std::to_string(m_taken.size()) + ": " + a.name + " " + KindName(ioStep.kind) + " " +
             ioStep.item + " " + ioStep.parent + " " + ioStep.path + " " + ioStep.value +
             (ioStep.fault != FaultKind::None ? " [fault: " + FaultText(ioStep) + "]" : "") + (a.fileMode ? " [file mode]" : "") +
             "\n";
    a.transcript += "# step " + std::to_string(m_taken.size()) + ": " + KindName(ioStep.kind) +
                    (ioStep.fault != FaultKind::None ? " (" + FaultText(ioStep) + ")" : "") + "\n";
    if (!a.shell || !a.shell->Started()) return;
    std::string statements;
    switch (ioStep.kind) {
      case Kind::Login:
        if (ioStep.fault == FaultKind::HoldAndKill) KilledWhileLoggingIn(a, ioStep);
        else if (!a.loggedIn) Login(a);
        return;
      case Kind::Restart:
        a.shell->Kill();
        m_unsentNew.erase(a.index);
        m_madeInSession.erase(a.index);
        m_duplicated.erase(a.index);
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
      case Kind::PdmRestart:
        RestartPdm(a);
        return;
      case Kind::ChangeBehind:
        ChangeBehind(a, ioStep);
        return;
      case Kind::OtherCustomization:
        OtherCustomization(a, ioStep);
        return;
      case Kind::ModeSwitch:
        if (a.loggedIn) SwitchMode(a, ioStep);
        return;
      case Kind::Drawing:
        if (a.loggedIn && a.loaded) MakeDrawing(a, ioStep);
        return;
      case Kind::Load:
        // In file mode the structure is loaded from the gearbox's CATIA document.
        if (a.loggedIn && a.fileMode) {
          LoadInFileMode(a, ioStep);
          return;
        }
        break;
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
          m_madeWhenKilled = m_madeInSession[a.index];
          m_madeWhenKilled.insert(m_unsentNew[a.index].begin(), m_unsentNew[a.index].end());
          m_madeInSession.erase(a.index);
          m_unsentNew.erase(a.index);
          const auto shown = m_duplicated.find(a.index);
          if (shown != m_duplicated.end()) m_duplicatedWhenKilled = shown->second;
          m_duplicated.erase(a.index);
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
    m_did = !Failed(told);
    After(a, ioStep, told);
  }

  // The login statements of the customization the chooser offers under that name ("" takes the
  // one it shows first), then the query of the gearbox.
  static std::string LoginStatements(const Actor& a, const std::string& iCustomization, bool iQuery) {
    return "command QKTGenWksLoginCmdHdr\nin QKTPdmChooserDialog\n" +
           (iCustomization.empty() ? std::string() : "choose QKTLoginCombo " + Quoted(iCustomization) + "\n") +
           "ok\nin QKTLoginDialog\nset QKTLoginUser " + a.user + "\nset QKTLoginPassword $QKT_DEMO_PASSWORD\nok\n" +
           (iQuery ? "command QKTGenWksQueryCmdHdr\nin QKTQueryDialog\nchoose QKTQueryList Assembly\n"
                     "set Assembly/item_number A-100\nok\nprint dialog\n"
                   : "");
  }

  int OpenSessions(const std::string& iUser) const {
    int open = 0;
    m_world->Server().ReadState([&](const pdmserver::PdmStateView& v) {
      const auto found = v.sessionsPerUser.find(iUser);
      open = found == v.sessionsPerUser.end() ? 0 : found->second;
    });
    return open;
  }

  // The host logs in (after its logout, when it was logged in) and is killed while the PDM's
  // answer, its session opened, is on its way: the proxy passes it on once the host is gone, to
  // the host's external client, which keeps the session in the host's session file and ends.
  // Started again, the host logs in: that login ends the killed host's session, so the user holds
  // no more sessions than before the step and the one of the new login.
  void KilledWhileLoggingIn(Actor& a, const Step& s) {
    const std::string faultKey = FaultKey(s);
    ++m_tally.faults[faultKey].first;
    ++m_tally.events["killed while logging in"].first;
    std::string told;
    if (a.loggedIn) {
      m_world->Type(a, "answer Question yes\ncommand QKTGenWksLogoutCmdHdr\n", &told);
      m_log += told;
      a.loggedIn = a.windowOpen = a.loaded = false;
    }
    const int before = OpenSessions(a.user);
    const int firedBefore = a.proxy->Fired();
    a.proxy->Arm(":login>", TSTFaultProxy::Fault::Delay, 0, 600000);
    m_world->TypeOnly(a, LoginStatements(a, "", false));
    const std::string mark = "> # walk " + std::to_string(a.marks) + "\n";
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (a.proxy->Fired() == firedBefore && std::chrono::steady_clock::now() < limit &&
           a.shell->Output().find(mark, a.read) == std::string::npos)
      a.shell->ReadUntil(mark, a.read, std::chrono::milliseconds(100));
    a.proxy->Disarm();
    if (a.proxy->Fired() == firedBefore) {
      // The login sent no request (refused before it): as it went.
      m_world->WaitForMark(a, &told);
      m_log += told + "(the fault met no request)\n";
      m_told = told;
      if (!Failed(told)) Login(a);
      return;
    }
    const bool died = a.shell->Kill();
    told = a.shell->Output().substr(a.read);
    a.proxy->EndDelays();
    if (!died) Break(0, static_cast<int>(m_taken.size()), a.name + "'s host was to be killed while it logged in, and had ended by itself");
    ++m_tally.faults[faultKey].second;
    m_killed = true;
    m_log += told + "(killed while it logged in; the answer passed on to its client)\n";
    a.transcript += "# (" + a.name + " killed here)\n";
    // The killed host's programs end once the answer is in: the lock files of the exchange map's
    // hosts are then held by the running hosts only.
    int running = 0;
    for (const Actor& other : m_world->Actors())
      if (&other != &a && other.xmap == a.xmap && other.shell && other.shell->Started()) ++running;
    const auto ended = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
      int held = 0;
      std::error_code error;
      for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(a.xmap, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("QKTHost-", 0) == 0 && !TSTLockIsFree(entry.path().string())) ++held;
      }
      if (held <= running) break;
      if (std::chrono::steady_clock::now() >= ended) {
        Break(0, static_cast<int>(m_taken.size()), a.name + "'s killed host's programs still held its lock two minutes after the answer came");
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const int killedOpen = OpenSessions(a.user);
    m_world->Start(a);
    Login(a);
    m_told = told;
    const int after = OpenSessions(a.user);
    ++m_tally.sessionsCompared;
    m_log += "(sessions of " + a.user + ": " + std::to_string(before) + " before the login, " + std::to_string(killedOpen) +
             " after the kill, " + std::to_string(after) + " after the new login)\n";
    if (a.loggedIn) ++m_tally.events["killed while logging in"].second;
    // Where the exchange map takes no locks, nothing tells a login that a host ended: its session
    // stays open until the service ends it (the product leaves other hosts' files alone there).
    const bool lockless = m_world->OnVolume().noLocks && m_world->OnSpecialVolume(a);
    if (after > before + (a.loggedIn ? 1 : 0) && !lockless)
      Break(9, static_cast<int>(m_taken.size()),
            a.name + " was killed while it logged in and logged in again: the PDM holds " + std::to_string(after) +
                " open sessions of " + a.user + ", " + std::to_string(before) + " before that login (" +
                std::to_string(killedOpen) + " after the kill): the killed host's session stays open");
  }

  // The PDM service stops and starts again on its port with the state it held; the host's next
  // request (an expand of its PDM window) gets through or fails with the reason.
  void RestartPdm(Actor& a) {
    ++m_tally.events["pdm-restart"].first;
    std::string error;
    if (!m_world->RestartPdm(&error)) {
      Break(0, static_cast<int>(m_taken.size()), "the PDM service did not start again on its port: " + error);
      return;
    }
    ++m_tally.events["pdm-restart"].second;
    m_log += "(the PDM service stopped and started again on its port)\n";
    if (!a.loggedIn) return;
    Step expand;
    expand.actor = a.index;
    expand.kind = Kind::Expand;
    const std::string statements = Render(a, expand);
    if (statements.empty()) return;
    std::string told;
    m_world->Type(a, statements, &told);
    m_log += told;
    m_told = told;
    m_expandedAgain = true;
  }

  // The document's file in the exchange map as it is now: the product's name it holds.
  static std::string NameInFile(const std::string& iPath) { return ReadModel(ReadTextFile(iPath)).nomenclature; }

  // A file of the exchange map changed behind the hosts on it: by another program (the product's
  // name changed, the file's size with it, its time kept to the second or moved), replaced by a copy (the file
  // of the same name in another exchange map, or another part's file, with its time or a new
  // one), or by the other host of the user (its product renamed and saved). A change of the
  // product's name is pending for the hosts of that exchange map until the PDM's newest file
  // holds it or a question the user answered Yes gave it up.
  void ChangeBehind(Actor& a, const Step& s) {
    static const std::map<std::string, std::string> kPathOf = {
        {"A-100.CATProduct", "."}, {"A-200.CATProduct", "A-200.1"}, {"P-300.CATPart", "P-300.1"}, {"P-301.CATPart", "A-200.1/P-301.1"}};
    const std::string event = "change-behind " + s.path;
    ++m_tally.events[event].first;
    const std::string file = a.xmap + "/" + s.item;
    if (::access(file.c_str(), F_OK) != 0 || !kPathOf.count(s.item)) {
      m_log += "(not valid now: no file " + s.item + " in the exchange map)\n";
      return;
    }
    const std::string record = RecordEntry(a.xmap, s.item);
    const std::string stamp = RecordStampOfFile(file);
    const std::string bytesBefore = ReadTextFile(file);
    std::string name;  // the product's name the change put into the file ("": none to follow)
    // ("program-exact", never drawn: the file keeps its time to the nanosecond.)
    if (s.path == "program" || s.path == "program-exact") {
      std::string text = ReadTextFile(file);
      std::smatch product;
      if (!std::regex_search(text, product, std::regex("<Product\\s[^>]*nomenclature=\"([^\"]*)\""))) {
        m_log += "(not valid now: no product's name in " + s.item + ")\n";
        return;
      }
      name = s.value;
      // Another size too: a file that keeps its time and its size is the same file to whoever
      // trusts the volume's times.
      if (name.size() == static_cast<size_t>(product.length(1))) name += ".";
      text.replace(static_cast<size_t>(product.position(1)), static_cast<size_t>(product.length(1)), name);
      const std::string time = s.path == "program-exact" ? stamp : KeptTime(stamp);
      if (!WriteTextFile(file, text) || (s.yes && !SetRecordStampOfFile(file, time))) {
        m_log += "(the file could not be written)\n";
        return;
      }
      a.transcript += "# (another program renames the product of " + s.item + " to \"" + name + "\"" +
                      (s.yes ? ", the file's time set to " + time : "") + ")\n";
    } else if (s.path == "copy") {
      const bool sameName = s.parent.find('.') == std::string::npos;
      const std::string source = sameName ? m_world->Folder() + "/" + s.parent + "/" + s.item : a.xmap + "/" + s.parent;
      if (::access(source.c_str(), F_OK) != 0) {
        m_log += "(not valid now: no file " + source + ")\n";
        return;
      }
      const std::string sourceStamp = RecordStampOfFile(source);
      if (!WriteTextFile(file, ReadTextFile(source)) ||
          (s.yes && !SetRecordStampOfFile(file, sourceStamp == stamp ? KeptTime(stamp) : sourceStamp))) {
        m_log += "(the file could not be written)\n";
        return;
      }
      // The same document's file from elsewhere carries its name to the PDM; another part's (also
      // one that another program put under this name there) is no file of this item and must never
      // reach it as such (one identity).
      const Model copied = ReadModel(ReadTextFile(file));
      if (sameName && copied.partNumber == s.item.substr(0, s.item.rfind('.'))) name = copied.nomenclature;
      a.transcript += "# (" + s.item + " replaced by a copy of " + (sameName ? s.parent + "/" + s.item : s.parent) +
                      (s.yes ? ", with its time" : "") + ")\n";
    } else {
      if (!a.loaded) {
        m_log += "(not valid now)\n";
        return;
      }
      std::string told;
      m_world->Type(a, "switch-window " + std::string(kProductWindow) + "\nproduct set-property " + kPathOf.at(s.item) +
                           " nomenclature " + Quoted(s.value) + "\n", &told);
      m_log += told;
      m_told = told;
      if (Failed(told)) return;
      a.pending.erase(std::remove_if(a.pending.begin(), a.pending.end(),
                                     [&](const Edit& e) { return e.document == s.item && e.instance.empty(); }),
                      a.pending.end());
      m_world->Type(a, "tst-save-document " + s.item + "\n", &told);
      m_log += told;
      m_told += told;
      // The save refused (the file is read-only in the exchange map): the rename stands in the
      // session all the same, the user's newer name of the document over any earlier one (also
      // one sent in file mode); the session's next update sends it, so it is followed as the
      // session's edit, as a rename in the session is.
      if (Failed(told)) {
        // The instance may show another document by now (a duplicate in the place of the item's):
        // the name is that document's, its newer name over an earlier rename of it.
        const std::string shown = DocumentShownBelow(a, kPathOf.at(s.item), DocumentNow(a, s.item));
        a.pending.erase(std::remove_if(a.pending.begin(), a.pending.end(),
                                       [&](const Edit& e) { return e.document == shown && e.instance.empty(); }),
                        a.pending.end());
        a.pending.push_back({shown, "", s.value});
        RenamedAgain(a, shown);
        m_log += "(the document was not saved: the name waits in the session" +
                 (shown == s.item ? std::string() : ", as " + shown + "'s") + ")\n";
        return;
      }
      // Not saved (the file had changed on disk and the user kept it): the name waits in the session.
      if (NameInFile(file) != s.value) {
        a.pending.push_back({s.item, "", s.value});
        m_log += "(the document was not saved)\n";
        return;
      }
      name = s.value;
    }
    // A copy of the bytes the file holds already (the same copy again) changes nothing of it: what
    // the hosts hold of it, and what is pending of it, stays as it was.
    if (ReadTextFile(file) == bytesBefore) {
      m_log += "(" + s.item + " holds the same bytes as before: nothing changed)\n";
      return;
    }
    ++m_tally.events[event].second;
    m_sentSetAside.insert(a.xmap + "|" + s.item);
    if (s.path == "program" || s.path == "program-exact" || s.path == "copy") m_behindBy.erase(a.xmap + "|" + s.item);
    else m_behindBy[a.xmap + "|" + s.item] = a.index;
    m_behindRecords[file] = record;
    // The new bytes replace whatever an earlier change behind the hosts put into the file: that
    // change is gone from the volume before any host read it (also when the copy holds another
    // part, whose file carries no name of this document to follow).
    std::vector<Edit>& edits = m_behind[a.xmap];
    edits.erase(std::remove_if(edits.begin(), edits.end(), [&](const Edit& e) { return e.document == s.item; }), edits.end());
    if (!name.empty()) edits.push_back({s.item, "", name});
    m_log += "(" + s.item + " changed behind the hosts" + (name.empty() ? "" : ": its product named \"" + name + "\"") + ")\n";
  }

  // A name the user sent in file mode is followed until an update in BOM mode so that a BOM load
  // that writes the item's older values over it is seen. Once the file was changed behind the
  // hosts it no longer holds that name, which the PDM holds already (it was sent): the change in
  // the file is what a load asks about. While that change is pending the name is set aside (not
  // compared: m_sentSetAside); a Yes that gives the change up (the PDM's file, with the name, in
  // its place) brings it back; the change reaching the PDM (a No kept it and an update sent it, as
  // the user chose), the user's own save over it or a newer name of the user's ends it: the name
  // is no edit of the user's left to lose.
  void DropSentSetAside(const std::string& iXmap, const std::string& iDocument) {
    if (!m_sentSetAside.erase(iXmap + "|" + iDocument)) return;
    DropNamesSentInFileMode(iXmap, iDocument, -1, "the change behind the hosts");
  }

  // The names the hosts of the exchange map (but iExceptActor) sent in file mode of the document
  // wait no longer: the file no longer holds them (iWhy, for the log).
  void DropNamesSentInFileMode(const std::string& iXmap, const std::string& iDocument, int iExceptActor,
                               const std::string& iWhy) {
    for (Actor& sharing : m_world->Actors()) {
      if (sharing.xmap != iXmap || sharing.index == iExceptActor) continue;
      const size_t before = sharing.pending.size();
      sharing.pending.erase(std::remove_if(sharing.pending.begin(), sharing.pending.end(),
                                           [&](const Edit& e) { return e.sentInFileMode && e.document == iDocument; }),
                            sharing.pending.end());
      if (sharing.pending.size() != before)
        m_log += "(" + sharing.name + "'s name sent in file mode of " + iDocument + " gave way to " + iWhy + ")\n";
    }
  }

  // The actor renamed the document's product in its session. Where that session holds the change
  // made behind the other hosts (it made it itself: renamed and saved the document; or its load
  // just now read the changed file, a No kept it), the new name is the same user's newer edit of
  // the document as it is: it replaces the change, followed from now on as the session's edit.
  void RenamedAgain(const Actor& iActor, const std::string& iDocument, bool iLoadedTheChange = false) {
    // The same holds for a name another host of the exchange map saved into the file: the load
    // that just read the changed file shows that name, and the new one is the user's newer name of
    // it. That host's document, unchanged since its save, has no name of its own left to send.
    if (iLoadedTheChange) {
      for (Actor& sharing : m_world->Actors()) {
        if (sharing.xmap != iActor.xmap || sharing.index == iActor.index) continue;
        const size_t before = sharing.pending.size();
        sharing.pending.erase(std::remove_if(sharing.pending.begin(), sharing.pending.end(),
                                             [&](const Edit& e) { return e.savedInFile && e.document == iDocument && e.instance.empty(); }),
                              sharing.pending.end());
        if (sharing.pending.size() != before)
          m_log += "(" + sharing.name + "'s name saved in " + iDocument + " gave way to " + iActor.name + "'s newer name of it)\n";
      }
    }
    const auto by = m_behindBy.find(iActor.xmap + "|" + iDocument);
    if (!iLoadedTheChange && (by == m_behindBy.end() || by->second != iActor.index)) return;
    std::vector<Edit>& edits = m_behind[iActor.xmap];
    const size_t before = edits.size();
    edits.erase(std::remove_if(edits.begin(), edits.end(), [&](const Edit& e) { return e.document == iDocument; }), edits.end());
    if (by != m_behindBy.end()) m_behindBy.erase(by);
    DropSentSetAside(iActor.xmap, iDocument);
    if (edits.size() == before) return;
    m_log += "(" + iActor.name + " renamed " + iDocument + " again, over the change behind the hosts its session holds)\n";
  }

  // Whether what a load told shows its question on files changed in the exchange map, naming the
  // document, answered No: the load kept the changed file and the session shows it.
  static bool LoadKeptChangedFile(const std::string& iTold, const std::string& iDocument) {
    for (size_t box = iTold.find("[Message box] Files changed in the exchange map"); box != std::string::npos;
         box = iTold.find("[Message box] Files changed in the exchange map", box + 1)) {
      const size_t answer = iTold.find("[Answer] ", box);
      if (answer != std::string::npos && iTold.substr(box, answer - box).find("\n" + iDocument + "\n") != std::string::npos &&
          iTold.compare(answer, 11, "[Answer] No") == 0)
        return true;
    }
    return false;
  }

  // Whether what a load told lists the document among the files open in the session that it did
  // not replace.
  static bool KeptOpenByLoad(const std::string& iTold, const std::string& iDocument) {
    const std::string lead = "Files open in CATIA (not replaced):\n";
    for (size_t at = iTold.find(lead); at != std::string::npos; at = iTold.find(lead, at + 1)) {
      const size_t end = iTold.find("\n  \n", at);
      const std::string list = iTold.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
      if (list.find("\n  " + iDocument + "\n") != std::string::npos) return true;
    }
    return false;
  }

  // The time a file changed behind the hosts keeps: its time to the second, as a program that knows
  // whole seconds only keeps it. A file given back its time to the nanosecond counts as the file
  // recorded, by design, where the volume keeps fine times; so does a downloaded file, which
  // carries the PDM's time in whole seconds, given back its time to the second: that one is given
  // the next second.
  static std::string KeptTime(const std::string& iStamp) {
    const std::string seconds = iStamp.substr(0, iStamp.find('.'));
    const bool whole = iStamp.find('.') == std::string::npos || iStamp.find_first_not_of('0', iStamp.find('.') + 1) == std::string::npos;
    return whole ? std::to_string(std::atoll(seconds.c_str()) + 1) : seconds;
  }

  // The entry of the exchange map's record of downloaded files for the file name ("" when none).
  static std::string RecordEntry(const std::string& iXmap, const std::string& iName) {
    const std::string record = ReadTextFile(iXmap + "/QKTDownloadedFiles.xml");
    std::regex entry("<file\\s[^>]*>");
    for (auto m = std::sregex_iterator(record.begin(), record.end(), entry); m != std::sregex_iterator(); ++m)
      if (Attribute(m->str(0), "name") == iName) return m->str(0);
    return "";
  }

  // A logout, a login to the schema's other customization (its structure loaded, on yes, keeping
  // the documents the user changed), a logout and the login back to the demo's.
  void OtherCustomization(Actor& a, const Step& s) {
    ++m_tally.events["other-customization"].first;
    std::string told, all;
    if (a.loggedIn) {
      m_world->Type(a, "answer Question yes\ncommand QKTGenWksLogoutCmdHdr\n", &told);
      all += told;
      a.loggedIn = a.windowOpen = a.loaded = false;
    }
    m_world->Type(a, LoginStatements(a, "Lean Aras Innovator (demo)", true), &told);
    all += told;
    bool lean = !Failed(told);
    if (lean) {
      a.loggedIn = true;
      OpenWindow(a, told);
      lean = a.windowOpen;
      if (lean && s.yes) {
        Step load;
        load.actor = a.index;
        load.kind = Kind::Load;
        load.yes = false;
        const std::string statements = Render(a, load);
        if (!statements.empty()) {
          m_world->Type(a, statements, &told);
          all += told;
          After(a, load, told);
        }
      }
      m_world->Type(a, "answer Question yes\ncommand QKTGenWksLogoutCmdHdr\n", &told);
      all += told;
    } else {
      m_world->Type(a, "cancel\n", &told);
    }
    a.loggedIn = a.windowOpen = a.loaded = false;
    m_world->Type(a, LoginStatements(a, "Aras Innovator (demo)", true), &told);
    all += told;
    m_log += all;
    m_told = all;
    if (Failed(told)) {
      m_world->Type(a, "cancel\n", &told);
      return;
    }
    a.loggedIn = true;
    OpenWindow(a, told);
    if (lean && a.windowOpen) ++m_tally.events["other-customization"].second;
  }

  // What the walk counts of each action: how often it was taken and how often it did something
  // (its statements went through).
  void TallyAction(const Step& iStep) {
    // (An action in a session in file mode is counted as such.)
    auto& count = m_tally.actions[std::string(KindName(iStep.kind)) +
                                  (m_fileModeStep && iStep.kind != Kind::ModeSwitch ? " in file mode" : "")];
    ++count.first;
    if (m_did) ++count.second;
  }

  // A PDM window of that title that an earlier step opened is closed (the query opens a new one:
  // two windows of one title cannot be told apart).
  void CloseOpenedWindow(Actor& a, const std::string& iTitle) {
    std::string told;
    m_world->Type(a, "close-window " + Quoted(iTitle) + "\n", &told);
  }

  // The load in file mode: the gearbox's model queried as a CATIA product and its structure
  // loaded from its own window (a part's row loads nothing in file mode).
  void LoadInFileMode(Actor& a, Step& ioStep) {
    std::string told;
    m_world->Type(a, "command QKTGenWksQueryCmdHdr\nin QKTQueryDialog\nchoose QKTQueryList \"CAD Product\"\n"
                     "set \"CAD Product/item_number\" A-100\nok\nprint dialog\n", &told);
    std::smatch row;
    if (Failed(told) ||
        !std::regex_search(told, row, std::regex("\"AttributeList\"[^\\n]* rows \\[\"(A-100, A-100\\.CATProduct[^\"|]*?) \\|"))) {
      m_log += told;
      m_world->Type(a, "cancel\n", &told);
      return;
    }
    const std::string label = row.str(1), title = label + " (logged in as " + a.user + ")";
    CloseOpenedWindow(a, title);
    m_world->Type(a, "select \"CAD Product/AttributeList\" " + Quoted(label) + "\npress OpenInNewPdmWindowButton\ncancel\n"
                     "switch-window " + Quoted(title) + "\npick " + Quoted(label) + "\nanswer Question " +
                     (ioStep.yes ? "yes" : "no") + "\ncommand QKTPdmWksCtxLoadStructureCmdHdr\nprint infolist\n",
                  &told);
    m_log += told;
    m_told = told;
    m_did = !Failed(told);
    After(a, ioStep, told);
  }

  // A drawing of the models the step names (numbers separated by commas), saved by the user in
  // the exchange map (first a new one, later a new issue of it over the file), opened and sent by
  // Update PDM (a new drawing's form filled with the step's name); when the update tells that a
  // model it shows has a newer revision in the PDM, the user follows that word (the step's yes):
  // queries that revision and loads its structure.
  void MakeDrawing(Actor& a, Step& ioStep) {
    std::string name = "W-walk";
    std::string links;
    for (const std::string& number : Items(ioStep.item)) {
      name += "-" + number;
      links += "  <Link kind=\"Downstream\" target=\"" + number + (number[0] == 'A' ? ".CATProduct" : ".CATPart") + "\"/>\n";
    }
    name += ".CATDrawing";
    const std::string file = a.xmap + "/" + name;
    const bool made = ::access(file.c_str(), F_OK) == 0;
    if (!WriteTextFile(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document type=\"CATDrawing\" format=\"1\">\n  <Drawing>\n"
                                 "    <Sheet name=\"Sheet.1\"/>\n    <Parameter name=\"Title\" type=\"String\" value=\"" +
                                 ioStep.value + "\"/>\n  </Drawing>\n" + links + "</Document>\n"))
      return;
    a.transcript += std::string("# (the user saves ") + (made ? "a new issue of " : "") + "the drawing " + name + ")\n";
    std::string told;
    // Its windows of an earlier step are closed (the document is opened again from the file).
    for (int k = 0; k < 2; ++k) CloseOpenedWindow(a, name);
    m_world->Type(a, "command CATFileOpenHdr\nin FileOpen\nset FileName $QKT_XMAP/" + name + "\nok\nswitch-window " + name +
                         "\nanswer Question yes\ncommand QKTGenWksUpdatePdmCmdHdr\nin QKTUpdateParamsDialog\npress UpdateButton\n",
                  &told);
    m_log += told;
    m_told = told;
    if (Failed(told)) return;
    // A new drawing's form (none when the PDM holds it).
    m_world->Type(a, "in QKTCreateClassAttrsDialog\nset Drawing/name " + Quoted(ioStep.value) + "\nok\n", &told);
    if (!Failed(told)) {
      m_log += "(the drawing's form filled)\n" + told;
      m_told += told;
    }
    m_world->Type(a, "in QKTUpdateParamsDialog\nprint dialog\nclose\n# the update is over\nprint infolist\n", &told);
    m_log += told;
    m_told += told;
    m_did = told.find("\"" + name + " |") != std::string::npos;
    std::smatch word;
    if (!std::regex_search(m_told, word, std::regex("The drawing \"[^\"]*\" shows \"([^\".]*)\\.[^\"]*\" of revision [^,]*, but the PDM "
                                                    "system holds revision ([^ ]*) of it")))
      return;
    const std::string number = word.str(1), revision = word.str(2);
    m_log += "(the update's word: " + number + " has revision " + revision + (ioStep.yes ? "; followed)\n" : "; not followed)\n");
    if (!ioStep.yes) return;
    m_world->Type(a, "close-window " + name + "\n", &told);
    m_world->Type(a, "command QKTGenWksQueryCmdHdr\nin QKTQueryDialog\nchoose QKTQueryList Part\nset Part/item_number " + number +
                         "\nok\nprint dialog\n", &told);
    std::smatch row;
    if (Failed(told) || !std::regex_search(told, row, std::regex("\"(" + number + ", [^\"|]*, " + revision + "(?: \\([^\"|]*\\))?) \\|"))) {
      m_log += told;
      m_world->Type(a, "cancel\n", &told);
      return;
    }
    const std::string label = row.str(1);
    CloseOpenedWindow(a, label + " (logged in as " + a.user + ")");
    Step load = ioStep;
    load.kind = Kind::Load;
    m_world->Type(a, "select Part/AttributeList " + Quoted(label) + "\npress OpenInNewPdmWindowButton\ncancel\nswitch-window " +
                         Quoted(label + " (logged in as " + a.user + ")") + "\npick " + Quoted(label) +
                         "\nanswer Question yes\ncommand QKTPdmWksCtxLoadStructureCmdHdr\nprint infolist\n",
                  &told);
    m_log += told;
    m_told += told;
    After(a, load, told);
  }

  // The session configuration's switch between file mode and BOM mode, and what follows it. To
  // file mode: the part's model queried as a CATIA document, its structure loaded (in file mode:
  // the document), checked out, renamed and Update PDM from its window; the name, once the update
  // sent it, must survive the loads of BOM mode (the document holds values newer than its part's),
  // until an update in BOM mode, whose newest file of the document must hold it. Back to BOM mode:
  // the gearbox's structure loaded as the load does.
  void SwitchMode(Actor& a, Step& ioStep) {
    const bool toFile = ioStep.parent == "file";
    std::string told;
    m_world->Type(a, std::string("command QKTGenWksSetSessionConfigCmdHdr\nin QKTAttrsDialog\nset UseBomPartStructure ") +
                         (toFile ? "false" : "true") + "\nok\nprint infolist\n",
                  &told);
    m_log += told;
    m_told = told;
    if (Failed(told) || told.find("[Message box]") != std::string::npos) {
      std::string ignored;
      m_world->Type(a, "in QKTAttrsDialog\nclose\n", &ignored);
      return;
    }
    m_did = true;
    a.fileMode = toFile;
    m_userFileMode[a.user] = toFile;
    m_log += toFile ? "(the session is in file mode)\n" : "(the session is in BOM mode)\n";
    if (!toFile) {
      Step load = ioStep;
      load.kind = Kind::Load;
      const std::string statements = Render(a, load);
      if (statements.empty()) return;
      m_world->Type(a, statements, &told);
      m_log += told;
      m_told += told;
      After(a, load, told);
      return;
    }
    const std::string document = ioStep.item + ".CATPart";
    m_world->Type(a, "command QKTGenWksQueryCmdHdr\nin QKTQueryDialog\nchoose QKTQueryList \"CAD Document\"\n"
                     "set \"CAD Document/item_number\" " + ioStep.item + "\nok\nprint dialog\n", &told);
    m_log += std::regex_replace(told, std::regex("\n  [^\n]*"), "");  // the dialog's rows aside
    std::smatch row;
    if (Failed(told) ||
        !std::regex_search(told, row, std::regex("\"AttributeList\"[^\\n]* rows \\[\"(" + ioStep.item + ", " + ioStep.item +
                                                     "\\.CATPart[^\"|]*?) \\|"))) {
      m_world->Type(a, "cancel\n", &told);
      return;
    }
    const std::string label = row.str(1), title = label + " (logged in as " + a.user + ")";
    CloseOpenedWindow(a, title);
    m_world->Type(a, "select \"CAD Document/AttributeList\" " + Quoted(label) + "\npress OpenInNewPdmWindowButton\ncancel\n"
                     "switch-window " + Quoted(title) + "\npick " + Quoted(label) + "\nanswer Question " +
                     (ioStep.yes ? "yes" : "no") + "\ncommand QKTPdmWksCtxLoadStructureCmdHdr\nprint infolist\n"
                     "switch-window " + Quoted(title) + "\npick " + Quoted(label) +
                     "\nanswer Question yes\ncommand QKTPdmWksCtxCheckOutCmdHdr\nprint infolist\n",
                  &told);
    m_log += told;
    m_told += told;
    m_world->Type(a, "switch-window " + document + "\nproduct set-property . nomenclature " + Quoted(ioStep.value) + "\n", &told);
    m_log += told;
    m_told += told;
    if (Failed(told)) return;
    a.pending.erase(std::remove_if(a.pending.begin(), a.pending.end(),
                                   [&](const Edit& e) { return e.document == document && e.instance.empty(); }),
                    a.pending.end());
    RenamedAgain(a, document, LoadKeptChangedFile(m_told, document));
    m_world->Type(a, "switch-window " + document + "\nanswer Question yes\ncommand QKTGenWksUpdatePdmCmdHdr\n"
                     "in QKTUpdateParamsDialog\n" + std::string(ioStep.versions ? "activate VersioningCheckButton\n" : "") +
                     "press UpdateButton\nprint dialog\nclose\n# the update is over\nprint infolist\n",
                  &told);
    m_log += told;
    m_told += told;
    // Sent: kept until an update in BOM mode; not sent: an edit of the document like any other.
    Edit edit{document, "", ioStep.value};
    edit.sentInFileMode = told.find("The file \"" + document + "\" was uploaded.") != std::string::npos;
    m_log += edit.sentInFileMode ? "(the name was sent in file mode)\n" : "(the name was not sent)\n";
    a.pending.push_back(edit);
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
        // The user's copy finds the volume as the hosts find it: full, or holding the name in another spelling.
        if (m_world->OnSpecialVolume(a) && (m_world->Full() || (m_world->OnVolume().caseBlind && !OtherSpellingOf(to).empty())))
          return "";
        std::error_code error;
        std::filesystem::copy_file(from, to, error);
        if (error) return "";
        a.transcript += "# (the user saves a copy of " + s.item + ".CATPart as " + s.value + ")\n";
        return "switch-window " + std::string(kProductWindow) + "\nproduct add-instance " + s.path + " " + s.value + "\n";
      }
      case Kind::Save:
        if (!a.loaded || s.value.empty()) return "";
        return "tst-save-document " + s.value + "\n";
      case Kind::NewPart:
      case Kind::Register:
      case Kind::Duplicate:
        return RenderMaking(a, s);
      case Kind::Rename:
        if (!a.loaded) return "";
        return "switch-window " + std::string(kProductWindow) + "\nproduct set-property " + s.path + " nomenclature " +
               Quoted(s.value) + "\n";
      case Kind::Update:
        if (!a.loaded) return "";
        return "switch-window " + std::string(kProductWindow) + "\nanswer Question yes\ncommand QKTGenWksUpdatePdmCmdHdr\n"
               "in QKTUpdateParamsDialog\n" + std::string(s.versions ? "activate VersioningCheckButton\n" : "") +
               "press UpdateButton\n" + UnsentForms(a) + "print dialog\nclose\n# the update is over\nprint infolist\n";
      case Kind::ForceLoad:
        // The force load of an instance of the gearbox's product window (a part that does not come
        // from the PDM is named in box 1662).
        if (!a.loaded) return "";
        return "switch-window " + std::string(kProductWindow) + "\npick " + s.path +
               "\nanswer 1662 ok\ncommand QKTGenWksCtxForceLoadCmdHdr\nprint infolist\n";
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
      case Kind::UpdateItem: {
        const std::string row = RowOf(a.labels, s.item);
        if (row.empty()) return "";
        const std::string open = pdm + "pick " + Quoted(row) + "\ncommand QKTGenWksCtxUpdateItemCmdHdr\nin QKTPdmPropertiesDialog\n";
        if (!s.yes) return open + (s.path == "close" ? "close\n" : "cancel\n") + "print infolist\n";
        return open + (s.path == "make_buy" ? "choose make_buy " : "set name ") + Quoted(s.value) + "\nok\nprint infolist\n";
      }
      case Kind::CheckInSeveral: {
        std::string rows;
        for (const std::string& item : Items(s.item)) {
          const std::string row = RowOf(a.labels, item);
          if (!row.empty() && rows.find(Quoted(row)) == std::string::npos) {
            rows += " " + Quoted(row);
            m_picked.push_back(item);
          }
        }
        if (rows.empty()) return "";
        return pdm + "pick" + rows + "\nanswer Question yes\ncommand QKTPdmWksCtxCheckInCmdHdr\nprint infolist\n";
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
      m_expandedOnItsWay = true;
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

  // A load that brought an instance the PDM's line gained since under a name the session's own
  // instance bore renamed the session's instance (and said so): the user's move of it is kept on
  // the instance under its new name, where the walk follows it (the PDM's instance of the old
  // name is another, which the user never moved).
  void FollowRenamedInstances(Actor& a, const std::string& iTold) {
    static const std::regex kRenamed("Your instance \"([^\"]+)\" of \"([^\"]+)\", which the PDM system does not hold yet, bore "
                                     "the name of an instance that was added to the line in the PDM system since: yours is named "
                                     "\"([^\"]+)\" now");
    for (std::sregex_iterator it(iTold.begin(), iTold.end(), kRenamed), end; it != end; ++it) {
      const std::string document = (*it)[2].str() + ".CATProduct", from = (*it)[1].str(), to = (*it)[3].str();
      for (Edit& edit : a.pending)
        if (edit.document == document && edit.instance == from) {
          edit.instance = to;
          m_log += "(the pending move of " + from + " of " + document + " follows its instance, now " + to + ")\n";
        }
    }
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
        FollowRenamedInstances(a, iTold);
        if (iTold.find("A-100.CATProduct") != std::string::npos || !Failed(iTold)) a.loaded = true;
        // A Yes puts the PDM's files in the places of the duplicates the session showed, but not
        // in an assembly the load kept open as the session had it (its instances still show the
        // duplicate): the housing's instance is the gearbox's, the bolt's the drive unit's.
        if (s.yes) {
          std::map<std::string, std::string>& shown = m_duplicated[a.index];
          for (auto it = shown.begin(); it != shown.end();) {
            const char* parent = it->first == "P-300.CATPart" ? "A-100.CATProduct" : it->first == "P-301.CATPart" ? "A-200.CATProduct" : "";
            it = *parent && KeptOpenByLoad(iTold, parent) ? std::next(it) : shown.erase(it);
          }
        }
        FollowReplacedInstances(a, iTold);
        // A changed file the load kept (its question answered No) is what the session shows, unless
        // the session kept its own document open in its place: the change behind the hosts is the
        // session's document as it is, and a rename of it there is the user's newer edit over it.
        for (const Edit& e : m_behind[a.xmap])
          if (LoadKeptChangedFile(iTold, e.document) && !KeptOpenByLoad(iTold, e.document))
            m_behindBy[a.xmap + "|" + e.document] = a.index;
        break;
      case Kind::Save:
        // The session's edits of the document are in its file now, where another host of the
        // exchange map can write over them (asking first).
        if (!iTold.empty() && !Failed(iTold)) {
          for (Edit& e : a.pending)
            if (e.document == s.value) e.savedInFile = true;
          // A name another host of the exchange map sent in file mode is in the PDM already, and
          // the file no longer holds it: the save wrote this session's document over it. What
          // that host's load asks of the changed file, and sends on a No, is this save's change.
          DropNamesSentInFileMode(a.xmap, s.value, a.index, a.name + "'s save over its file");
        }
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
          const std::string document = DocumentShownBelow(a, s.path, DocumentNow(a, kDocuments.at(s.path)));
          a.pending.erase(std::remove_if(a.pending.begin(), a.pending.end(),
                                         [&](const Edit& e) { return e.document == document && e.instance.empty(); }),
                          a.pending.end());
          a.pending.push_back({document, "", s.value});
          RenamedAgain(a, document);
        }
        break;
      case Kind::NewPart:
      case Kind::Register:
      case Kind::Duplicate:
        AfterMaking(a, s, iTold);
        break;
      case Kind::UpdateItem:
        // A refused OK leaves the dialog open: Cancel closes it (nothing to close otherwise).
        if (s.yes) {
          std::string ignored;
          m_world->Type(a, "in QKTPdmPropertiesDialog\ncancel\n", &ignored);
          if (!Failed(ignored)) m_log += "(the dialog was still open)\n" + ignored;
        }
        break;
      default:
        break;
    }
    NoteLinesTouched(s);
  }

  // A load that found an instance of a document the PDM replaced by another part's file (a
  // duplicate of the part made by another host) asks to replace it; a Yes puts that file in the
  // place of the document, which is no longer one of the session's (its update has nothing of it
  // to tell), as after the user's own duplicate.
  void FollowReplacedInstances(const Actor& a, const std::string& iTold) {
    static const std::regex question("The instance \"([^\"]+)\" below \"([^\"]+)\" does not refer to the file \"([^\"]+)\" "
                                     "that the PDM system expects\\. Replace it with [^\\n]*\\n\\[Answer\\] Yes");
    for (auto m = std::sregex_iterator(iTold.begin(), iTold.end(), question); m != std::sregex_iterator(); ++m) {
      // The document the instance showed: as the parent's file names it, else by the instance's
      // name (its part number) where the load wrote the new file into the parent's file already.
      const std::string replacement = m->str(3), name = m->str(1);
      const Model parent = ReadModel(ReadTextFile(a.xmap + "/" + m->str(2) + ".CATProduct"));
      const auto instance = parent.instances.find(name);
      std::string document = instance == parent.instances.end() ? "" : instance->second.file;
      if ((document.empty() || document == replacement) && replacement.find('.') != std::string::npos)
        document = name.substr(0, name.rfind('.')) + replacement.substr(replacement.rfind('.'));
      if (document.empty() || document == replacement) continue;
      m_duplicated[a.index][document] = replacement;
      m_log += "(" + a.name + "'s session shows " + replacement + " in the place of " + document + ")\n";
    }
  }

  // The document of an instance of the gearbox or of the drive unit as the session's product
  // window shows it (iDocument where the window does not say). A load that brought the drive
  // unit's newer file from the PDM, whose instance names the duplicate of the bolt another user's
  // host made, puts the duplicate's file below it without a question (the session had not changed
  // the drive unit): a rename there goes to the duplicate's product, not to the bolt's. And an
  // instance name is the PDM's once its line is made: the update that made the line of a
  // duplicate below the gearbox, not sending the gearbox's model, gave the duplicate's instance
  // the name the PDM chose, and a later load of the gearbox, its open document kept, put the
  // PDM's line of the part the duplicate replaced back under the old name.
  std::string DocumentShownBelow(Actor& a, const std::string& iPath, const std::string& iDocument) {
    if (iPath == ".") return iDocument;
    const size_t slash = iPath.find('/');
    std::string tree;
    if (!m_world->Type(a, "print tree\n", &tree, false) || Failed(tree)) return iDocument;
    // An instance of the gearbox is a line of the tree's second level, one below the drive unit
    // of its third.
    const bool top = slash == std::string::npos;
    const std::string child = top ? "\n  " + iPath + " [" : "\n    " + iPath.substr(slash + 1) + " [";
    const size_t below = tree.find(top ? std::string("\n  ") : "\n  " + iPath.substr(0, slash) + " [");
    if (below == std::string::npos) return iDocument;
    const std::string level = top ? "\n  " : "\n    ";
    for (size_t line = top ? below : tree.find('\n', below + 1); line != std::string::npos && tree.compare(line, level.size(), level) == 0;
         line = tree.find('\n', line + 1)) {
      if (tree.compare(line, child.size(), child) != 0) continue;
      const size_t open = tree.find("] (", line), close = tree.find(')', open == std::string::npos ? line : open);
      const size_t end = tree.find('\n', line + 1);
      if (open == std::string::npos || close == std::string::npos || (end != std::string::npos && close > end)) return iDocument;
      const std::string shown = tree.substr(open + 3, close - open - 3);
      // (Another spelling of the document's name is the document, where the volume ignores case.)
      if (shown.empty() || shown == "?" || strcasecmp(shown.c_str(), iDocument.c_str()) == 0) return iDocument;
      m_log += "(" + a.name + "'s session shows " + shown + " at " + iPath + ")\n";
      return shown;
    }
    return iDocument;
  }

  // The document the session's instances of a document show now: its duplicate, where the user
  // duplicated it in this session (a load that replaced documents, or a new session, shows the
  // PDM's again).
  std::string DocumentNow(const Actor& a, const std::string& iDocument) {
    const auto documents = m_duplicated.find(a.index);
    if (documents == m_duplicated.end()) return iDocument;
    const auto duplicate = documents->second.find(iDocument);
    return duplicate == documents->second.end() ? iDocument : duplicate->second;
  }

  // What the walk learns from a new part, a register or a duplicate: the new instance's placement
  // is an edit of its assembly's document until the PDM holds it; the edits of a document the
  // user duplicated go with the duplicate's document, which the instances show from then on.
  void AfterMaking(Actor& a, const Step& s, const std::string& iTold) {
    const Seen now = ReadService(m_world->Server());
    std::string gained;
    for (const auto& [key, item] : now.items)
      if (!m_last.items.count(key)) gained += " " + (item.number.empty() ? key : item.number) + (item.fileName.empty() ? "" : " (" + item.fileName + ")");
    std::string action = KindName(s.kind);
    if (s.kind == Kind::NewPart)
      action += std::string(s.value.find(".CATProduct") != std::string::npos ? " sub-assembly" : " part") +
                (s.item.empty() ? " form closed" : s.value.rfind(s.item + ".", 0) == 0 || s.item == s.parent ? " form filled" : " number refused") +
                (s.parent.empty() ? "" : " by another spelling");
    if (s.kind == Kind::Register) action += " " + s.path + (s.yes ? "" : " closed unsent");
    if (s.kind == Kind::Duplicate)
      action += (s.parent == "delete" ? "-and-delete " : " ") + std::string(s.path.find("P-301") != std::string::npos ? "bolt" : "housing") +
                (s.yes ? "" : " answered no");
    ++m_tally.made[action].first;
    if (!gained.empty()) ++m_tally.made[action].second;
    m_log += "(" + action + ": the PDM gained" + (gained.empty() ? " nothing" : gained) + ")\n";
    if (s.kind == Kind::NewPart && s.value.find(".CATProduct") != std::string::npos &&
        iTold.find("product add-instance") != std::string::npos &&
        iTold.find("The file \"" + s.value + "\" was uploaded.") == std::string::npos)
      m_unsentNew[a.index].insert(s.value);
    if (s.kind == Kind::NewPart && iTold.find("product add-instance") != std::string::npos) m_madeInSession[a.index].insert(s.value);
    if (s.kind == Kind::NewPart && iTold.find("product add-instance") != std::string::npos &&
        iTold.find("\nline ") == std::string::npos) {
      const std::string stem = s.parent.empty() ? s.value.substr(0, s.value.rfind('.')) : s.parent;  // the number
      a.pending.push_back({s.path == "." ? "A-100.CATProduct" : "A-200.CATProduct", stem + ".1", "1 0 0 0 1 0 0 0 1 " + stem.substr(3) + " 7 0"});
    }
    if (s.kind == Kind::Duplicate && s.yes) {
      const std::string source = s.path == "P-300.1" ? "P-300" : "P-301";
      // The duplicate's update gives the lines of the assembly that holds the instances the new
      // part, as a paste changes lines: the assembly's model follows at its next update.
      if (!gained.empty()) m_bomTouched[s.path == "P-300.1" ? "A-100" : "A-200"] = true;
      // The duplicate's document: the file of the item of the duplicate's number the PDM made.
      std::string duplicate;
      for (const auto& [key, item] : now.items)
        if (item.number == s.item && !item.fileName.empty() && !m_last.items.count(key)) duplicate = item.fileName;
      if (duplicate.empty()) return;
      m_duplicated[a.index][source + ".CATPart"] = duplicate;
      for (Edit& edit : a.pending)
        if (edit.document == source + ".CATPart") {
          m_log += "(the pending edit of " + edit.document + " goes with its duplicate " + duplicate + ")\n";
          edit.document = duplicate;
        }
    }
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
      // once an update sent a newer one. (A touch before it waited for a model other than the
      // one it saw, which the older model now is: it waits anew, from the model the delete left.)
      m_bomTouched[s.item] = true;
      m_modelAtTouch.erase(s.item);
    }
  }

  // ---- The properties ----

  // 1 for the changes made behind the hosts: a question answered Yes that named the document gave
  // it up (a load's, or "File changed on disk" before a save over it); the PDM's newest file
  // holding it ends it; an update of a host of that exchange map that reported the file sent
  // without it, or told success without a word of the document, lost it. A switch between the
  // modes loads too (the gearbox's structure, or the model's in file mode): its load's Yes gives
  // the change up as the load's does.
  void CheckChangesBehind(const Seen& iSeen, int iStep, const std::string& iWords, bool iToldSuccess) {
    const Step& step = m_taken[static_cast<size_t>(iStep)];
    const Actor& actor = m_world->Actors()[static_cast<size_t>(step.actor)];
    const bool loads = step.kind == Kind::Load || step.kind == Kind::OtherCustomization || step.kind == Kind::ModeSwitch;
    std::vector<Edit>& edits = m_behind[actor.xmap];
    for (size_t box = m_told.find("[Message box]"); box != std::string::npos; box = m_told.find("[Message box]", box + 1)) {
      const size_t answer = m_told.find("[Answer] ", box);
      if (answer == std::string::npos || m_told.compare(answer, 12, "[Answer] Yes") != 0) continue;
      const std::string question = m_told.substr(box, answer - box);
      if (!loads && question.find("File changed on disk") == std::string::npos) continue;
      for (const Edit& e : edits)
        if (question.find(e.document) != std::string::npos) m_sentSetAside.erase(actor.xmap + "|" + e.document);
      edits.erase(std::remove_if(edits.begin(), edits.end(), [&](const Edit& e) { return question.find(e.document) != std::string::npos; }),
                  edits.end());
    }
    // The user's own File/Save of the document wrote the session's document over the file: the
    // host's save, which the add-in takes no part in and the CAD system does without a question,
    // done by the user on purpose; the change in the file is given up by that act, as by a Yes.
    if (step.kind == Kind::Save && !m_told.empty() && !Failed(m_told)) {
      DropSentSetAside(actor.xmap, step.value);
      edits.erase(std::remove_if(edits.begin(), edits.end(), [&](const Edit& e) { return e.document == step.value; }), edits.end());
    }
    // An update whose command was not reached (its product window gone) told nothing.
    const bool ran = m_told.find("> command QKTGenWksUpdatePdmCmdHdr\n") != std::string::npos &&
                     m_told.find("> command QKTGenWksUpdatePdmCmdHdr\nskipped") == std::string::npos;
    for (auto& [xmap, pending] : m_behind) {
      const bool updated = step.kind == Kind::Update && ran && xmap == actor.xmap;
      std::vector<Edit> still;
      for (const Edit& edit : pending) {
        std::string itemKey, have = "no file";
        bool held = false;
        // The document's item: the one whose version the exchange map's record of the file names
        // now (a load may have tied the name to an older revision's file, as the gearbox's line
        // names it), else the current revision of that file name.
        const std::string recorded = Attribute(RecordEntry(xmap, edit.document), "lastModificationDate");
        std::string tiedTo;
        for (const auto& [key, item] : iSeen.items)
          if (item.fileName == edit.document && !recorded.empty() && m_versionsEverSeen.count(key + "|" + recorded)) tiedTo = key;
        for (const auto& [key, item] : iSeen.items) {
          if (item.fileName != edit.document || item.versions.empty() ||
              (tiedTo.empty() ? !item.supersededBy.empty() : key != tiedTo))
            continue;
          itemKey = key;
          have = "\"" + ReadModel(ReadTextFile(item.versions.back().second)).nomenclature + "\"";
          held = have == "\"" + edit.value + "\"";
        }
        if (updated) ++m_tally.compared[1];
        if (held) {
          DropSentSetAside(xmap, edit.document);
          continue;
        }
        const std::string what = "the product of \"" + edit.document + "\" was renamed to \"" + edit.value +
                                 "\" behind the hosts of " + xmap.substr(xmap.rfind('/') + 1);
        if (updated && m_told.find("The file \"" + edit.document + "\" was uploaded.") != std::string::npos)
          Break(1, iStep, what + ", and " + actor.name + "'s update reported the file uploaded, but the PDM's newest file of " +
                              itemKey + " holds " + have);
        else if (updated && iToldSuccess && !ToldOf(actor, iWords, edit.document) && !OutsideTheUpdate(actor, edit.document))
          Break(1, iStep, what + ", and " + actor.name + "'s update told success without a word of \"" + edit.document +
                              "\"; the PDM's newest file of it (" + (itemKey.empty() ? "none" : itemKey) + ") holds " + have);
        else
          still.push_back(edit);
      }
      pending = still;
    }
  }

  // Whether the actor's session shows the duplicate the user made of the document in place of it:
  // the document is no longer one of the session's, and its update has nothing of it to send or
  // to tell (its file, changed behind the hosts, keeps the change for whoever loads it).
  bool ShowsDuplicateOf(const Actor& iActor, const std::string& iDocument) { return DocumentNow(iActor, iDocument) != iDocument; }

  // Whether what an update told names the document: by its file's name, or by an instance of it
  // that the update left out as not loaded ("PARENT/INSTANCE" is not loaded in CATIA), which the
  // parent's model in the actor's exchange map says shows the document.
  static bool ToldOf(const Actor& iActor, const std::string& iWords, const std::string& iDocument) {
    if (iWords.find(iDocument) != std::string::npos) return true;
    // (Also an instance whose part the session does not know: the update left it out and said so.)
    static const std::regex notLoaded(
        "\"([^\"/]+)/([^\"/]+)\" (is not loaded in CATIA: the update of the PDM system left it out|was left out of the update "
        "of the PDM system: its part )");
    for (auto m = std::sregex_iterator(iWords.begin(), iWords.end(), notLoaded); m != std::sregex_iterator(); ++m) {
      const Model parent = ReadModel(ReadTextFile(iActor.xmap + "/" + m->str(1) + ".CATProduct"));
      const auto instance = parent.instances.find(m->str(2));
      if (instance != parent.instances.end() && instance->second.file == iDocument) return true;
    }
    return false;
  }

  // Whether the update of the gearbox's window has nothing of the document to send: the session
  // shows its duplicate in its place, or the gearbox's file as the update left it reaches the
  // document through no shown instance (its instances, or the sub-assembly above them, hidden and
  // left out, their document not loaded: the update tells that of the instances). An edit of such
  // a document is still the session's, unsent, not lost: the update has no word to say of it.
  bool OutsideTheUpdate(const Actor& iActor, const std::string& iDocument) {
    if (ShowsDuplicateOf(iActor, iDocument)) return true;
    const std::string root = kProductWindow;
    if (iDocument == root || ::access((iActor.xmap + "/" + root).c_str(), F_OK) != 0) return false;
    std::set<std::string> reached{root};
    std::vector<std::string> next{root};
    while (!next.empty()) {
      const std::string file = next.back();
      next.pop_back();
      const std::set<std::string>& hidden = m_hiddenAtLoad[iActor.index];
      const std::string parent = file.substr(0, file.rfind('.'));
      for (const auto& [name, instance] : ReadModel(ReadTextFile(iActor.xmap + "/" + file)).instances) {
        if (!instance.shown || hidden.count(parent + "/" + name) || instance.file.empty() || !reached.insert(instance.file).second)
          continue;
        if (instance.file == iDocument) return false;
        next.push_back(instance.file);
      }
    }
    return true;
  }

  // The instances the actor's last load hid and left out of the update ("PARENT/INSTANCE", the
  // parent's file without its extension): the session no longer shows them, whatever the model's
  // file still says, so an update does not reach through them. Each load tells them anew.
  void NoteHiddenAtLoad(const Actor& iActor, const Step& iStep) {
    if (iStep.kind == Kind::Restart) {
      m_hiddenAtLoad.erase(iActor.index);
      m_structureAtLoad.erase(iActor.index);
    }
    if (m_told.find("QKTPdmWksCtxLoadStructureCmdHdr") == std::string::npos &&
        m_told.find("QKTGenWksCtxForceLoadCmdHdr") == std::string::npos)
      return;
    // A load refused as a whole (its failure in a message box, no result listed: a structure the
    // PDM holds with one instance name twice, a read without an answer) changed nothing in the
    // session: what the last load hid stays hidden.
    size_t command = m_told.rfind("> command QKTPdmWksCtxLoadStructureCmdHdr");
    const size_t force = m_told.rfind("> command QKTGenWksCtxForceLoadCmdHdr");
    if (command == std::string::npos || (force != std::string::npos && force > command)) command = force;
    const std::string load = m_told.substr(command == std::string::npos ? 0 : command);
    if (load.find("[Answer] OK (default) (box ") != std::string::npos && load.find("\nresult: ") == std::string::npos) return;
    std::set<std::string>& hidden = m_hiddenAtLoad[iActor.index];
    hidden.clear();
    // The documents the load opened stay the session's until its next load, whatever another host
    // of the exchange map writes into their files after it (its update taking hidden instances out
    // of an assembly the session also holds): the session's update still reaches them.
    std::pair<std::set<std::string>, std::set<std::string>>& loaded = m_structureAtLoad[iActor.index];
    loaded = {};
    StructureOf(iActor, &loaded.first, &loaded.second);
    static const std::regex warning("\"([^\"]+)\" of \"([^\"]+)\" is hidden and left out of the update");
    for (auto m = std::sregex_iterator(m_told.begin(), m_told.end(), warning); m != std::sregex_iterator(); ++m)
      hidden.insert(m->str(2) + "/" + m->str(1));
  }

  // The actions that send files through an update of their own.
  // The files a load told it brought the structure in without (their documents not loaded, or not
  // the items' documents): each load of the actor tells them anew, the one a switch between the
  // modes runs as well; a restarted host has none.
  void NoteFilesNotCome(const Actor& iActor, const Step& iStep) {
    if (iStep.kind == Kind::Restart) m_notCome.erase(iActor.index);
    if (m_told.find("QKTPdmWksCtxLoadStructureCmdHdr") == std::string::npos &&
        m_told.find("QKTGenWksCtxForceLoadCmdHdr") == std::string::npos)
      return;
    std::set<std::string>& files = m_notCome[iActor.index];
    files.clear();
    const std::string lead = "(the reason of each is in this list):";
    const size_t from = m_told.find(lead);
    if (from == std::string::npos) return;
    const size_t to = m_told.find("Remove the cause", from);
    std::istringstream names(m_told.substr(from + lead.size(), to == std::string::npos ? std::string::npos : to - from - lead.size()));
    for (std::string name; names >> name;) files.insert(name);
  }

  // Whether a line names an instance the model does not show because the file of its part did not
  // come at the load before the update that saved the model: such a line is kept by design.
  bool LineKeptForFileNotCome(const Seen& iSeen, const Actor& iActor, const Step& iStep, const std::string& iAssembly,
                              const std::string& iModelDate, const std::string& iSavedBy, const std::string& iInstance,
                              const std::string& iPart) {
    const std::string kept = iAssembly + "|" + iModelDate + "|" + iInstance;
    if (m_lineKept.count(kept)) return true;
    if (!SendsFiles(iStep.kind) || iSavedBy != iActor.user) return false;
    const auto notCome = m_notCome.find(iActor.index);
    if (notCome == m_notCome.end()) return false;
    for (const auto& [key, part] : iSeen.items) {
      if (part.number != iPart || !part.supersededBy.empty() || !part.fileName.empty()) continue;
      const ItemSeen* file = FileOf(iSeen, key);
      if (file && notCome->second.count(file->fileName)) {
        m_lineKept.insert(kept);
        return true;
      }
    }
    return false;
  }

  static bool SendsFiles(Kind iKind) {
    return iKind == Kind::Update || iKind == Kind::NewPart || iKind == Kind::Register || iKind == Kind::Duplicate;
  }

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

  // The file's time as a record writes it, as the hosts on its volume see it (kept to the
  // interval of a volume of coarse times).
  std::string VolumeStamp(const std::string& iPath, bool iSpecial) const {
    const std::string stamp = RecordStampOfFile(iPath);
    if (!iSpecial || !m_world->OnVolume().coarse || stamp.empty()) return stamp;
    long long seconds = std::stoll(stamp.substr(0, stamp.find('.')));
    seconds -= seconds % m_world->OnVolume().coarseSeconds;
    return std::to_string(seconds) + ".000000000";
  }

  void Check(int iStep) {
    const Seen seen = ReadService(m_world->Server());
    const Actor& actor = m_world->Actors()[static_cast<size_t>(m_taken[static_cast<size_t>(iStep)].actor)];
    const Step& step = m_taken[static_cast<size_t>(iStep)];
    NoteFilesNotCome(actor, step);
    NoteHiddenAtLoad(actor, step);
    // A model the PDM stored while its update did not learn so (the upload's answer lost, the host
    // killed), or by an update that failed later on, is compared with its lines once a later
    // update of that document told success (it sent the file again or found the PDM holding it,
    // and must have sent what the PDM lacked): a failed update may leave the PDM half done, and
    // the next one of the document mends it; another update says nothing of it.
    const bool toldSuccess = ToldSuccess(m_told);
    if (SendsFiles(step.kind) && toldSuccess)
      for (auto it = m_unacknowledged.begin(); it != m_unacknowledged.end();) {
        const auto item = seen.items.find(it->substr(0, it->find('|')));
        const std::string file = item != seen.items.end() ? item->second.fileName : "";
        const bool mended = !file.empty() && (m_told.find("The file \"" + file + "\" was uploaded.") != std::string::npos ||
                                              m_told.find("The PDM already holds the file \"" + file + "\"") != std::string::npos);
        it = mended ? m_unacknowledged.erase(it) : std::next(it);
      }
    NoteStoredBytes(seen);
    for (const auto& [key, item] : seen.items)
      if (!item.fileName.empty()) m_fileNamesEverSeen[key] = item.fileName;
    for (const auto& [key, item] : seen.items)
      for (const auto& version : item.versions)
        // (An update in file mode writes no lines: its models are not compared with them.)
        if (m_versionsEverSeen.insert(key + "|" + version.first).second && SendsFiles(step.kind) && !m_fileModeStep) {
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
    // On a volume where the product behaves differently, and in a step no fault met, a step fails,
    // if it fails, with its reason: never an internal error.
    if ((m_world->OnSpecialVolume(actor) || step.fault == FaultKind::None) && m_told.find("nternal error") != std::string::npos)
      Break(0, iStep, actor.name + " told an internal error on the volume \"" + m_world->OnVolume().name +
                          "\"" + (m_world->Full() ? " (full)" : "") + ":\n" + m_told);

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
      // (An update whose window was not there ran nothing: the information list it printed is an
      // earlier command's.)
      const bool updateRan = m_told.find("> press UpdateButton\nskipped") == std::string::npos;
      // A question on a file changed on disk, answered Yes, wrote the session's document over the
      // file: what the user's other host of that exchange map had saved into it was given up by
      // that answer (its session's unsaved edits are still its own).
      for (size_t box = m_told.find("[Message box] File changed on disk"); box != std::string::npos;
           box = m_told.find("[Message box] File changed on disk", box + 1)) {
        const size_t answer = m_told.find("[Answer] ", box);
        if (answer == std::string::npos || m_told.compare(answer, 12, "[Answer] Yes") != 0) continue;
        const std::string question = m_told.substr(box, answer - box);
        for (Actor& sharing : m_world->Actors()) {
          if (sharing.index == step.actor || sharing.xmap != actor.xmap) continue;
          const size_t before = sharing.pending.size();
          const auto writtenOver = [&](const Edit& e) {
            return e.savedInFile && question.find("\n" + sharing.xmap + "/" + e.document + "\n") != std::string::npos;
          };
          sharing.pending.erase(std::remove_if(sharing.pending.begin(), sharing.pending.end(), writtenOver), sharing.pending.end());
          if (sharing.pending.size() != before)
            m_log += "(" + sharing.name + "'s saved edits were written over by " + actor.name + "'s save, as answered)\n";
        }
      }
      // The documents whose newest file another host's step changed.
      std::set<std::string> savedElsewhere;
      for (const auto& [key, item] : seen.items) {
        const auto before = m_last.items.find(key);
        if (!item.fileName.empty() && !item.versions.empty() &&
            (before == m_last.items.end() || before->second.versions != item.versions))
          savedElsewhere.insert(item.fileName);
      }
      for (Actor& a : m_world->Actors()) {
        // (A new part's step ends in the update of the product window as an update does.)
        const bool updated = (step.kind == Kind::Update || step.kind == Kind::NewPart) && a.index == step.actor;
        std::vector<Edit> still;
        for (const Edit& edit : a.pending) {
          // A value sent in file mode stays until an update of its host in BOM mode (a newer file
          // another host saved replaces it: the load's question on it is another matter).
          if (edit.sentInFileMode && a.index != step.actor && savedElsewhere.count(edit.document)) continue;
          // (A name whose file was changed behind the hosts since waits while that change is pending.)
          if (edit.sentInFileMode && m_sentSetAside.count(a.xmap + "|" + edit.document)) {
            still.push_back(edit);
            continue;
          }
          if (edit.sentInFileMode && !(updated && !a.fileMode)) {
            still.push_back(edit);
            continue;
          }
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
              auto found = model.instances.find(edit.instance);
              // A duplicate of the instance's part gives the instance the duplicate's number (its
              // ordinal stays): the moved instance is the one of that ordinal at the move's place.
              const size_t dot = edit.instance.rfind('.');
              const std::string ordinal = dot == std::string::npos ? std::string() : edit.instance.substr(dot);
              const std::vector<double> moved = Numbers(edit.value);
              for (auto other = model.instances.begin(); !ordinal.empty() && found == model.instances.end() && other != model.instances.end(); ++other) {
                const std::vector<double> at = Numbers(other->second.position);
                bool same = other->first.size() > ordinal.size() &&
                            other->first.compare(other->first.size() - ordinal.size(), ordinal.size(), ordinal) == 0 &&
                            at.size() == 12 && moved.size() == 12;
                for (size_t k = 0; same && k < 12; ++k) same = Near(at[k], moved[k]);
                if (same) found = other;
              }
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
          else if (toldSuccess && updateRan && !ToldOf(a, words, edit.document) && !OutsideTheUpdate(a, edit.document))
            Break(1, iStep, a.name + " " + what + ", and the update told success without a word of \"" + edit.document +
                                "\"; the PDM's newest file of it (" + (itemKey.empty() ? "none" : itemKey) + ") holds " + have);
          else if (m_world->OnSpecialVolume(a) && m_world->OnVolume().coarse &&
                   m_told.find("There is nothing to update in the PDM system.") != std::string::npos &&
                   !OutsideTheUpdate(a, edit.document))
            // Where times are kept to seconds, a document saved again within the interval of its
            // record keeps the recorded time: read as unchanged, its edit would go unsent.
            Break(1, iStep, a.name + " " + what + ", and the update found nothing to update; the PDM's newest file of it (" +
                                (itemKey.empty() ? "none" : itemKey) + ") holds " + have);
          else
            still.push_back(edit);
        }
        a.pending = still;
      }
      CheckChangesBehind(seen, iStep, words, toldSuccess);
    }

    // 2: records true.
    for (const char* xmapName : {"xmap", "xmap2"}) {
      const std::string xmap = m_world->Folder() + "/" + xmapName;
      const std::string record = ReadTextFile(xmap + "/QKTDownloadedFiles.xml");
      const bool special = std::string(xmapName) == "xmap" && !m_world->OnVolume().Ordinary();
      std::map<std::string, std::string> spellings;  // on a volume that ignores case: the name's key -> the name
      std::regex entry("<file\\s[^>]*>");
      for (auto m = std::sregex_iterator(record.begin(), record.end(), entry); m != std::sregex_iterator(); ++m) {
        const std::string element = m->str(0);
        const std::string name = Attribute(element, "name"), date = Attribute(element, "lastModificationDate");
        const std::string stamp = Attribute(element, "localTimeStampAtLastPdmUpdate");
        if (special && m_world->OnVolume().caseBlind && !name.empty()) {
          // Two spellings of one name are one file there: a record of both takes one file for two.
          std::string key = name;
          std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
          const auto [at, first] = spellings.emplace(key, name);
          if (!first && at->second != name)
            Break(2, iStep, std::string(xmapName) + " ignores case, and its record holds two entries of one file: \"" + at->second +
                                "\" and \"" + name + "\"");
        }
        if (name.empty() || date.empty()) continue;
        const auto behind = m_behindRecords.find(xmap + "/" + name);
        if (behind != m_behindRecords.end()) {
          if (behind->second == element) continue;
          m_behindRecords.erase(behind);
        }
        // (An item deleted since, by any user, held its versions: another host's record of its
        // file stays true of what the PDM held.)
        bool held = false;
        for (const auto& [key, item] : seen.items)
          if (item.fileName == name && m_versionsEverSeen.count(key + "|" + date)) held = true;
        for (const auto& [key, fileName] : m_fileNamesEverSeen)
          if (!held && !seen.items.count(key) && fileName == name && m_versionsEverSeen.count(key + "|" + date)) held = true;
        if (!held) {
          Break(2, iStep, std::string(xmapName) + "'s record of \"" + name + "\" names the version " + date +
                              ", which the PDM never held");
          continue;
        }
        // The bytes the record took for the PDM's version (its bytes stamp: time, size and digest,
        // of the same time as its time stamp) are the bytes the PDM stored for that version,
        // whatever the file's time says now; a file of those bytes is that version.
        std::istringstream bytesStamp(Attribute(element, "localBytesAtLastPdmUpdate"));
        std::string bytesTime, bytesSize, bytesDigest;
        if (bytesStamp >> bytesTime >> bytesSize >> bytesDigest && bytesTime == stamp && bytesDigest.size() == 64) {
          const std::string local = ReadTextFile(xmap + "/" + name);
          const bool localIsStamped = Sha256Hex(local) == bytesDigest;
          for (const auto& [key, item] : seen.items) {
            if (item.fileName != name) continue;
            for (const auto& version : item.versions) {
              if (version.first != date) continue;
              ++m_tally.compared[2];
              const std::string stored = ReadTextFile(version.second);
              if (std::to_string(stored.size()) != bytesSize || Sha256Hex(stored) != bytesDigest)
                Break(2, iStep, std::string(xmapName) + "'s record calls the bytes it stamped for \"" + name + "\" (" + bytesSize +
                                    " bytes, digest " + bytesDigest.substr(0, 12) + "..., time " + stamp + ") the PDM's version " +
                                    date + " of " + key + ", but the PDM stored " + std::to_string(stored.size()) +
                                    " bytes of digest " + Sha256Hex(stored).substr(0, 12) + "...:\n--- the PDM's\n" + stored +
                                    (localIsStamped ? "--- the exchange map's (the bytes stamped)\n" + local : std::string()));
            }
          }
          CheckBytesOfVersionGone(iStep, seen, xmapName, name, date, bytesSize, bytesDigest);
        }
        if (stamp.empty() || VolumeStamp(xmap + "/" + name, special) != stamp) continue;
        const std::string local = ReadTextFile(xmap + "/" + name);
        if (special && m_world->OnVolume().coarse) {
          // Where times are kept to seconds, a file saved again within the interval keeps the
          // recorded time: the record calls it that version only by its size and digest as well
          // (a record without them, of a download, by its time).
          std::istringstream bytes(Attribute(element, "localBytesAtLastPdmUpdate"));
          std::string time, size, digest;
          if (bytes >> time >> size >> digest && time == stamp &&
              (size != std::to_string(local.size()) || digest != Sha256Hex(local)))
            continue;
        }
        ++m_tally.compared[2];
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

    // An update that did not tell success may have changed lines whose model it did not send (a
    // group committed before a later one failed): those assemblies are compared again once a
    // newer model came.
    if (SendsFiles(step.kind) && !toldSuccess) {
      std::set<std::string> changedLeft;
      for (const auto& [key, r] : seen.relations)
        if (r.cls == "Part BOM" && !m_last.relations.count(key)) changedLeft.insert(r.left);
      for (const auto& [key, r] : m_last.relations)
        if (r.cls == "Part BOM" && !seen.relations.count(key)) changedLeft.insert(r.left);
      for (const std::string& left : changedLeft) {
        const auto item = seen.items.find(left);
        if (item != seen.items.end() && !m_bomTouched.count(item->second.number)) {
          m_bomTouched[item->second.number] = true;
          m_modelAtTouch.erase(item->second.number);
        }
      }
    }

    // Below an assembly the user may not edit (its document read-only, named so before the update)
    // the new instances' lines are made while its model stays as it was (by design; property 7
    // allows them too): that assembly is compared again once a newer model came.
    const size_t readOnly = m_told.find("will not be updated:");
    if (SendsFiles(step.kind) && readOnly != std::string::npos) {
      const size_t readOnlyEnd = m_told.find("Update the other documents?", readOnly);
      const std::string named =
          m_told.substr(readOnly, readOnlyEnd == std::string::npos ? std::string::npos : readOnlyEnd - readOnly);
      for (const auto& [key, r] : seen.relations) {
        if (r.cls != "Part BOM" || m_last.relations.count(key)) continue;
        const auto item = seen.items.find(r.left);
        const ItemSeen* model = FileOf(seen, r.left);
        if (item == seen.items.end() || !model || named.find(", " + model->fileName + ",") == std::string::npos ||
            m_bomTouched.count(item->second.number))
          continue;
        m_bomTouched[item->second.number] = true;
        m_modelAtTouch.erase(item->second.number);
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
          // An instance the update named as left out (its document not loaded) was told, not lost.
          const std::string told = item.number + "|" + newestDate + "|" + name;
          if (m_told.find("\"" + item.number + "/" + name + "\" is not loaded in CATIA: the update of the PDM system left it out") !=
              std::string::npos)
            m_toldLeftOut.insert(told);
          // So was one whose part the session did not know (no line could name it).
          if (m_told.find("\"" + item.number + "/" + name + "\" was left out of the update of the PDM system: its part ") !=
              std::string::npos)
            m_toldLeftOut.insert(told);
          if (m_toldLeftOut.count(told)) continue;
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
        if (instance == model.instances.end() || !instance->second.shown) {
          if (LineKeptForFileNotCome(seen, actor, step, item.number, newestDate, file->savedBy.back(), name, line.first)) continue;
          differences += "  the line names " + name + " [" + line.first + "], the model does not show it\n";
        }
      }
      if (!differences.empty())
        Break(3, iStep, "the newest model of " + item.number + " (" + file->key + " " + newestDate + ", saved by " +
                            file->savedBy.back() + ") and its lines in the PDM differ:\n" + differences);
    }

    // 4: one identity.
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> numbers;
    // (Drawings carry the number of the model they show: a model's drawings share it.)
    for (const auto& [key, item] : seen.items)
      if (item.supersededBy.empty() && !item.number.empty() && item.cls != "Drawing") numbers[{item.cls, item.number}].push_back(key);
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

    CheckSpellingsTakenForOneFile(iStep);

    // 5 and 6: a check-in or check-out that told no failure (under a fault too: a dropped or late
    // answer must be told as a failure; a host killed told nothing).
    // (A check-in of several items: each of those it picked.)
    const std::vector<std::string> named = step.kind == Kind::CheckInSeveral ? m_picked : std::vector<std::string>{step.item};
    if ((step.kind == Kind::CheckIn || step.kind == Kind::CheckOut || step.kind == Kind::CheckInSeveral) && !m_killed &&
        m_told.find("command QKTPdmWksCtxCheck") != std::string::npos && ToldNoFailure(m_told)) {
      for (const auto& [key, item] : seen.items) {
        if (std::find(named.begin(), named.end(), item.number) == named.end() || item.cls == "CAD" || !item.supersededBy.empty() ||
            !item.fileName.empty())
          continue;
        // The window's item of that number is of the class the demo's item of that number has (its
        // key is the number): an item of another class that a form gave the same number (a
        // drawing's part, say) is not the one picked.
        const auto original = seen.items.find(item.number);
        if (original != seen.items.end() && original->second.cls != item.cls) continue;
        ++m_tally.compared[step.kind == Kind::CheckOut ? 6 : 5];
        if (step.kind != Kind::CheckOut && !item.lockedBy.empty())
          Break(5, iStep, actor.name + "'s check-in of " + item.number + " told no failure, and " + key + " stays locked by " +
                              item.lockedBy + "; told:\n" + m_told);
        if (step.kind == Kind::CheckOut && item.lockedBy != actor.user)
          Break(6, iStep, actor.name + "'s check-out of " + step.item + " told no failure, and " + key + " is locked by \"" +
                              item.lockedBy + "\"; told:\n" + m_told);
      }
    }
    // 7 and 8: what the step made, removed and replaced (from the second step on: the first has
    // no PDM before it).
    if (iStep > 0) {
      CheckMadeAndRemoved(iStep, seen);
      CheckOthersWork(iStep, seen);
    }
    CheckDeletedVersionsWereShown(iStep, seen);
    CheckRecordsOfFilesSent(iStep, seen);
    NoteView(iStep, seen);
    m_last = seen;
  }

  // The files of the actor's loaded structure as its exchange map holds them: the gearbox's model
  // and the models it names, and theirs; with their part numbers.
  void StructureOf(const Actor& iActor, std::set<std::string>* oFiles, std::set<std::string>* oNumbers) const {
    std::vector<std::string> next{kProductWindow};
    while (!next.empty()) {
      const std::string file = next.back();
      next.pop_back();
      if (file.empty() || !oFiles->insert(file).second) continue;
      const Model model = ReadModel(ReadTextFile(iActor.xmap + "/" + file));
      if (!model.partNumber.empty()) oNumbers->insert(model.partNumber);
      for (const auto& [name, instance] : model.instances) {
        next.push_back(instance.file);
        if (!instance.partNumber.empty()) oNumbers->insert(instance.partNumber);
      }
    }
  }

  // The documents an update covers beyond the files its window's product reaches on disk: a new
  // part or sub-assembly the user put below an assembly the update does not save (read-only, or
  // not sent) is in the session's model only, not in the assembly's file. The rows of the
  // update's dialog, the numbers typed into its forms (*oTyped) and the new sub-assemblies not sent
  // yet (with what their files hold) name them; what the update makes of them is what the user
  // asked for.
  void DocumentsTheUpdateNamed(const Actor& iActor, std::set<std::string>* oFiles, std::set<std::string>* oNumbers,
                               std::set<std::string>* oTyped) const {
    std::vector<std::string> roots;
    const auto unsent = m_unsentNew.find(iActor.index);
    if (unsent != m_unsentNew.end()) roots.assign(unsent->second.begin(), unsent->second.end());
    // A killed update tells no rows: the new parts and sub-assemblies its session had put in (below
    // an assembly it may not save, so that no file on disk names them) are its documents too.
    if (m_killed) roots.insert(roots.end(), m_madeWhenKilled.begin(), m_madeWhenKilled.end());
    std::istringstream lines(m_told);
    for (std::string line; std::getline(lines, line);) {
      static const std::string kNumber = "> set item_number ";
      // (The walk names a new part's or sub-assembly's file after the number its form is given.)
      if (line.rfind(kNumber, 0) == 0) {
        const std::string number = line.substr(kNumber.size());
        oNumbers->insert(number);
        oTyped->insert(number);
        roots.push_back(number + ".CATProduct");
        roots.push_back(number + ".CATPart");
      }
      const size_t rows = line.find("\"JobMultiList\"");
      if (rows == std::string::npos) continue;
      // Each row: "FILE | ITEM, FILE, VERSION | ...": its file, and the item's number.
      for (size_t at = line.find(" rows [\"", rows); at != std::string::npos; at = line.find(", \"", at)) {
        at = line.find('"', at) + 1;
        const size_t end = line.find('"', at);
        if (end == std::string::npos) break;
        const std::string row = line.substr(at, end - at);
        const size_t bar = row.find(" | ");
        if (bar == std::string::npos) break;
        roots.push_back(row.substr(0, bar));
        const size_t comma = row.find(',', bar + 3);
        if (comma != std::string::npos && comma > bar + 3) oNumbers->insert(row.substr(bar + 3, comma - bar - 3));
        at = end;
      }
    }
    while (!roots.empty()) {
      const std::string file = roots.back();
      roots.pop_back();
      if (file.empty() || !oFiles->insert(file).second) continue;
      const Model model = ReadModel(ReadTextFile(iActor.xmap + "/" + file));
      if (!model.partNumber.empty()) oNumbers->insert(model.partNumber);
      for (const auto& [name, instance] : model.instances) {
        roots.push_back(instance.file);
        if (!instance.partNumber.empty()) oNumbers->insert(instance.partNumber);
      }
    }
  }

  // 7: nothing made or removed that nobody asked for. Every item, relation and file version the
  // PDM gained or lost in the step is one the step's action makes or removes (ChangeRules; a kind
  // without a row there is not checked). Under a fault the service may have carried the request
  // out unreported: what the action makes is allowed then too.
  void CheckMadeAndRemoved(int iStep, const Seen& iSeen) {
    const Step& step = m_taken[static_cast<size_t>(iStep)];
    const auto rule = ChangeRules().find(step.kind);
    if (rule == ChangeRules().end()) return;
    const Actor& actor = m_world->Actors()[static_cast<size_t>(step.actor)];
    std::vector<Change> changes;
    for (const auto& [key, item] : iSeen.items) {
      const ItemSeen* was = ItemIn(m_last, key);
      if (!was) changes.push_back({Change::ItemMade, key, ""});
      for (const auto& version : item.versions)
        if (!was || std::find(was->versions.begin(), was->versions.end(), version) == was->versions.end())
          changes.push_back({Change::VersionMade, key, version.first});
    }
    for (const auto& [key, item] : m_last.items) {
      const ItemSeen* is = ItemIn(iSeen, key);
      if (!is) changes.push_back({Change::ItemRemoved, key, ""});
      for (const auto& version : item.versions)
        if (is && std::find(is->versions.begin(), is->versions.end(), version) == is->versions.end())
          changes.push_back({Change::VersionRemoved, key, version.first});
    }
    for (const auto& [key, r] : iSeen.relations)
      if (!RelationIn(m_last, key)) changes.push_back({Change::RelationMade, key, ""});
    for (const auto& [key, r] : m_last.relations)
      if (!RelationIn(iSeen, key)) changes.push_back({Change::RelationRemoved, key, ""});
    ChangeContext context{step, m_last, iSeen, m_told, step.fault != FaultKind::None || m_killed, {}, {}, {},
                          m_newestShown[step.actor]};
    if (step.kind == Kind::Update) {
      StructureOf(actor, &context.structureFiles, &context.structureNumbers);
      const auto loaded = m_structureAtLoad.find(actor.index);
      if (loaded != m_structureAtLoad.end()) {
        context.structureFiles.insert(loaded->second.first.begin(), loaded->second.first.end());
        context.structureNumbers.insert(loaded->second.second.begin(), loaded->second.second.end());
      }
      // The duplicates the session's instances show are documents of its structure too, though no
      // file on disk may name them: a duplicate replaces the instance's document in the session
      // only, and the assembly holding it stays unsaved while it is read-only in the PDM. A killed
      // update tells no rows naming them (and its new session shows them no longer).
      const auto duplicates = m_duplicated.find(actor.index);
      const std::map<std::string, std::string>& shown =
          m_killed || duplicates == m_duplicated.end() ? m_duplicatedWhenKilled : duplicates->second;
      for (const auto& [document, duplicate] : shown) {
        context.structureFiles.insert(duplicate);
        const Model model = ReadModel(ReadTextFile(actor.xmap + "/" + duplicate));
        if (!model.partNumber.empty()) context.structureNumbers.insert(model.partNumber);
      }
    }
    std::set<std::string> typed;
    if (step.kind == Kind::Update) DocumentsTheUpdateNamed(actor, &context.structureFiles, &context.structureNumbers, &typed);
    // A form of the update may be another document's than the walk expects (a drawing of its parts
    // waits for its form too): the item made with a number typed into it, and its file, are asked for.
    for (const auto& [key, item] : iSeen.items)
      if (!ItemIn(m_last, key) && typed.count(item.number) && !item.fileName.empty()) context.structureFiles.insert(item.fileName);
    for (const Change& c : changes)
      if (c.what == Change::VersionMade) context.newVersionOf.insert(c.key);
    static const char* const kWhat[] = {"made the item", "removed the item", "made the relation", "removed the relation",
                                        "made a version of", "removed the version of"};
    for (const Change& c : changes) {
      ++m_tally.compared[7];
      const std::string why = rule->second(c, context);
      if (why.empty()) continue;
      std::string what = std::string(kWhat[c.what]) + " " + c.key;
      if (c.what == Change::VersionMade || c.what == Change::VersionRemoved) {
        const ItemSeen* item = ItemIn(c.what == Change::VersionMade ? iSeen : m_last, c.key);
        what = std::string(kWhat[c.what]) + " " + c.key + " (\"" + (item ? item->fileName : "") + "\") of " + c.version;
      } else if (c.what == Change::RelationMade || c.what == Change::RelationRemoved) {
        const RelationSeen* r = RelationIn(c.what == Change::RelationMade ? iSeen : m_last, c.key);
        if (r) what += " (" + r->cls + " " + NumberIn(m_last, iSeen, r->left) + " -> " + NumberIn(m_last, iSeen, r->right) + ")";
      } else {
        what += " (" + NumberIn(m_last, iSeen, c.key) + ")";
      }
      Break(7, iStep, actor.name + "'s " + KindName(step.kind) + " " + step.item + " " + step.parent + " " + what + ": " + why +
                          (step.fault != FaultKind::None ? " (fault: " + FaultText(step) + ")" : "") + "; told:\n" + m_told);
    }
  }

  // The states the walk follows for property 8, by what holds them: an item's newest file version
  // ("file KEY"), each of its values ("value KEY NAME"; its state and revision are the lifecycle's,
  // not a user's work), each relation as a line ("line KEY": its ends, quantity and instances) and
  // its placements and other entries ("placement KEY", which leave with the line).
  static std::map<std::string, std::string> WorkOf(const Seen& iSeen) {
    std::map<std::string, std::string> work;
    for (const auto& [key, item] : iSeen.items) {
      if (!item.versions.empty()) work["file " + key] = item.versions.back().first;
      for (const auto& [name, value] : item.values)
        if (name != "state" && name != "revision") work["value " + key + " " + name] = value;
    }
    for (const auto& [key, r] : iSeen.relations) {
      std::string line = r.cls + " " + r.left + " " + r.right + " quantity=" + r.quantity, placement;
      for (const auto& [name, value] : r.info)
        (name == "CatiaInstanceName" || name == "CatiaInstanceNames" ? line : placement) += ";" + name + "=" + value;
      work["line " + key] = line;
      work["placement " + key] = placement;
    }
    return work;
  }

  // 8: another user's work survives. A value, file version or line another actor (another user,
  // or another host of the user) stored is replaced or removed by this step's actor only when that
  // actor saw it (a view of the PDM after it was stored: a login, an expand or a load) or was told
  // (a question that named the item, its file or who stored it) and answered Yes.
  void CheckOthersWork(int iStep, const Seen& iSeen) {
    const Step& step = m_taken[static_cast<size_t>(iStep)];
    const Actor& actor = m_world->Actors()[static_cast<size_t>(step.actor)];
    const std::map<std::string, std::string> before = WorkOf(m_last), after = WorkOf(iSeen);
    // The questions the user answered Yes in the step.
    std::vector<std::string> agreed;
    for (size_t box = m_told.find("[Message box]"); box != std::string::npos; box = m_told.find("[Message box]", box + 1)) {
      const size_t answer = m_told.find("[Answer] ", box);
      if (answer != std::string::npos && m_told.compare(answer, 12, "[Answer] Yes") == 0) agreed.push_back(m_told.substr(box, answer - box));
    }
    for (const auto& [what, state] : before) {
      const auto now = after.find(what);
      if (now != after.end() && now->second == state) continue;
      const auto stored = m_storedBy.find(what);
      // A line removed is judged by what the user saw of it as a line, not by its placements.
      const bool leftWithItsLine = now == after.end() && what.rfind("placement ", 0) == 0;
      // A line made in a PDM window (it names no instance) that an update takes for its instance
      // keeps its ends and quantity: nothing of it is replaced.
      // (Its placements, none before, are then the instance's; a value that was empty is filled, not
      // replaced.)
      const bool takenForItsInstance =
          now != after.end() && ((what.rfind("line ", 0) == 0 && state.find(";Catia") == std::string::npos &&
                                  now->second.rfind(state + ";Catia", 0) == 0) ||
                                 ((what.rfind("placement ", 0) == 0 || what.rfind("value ", 0) == 0) && state.empty()));
      if (!leftWithItsLine && !takenForItsInstance && stored != m_storedBy.end() && stored->second.first >= 0 && stored->second.first != step.actor) {
        ++m_tally.compared[8];
        const Actor& storer = m_world->Actors()[static_cast<size_t>(stored->second.first)];
        // (A step that reads what it changes from the PDM first saw it: the switch to file mode
        // queries and loads the part's model, the update-item dialog shows the item's values as
        // the PDM holds them when it opens, a force load and the other customization's login load.)
        const bool readsFirst = step.kind == Kind::ModeSwitch || step.kind == Kind::UpdateItem || step.kind == Kind::ForceLoad ||
                                step.kind == Kind::OtherCustomization;
        // The names a question would tell it by: the item's number and file, the relation's ends.
        const std::string key = what.substr(what.find(' ') + 1, what.find(' ', what.find(' ') + 1) - what.find(' ') - 1);
        const bool saw = m_viewedAt[step.actor] > stored->second.second || readsFirst ||
                         LineSeenAt(step.actor, what, key) > stored->second.second || SameBytesAsShown(step.actor, what, state);
        std::vector<std::string> names{storer.user};
        if (what.rfind("line ", 0) == 0 || what.rfind("placement ", 0) == 0) {
          const RelationSeen* r = RelationIn(m_last, key);
          if (r) names = {storer.user, NumberIn(m_last, iSeen, r->left), NumberIn(m_last, iSeen, r->right)};
        } else if (const ItemSeen* item = ItemIn(m_last, key)) {
          names = {storer.user, item->number, item->fileName};
        }
        bool told = false;
        for (const std::string& question : agreed)
          for (const std::string& name : names)
            if (!name.empty() && question.find(name) != std::string::npos) told = true;
        if (!saw && !told)
          Break(8, iStep, actor.name + "'s " + KindName(step.kind) + " " + step.item + " " + step.parent + " " +
                              (now == after.end() ? "removed" : "replaced") + " the " + what + " (\"" + state + "\"" +
                              (now == after.end() ? "" : " -> \"" + now->second + "\"") + ") that " + storer.name +
                              " stored at step " + std::to_string(stored->second.second) + ", after " + actor.name +
                              "'s last view of the PDM (step " + std::to_string(m_viewedAt[step.actor]) +
                              "), without a question that named it" +
                              (step.fault != FaultKind::None ? " (fault: " + FaultText(step) + ")" : "") + "; told:\n" + m_told);
      }
      if (now == after.end()) m_storedBy.erase(what);
      else m_storedBy[what] = StoredNow(what, now->second, step.actor, iStep);
    }
    for (const auto& [what, state] : after)
      if (!before.count(what)) m_storedBy[what] = StoredNow(what, state, step.actor, iStep);
  }

  // Whether the file version "state" of the work "what" (a newest file) holds the very bytes of
  // the newest version the actor's window showed of the item: another host that sent a file
  // unchanged again (an update that carried only values, or saved its document over the file as
  // it was) stored nothing the actor has not seen. (The update's gate finds that newer version to
  // be the file the actor's document came from, and records it so.)
  bool SameBytesAsShown(int iActor, const std::string& iWhat, const std::string& iState) const {
    if (iWhat.rfind("file ", 0) != 0) return false;
    const std::string key = iWhat.substr(5);
    const auto shown = m_newestShown[iActor].find(key);
    if (shown == m_newestShown[iActor].end() || shown->second.empty() || shown->second == iState) return false;
    const auto shownBytes = m_storedBytes.find(key + "|" + shown->second), bytes = m_storedBytes.find(key + "|" + iState);
    return shownBytes != m_storedBytes.end() && bytes != m_storedBytes.end() && shownBytes->second == bytes->second;
  }

  // Who stored the state a followed thing has now. A newest file version that was newest before
  // (a delete of the newest file brought it back) is the work of whoever sent it, not of the
  // delete: the delete's own work is that the deleted version is gone, which a later version does
  // not undo. Each version sent is remembered by its sender.
  std::pair<int, int> StoredNow(const std::string& iWhat, const std::string& iState, int iActor, int iStep) {
    if (iWhat.rfind("file ", 0) != 0) return {iActor, iStep};
    const auto sent = m_versionSentBy.find(iWhat + " " + iState);
    if (sent != m_versionSentBy.end()) return sent->second;
    const ItemSeen* was = ItemIn(m_last, iWhat.substr(5));
    const bool broughtBack = was && std::any_of(was->versions.begin(), was->versions.end(),
                                                [&](const std::pair<std::string, std::string>& v) { return v.first == iState; });
    // (A version the walk did not see sent, from the dataset, is nobody's.)
    if (broughtBack) return {-1, -1};
    return m_versionSentBy[iWhat + " " + iState] = {iActor, iStep};
  }

  // A delete of a line that the change gate refused, because another actor changed the line since
  // the window showed it, tells what the line holds now and who changed it, and the window takes
  // the line as the PDM holds it: the actor has seen that line (the one between the step's two
  // items), and a second delete of it is no removal unseen.
  void NoteLineShownByTheGate(int iStep, const Seen& iSeen) {
    const Step& step = m_taken[static_cast<size_t>(iStep)];
    if (step.kind != Kind::DeleteLine ||
        m_told.find("was changed in the PDM system since your window showed it") == std::string::npos)
      return;
    for (const auto& [key, relation] : iSeen.relations)
      if (NumberIn(m_last, iSeen, relation.left) == step.parent && NumberIn(m_last, iSeen, relation.right) == step.item)
        m_lineShownAt[step.actor][key] = iStep;
  }
  // The step at which the gate last showed the actor the line that the work "what" (a line or its
  // placement) belongs to; -1 when it never did.
  int LineSeenAt(int iActor, const std::string& iWhat, const std::string& iKey) const {
    if (iWhat.rfind("line ", 0) != 0 && iWhat.rfind("placement ", 0) != 0) return -1;
    const auto shown = m_lineShownAt[iActor].find(iKey);
    return shown == m_lineShownAt[iActor].end() ? -1 : shown->second;
  }

  // What each actor's window showed of the PDM: a login, an expand and a load read it (and a host
  // killed logs in again, a window expanded again once the PDM service is back, a step that
  // expanded the window on its way to the node it picks); the actor's own steps change what it
  // shows by what they changed.
  void NoteView(int iStep, const Seen& iSeen) {
    const Step& step = m_taken[static_cast<size_t>(iStep)];
    const bool view = step.kind == Kind::Login || step.kind == Kind::Logout || step.kind == Kind::Restart ||
                      step.kind == Kind::Expand || step.kind == Kind::Load || m_killed || m_expandedAgain || m_expandedOnItsWay;
    std::map<std::string, std::string>& shown = m_newestShown[step.actor];
    // A mode switch, a force load and the other customization's login also load from the PDM what
    // the step goes on to change: what another actor stored before is what the host then holds
    // (or the host asked about it), so it counts as seen for property 8. The windows they leave
    // behind still show the older tree, so property 6 goes on by what the windows showed.
    if (view || step.kind == Kind::ModeSwitch || step.kind == Kind::ForceLoad || step.kind == Kind::OtherCustomization)
      m_viewedAt[step.actor] = iStep;
    NoteLineShownByTheGate(iStep, iSeen);
    for (const auto& [key, item] : iSeen.items) {
      const ItemSeen* was = ItemIn(m_last, key);
      const std::string newest = item.versions.empty() ? "" : item.versions.back().first;
      if (view || !was || was->versions.empty() || was->versions.back().first != newest) shown[key] = newest;
    }
  }

  // 4, on the volume that ignores case: two spellings of one name are one file there. A host that
  // tells of a document as another file than its item's file, where the two names differ in case
  // only, took the file for another one (as a probe of the volume that compares inode numbers,
  // which such a volume gives each spelling of its own, concludes): its advice, a part number of
  // the document's own, would renumber the item's file itself.
  void CheckSpellingsTakenForOneFile(int iStep) {
    const Actor& actor = m_world->Actors()[static_cast<size_t>(m_taken[static_cast<size_t>(iStep)].actor)];
    if (!m_world->OnSpecialVolume(actor) || !m_world->OnVolume().caseBlind) return;
    const auto lower = [](std::string iText) {
      std::transform(iText.begin(), iText.end(), iText.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      return iText;
    };
    static const std::regex kOtherFile("\"([^\"]+)\" carries the part number \"([^\"]+)\" of a PDM item that holds the file \"([^\"]+)\"");
    for (auto m = std::sregex_iterator(m_told.begin(), m_told.end(), kOtherFile); m != std::sregex_iterator(); ++m) {
      ++m_tally.compared[4];
      if (m->str(1) != m->str(3) && lower(m->str(1)) == lower(m->str(3)))
        Break(4, iStep, actor.name + "'s exchange map ignores case, and its host took \"" + m->str(1) + "\" for another file than \"" +
                            m->str(3) + "\", the file of " + m->str(2) + " by another spelling:\n" + m->str(0));
    }
  }

  // The bytes the PDM stored under each file version, as the walk first saw them ("SIZE DIGEST" by
  // "key|lastUpdate"): a version is gone once an update without versions replaces it, or a delete
  // removes it, and a record may still name it.
  void NoteStoredBytes(const Seen& iSeen) {
    for (const auto& [key, item] : iSeen.items)
      for (const auto& version : item.versions)
        if (!m_storedBytes.count(key + "|" + version.first)) {
          const std::string stored = ReadTextFile(version.second);
          m_storedBytes[key + "|" + version.first] = std::to_string(stored.size()) + " " + Sha256Hex(stored);
        }
  }

  // 2, for a record whose bytes stamp names a version the PDM holds no more: those bytes are the
  // bytes the PDM stored under that version. (An update killed while the answer after its upload
  // was held leaves the record of the version the upload replaced: whatever stamped it, it names
  // the bytes that version held, not a file the user saved since and the PDM never had.)
  void CheckBytesOfVersionGone(int iStep, const Seen& iSeen, const char* iXmapName, const std::string& iName,
                               const std::string& iDate, const std::string& iSize, const std::string& iDigest) {
    for (const auto& [key, item] : iSeen.items) {
      if (item.fileName != iName) continue;
      for (const auto& version : item.versions)
        if (version.first == iDate) return;  // held now: compared with what the PDM stores
    }
    for (const auto& [key, item] : iSeen.items) {
      if (item.fileName != iName) continue;
      const auto stored = m_storedBytes.find(key + "|" + iDate);
      if (stored == m_storedBytes.end()) continue;
      ++m_tally.compared[2];
      if (stored->second != iSize + " " + iDigest)
        Break(2, iStep, std::string(iXmapName) + "'s record calls the bytes it stamped for \"" + iName + "\" (" + iSize +
                            " bytes, digest " + iDigest.substr(0, 12) + "...) the PDM's version " + iDate + " of " + key +
                            ", which the PDM holds no more; it stored " + stored->second.substr(0, stored->second.find(' ')) +
                            " bytes of digest " + stored->second.substr(stored->second.find(' ') + 1, 12) + "... under it");
    }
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
        // (As the host sees the file: on a volume of coarse times its time is kept to the interval.)
        const std::string now = VolumeStamp(actor.xmap + "/" + name, m_world->OnSpecialVolume(actor));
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
  std::mt19937 m_chainRandom;     // SideChance's (DrawnAfterSave, another spelling of a new part's file)
  std::vector<Step> m_saveChain;  // their steps still to come
  std::string m_leaveOut;
  World* m_world = nullptr;
  std::vector<Step> m_taken;
  std::string m_told, m_log, m_transcripts;
  Broken m_broken;
  Seen m_last;
  std::map<std::string, std::string> m_superseded;  // key -> its attributes when first seen superseded
  std::set<std::string> m_versionsEverSeen;         // "key|lastUpdate"
  std::map<std::string, std::string> m_fileNamesEverSeen;  // key -> the file name its item last showed (deleted items too)
  std::map<std::string, std::string> m_storedBytes;  // "key|lastUpdate" -> "SIZE DIGEST" the PDM stored under it
  std::set<std::string> m_versionsFromUpdates;      // "key|lastUpdate" of the versions an update made
  std::set<std::string> m_unacknowledged;           // those whose update was not told they were stored
  std::map<std::string, bool> m_bomTouched;         // assemblies (numbers) whose lines a PDM window changed
  std::map<std::string, std::string> m_modelAtTouch;
  Tally m_tally;
  std::map<int, std::set<std::string>> m_unsentNew;  // by actor: new sub-assemblies of its session no update sent yet
  std::map<int, std::set<std::string>> m_madeInSession;  // by actor: the new parts and sub-assemblies its session put in
  std::set<std::string> m_madeWhenKilled;  // those of the session the step killed, and its new sub-assemblies not sent
  std::set<std::string> m_toldLeftOut;  // "number|model date|instance": instances an update told it left out
  std::map<int, std::map<std::string, std::string>> m_duplicated;  // by actor: a document -> its duplicate, which its instances show
  std::map<std::string, std::string> m_duplicatedWhenKilled;  // the duplicates the session the step killed showed
  std::map<int, std::set<std::string>> m_hiddenAtLoad;  // by actor: the instances its last load hid
  // By actor: the files (and part numbers) of its structure as its last load found them.
  std::map<int, std::pair<std::set<std::string>, std::set<std::string>>> m_structureAtLoad;
  std::map<int, std::set<std::string>> m_notCome;  // by actor: the files its last load told it came in without
  std::set<std::string> m_lineKept;  // "number|model date|instance": lines an update kept for an instance whose file did not come
  bool m_killed = false;  // the step's host was killed while its answer was held
  bool m_expandedAgain = false;  // the step's host expanded its window again after the PDM service restarted
  bool m_expandedOnItsWay = false;  // the step expanded its window to show the row it acts on
  std::map<std::string, std::pair<int, int>> m_storedBy;      // a state followed by property 8 -> (actor, step) that stored it
  std::map<std::string, std::pair<int, int>> m_versionSentBy;  // "file KEY DATE" -> (actor, step) that sent that version
  int m_viewedAt[kActorCount] = {-1, -1, -1};                   // each actor's last view of the PDM (a step)
  std::map<std::string, int> m_lineShownAt[kActorCount];        // lines the change gate showed each actor, by key (a step)
  std::map<std::string, std::string> m_newestShown[kActorCount];  // file item -> the newest version each actor's window showed
  // Changes of product names made behind the hosts, by exchange map: pending until the PDM's
  // newest file of the document holds them or a question the user answered Yes gave them up.
  std::map<std::string, std::vector<Edit>> m_behind;
  // The files changed behind the hosts (paths), with their record's entry then: while the entry
  // stays, the record speaks of the file before the change (whose time it may have kept).
  std::map<std::string, std::string> m_behindRecords;
  std::set<std::string> m_sentSetAside;  // "exchange map|document": names sent in file mode set aside while a change behind is pending
  std::map<std::string, int> m_behindBy;  // "exchange map|document" -> the actor whose session renamed and saved it behind the others
  std::map<std::string, bool> m_userFileMode;  // the users whose sessions keep no bill of material (their PDM setting)
  bool m_fileModeStep = false;                 // the step ran in a session in file mode
  bool m_did = false;                          // the step's action did something (its statements went through)
  std::vector<std::string> m_picked;           // the items a check-in of several found rows of and picked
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
    if (!m_volumeSet) {
      const char* said = std::getenv("QKT_WALK_VOLUME");
      ASSERT_NO_FATAL_FAILURE(UseVolume(said ? said : ""));
      if (IsSkipped()) return;
    }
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
  // a line): of the files in the order of their names, those from iPart on, every iParts-th.
  void KeptWalks(const std::string& iFolder, size_t iPart = 0, size_t iParts = 1) {
    std::vector<std::string> files;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(iFolder))
      if (entry.path().extension() == ".steps" &&
          (!std::getenv("QKT_WALK_KEPT") || entry.path().stem().string() == std::getenv("QKT_WALK_KEPT")))
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << iFolder;
    const char* said = std::getenv("QKT_WALK_VOLUME");
    for (size_t k = iPart; k < files.size(); k += iParts) {
      const std::string& file = files[k];
      std::vector<Step> steps;
      std::istringstream lines(ReadTextFile(file));
      // A walk kept from a volume of its own names it in a comment line "# volume: NAME".
      std::string volume = said ? said : "";
      for (std::string line; std::getline(lines, line);)
        if (line.rfind("# volume: ", 0) == 0) volume = line.substr(10);
      ASSERT_NO_FATAL_FAILURE(UseVolume(volume)) << file;
      if (IsSkipped()) return;
      lines = std::istringstream(ReadTextFile(file));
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

  // The walks from now on walk on the volume named (empty: the tests' own folder); skips the test
  // where the volume cannot be made here.
  void UseVolume(const std::string& iName) {
    Volume volume;
    std::string unknown;
    ASSERT_TRUE(ParseVolume(iName, &volume, &unknown)) << "no volume \"" << unknown << "\" (QKT_WALK_VOLUME: case-blind, "
                                                       << "coarse-times, no-locks, two-machines, full, separated by commas)";
    if (volume.twoMachines) {
      const std::string unshare = "/usr/bin/unshare";
      if (::access(unshare.c_str(), X_OK) != 0) GTEST_SKIP() << "two machines: no " << unshare;
      const TSTProgramRun probe = TSTRunProgram(unshare, {"--pid", "--fork", "--mount-proc", "--kill-child", "/bin/sh", "-c", "echo $$"},
                                                "", {}, ::testing::TempDir(), 60);
      if (probe.exitCode != 0 || probe.output != "1\n")
        GTEST_SKIP() << "two machines: no process-id namespace of the test's own here: " << probe.output;
    }
    WalkVolume() = volume;
    m_volumeSet = true;
  }
  void TearDown() override {
    WalkVolume() = Volume();
    QKTHostTest::TearDown();
  }
  bool m_volumeSet = false;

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
      if (!WalkVolume().Ordinary()) lines += "# volume: " + WalkVolume().name + "\n";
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
    ADD_FAILURE() << iWhat << (WalkVolume().Ordinary() ? "" : " on the volume \"" + WalkVolume().name + "\"") << " broke property " << iBroken.property << " (" << PropertyName(iBroken.property) << ") at step "
                  << iBroken.step << " of " << iWalk.Steps().size() << " (shrunk to " << shrunk.size() << " steps):\n"
                  << iBroken.evidence << "\n\nThe steps as session statements of each host:\n"
                  << transcripts << "\nThe shrunk walk's steps (to keep it in tests/walks/NAME.steps):\n"
                  << (WalkVolume().Ordinary() ? "" : "# volume: " + WalkVolume().name + "\n") << shrunkLines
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

// Short walks on the volumes where the product behaves differently, each instance its share of
// them (QKT_WALK_VOLUME walks the other test cases on one of them, at length): the hosts and
// transfers of demo's exchange map meet the volume, and what must always hold holds there too.
TEST_P(CadhostWalkTest, GeneratedSessionsOnVolumesOfTheirOwnKeepWhatMustAlwaysHold) {
#ifdef QKT_WALK_SHORT
  GTEST_SKIP() << "the sanitizer build walks the first seed of the walk of every action only";
#else
  if (std::getenv("QKT_WALK_SEED")) GTEST_SKIP() << "QKT_WALK_SEED is set: QKT_WALK_VOLUME chooses the volume of those walks";
  // The volume, and whether its walk is that of the gearbox's updates (their files meet the volume most).
  static const std::pair<const char*, bool> kVolumes[] = {
      {"case-blind", true}, {"coarse-times", true}, {"no-locks", false}, {"two-machines", false}, {"full", false}};
  const size_t instance = static_cast<size_t>(std::find(std::begin(kCiSeeds), std::end(kCiSeeds), GetParam()) - std::begin(kCiSeeds));
  for (size_t k = instance; k < std::size(kVolumes); k += std::size(kCiSeeds)) {
    SCOPED_TRACE(kVolumes[k].first);
    ASSERT_NO_FATAL_FAILURE(UseVolume(kVolumes[k].first));
    if (IsSkipped()) return;
    if (kVolumes[k].second) Walks(GetParam() + 3999, 20, "paste,revise,promote,delete-line,logout,restart,rename,move");
    else Walks(GetParam(), 20);
  }
#endif
}

// Walks that once broke what must always hold, kept as they were drawn: their steps replayed
// from tests/walks/*.steps (each file says what it found), whatever the drawing draws since.
TEST_P(CadhostWalkTest, KeptWalksKeepWhatMustAlwaysHold) {
#ifdef QKT_WALK_SHORT
  GTEST_SKIP() << "the sanitizer build walks the first seed of the walk of every action only";
#else
  // Each instance replays its share of the kept walks (by turns), so that they spread over the
  // ctest entries of the walk, as the seeds' walks do.
  const size_t parts = std::size(kCiSeeds);
  const size_t part = static_cast<size_t>(std::find(std::begin(kCiSeeds), std::end(kCiSeeds), GetParam()) - std::begin(kCiSeeds));
  KeptWalks(QKT_WALKS_FOLDER, part, parts);
#endif
}

INSTANTIATE_TEST_SUITE_P(Seeds, CadhostWalkTest, ::testing::ValuesIn(kCiSeeds),
                         [](const ::testing::TestParamInfo<unsigned>& iInfo) { return "Seed" + std::to_string(iInfo.param); });

}  // namespace cadhost_walk_tests
}  // namespace
