/*
 * Loads a dataset folder into an in-memory state, keeps the state's search indexes in step with
 * its changes, and reads and checks password hashes of users. Loading has a fixed order: the rules
 * name the attributes by which items are read, relations need both their items, and file versions
 * need the item they belong to. Both loaders fill local objects and move them out at the end, so a
 * failed load leaves the caller's data alone. Items and relations are added, removed and given
 * attributes through methods that update the maps by class, value and relation end as well.
 */
#include "PdmDataset.h"

#include <sys/stat.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_set>
#include <fstream>
#include <sstream>

#include "PdmXml.h"

namespace pdmserver {

namespace fs = std::filesystem;

namespace {

// The lookups below return references, so a key or class without an entry needs an empty set that
// outlives the call.
const std::set<std::string> kNoKeys;

// The largest first number of a class's new items.
constexpr long long kMaxItemNumber = 999999999999999999;

// An empty file is no failure: it gives an empty text and true.
bool ReadWhole(const std::string& iPath, std::string& oText) {
  std::ifstream in(iPath, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  oText = text.str();
  return !in.bad();
}

std::string Where(const std::string& iFile, const xmlNode* iNode) {
  return iFile + ":" + std::to_string(PdmLine(iNode)) + ": ";
}

}  // namespace

bool PdmMatches(const std::string& iText, const std::string& iPattern) {
  // The pieces between the stars: the first must begin the text and the last end it; each one
  // between takes its first place after the one before (taking a later place never helps).
  // Each search goes on where the one before ended, and memmem's search is linear.
  const size_t firstStar = iPattern.find('*');
  if (firstStar == std::string::npos) return iText == iPattern;
  const size_t lastStar = iPattern.rfind('*');
  const size_t headLength = firstStar, tailLength = iPattern.size() - lastStar - 1;
  // The sum of the lengths is tested first, so that head and tail cannot share letters: "a*a" does
  // not match "a". It also keeps the subtraction in the tail's position from going below zero.
  if (headLength + tailLength > iText.size() || iText.compare(0, headLength, iPattern, 0, headLength) != 0 ||
      iText.compare(iText.size() - tailLength, tailLength, iPattern, lastStar + 1, tailLength) != 0)
    return false;
  const char* at = iText.data() + headLength;
  const char* const end = iText.data() + iText.size() - tailLength;
  // With a single star, begin is already past lastStar and the loop does not run. Otherwise begin
  // lies before lastStar, so find always has a star to meet.
  for (size_t begin = firstStar + 1; begin < lastStar;) {
    const size_t star = iPattern.find('*', begin);
    // Two stars in a row leave an empty piece, which fits anywhere and needs no search.
    if (star > begin) {
      const void* found = ::memmem(at, static_cast<size_t>(end - at), iPattern.data() + begin, star - begin);
      if (!found) return false;
      at = static_cast<const char*>(found) + (star - begin);
    }
    begin = star + 1;
  }
  return true;
}

// Replaces in place or appends, so names keep the order in which they first came. Each call
// searches the list from its start; SetPairs uses PdmPairsSetter to avoid that for many values.
void PdmSetPair(PdmPairs& ioPairs, const std::string& iName, const std::string& iValue) {
  for (auto& [name, value] : ioPairs)
    if (name == iName) {
      value = iValue;
      return;
    }
  ioPairs.emplace_back(iName, iValue);
}

// Each byte gives two digits, the high half first, so 10 becomes "0a". FromHex relies on the
// leading zero when it reads the text back.
std::string PdmHex(const void* iBytes, size_t iLength) {
  static const char digits[] = "0123456789abcdef";
  const unsigned char* bytes = static_cast<const unsigned char*>(iBytes);
  std::string text;
  text.reserve(2 * iLength);
  for (size_t i = 0; i < iLength; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

namespace {

void SetPairs(PdmPairs& ioPairs, const PdmPairs& iValues) {
  PdmPairsSetter setter(ioPairs);
  for (const auto& [name, value] : iValues) setter.Set(name, value);
}

// Reads the "a" children of an object or relation element of the dataset: the named ones
// into their fields, "QktInfo" (a list of "v") into the info, the rest into the attributes.
bool ReadAttributes(const std::string& iFile, xmlNode* iElement, const std::vector<std::pair<std::string, std::string*>>& iFields,
                    PdmPairs& oAttrs, PdmPairs& oInfo, std::string& oError) {
  // A name that comes twice in the element keeps its first place and takes its last value.
  PdmPairsSetter attrs(oAttrs), info(oInfo);
  for (xmlNode* a : PdmChildren(iElement)) {
    if (!PdmIs(a, "a") || !PdmHasAttr(a, "name")) {
      oError = Where(iFile, a) + "only \"a\" elements with a \"name\" belong here";
      return false;
    }
    const std::string name = PdmAttr(a, "name");
    if (name == "QktInfo") {
      for (xmlNode* v : PdmChildren(a)) {
        if (!PdmIs(v, "v") || !PdmHasAttr(v, "name")) {
          oError = Where(iFile, v) + "a \"QktInfo\" entry must be a \"v\" with a \"name\"";
          return false;
        }
        info.Set(PdmAttr(v, "name"), PdmText(v));
      }
      continue;
    }
    bool field = false;
    // A name that fits a field does not go into the attributes as well. The loop runs on after a
    // match, so two fields set to the same name by the rules both get the value.
    for (const auto& [fieldName, target] : iFields)
      if (name == fieldName) {
        *target = PdmText(a);
        field = true;
      }
    if (!field) attrs.Set(name, PdmText(a));
  }
  // A missing field and an empty one are told apart by nothing but this test, so the caller must
  // pass targets that are empty, or a missing one would go unnoticed.
  for (const auto& [fieldName, target] : iFields)
    if (target->empty()) {
      oError = Where(iFile, iElement) + "\"" + fieldName + "\" is missing or empty";
      return false;
    }
  return true;
}

bool LoadDocument(const std::string& iFolder, const char* iName, const char* iRoot, PdmXmlDoc& oDoc, std::string& oError) {
  const std::string path = iFolder + "/" + iName;
  std::string text;
  if (!ReadWhole(path, text)) {
    oError = path + ": cannot be read";
    return false;
  }
  oDoc = PdmParseXml(text, path, oError, true);
  if (!oDoc) return false;
  xmlNode* root = xmlDocGetRootElement(oDoc.get());
  if (!PdmIs(root, iRoot)) {
    oError = Where(path, root) + "the document element must be \"" + iRoot + "\"";
    return false;
  }
  return true;
}

bool ReadRules(const std::string& iFolder, PdmRules& oRules, std::string& oError) {
  PdmXmlDoc doc;
  if (!LoadDocument(iFolder, "rules.xml", "rules", doc, oError)) return false;
  const std::string file = iFolder + "/rules.xml";
  for (xmlNode* e : PdmChildren(xmlDocGetRootElement(doc.get()))) {
    // Fetches an attribute that the rule cannot do without. It sets the message itself, so the
    // callers only have to return false.
    auto need = [&](const char* iAttr, std::string& oValue) {
      oValue = PdmAttr(e, iAttr);
      if (oValue.empty()) oError = Where(file, e) + "\"" + reinterpret_cast<const char*>(e->name) + "\" needs \"" + iAttr + "\"";
      return !oValue.empty();
    };
    if (PdmIs(e, "names")) {
      PdmNames& n = oRules.names;
      // A name that the element leaves out keeps the value it already had in PdmNames, while one
      // that is given must not be empty.
      for (auto [attr, field] : std::vector<std::pair<const char*, std::string*>>{
               {"key", &n.key}, {"class", &n.cls}, {"relation", &n.relation}, {"relationship", &n.relationship},
               {"left", &n.left}, {"right", &n.right}, {"leftClass", &n.leftClass}, {"rightClass", &n.rightClass}, {"partNumber", &n.partNumber}, {"fileName", &n.fileName},
               {"revision", &n.revision}, {"state", &n.state}, {"version", &n.version},
               {"workingFolder", &n.workingFolder}})
        if (PdmHasAttr(e, attr) && !need(attr, *field)) return false;
    } else if (PdmIs(e, "lifecycle")) {
      for (xmlNode* s : PdmChildren(e)) {
        std::string name = PdmAttr(s, "name");
        if (!PdmIs(s, "state") || name.empty()) {
          oError = Where(file, s) + "a lifecycle holds \"state\" elements with a \"name\"";
          return false;
        }
        // The states keep the order of the file, and a second "lifecycle" element adds to the
        // first.
        oRules.lifecycle.push_back(name);
      }
    } else if (PdmIs(e, "itemNumber")) {
      std::string cls, next;
      if (!need("class", cls) || !need("next", next)) return false;
      PdmRules::ItemNumber number;
      number.prefix = PdmAttr(e, "prefix");
      // The number must fill the whole text: for "12a" the end stays at the "a" and the rule is
      // refused. A leading blank or plus sign is refused too, as from_chars skips neither.
      auto [end, ec] = std::from_chars(next.data(), next.data() + next.size(), number.next);
      // Counting up from the largest number taken never overflows in the life of a service.
      if (ec != std::errc() || end != next.data() + next.size() || number.next < 0 || number.next > kMaxItemNumber) {
        oError = Where(file, e) + "\"next\" must be a number from 0 to " + std::to_string(kMaxItemNumber);
        return false;
      }
      // A second rule for the same class replaces the first. The same holds for dialogs, methods
      // and context relations, while structure relations and date attributes gather in sets.
      oRules.itemNumbers[cls] = number;
    } else if (PdmIs(e, "structure")) {
      std::string relation;
      if (!need("relation", relation)) return false;
      oRules.structureRelations.insert(relation);
    } else if (PdmIs(e, "partFile")) {
      if (!need("relation", oRules.partFileRelation) || !need("fileClass", oRules.fileClass)) return false;
    } else if (PdmIs(e, "dialog")) {
      std::string cls;
      if (!need("class", cls)) return false;
      PdmPairs defaults, unused;
      // No fields are asked for, so all plain attributes become defaults. The entries of a
      // "QktInfo" go into a list that is dropped.
      if (!ReadAttributes(file, e, {}, defaults, unused, oError)) return false;
      oRules.dialogs[cls] = defaults;
    } else if (PdmIs(e, "method")) {
      std::string cls, name;
      if (!need("class", cls) || !need("name", name)) return false;
      std::string output;
      // The children are kept as text, joined in document order, since the parsed document ends
      // with this function.
      for (xmlNode* c : PdmChildren(e)) output += PdmDump(c);
      oRules.methods[cls + "/" + name] = output;
    } else if (PdmIs(e, "execute")) {
      oRules.executeReturn = PdmAttr(e, "return");
    } else if (PdmIs(e, "contextCreate")) {
      std::string cls, relation;
      if (!need("parentClass", cls) || !need("relation", relation)) return false;
      oRules.contextRelations[cls] = relation;
    } else if (PdmIs(e, "defaultPartClass")) {
      if (!need("class", oRules.defaultPartClass)) return false;
    } else if (PdmIs(e, "language")) {
      std::string name, date;
      if (!need("name", name) || !need("date", date)) return false;
      if (!PdmDateFormOk(date)) {
        oError = Where(file, e) + "the date form \"" + date + "\" of the language \"" + name +
                 "\" needs YYYY, MM and DD once each, between characters other than letters and digits";
        return false;
      }
      oRules.languages.emplace_back(name, date);
    } else if (PdmIs(e, "date")) {
      std::string attribute;
      if (!need("attribute", attribute)) return false;
      oRules.dateAttributes.insert(attribute);
    } else {
      oError = Where(file, e) + "unknown rule \"" + reinterpret_cast<const char*>(e->name) + "\"";
      return false;
    }
  }
  // After a successful read the lifecycle therefore has at least one state.
  if (oRules.lifecycle.empty()) oRules.lifecycle.push_back("In Work");
  return true;
}

// files/KEY/1 ... files/KEY/N of the dataset: the versions of each item's file.
bool ReadFiles(const std::string& iFolder, PdmState& ioState, std::string& oError) {
  const fs::path files = fs::path(iFolder) / "files";
  std::error_code ec;
  // The folder is optional: a dataset without it has items without file versions.
  if (!fs::exists(files, ec)) return true;
  for (const fs::directory_entry& entry : fs::directory_iterator(files, ec)) {
    const std::string key = entry.path().filename().string();
    // The pointer leads into the item in the state. It stays good through the loop because no item
    // is added or removed meanwhile.
    std::vector<PdmFileVersion>* versions = ioState.Versions(key);
    if (!versions) {
      oError = entry.path().string() + ": no item has the key \"" + key + "\"";
      return false;
    }
    // Sorted by number, because a folder is listed in no fixed order and as text "10" would come
    // before "2".
    std::map<long, std::string> numbered;
    for (const fs::directory_entry& version : fs::directory_iterator(entry.path(), ec)) {
      const std::string name = version.path().filename().string();
      long n = 0;
      auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), n);
      if (err != std::errc() || end != name.data() + name.size() || n < 1 || !version.is_regular_file()) {
        oError = version.path().string() + ": a file version is a file named by its number, from 1";
        return false;
      }
      numbered[n] = fs::absolute(version.path()).string();
    }
    long expected = 1;
    for (const auto& [n, path] : numbered) {
      // The comparison itself counts expected up, so the message takes one off again. With files 1
      // and 3, n is 3 while 2 is expected, expected becomes 3, and version 2 is named as missing.
      if (n != expected++) {
        oError = entry.path().string() + ": version " + std::to_string(expected - 1) + " is missing";
        return false;
      }
      // A fixed time per version number, in the form the add-in reads (the milliseconds tell
      // the versions apart).
      char stamp[32];
      // Version 7 ends in ".007". The remainder keeps the fraction at three digits, so the text
      // always has the same length and fits the buffer.
      std::snprintf(stamp, sizeof stamp, "2026-01-01T00:00:00.%03ld", n % 1000);
      versions->push_back(PdmFileVersion{path, stamp, std::string()});
    }
    // An item folder that cannot be opened sets ec and gives no versions. It must be looked at
    // here, since opening the next folder would overwrite it.
    if (ec) break;
  }
  if (ec) {
    oError = files.string() + ": " + ec.message();
    return false;
  }
  return true;
}

// Reads two digits a byte: "0aff" gives the bytes 10 and 255. Empty text, an odd length and a pair
// such as "4g" are refused; in the last case oBytes may already hold the bytes before it.
bool FromHex(const std::string& iText, std::string& oBytes) {
  if (iText.empty() || iText.size() % 2) return false;
  oBytes.clear();
  for (size_t i = 0; i < iText.size(); i += 2) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(iText.data() + i, iText.data() + i + 2, value, 16);
    if (ec != std::errc() || end != iText.data() + i + 2) return false;
    oBytes += static_cast<char>(value);
  }
  return true;
}

// PBKDF2 with HMAC-SHA-256, giving 32 raw bytes. An empty string means that the derivation failed,
// which cannot be mistaken for a hash.
std::string Derive(const std::string& iPassword, const std::string& iSalt, int iIterations) {
  unsigned char out[32];
  if (PKCS5_PBKDF2_HMAC(iPassword.data(), static_cast<int>(iPassword.size()),
                        reinterpret_cast<const unsigned char*>(iSalt.data()), static_cast<int>(iSalt.size()), iIterations,
                        EVP_sha256(), sizeof out, out) != 1)
    return std::string();
  // The length is passed along because the hash may hold zero bytes.
  return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

}  // namespace

PdmPairsSetter::PdmPairsSetter(PdmPairs& ioPairs) : m_pairs(ioPairs) {
  m_at.reserve(ioPairs.size());
  // When a name is already in the list twice, emplace keeps its first place, so this setter and
  // PdmSetPair change the same pair. Places rather than pointers are stored, since the vector may
  // move its pairs when it grows.
  for (size_t i = 0; i < ioPairs.size(); ++i) m_at.emplace(ioPairs[i].first, i);
}

void PdmPairsSetter::Set(const std::string& iName, const std::string& iValue) {
  // For a new name, the size before the append is the place the pair is about to get. For a known
  // one, emplace changes nothing and gives the stored place.
  auto [at, added] = m_at.emplace(iName, m_pairs.size());
  if (added) m_pairs.emplace_back(iName, iValue);
  else m_pairs[at->second].second = iValue;
}

// The pointer leads into the list, so a later Set that appends a pair may leave it dangling.
const std::string* PdmPairsSetter::Find(const std::string& iName) const {
  auto at = m_at.find(iName);
  return at == m_at.end() ? nullptr : &m_pairs[at->second].second;
}

const std::string* PdmItem::Attr(const std::string& iName) const {
  for (const auto& [name, value] : attrs)
    if (name == iName) return &value;
  return nullptr;
}

const PdmItem* PdmState::Item(const std::string& iKey) const {
  auto found = m_items.find(iKey);
  return found == m_items.end() ? nullptr : &found->second;
}

const PdmRelation* PdmState::Relation(const std::string& iKey) const {
  auto found = m_relations.find(iKey);
  return found == m_relations.end() ? nullptr : &found->second;
}

// This is the live set of the index, not a copy. Whoever removes relations while walking it must
// copy it first, as RemoveItem does.
const std::set<std::string>& PdmState::RelationsFrom(const std::string& iLeft) const {
  auto found = m_from.find(iLeft);
  return found == m_from.end() ? kNoKeys : found->second;
}

const std::set<std::string>& PdmState::RelationsTo(const std::string& iRight) const {
  auto found = m_to.find(iRight);
  return found == m_to.end() ? kNoKeys : found->second;
}

const std::set<std::string>& PdmState::KeysOfClass(const std::string& iClass) const {
  auto found = m_byClass.find(iClass);
  return found == m_byClass.end() ? kNoKeys : found->second;
}

std::vector<std::string> PdmState::Match(const std::string& iClass, const std::string& iAttr, const std::string& iPattern) const {
  std::vector<std::string> keys;
  auto searchClass = [&](const std::string& iCls) {
    auto byClass = m_byValue.find(iCls);
    if (byClass == m_byValue.end()) return;
    auto byAttr = byClass->second.find(iAttr);
    if (byAttr == byClass->second.end()) return;
    const std::map<std::string, std::set<std::string>>& values = byAttr->second;
    const size_t star = iPattern.find('*');
    // Without a star the pattern is an exact value and one lookup is enough.
    if (star == std::string::npos) {
      auto found = values.find(iPattern);
      if (found != values.end()) keys.insert(keys.end(), found->second.begin(), found->second.end());
      return;
    }
    const std::string prefix = iPattern.substr(0, star);
    // Values that begin alike lie together in the ordered map. For "AB*7" the walk starts at the
    // first value not below "AB" and ends at the first that does not begin with it. A pattern with
    // a leading star has an empty prefix and tries every value of the attribute.
    for (auto it = values.lower_bound(prefix); it != values.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
      if (PdmMatches(it->first, iPattern)) keys.insert(keys.end(), it->second.begin(), it->second.end());
  };
  if (!iClass.empty()) {
    searchClass(iClass);
  } else {
    // An empty class searches them all. The keys come out grouped by class and value, not sorted
    // as a whole.
    for (const auto& [cls, unused] : m_byClass) searchClass(cls);
  }
  return keys;
}

// Enters or takes out all that the indexes hold of one item: its key, its attributes and its
// class. For a removal the item must still have the values it was entered with, or old entries
// would stay behind.
void PdmState::Index(const PdmItem& iItem, bool iAdd) {
  auto& byAttr = m_byValue[iItem.cls];
  auto index = [&](const std::string& iName, const std::string& iValue) {
    auto& keys = byAttr[iName][iValue];
    if (iAdd) {
      keys.insert(iItem.key);
    } else {
      keys.erase(iItem.key);
      // Values that no item has any more are dropped, so Match does not walk over them. The
      // reference keys dies with the entry and is not used after this.
      if (keys.empty()) byAttr[iName].erase(iValue);
    }
  };
  // The key is a field of its own and not among the attributes, so it is entered separately. That
  // lets Match find an item by its key attribute too.
  index(m_names.key, iItem.key);
  for (const auto& [name, value] : iItem.attrs) index(name, value);
  if (iAdd) m_byClass[iItem.cls].insert(iItem.key);
  else m_byClass[iItem.cls].erase(iItem.key);
}

bool PdmState::AddItem(PdmItem iItem) {
  // Items and relations share one space of keys, so a key leads to one or the other and never to
  // both.
  if (m_items.count(iItem.key) || m_relations.count(iItem.key)) return false;
  // The key is copied because iItem is moved away in the next statement. For the same reason the
  // index is filled from the stored item.
  const std::string key = iItem.key;
  Index(m_items.emplace(key, std::move(iItem)).first->second, true);
  return true;
}

bool PdmState::AddRelation(PdmRelation iRelation) {
  if (m_items.count(iRelation.key) || m_relations.count(iRelation.key)) return false;
  // A relation joins two items of the state: none leads to an item that is not there.
  if (!m_items.count(iRelation.left) || !m_items.count(iRelation.right)) return false;
  // Both ends are entered while iRelation still has its fields, before it is moved into the map.
  m_from[iRelation.left].insert(iRelation.key);
  m_to[iRelation.right].insert(iRelation.key);
  const std::string key = iRelation.key;
  m_relations.emplace(key, std::move(iRelation));
  return true;
}

void PdmState::RemoveItem(const std::string& iKey) {
  auto found = m_items.find(iKey);
  if (found == m_items.end()) return;
  // The relations go first, so none is left with a missing end. Each set is copied, because
  // RemoveRelation erases from the one being walked. A relation of the item to itself is in both
  // sets, but has left the second by the time that one is copied.
  for (const std::set<std::string>* ends : {&RelationsFrom(iKey), &RelationsTo(iKey)})
    for (const std::string& relation : std::set<std::string>(*ends)) RemoveRelation(relation);
  m_from.erase(iKey);
  m_to.erase(iKey);
  // Index reads the class and values of the item, so it must run before the erase.
  Index(found->second, false);
  m_items.erase(found);
}

void PdmState::RemoveRelation(const std::string& iKey) {
  auto found = m_relations.find(iKey);
  if (found == m_relations.end()) return;
  // The relation knows which two sets hold its key, so they are cleared before it goes.
  m_from[found->second.left].erase(iKey);
  m_to[found->second.right].erase(iKey);
  m_relations.erase(found);
}

// Moves a single value of one attribute in or out of the index, where Index handles the whole
// item. The class entry is not touched.
void PdmState::IndexValue(const PdmItem& iItem, const std::string& iName, const std::string& iValue, bool iAdd) {
  // An attribute named like the key attribute whose value is the key shares the key's entry,
  // which stays.
  if (iName == m_names.key && iValue == iItem.key) return;
  auto& byValue = m_byValue[iItem.cls][iName];
  if (iAdd) {
    byValue[iValue].insert(iItem.key);
    return;
  }
  auto keys = byValue.find(iValue);
  if (keys == byValue.end()) return;
  keys->second.erase(iItem.key);
  if (keys->second.empty()) byValue.erase(keys);
}

void PdmState::SetAttr(const std::string& iKey, const std::string& iName, const std::string& iValue) {
  SetAttrs(iKey, PdmPairs{{iName, iValue}});
}

void PdmState::SetAttrs(const std::string& iKey, const PdmPairs& iValues) {
  auto found = m_items.find(iKey);
  // An unknown key is passed over without a sign, here and in the other setters, so a caller that
  // must know has to ask Item first.
  if (found == m_items.end()) return;
  PdmItem& item = found->second;
  std::unordered_map<std::string, size_t> at;
  at.reserve(item.attrs.size() + iValues.size());
  // The places are gathered once for the call, so that many values do not each search the list.
  // New names are added below, and a name that comes twice in iValues ends with its later value.
  for (size_t i = 0; i < item.attrs.size(); ++i) at.emplace(item.attrs[i].first, i);
  for (const auto& [name, value] : iValues) {
    auto [place, added] = at.emplace(name, item.attrs.size());
    if (added) {
      item.attrs.emplace_back(name, value);
    } else {
      std::string& old = item.attrs[place->second].second;
      if (old == value) continue;
      // The old value is what leads to its index entry, so the entry goes before the value is
      // overwritten. Otherwise Match would still find the item under it.
      IndexValue(item, name, old, false);
      old = value;
    }
    IndexValue(item, name, value, true);
  }
}

void PdmState::SetInfo(const std::string& iKey, const std::string& iName, const std::string& iValue) {
  auto found = m_items.find(iKey);
  // Info pairs are not in the search index, so unlike attributes they are set without touching it.
  if (found != m_items.end()) PdmSetPair(found->second.info, iName, iValue);
}

void PdmState::SetInfos(const std::string& iKey, const PdmPairs& iValues) {
  auto found = m_items.find(iKey);
  if (found != m_items.end()) SetPairs(found->second.info, iValues);
}

void PdmState::SetRelationInfo(const std::string& iKey, const std::string& iName, const std::string& iValue) {
  auto found = m_relations.find(iKey);
  if (found != m_relations.end()) PdmSetPair(found->second.info, iName, iValue);
}

void PdmState::SetRelationInfos(const std::string& iKey, const PdmPairs& iValues) {
  auto found = m_relations.find(iKey);
  if (found != m_relations.end()) SetPairs(found->second.info, iValues);
}

void PdmState::SetLock(const std::string& iKey, const std::string& iUser) {
  auto found = m_items.find(iKey);
  if (found != m_items.end()) found->second.lockedBy = iUser;
}

// Marks the older item only; the supersedes field of the newer one is left as it is.
void PdmState::SetSupersededBy(const std::string& iKey, const std::string& iNewer) {
  auto found = m_items.find(iKey);
  if (found != m_items.end()) found->second.supersededBy = iNewer;
}

// Null means that there is no such item, which ReadFiles uses to refuse a folder. The pointer must
// not be kept beyond the life of the item.
std::vector<PdmFileVersion>* PdmState::Versions(const std::string& iKey) {
  auto found = m_items.find(iKey);
  return found == m_items.end() ? nullptr : &found->second.versions;
}

void PdmState::SetDerived(const std::string& iKey, const std::string& iName, const PdmFileVersion& iFile) {
  auto found = m_items.find(iKey);
  if (found == m_items.end()) return;
  // One file for each name: a known name gets the new file in its old place.
  for (auto& [name, file] : found->second.derived)
    if (name == iName) {
      file = iFile;
      return;
    }
  found->second.derived.emplace_back(iName, iFile);
}

// Stops at the first item for which iVisit returns false. The walk is over the container itself,
// so iVisit must not add or remove items; SortedItems gives a fixed order.
void PdmState::ForEachItem(const std::function<bool(const PdmItem&)>& iVisit) const {
  for (const auto& [key, item] : m_items)
    if (!iVisit(item)) return;
}

std::vector<const PdmItem*> PdmState::SortedItems() const {
  std::vector<const PdmItem*> items;
  for (const auto& [key, item] : m_items) items.push_back(&item);
  // The pointers lead to the items in the state and are good only while these stay there.
  std::sort(items.begin(), items.end(), [](const PdmItem* a, const PdmItem* b) { return a->key < b->key; });
  return items;
}

std::vector<const PdmRelation*> PdmState::SortedRelations() const {
  std::vector<const PdmRelation*> relations;
  for (const auto& [key, relation] : m_relations) relations.push_back(&relation);
  std::sort(relations.begin(), relations.end(), [](const PdmRelation* a, const PdmRelation* b) { return a->key < b->key; });
  return relations;
}

bool PdmPlainName(const std::string& iName) {
  // A key is also the name of a folder under "files", so a separator or ".." would lead elsewhere.
  if (iName.empty() || iName == "." || iName == "..") return false;
  // As unsigned char, the bytes of UTF-8 letters are 0x80 and above and pass. As a signed char
  // they would be negative and fall under the test for control characters.
  for (unsigned char c : iName)
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
  return true;
}

bool PdmLoadDataset(const std::string& iFolder, PdmDataset& oDataset, std::string& oError) {
  PdmDataset dataset;
  if (!ReadRules(iFolder, dataset.rules, oError)) return false;
  const PdmNames& names = dataset.rules.names;
  // The state needs the names before the first item, because AddItem enters each key under the
  // configured name of the key attribute.
  dataset.state = PdmState(names);

  PdmXmlDoc session;
  if (!LoadDocument(iFolder, "session.xml", "o", session, oError)) return false;
  dataset.sessionObject = PdmDump(xmlDocGetRootElement(session.get()));

  PdmXmlDoc items;
  if (!LoadDocument(iFolder, "items.xml", "items", items, oError)) return false;
  const std::string itemsFile = iFolder + "/items.xml";
  for (xmlNode* o : PdmChildren(xmlDocGetRootElement(items.get()))) {
    PdmItem item;
    if (!PdmIs(o, "o")) {
      oError = Where(itemsFile, o) + "an item is an \"o\" element";
      return false;
    }
    if (!ReadAttributes(itemsFile, o, {{names.key, &item.key}, {names.cls, &item.cls}}, item.attrs, item.info, oError))
      return false;
    if (!PdmPlainName(item.key)) {
      oError = Where(itemsFile, o) + "the key \"" + item.key + "\" is not a plain name";
      return false;
    }
    // A lock of the dataset: the item is checked out to that user when the service starts.
    for (auto it = item.info.begin(); it != item.info.end(); ++it)
      if (it->first == "QktIsCheckedOutBy") {
        item.lockedBy = it->second;
        // The entry turns into a field and leaves the info. The loop must end here, as the erase
        // makes the iterator invalid.
        item.info.erase(it);
        break;
      }
    for (auto it = item.info.begin(); it != item.info.end(); ++it)
      if (it->first == "QktSupersedes") {
        item.supersedes = it->second;
        item.info.erase(it);
        break;
      }
    // AddItem gets a copy, so the key is still there for the message.
    if (!dataset.state.AddItem(item)) {
      oError = Where(itemsFile, o) + "the key \"" + item.key + "\" is used twice";
      return false;
    }
  }
  // A revision that another names in "QktSupersedes" is not the newest.
  for (const PdmItem* item : dataset.state.SortedItems())
    if (!item->supersedes.empty()) {
      // Done once all items are in, since an item may supersede one that stands further down in
      // the file.
      if (!dataset.state.Item(item->supersedes)) {
        oError = itemsFile + ": \"" + item->key + "\" supersedes the unknown \"" + item->supersedes + "\"";
        return false;
      }
      dataset.state.SetSupersededBy(item->supersedes, item->key);
    }
  // A chain of revisions ends: every walk along one (a revise looks for its first revision)
  // must come to an end. Each item is walked once.
  {
    std::unordered_map<std::string, int> walked;  // 1: on the chain in hand, 2: its chain ends
    for (const PdmItem* item : dataset.state.SortedItems()) {
      std::vector<std::string> chain;
      std::string key = item->key;
      // The walk ends at an item that supersedes none, at one already known to end, or at one of
      // its own chain. If A supersedes B and B supersedes A, the walk marks both with 1 and comes
      // back to A, which is the circle reported below.
      while (!key.empty() && walked[key] == 0) {
        walked[key] = 1;
        chain.push_back(key);
        // Item cannot give null here, as unknown names were refused in the loop before.
        key = dataset.state.Item(key)->supersedes;
      }
      if (!key.empty() && walked[key] == 1) {
        oError = itemsFile + ": the revisions of \"" + key + "\" supersede each other in a circle";
        return false;
      }
      for (const std::string& k : chain) walked[k] = 2;
    }
  }

  PdmXmlDoc relations;
  if (!LoadDocument(iFolder, "relations.xml", "relations", relations, oError)) return false;
  const std::string relationsFile = iFolder + "/relations.xml";
  for (xmlNode* r : PdmChildren(xmlDocGetRootElement(relations.get()))) {
    PdmRelation relation;
    if (!PdmIs(r, "r")) {
      oError = Where(relationsFile, r) + "a relation is an \"r\" element";
      return false;
    }
    std::string classCopy;
    std::vector<std::pair<std::string, std::string*>> fields{
        {names.key, &relation.key}, {names.relation, &relation.cls}, {names.left, &relation.left}, {names.right, &relation.right}};
    if (!ReadAttributes(relationsFile, r, fields, relation.attrs, relation.info, oError)) return false;
    // AddRelation answers false both for an unknown end and for a used key. With the ends tested
    // here, a false from it can only mean the key, which an item may also have taken.
    if (!dataset.state.Item(relation.left) || !dataset.state.Item(relation.right)) {
      oError = Where(relationsFile, r) + "the relation \"" + relation.key + "\" joins an unknown item";
      return false;
    }
    if (!dataset.state.AddRelation(relation)) {
      oError = Where(relationsFile, r) + "the key \"" + relation.key + "\" is used twice";
      return false;
    }
  }
  if (!ReadFiles(iFolder, dataset.state, oError)) return false;
  oDataset = std::move(dataset);
  return true;
}

bool PdmLoadUsers(const std::string& iPath, std::vector<PdmUser>& oUsers, std::string& oError) {
  struct stat st;
  if (::stat(iPath.c_str(), &st) != 0) {
    oError = iPath + ": cannot be read";
    return false;
  }
  if (st.st_mode & (S_IRGRP | S_IROTH)) {
    oError = iPath + ": readable by group or others; it must be readable by its owner only (chmod 600)";
    return false;
  }
  // Whoever may write the file may add a user of their own.
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    oError = iPath + ": writable by group or others; it must be writable by its owner only (chmod 600)";
    return false;
  }
  std::ifstream in(iPath);
  if (!in) {
    oError = iPath + ": cannot be read";
    return false;
  }
  std::vector<PdmUser> users;
  std::unordered_set<std::string> names;
  std::string line;
  // Blank lines and comments are counted too, so the number in a message is the line of the file.
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = iPath + ":" + std::to_string(number) + ": ";
    std::istringstream words(line);
    std::string name, scheme, iterations, salt, hash, more;
    if (!(words >> name) || name[0] == '#') continue;
    // Exactly five words are wanted; more is there to catch a sixth.
    if (!(words >> scheme >> iterations >> salt >> hash) || (words >> more)) {
      oError = where + "a user line is NAME pbkdf2-sha256 ITERATIONS SALT HASH";
      return false;
    }
    if (!PdmUserNameOk(name)) {
      oError = where + "the user name holds a character that cannot be part of a name (a control character, or one "
                       "XML cannot hold, or bytes that are not UTF-8)";
      return false;
    }
    PdmUser user;
    user.name = name;
    auto [end, ec] = std::from_chars(iterations.data(), iterations.data() + iterations.size(), user.iterations);
    // The hash must have the 32 bytes that Derive gives, or no password could ever fit it.
    if (scheme != "pbkdf2-sha256" || ec != std::errc() || end != iterations.data() + iterations.size() ||
        user.iterations < 1 || !FromHex(salt, user.salt) || !FromHex(hash, user.hash) || user.hash.size() != 32) {
      oError = where + "the hash of \"" + name + "\" is not a pbkdf2-sha256 hash with its salt";
      return false;
    }
    // Every login pays the count of its user, a login of an unknown user that of the first.
    if (user.iterations > kPdmMaxHashIterations) {
      oError = where + "the hash of \"" + name + "\" takes " + iterations + " iterations, more than the " +
               std::to_string(kPdmMaxHashIterations) + " a login may cost";
      return false;
    }
    if (!names.insert(name).second) {
      oError = where + "the user \"" + name + "\" is named twice";
      return false;
    }
    users.push_back(user);
  }
  oUsers = std::move(users);
  return true;
}

// Makes a line in the form that PdmLoadUsers reads, with a fresh salt of 16 bytes. The result is
// empty when the random bytes or the derivation fail, or when the count is not positive. The name
// and the upper limit of the count are for the caller to test, since the loader refuses a line
// that breaks either rule.
std::string PdmUserLine(const std::string& iName, const std::string& iPassword, int iIterations) {
  unsigned char salt[16];
  if (RAND_bytes(salt, sizeof salt) != 1) return std::string();
  const std::string saltBytes(reinterpret_cast<const char*>(salt), sizeof salt);
  const std::string hash = iIterations > 0 ? Derive(iPassword, saltBytes, iIterations) : std::string();
  if (hash.empty()) return std::string();
  return iName + " pbkdf2-sha256 " + std::to_string(iIterations) + " " + PdmHex(saltBytes.data(), saltBytes.size()) + " " + PdmHex(hash.data(), hash.size());
}

bool PdmUserNameOk(const std::string& iName) {
  if (iName.empty() || !PdmXmlCanHold(iName)) return false;
  // A blank is refused along with the control characters, because it would split the name into two
  // words of the user line.
  for (unsigned char c : iName)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

bool PdmPasswordFits(const PdmUser& iUser, const std::string& iPassword) {
  const std::string hash = Derive(iPassword, iUser.salt, iUser.iterations);
  // CRYPTO_memcmp takes a time that depends on the length and not on where the bytes differ. The
  // sizes are compared first to keep it within both strings, and that also makes a failed, empty
  // derivation a mismatch with a loaded hash.
  return hash.size() == iUser.hash.size() && CRYPTO_memcmp(hash.data(), iUser.hash.data(), hash.size()) == 0;
}

}  // namespace pdmserver
