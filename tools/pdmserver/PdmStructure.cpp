// The bill of material of the stateful PDM service: the instances of the part-to-part relations,
// their names, placements and quantities, as sub-part synchronizations and file-data updates
// change them.
#include <charconv>

#include "PdmStatefulImpl.h"

namespace pdmserver {

using namespace stateful;

namespace {

// The attribute of a part-to-part relation that counts the instances it holds.
const char* const kQuantity = "quantity";

// The number a text holds, blanks around it allowed; false when it holds anything else.
bool ReadNumber(const std::string& iText, double& oValue) {
  const size_t first = iText.find_first_not_of(' '), last = iText.find_last_not_of(' ');
  if (first == std::string::npos) return false;
  const char* end = iText.data() + last + 1;
  const auto [stop, ec] = std::from_chars(iText.data() + first, end, oValue);
  return ec == std::errc() && stop == end;
}

// The factor a "CatiaUnit" text puts on the translations of a placement: its number when it
// reads as one other than 0; 1 (millimetres) for no unit, an empty one or one that is no number.
double UnitFactor(const std::string* iUnit) {
  double factor = 0;
  return iUnit && ReadNumber(*iUnit, factor) && factor != 0 ? factor : 1.0;
}

std::string NumberText(double iValue) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, iValue);
  return ec == std::errc() ? std::string(text, end) : std::string("0");
}

// A relation of several instances holds one unit for the placements of all of them. Instances
// that come in another unit (the add-in writes placements in millimetres) bring the relation
// into theirs first: the translations it holds are rescaled to it and it takes that unit, so
// that every placement of the line is read in the line's one unit. Without a unit sent nothing
// changes. False (with the reason) for a translation held that is no number.
bool IntoUnitSent(const std::string& iRelation, PdmPairsSetter& ioInfo, const PdmPairs& iSent, std::string& oWhy) {
  const std::string* sent = Find(iSent, "CatiaUnit");
  if (!sent) return true;
  const double from = UnitFactor(ioInfo.Find("CatiaUnit")), to = UnitFactor(sent);
  if (from != to) {
    for (const char* name : {"CatiaMatrix41", "CatiaMatrix42", "CatiaMatrix43"}) {
      const std::string* held = ioInfo.Find(name);
      if (!held) continue;
      std::vector<std::string> items = SplitList(*held);
      for (std::string& item : items) {
        double value = 0;
        if (item.find_first_not_of(' ') == std::string::npos) continue;  // an instance without a placement
        if (!ReadNumber(item, value)) {
          oWhy = "the entry \"" + std::string(name) + "\" of the relation \"" + iRelation + "\" holds \"" + item +
                 "\", which is no number, and cannot be brought into the unit " + *sent;
          return false;
        }
        item = NumberText(value * from / to);
      }
      ioInfo.Set(name, JoinList(items));
    }
  }
  ioInfo.Set("CatiaUnit", *sent);
  return true;
}

}  // namespace

