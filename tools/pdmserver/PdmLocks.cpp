// Locks of the stateful PDM service: a user's check-out holds an item (and the CATIA file objects
// of a part) against the changes of other users until the check-in.
#include "PdmStatefulImpl.h"

namespace pdmserver {

using namespace stateful;

bool PdmStatefulService::Impl::NotLockedByOther(Call& c, const PdmItem& iItem) {
  if (!iItem.lockedBy.empty() && iItem.lockedBy != c.user)
    return c.Refuse("\"" + iItem.key + "\" is checked out by " + iItem.lockedBy + ".");
  return true;
}

bool PdmStatefulService::Impl::Holder(Call& c, const PdmItem& iItem) {
  if (iItem.lockedBy != c.user)
    return c.Refuse(iItem.lockedBy.empty() ? "\"" + iItem.key + "\" is not checked out."
                                           : "\"" + iItem.key + "\" is checked out by " + iItem.lockedBy + ".");
  return true;
}

// The CATIA file objects of a part (through the part-to-file relation): a part's lock
// covers them, so that the user who checked the part out may also write its documents.
std::vector<const PdmItem*> PdmStatefulService::Impl::FilesOf(const PdmItem& iPart) const {
  std::vector<const PdmItem*> files;
  if (data.rules.partFileRelation.empty()) return files;
  for (const std::string& rk : data.state.RelationsFrom(iPart.key)) {
    const PdmRelation* r = data.state.Relation(rk);
    if (r->cls != data.rules.partFileRelation) continue;
    if (const PdmItem* file = data.state.Item(r->right)) files.push_back(file);
  }
  return files;
}

bool PdmStatefulService::Impl::CheckOut(Call& c) {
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

bool PdmStatefulService::Impl::CheckIn(Call& c) {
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

}  // namespace pdmserver
