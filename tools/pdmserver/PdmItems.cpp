// Changes of single items and relations in the stateful PDM service: creates, updates, deletes
// and the file data of the PDM update.
#include "PdmStatefulImpl.h"

namespace pdmserver {

using namespace stateful;

bool PdmStatefulService::Impl::CreateItem(Call& c) {
  xmlNode* o = PdmChild(c.fn, "o");
  const std::optional<std::string> cls = AttributeOf(o, N().cls);
  if (!cls || cls->empty()) return c.Refuse("The request names no class.");
  PdmPairs values = AttributesOf(PdmChild(o, "d"));
  if (std::string why; !ReadDates(values, c.dateForm, why)) return c.Refuse(why);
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
  if (c.function == "uploadAndRegister" && !c.request->data->lost.empty())
    return c.Refuse("The uploaded file could not be stored: " + c.request->data->lost + ".");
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
    WriteRelation(rout, r, c.dateForm);
  }
  if (c.function == "uploadAndRegister") {
    const std::string path = Keep(c, *c.request->data, key);
    if (!path.empty()) S().Versions(key)->push_back(PdmFileVersion{path, NextVersionTime(lastStamp), c.user});
  }
  Item(c, key);
  c.body += relations;
  c.changed = true;
  return true;
}

bool PdmStatefulService::Impl::UpdateItem(Call& c) {
  xmlNode* e = PdmChild(c.fn, "o");
  const bool relation = !e;
  if (!e) e = PdmChild(c.fn, "r");
  const std::string key = e ? KeyOf(e) : std::string();
  PdmPairs values = AttributesOf(PdmChild(e, "d"));
  if (std::string why; !ReadDates(values, c.dateForm, why)) return c.Refuse(why);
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
    WriteRelation(out, changed, c.dateForm);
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

bool PdmStatefulService::Impl::CreateRelation(Call& c) {
  xmlNode* o = PdmChild(c.fn, "o");
  PdmPairs attrs = AttributesOf(o);
  if (std::string why; !ReadDates(attrs, c.dateForm, why)) return c.Refuse(why);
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
  WriteRelation(out, r, c.dateForm);
  c.changed = true;
  return true;
}

bool PdmStatefulService::Impl::Delete(Call& c) {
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
  for (const std::string& key : items) {
    if (const PdmItem* item = S().Item(key)) DropFilesOf(c, *item);  // a key the request names twice goes once
    S().RemoveItem(key);
  }
  PdmXmlOut out(c.body);
  for (const std::string& key : goneItems) out.Element("objectToDelete", key);
  for (const std::string& key : goneRelations) out.Element("relationToDelete", key);
  c.Message("INFORMATION", std::to_string(items.size() + relations.size()) + " deleted.");
  c.changed = true;
  return true;
}

bool PdmStatefulService::Impl::UpdateFileData(Call& c) {
  std::vector<std::pair<std::string, PdmPairs>> updates, placements;
  std::vector<std::pair<std::string, std::string>> drawn;  // new document-to-drawing relations
  std::set<std::string> undrawn;  // relations of a drawing to another revision of a document it shows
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
    const std::vector<std::string> shown = SplitBar(*targets);
    // The drawing shows one revision of each document it names: its relations to the other
    // revisions of those documents (the revision it showed before) go.
    for (const std::string& target : shown) {
      const PdmItem* document = target.empty() ? nullptr : S().Item(target);
      if (!document) continue;
      std::set<std::string> revisions;
      for (const PdmItem* r = S().Item(document->supersedes); r && revisions.insert(r->key).second; r = S().Item(r->supersedes)) {}
      for (const PdmItem* r = S().Item(document->supersededBy); r && revisions.insert(r->key).second; r = S().Item(r->supersededBy)) {}
      for (const std::string& rk : S().RelationsTo(key)) {
        const PdmRelation* r = S().Relation(rk);
        if (r->cls != relation || !revisions.count(r->left) ||
            std::find(shown.begin(), shown.end(), r->left) != shown.end() || undrawn.count(rk))
          continue;
        if (!NotLockedByOther(c, *item)) return false;
        undrawn.insert(rk);
      }
    }
    for (const std::string& target : shown) {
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
    WriteRelation(rout, *S().Relation(key), c.dateForm);
  }
  for (const std::string& rk : undrawn) S().RemoveRelation(rk);
  for (const auto& [document, drawing] : drawn) {
    PdmRelation r{NewRelationKey(), relation, document, drawing, {}, {}};
    S().AddRelation(r);
    WriteRelation(rout, r, c.dateForm);
  }
  c.body += relations;
  c.changed = !changed.empty() || !placements.empty() || !drawn.empty() || !undrawn.empty();
  return true;
}

}  // namespace pdmserver