// The placement a relation element of the PDM update carries: a single-quantity relation
// takes its 16 matrix entries and its unit as they come; a multi-quantity relation takes, for
// each instance the request lists by matrix index, that instance's item of each matrix list,
// after the placements it holds are brought into the unit the request's are written in.
// False (with the reason) when the request does not fit the relation.
bool PdmStatefulService::Impl::PlacementUpdate(const PdmRelation& iRelation, xmlNode* iElement, PdmPairs& oInfo,
                                               std::string& oWhy) {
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
  if (!IntoUnitSent(iRelation.key, info, props, oWhy)) return false;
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

std::set<std::string> PdmStatefulService::Impl::InstanceNamesBelow(const std::string& iPart,
                                                                   const std::set<std::string>& iLeaving) const {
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
std::string PdmStatefulService::Impl::FreeName(const std::string& iWanted, const std::string& iPartNumber,
                                               std::set<std::string>& ioUsed,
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
bool PdmStatefulService::Impl::PerInstance(const std::string& iValue) {
  const size_t first = iValue.find_first_not_of(' ');
  return first != std::string::npos && iValue[first] == '{';
}

bool PdmStatefulService::Impl::IsIndex(const std::string& iText) {
  return !iText.empty() && iText.find_first_not_of("0123456789") == std::string::npos && std::atoll(iText.c_str()) > 0;
}

// A relation of several instances: its instance names, and its quantity the number of them.
bool PdmStatefulService::Impl::HoldsSeveral(const PdmRelation& iRelation) {
  return Find(iRelation.info, "CatiaInstanceNames") != nullptr;
}

void PdmStatefulService::Impl::CountInstances(PdmRelation& ioRelation) {
  const std::string* names = Find(ioRelation.info, "CatiaInstanceNames");
  Set(ioRelation.attrs, kQuantity, std::to_string(names ? SplitList(*names).size() : 1));
}

// Whether the lists of a request's new instances of a relation of several (the CATIA entries
// that hold one item per instance) each hold one item per instance named; false with the reason.
bool PdmStatefulService::Impl::InstanceListsFit(const PdmPairs& iValues, size_t iInstances, std::string& oWhy) {
  if (!Find(iValues, "CatiaInstanceNames")) {
    oWhy = "they name no instance (\"CatiaInstanceNames\")";
    return false;
  }
  for (const auto& [name, value] : iValues) {
    if (name.compare(0, 5, "Catia") != 0 || !PerInstance(value)) continue;
    const size_t items = SplitList(value).size();
    if (items == iInstances) continue;
    oWhy = "the entry \"" + name + "\" lists " + std::to_string(items) + (items == 1 ? " value" : " values") + " for " +
           std::to_string(iInstances) + (iInstances == 1 ? " instance" : " instances");
    return false;
  }
  return true;
}

// Takes instances out of a relation of several: each named by its matrix index where the
// request gives one, else by its name; every list of the relation loses their items. False
// (with the reason) for an instance the relation does not hold.
bool PdmStatefulService::Impl::RemoveInstances(PdmRelation& ioRelation, const std::vector<std::string>& iNames,
                                               const std::vector<std::string>& iIndices, std::set<std::string>& ioFreed,
                                               std::string& oWhy) {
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
bool PdmStatefulService::Impl::AddInstances(PdmRelation& ioRelation, const PdmPairs& iNew,
                                            const std::vector<std::string>& iNames, std::string& oWhy) {
  std::vector<std::string> names = SplitList(*Find(ioRelation.info, "CatiaInstanceNames"));
  const size_t had = names.size();
  const std::string* stored = Find(ioRelation.info, "CatiaMatrixIndices");
  std::vector<std::string> indices = stored ? SplitList(*stored) : std::vector<std::string>();
  const std::string* asked = Find(iNew, "CatiaMatrixIndices");
  const std::vector<std::string> wanted = asked ? SplitList(*asked) : std::vector<std::string>();
  long long highest = 0;
  for (const std::string& index : indices) highest = std::max(highest, std::atoll(index.c_str()));
  PdmPairsSetter info(ioRelation.info);
  if (!IntoUnitSent(ioRelation.key, info, iNew, oWhy)) return false;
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
bool PdmStatefulService::Impl::SynchronizeSubParts(Call& c) {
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
    // The add-in marks an instance of a relation of several with "multi", one the part has no
    // relation to yet perhaps with "newMulti": both join the same line.
    const std::string type = marker ? PdmAttr(marker, "relationType") : std::string();
    const bool multi = type == "multi" || type == "newMulti";
    PdmRelation r{std::string(), relationClass, partKey, childKey, {}, {}};
    PdmPairs answer;
    if (multi) {
      PdmPairs all;
      AllAttributes(child, all);
      std::vector<std::string> wanted, given;
      if (const std::string* names = Find(all, "CatiaInstanceNames")) wanted = SplitList(*names);
      if (!InstanceListsFit(all, wanted.size(), why))
        return c.Refuse("The instances of \"" + childKey + "\" cannot be added below \"" + partKey + "\": " + why + ".");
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
      // Or the one an earlier instance of this request made: the instances of one line come
      // one entry each, and they stay one line.
      bool joined = false;
      for (auto& [made, said] : added) {
        if (into || joined || made.right != childKey || !HoldsSeveral(made)) continue;
        if (!AddInstances(made, all, given, why)) return c.Refuse("The instance cannot be added: " + why + ".");
        std::vector<std::string> names = SplitList(*Find(said, "OrigCatiaInstanceNames"));
        names.insert(names.end(), wanted.begin(), wanted.end());
        Set(said, "OrigCatiaInstanceNames", JoinList(names));
        joined = true;
      }
      if (joined) continue;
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
    WriteRelation(rout, *r, c.dateForm, more);
    if (children2.insert(r->right).second)
      if (const PdmItem* child = S().Item(r->right)) WriteItem(out, *child, c.user, c.dateForm);
  }
  c.body += relations;
  c.changed = !leaving.empty() || !added.empty() || !changed.empty();
  return true;
}

}  // namespace pdmserver
