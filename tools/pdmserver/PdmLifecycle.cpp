// The lifecycle of the stateful PDM service's items: promotes along the lifecycle's states and
// revisions that stand beside the ones they replace.
#include "PdmStatefulImpl.h"

namespace pdmserver {

using namespace stateful;

// The state a promote takes the item to; empty when its state is the lifecycle's last one or
// none of it.
std::string PdmStatefulService::Impl::NextState(const PdmItem& iItem) const {
  const std::vector<std::string>& states = data.rules.lifecycle;
  const std::string* state = iItem.Attr(N().state);
  size_t at = 0;
  while (at < states.size() && (!state || states[at] != *state)) ++at;
  return at + 1 < states.size() ? states[at + 1] : std::string();
}

bool PdmStatefulService::Impl::Promote(Call& c) {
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

std::string PdmStatefulService::Impl::NextRevision(const std::string& iRevision) {
  if (iRevision.size() == 1 && iRevision[0] >= 'A' && iRevision[0] < 'Z') return std::string(1, char(iRevision[0] + 1));
  return iRevision.empty() ? "B" : iRevision + "+";
}

// The next revision of an item as a new item: the old one's attributes and fixed entries with
// the next revision, the first state of the lifecycle, no file, checked out to the user who
// made it (who then gives it its file).
PdmItem PdmStatefulService::Impl::NextRevisionOf(const PdmItem& iOld, const std::string& iUser) {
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

// A new revision is an item of its own beside the old one, which keeps its items, relations
// and files: the old revision's relations are copied to it, its own CATIA file objects (through
// the part-to-file relation) are revised with it, each with a copy of the old one's newest
// file. An item revised alone gets no file (the client copies the old revision's file to it).
// The answer holds the new revision only.
bool PdmStatefulService::Impl::Revise(Call& c) {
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
      const std::string path = CopyIntoStore(c, file->versions.back().path, file->key);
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

}  // namespace pdmserver
