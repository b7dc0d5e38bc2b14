// Keys and numbers of the stateful PDM service: new keys and item numbers from the counters of
// the rules, and the rule that an item number is unique in its class and a file name among the
// file objects of a class.
#include "PdmStatefulImpl.h"

namespace pdmserver {

using namespace stateful;

// Whether a key is used by the state or by an item or relation a transaction created.
bool PdmStatefulService::Impl::Taken(const std::string& iKey) const {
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
std::string PdmStatefulService::Impl::NewItemKey(const std::string& iClass) {
  auto rule = data.rules.itemNumbers.find(iClass);
  for (;;) {
    std::string key = rule != data.rules.itemNumbers.end() ? rule->second.prefix + std::to_string(rule->second.next++)
                                                           : "ITEM-" + std::to_string(++serial);
    if (!Taken(key) && !HolderOf(iClass, N().partNumber, key)) return key;
  }
}

// The first revision of an item's line: the revisions of one item share its number.
std::string PdmStatefulService::Impl::FirstRevision(const std::string& iKey) const {
  std::string key = iKey;
  for (const PdmItem* p = data.state.Item(key); p && !p->supersedes.empty(); p = data.state.Item(key)) key = p->supersedes;
  return key;
}

// The item of the class that holds the value of the attribute, other than the item iSelf and
// the other revisions of its line; null when there is none.
const PdmItem* PdmStatefulService::Impl::HolderOf(const std::string& iClass, const std::string& iAttr,
                                                  const std::string& iValue, const std::string& iSelf) const {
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
// is unique in its class (but for drawings), and so is the file name among the file objects of
// a class. Empty
// when it can; iSelf is the item (of the state) that the values are to be given to. An item
// made together with others (the new items of one synchronization, iBeside) must also differ
// from each of them.
std::string PdmStatefulService::Impl::Clash(const PdmItem& iItem, const std::string& iSelf,
                                            const std::vector<PdmItem>* iBeside) const {
  // A drawing carries its model's number, which every drawing of the model shares: drawings are
  // told apart by their file names alone.
  const std::string* number = IsDrawing(iItem) ? nullptr : iItem.Attr(N().partNumber);
  if (const PdmItem* other = number ? HolderOf(iItem.cls, N().partNumber, *number, iSelf) : nullptr)
    return "The item number \"" + *number + "\" is taken in the class \"" + iItem.cls + "\" by \"" + other->key +
           "\": an item number is unique in its class.";
  const std::string* file = N().fileName.empty() ? nullptr : iItem.Attr(N().fileName);
  if (const PdmItem* other = file ? HolderOf(iItem.cls, N().fileName, *file, iSelf) : nullptr)
    return "The file name \"" + *file + "\" is taken in the class \"" + iItem.cls + "\" by \"" + other->key +
           "\": a file name is unique among the file objects of a class.";
  static const std::vector<PdmItem> kNone;
  for (const PdmItem& other : iBeside ? *iBeside : kNone) {
    if (other.cls != iItem.cls || (!iItem.key.empty() && other.key == iItem.key)) continue;
    const std::string* otherNumber = other.Attr(N().partNumber);
    if (number && !number->empty() && otherNumber && *otherNumber == *number)
      return "The item number \"" + *number + "\" is given twice in the class \"" + iItem.cls +
             "\" by one synchronization (\"" + other.key + "\" has it too): an item number is unique in its class.";
    const std::string* otherFile = N().fileName.empty() ? nullptr : other.Attr(N().fileName);
    if (file && !file->empty() && otherFile && *otherFile == *file)
      return "The file name \"" + *file + "\" is given twice in the class \"" + iItem.cls +
             "\" by one synchronization (\"" + other.key +
             "\" has it too): a file name is unique among the file objects of a class.";
  }
  return std::string();
}

// The same for a new item of the class with these values, before it is made.
std::string PdmStatefulService::Impl::ClashOfNew(const std::string& iClass, const PdmPairs& iValues,
                                                 const std::vector<PdmItem>* iBeside) const {
  PdmItem item;
  item.cls = iClass;
  for (const std::string* name : {&N().partNumber, &N().fileName})
    if (const std::string* value = Find(iValues, *name); value && !name->empty()) Set(item.attrs, *name, *value);
  return Clash(item, std::string(), iBeside);
}

std::string PdmStatefulService::Impl::NewRelationKey() {
  for (;;) {
    std::string key = "REL-" + std::to_string(++serial);
    if (!Taken(key)) return key;
  }
}

PdmItem PdmStatefulService::Impl::NewItem(const std::string& iClass, const PdmPairs& iValues,
                                          const std::string& iUser) {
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

// The next number of a class's item-number counter, which a create form shows in its number
// field: the counter new items take their keys from, so that each number is handed out once.
// The class is the in-argument named like the class attribute (the method's class without
// one); the answer's attribute is the out-argument the request asks for (the part-number
// attribute without one).
bool PdmStatefulService::Impl::NextItemNumber(Call& c, const std::string& iMethodClass) {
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

}  // namespace pdmserver
