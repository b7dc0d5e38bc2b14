// The data of the stateful PDM service: items, relations, file versions and locks, with the
// indexes every lookup goes through (by key, by class and attribute value, by relation end),
// the rules of a dataset and the users that may log in. PdmLoadDataset reads a dataset folder,
// PdmLoadUsers a users file; both refuse a bad file with its name, line and reason.
#ifndef PdmDataset_h
#define PdmDataset_h

#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pdmserver {

using PdmPairs = std::vector<std::pair<std::string, std::string>>;

// Sets values of a list of pairs by name, each in constant time: the names the list holds are
// indexed once when the setter is made (the first of equal names counts, as in a search from the
// front). A name not there yet is added at the end. While the setter lives, only it changes the
// list.
class PdmPairsSetter {
 public:
  explicit PdmPairsSetter(PdmPairs& ioPairs);
  void Set(const std::string& iName, const std::string& iValue);
  // The value of a name; null when the list does not hold it.
  const std::string* Find(const std::string& iName) const;

 private:
  PdmPairs& m_pairs;
  std::unordered_map<std::string, size_t> m_at;
};

// Sets the value of a name in a list of pairs (the first of equal names), or adds the name at the
// end: one change, where a PdmPairsSetter would index the whole list first.
void PdmSetPair(PdmPairs& ioPairs, const std::string& iName, const std::string& iValue);

// Lower-case hex text of bytes.
std::string PdmHex(const void* iBytes, size_t iLength);

// The attribute names the service reads and writes; those of the client's schema.
struct PdmNames {
  std::string key = "id";
  std::string cls = "itemtype";
  std::string relation = "relationtype";
  std::string relationship = "relationship";
  std::string left = "source_relationship";
  std::string right = "related_relationship";
  // The attributes of a relation that carry the classes of its left and its right item.
  std::string leftClass = "source_itemtype";
  std::string rightClass = "related_itemtype";
  std::string partNumber = "item_number";
  std::string fileName = "native_file";
  std::string revision = "revision";
  std::string state = "state";
  std::string version;  // when set: a file item's number of versions is answered as this attribute
  std::string workingFolder = "working_directory";  // the session setting that names a working folder
};

struct PdmFileVersion {
  std::string path;        // where its bytes are
  std::string lastUpdate;  // "QktLastUpdate": new at every upload
  std::string savedBy;     // "QktLastUpdateBy": the user whose upload made it (none for the dataset's)
};

struct PdmItem {
  std::string key, cls;
  PdmPairs attrs;  // the other attributes, in order
  PdmPairs info;   // fixed "QktInfo" entries of the dataset (CATIA texts and the like)
  std::string lockedBy;
  std::vector<PdmFileVersion> versions;
  // Files made from the item's own file (a drawing's CGM and PDF exports), by their file names:
  // an upload of one replaces the one of the same name and leaves the versions alone.
  std::vector<std::pair<std::string, PdmFileVersion>> derived;
  std::string supersedes;    // key of the revision this one replaced
  std::string supersededBy;  // set when a newer revision exists: queries skip it

  const std::string* Attr(const std::string& iName) const;
};

struct PdmRelation {
  std::string key, cls, left, right;
  PdmPairs attrs;
  PdmPairs info;  // instance names, placements
};

struct PdmRules {
  PdmNames names;
  std::vector<std::string> lifecycle;  // states in promotion order; the first is a new item's
  struct ItemNumber {
    std::string prefix;
    long long next = 1;
  };
  std::map<std::string, ItemNumber> itemNumbers;  // by class
  std::set<std::string> structureRelations;        // part-to-part relation classes
  std::string partFileRelation, fileClass;         // part to its CATIA file object
  std::map<std::string, PdmPairs> dialogs;         // classes that ask for a dialog, defaults
  std::map<std::string, std::string> methods;      // "class/method" -> compact output XML
  std::string executeReturn = "OK";
  std::map<std::string, std::string> contextRelations;  // parent class -> relation class
  std::string defaultPartClass = "Part";
  // The languages the PDM has, in the dataset's order: each name with the form its users write a
  // date in (see PdmReadDate).
  std::vector<std::pair<std::string, std::string>> languages;
  std::set<std::string> dateAttributes;  // the attributes that hold a date, stored as YYYY-MM-DD
};

// Items and relations with their indexes. Every change goes through the members below, which
// keep the indexes right; nothing walks all items or relations.
class PdmState {
 public:
  explicit PdmState(const PdmNames& iNames) : m_names(iNames) {}

  const PdmItem* Item(const std::string& iKey) const;
  const PdmRelation* Relation(const std::string& iKey) const;
  size_t ItemCount() const { return m_items.size(); }
  size_t RelationCount() const { return m_relations.size(); }

  // Keys of the relations with this left (right) end, in key order.
  const std::set<std::string>& RelationsFrom(const std::string& iLeft) const;
  const std::set<std::string>& RelationsTo(const std::string& iRight) const;
  // Keys of the items of a class (every class when empty) whose attribute matches a pattern
  // ("*" any text; no "*": the exact text). The search runs over the ordered index of that
  // class and attribute, from the text before the first "*".
  std::vector<std::string> Match(const std::string& iClass, const std::string& iAttr, const std::string& iPattern) const;
  const std::set<std::string>& KeysOfClass(const std::string& iClass) const;
  const std::map<std::string, std::set<std::string>>& Classes() const { return m_byClass; }

