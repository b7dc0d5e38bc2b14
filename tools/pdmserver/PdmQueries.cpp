// What the stateful PDM service answers about items and relations: their XML, queries, expands
// and the walks along PDM trees, metadata, execute and the methods of dynamicInvoke.
#include "PdmStatefulImpl.h"

#include <cctype>
#include <deque>
#include <unordered_set>

namespace pdmserver {

using namespace stateful;

// Whether a relation of the class joins the two items already.
bool PdmStatefulService::Impl::Related(const std::string& iClass, const std::string& iLeft, const std::string& iRight) {
  for (const std::string& rk : S().RelationsFrom(iLeft)) {
    const PdmRelation* r = S().Relation(rk);
    if (r && r->cls == iClass && r->right == iRight) return true;
  }
  return false;
}

void PdmStatefulService::Impl::WriteItem(PdmXmlOut& out, const PdmItem& iItem, const std::string& iUser,
                                        const std::string& iDateForm) const {
  const PdmNames& n = N();
  out.Open("o").A(n.key, iItem.key).A(n.cls, iItem.cls);
  const bool version = !n.version.empty() && !iItem.versions.empty();
  for (const auto& [name, value] : iItem.attrs)
    if (!version || name != n.version) AttributeOut(out, name, value, iDateForm);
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

void PdmStatefulService::Impl::WriteRelation(PdmXmlOut& out, const PdmRelation& iRelation, const std::string& iDateForm,
                                             const PdmPairs& iExtraInfo) const {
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
    if (name != n.leftClass && name != n.rightClass) AttributeOut(out, name, value, iDateForm);
  PdmPairs info = iRelation.info;
  Set(info, "QktKey", iRelation.key);
  for (const auto& [name, value] : iExtraInfo) Set(info, name, value);
  InfoList(out, info);
  out.Close("r");
}

void PdmStatefulService::Impl::InfoList(PdmXmlOut& out, const PdmPairs& iInfo) {
  out.Raw("<a name=\"QktInfo\" type=\"GenericNameValueList\">");
  for (const auto& [name, value] : iInfo) out.V(name, value);
  out.Close("a");
}

// The item of a request's object element: by the key attribute, or by "key" for a client
// that knows no schema (the file transceiver).
std::string PdmStatefulService::Impl::KeyOf(const xmlNode* iObject) const {
  PdmPairs attrs = AttributesOf(iObject);
  if (const std::string* key = Find(attrs, N().key)) return *key;
  if (const std::string* key = Find(attrs, "key")) return *key;
  return std::string();
}

// The items the request's object elements name; a refusal when one is unknown.
bool PdmStatefulService::Impl::Items(Call& c, std::vector<const PdmItem*>& oItems) {
  for (xmlNode* o : PdmChildren(c.fn, "o")) {
    const std::string key = KeyOf(o);
    const PdmItem* item = S().Item(key);
    if (!item) return c.Refuse("There is no item \"" + key + "\".");
    oItems.push_back(item);
  }
  return true;
}

void PdmStatefulService::Impl::Item(Call& c, const std::string& iKey) {
  if (const PdmItem* item = S().Item(iKey)) {
    PdmXmlOut out(c.body);
    WriteItem(out, *item, c.user, c.dateForm);
  }
}

bool PdmStatefulService::Impl::Query(Call& c) {
  xmlNode* o = PdmChild(c.fn, "o");
  if (!o) return c.Refuse("The query names no class.");
  const bool onlyCount = PdmAttr(o, "onlyCount") == "true" || c.function == "count";
  std::string cls;
  cls = AttributeOf(o, N().cls).value_or("");
  if (cls == "*") cls.clear();
  // A date is looked for as the session writes it: a whole one in the form stored, one with a
  // "*" in the session's form (the stored values are not in it, so no index serves it).
  PdmPairs filters, dateFilters;
  for (const auto& [name, value] : AttributesOf(PdmChild(o, "d"))) {
    if (value.empty() || value == "*") continue;
    PdmPairs filter{{name, value}};
    if (data.rules.dateAttributes.count(name) && value.find('*') != std::string::npos) {
      dateFilters.emplace_back(name, value);
      continue;
    }
    if (std::string why; !ReadDates(filter, c.dateForm, why)) return c.Refuse(why);
    filters.push_back(filter.front());
  }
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
    for (const auto& [name, pattern] : dateFilters) {
      const std::string* value = all ? item->Attr(name) : nullptr;
      all = value && PdmMatches(ShownValue(name, *value, c.dateForm), pattern);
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
void PdmStatefulService::Impl::Expand(Call& c, const std::string& iRoot, const std::string& iRelation, bool iAllLevels,
                                      bool iUsedIn) {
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
      WriteRelation(out, *r, c.dateForm);
      if (seen.insert(other->key).second) {
        WriteItem(out, *other, c.user, c.dateForm);
        if (iAllLevels) queue.push_back(other->key);
      }
    }
  }
}

bool PdmStatefulService::Impl::ExpandFunction(Call& c) {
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
class PdmStatefulService::Impl::ClassLists {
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
struct PdmStatefulService::Impl::TreeRelation {
  ClassLists relationClass;
  bool reverse = false;
  std::vector<xmlNode*> objects;
  ClassLists objectClasses;
};

std::vector<PdmStatefulService::Impl::TreeRelation>& PdmStatefulService::Impl::LevelOf(const xmlNode* iTreeLevel,
                                                                                       TreeLevels& ioLevels) {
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
void PdmStatefulService::Impl::WalkTree(Call& c, const std::string& iKey, const xmlNode* iTreeLevel,
                                        std::unordered_set<std::string>& ioSeen, TreeLevels& ioLevels, int iDepth) {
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
      WriteRelation(out, *r, c.dateForm);
      if (ioSeen.insert("o" + other->key).second) WriteItem(out, *other, c.user, c.dateForm);
      WalkTree(c, other->key, treeRelation.objects[static_cast<size_t>(object)], ioSeen, ioLevels, iDepth + 1);
    }
  }
}

bool PdmStatefulService::Impl::CustomExpand(Call& c) {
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
bool PdmStatefulService::Impl::FilteredModels(Call& c) {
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

bool PdmStatefulService::Impl::Execute(Call& c) {
  std::vector<const PdmItem*> items;
  if (!Items(c, items)) return false;
  for (const PdmItem* item : items) Item(c, item->key);
  c.hasReturn = true;
  c.returnText = data.rules.executeReturn;
  return true;
}

bool PdmStatefulService::Impl::MetaData(Call& c) {
  std::string relations;
  PdmXmlOut rout(relations);
  for (xmlNode* e : PdmChildren(c.fn)) {
    const std::string key = KeyOf(e);
    if (const PdmRelation* r = S().Relation(key)) WriteRelation(rout, *r, c.dateForm);
    else if (S().Item(key)) Item(c, key);
    else return c.Refuse("There is no item \"" + key + "\".");
  }
  c.body += relations;
  return true;
}

bool PdmStatefulService::Impl::Objects(Call& c) {
  std::vector<const PdmItem*> items;
  if (!Items(c, items)) return false;
  std::string relations;
  PdmXmlOut rout(relations);
  for (const PdmItem* item : items) {
    Item(c, item->key);
    if (c.function == "updateSubCmpRels")
      for (const std::string& rk : S().RelationsFrom(item->key)) WriteRelation(rout, *S().Relation(rk), c.dateForm);
  }
  c.body += relations;
  return true;
}

bool PdmStatefulService::Impl::DynamicInvoke(Call& c) {
  const std::string cls = PdmText(PdmChild(c.fn, "class_of_method"));
  const std::string method = PdmText(PdmChild(c.fn, "method_of_class"));
  auto found = data.rules.methods.find(cls + "/" + method);
  if (found == data.rules.methods.end() && method == "GetNextItemNumber") return NextItemNumber(c, cls);
  if (found == data.rules.methods.end()) return c.Refuse("There is no method \"" + method + "\" of \"" + cls + "\".");
  PdmXmlOut(c.body).Element("return", "OKAY").Open("output").Raw(found->second).Close("output");
  return true;
}

}  // namespace pdmserver