  bool AddItem(PdmItem iItem);  // false when the key is taken
  bool AddRelation(PdmRelation iRelation);  // false when the key is taken or an end is no item
  void RemoveItem(const std::string& iKey);  // with the relations at its ends
  void RemoveRelation(const std::string& iKey);
  void SetAttr(const std::string& iKey, const std::string& iName, const std::string& iValue);
  void SetInfo(const std::string& iKey, const std::string& iName, const std::string& iValue);
  void SetRelationInfo(const std::string& iKey, const std::string& iName, const std::string& iValue);
  // The same for many names at once, in the order given (a later value of a name wins): the
  // cost grows with the item's (relation's) pairs plus the values given, and only the index
  // entries of the values that change are touched.
  void SetAttrs(const std::string& iKey, const PdmPairs& iValues);
  void SetInfos(const std::string& iKey, const PdmPairs& iValues);
  void SetRelationInfos(const std::string& iKey, const PdmPairs& iValues);
  void SetLock(const std::string& iKey, const std::string& iUser);
  void SetSupersededBy(const std::string& iKey, const std::string& iNewer);
  std::vector<PdmFileVersion>* Versions(const std::string& iKey);
  // Keeps a derived file of the item under its name (in place of one of the same name).
  void SetDerived(const std::string& iKey, const std::string& iName, const PdmFileVersion& iFile);

  // Calls iVisit for the items, in no order, while it returns true.
  void ForEachItem(const std::function<bool(const PdmItem&)>& iVisit) const;
  // Every item and relation, in key order: for saving the state only.
  std::vector<const PdmItem*> SortedItems() const;
  std::vector<const PdmRelation*> SortedRelations() const;

 private:
  void Index(const PdmItem& iItem, bool iAdd);
  // One attribute value of an item in or out of the index by value.
  void IndexValue(const PdmItem& iItem, const std::string& iName, const std::string& iValue, bool iAdd);
  PdmNames m_names;
  std::unordered_map<std::string, PdmItem> m_items;
  std::unordered_map<std::string, PdmRelation> m_relations;
  std::unordered_map<std::string, std::set<std::string>> m_from, m_to;
  std::map<std::string, std::set<std::string>> m_byClass;
  // class -> attribute -> value -> keys
  std::unordered_map<std::string, std::unordered_map<std::string, std::map<std::string, std::set<std::string>>>> m_byValue;
};

struct PdmDataset {
  PdmRules rules;
  PdmState state{PdmNames()};
  std::string sessionObject;  // the session information's "o" element, compact XML
};

// Reads a dataset folder: session.xml, items.xml, relations.xml, rules.xml and files/KEY/N.
bool PdmLoadDataset(const std::string& iFolder, PdmDataset& oDataset, std::string& oError);

struct PdmUser {
  std::string name;
  int iterations = 0;
  std::string salt;  // bytes
  std::string hash;  // bytes
};

// Reads a users file: one user a line, "NAME pbkdf2-sha256 ITERATIONS SALT HASH" (salt and
// hash in hex); "#" starts a comment line. A file that group or others may read or write is
// refused.
bool PdmLoadUsers(const std::string& iPath, std::vector<PdmUser>& oUsers, std::string& oError);
// The users-file line for a user and the password as the client sends it, with a new salt.
constexpr int kPdmHashIterations = 100000;
// The most iterations a users file may give a hash.
constexpr int kPdmMaxHashIterations = 1000000;
std::string PdmUserLine(const std::string& iName, const std::string& iPassword, int iIterations = kPdmHashIterations);
// Whether a text can name a user: no space, no control character, every character one XML can
// hold (the service writes user names into its state, and reads them back at its next start).
bool PdmUserNameOk(const std::string& iName);
// Whether the password fits the user's salted hash (compared in constant time).
bool PdmPasswordFits(const PdmUser& iUser, const std::string& iPassword);

// Whether a text matches a pattern in which "*" stands for any text.
bool PdmMatches(const std::string& iText, const std::string& iPattern);

// A plain file or folder name: not empty, no separator, not "." or "..", no control character.
bool PdmPlainName(const std::string& iName);

// Dates. A date form is a text in which "YYYY", "MM" and "DD" stand once each for the year, the
// month and the day (with as many digits), between other characters that stand as they are
// ("DD.MM.YYYY"); a date is stored in the form YYYY-MM-DD.
extern const char* const kPdmStoredDateForm;
bool PdmDateFormOk(const std::string& iForm);
// The stored form of a date written in a form; false when the text is no date of that form (or
// no day of the calendar: 2027-02-30).
bool PdmReadDate(const std::string& iText, const std::string& iForm, std::string& oStored);
// A stored date written in a form; a value that is no stored date stands as it is.
std::string PdmWriteDate(const std::string& iStored, const std::string& iForm);

}  // namespace pdmserver

#endif
