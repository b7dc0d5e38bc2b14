// The file store of the stateful PDM service: the file versions that uploads and revisions put
// into it, downloads of the newest one, and the files the requests leave unnamed taken out again.
#include "PdmStatefulImpl.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace pdmserver {

using namespace stateful;

namespace stateful {

// The time of a new file version as the add-in reads it, "YYYY-MM-DDTHH:MM:SS.mmm" (UTC), later
// than ioLast (the one handed out before, in milliseconds): two versions never share one.
std::string NextVersionTime(long long& ioLast) {
  long long now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  if (now <= ioLast) now = ioLast + 1;
  ioLast = now;
  const std::time_t t = static_cast<std::time_t>(now / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
  char millis[8];
  std::snprintf(millis, sizeof millis, ".%03lld", now % 1000);
  return std::string(text) + millis;
}

// Writes a file safely: a temporary file in the same folder, flushed to disk, renamed over
// the target. A crash leaves the former file or the new one, never a part of one. A failure
// leaves the former file and says why in oWhy (when given).
bool WriteSafely(const std::string& iPath, const std::string& iText, std::string* oWhy) {
  const std::string temp = iPath + ".tmp";
  int error = 0;
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (oWhy) *oWhy = temp + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < iText.size()) {
    ssize_t n = ::write(fd, iText.data() + done, iText.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  const bool written = !error && done == iText.size();
  std::string where = temp;
  if (written && ::rename(temp.c_str(), iPath.c_str()) != 0) {
    error = errno;
    where = iPath;
  }
  if (written && !error && !SyncFolder(fs::path(iPath).parent_path().string())) {
    error = errno;
    where = fs::path(iPath).parent_path().string();
  }
  if (!written || error) {
    ::unlink(temp.c_str());
    if (oWhy) *oWhy = where + ": " + std::strerror(error ? error : EIO);
    return false;
  }
  return true;
}

bool SyncFolder(const std::string& iFolder) {
  const int fd = ::open(iFolder.empty() ? "." : iFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  errno = error;
  return synced;
}

void MoveOutUnnamed(const std::string& iStateFile, const std::string& iStore) {
  std::ifstream in(iStateFile, std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  if (!in || in.bad()) return;
  std::string error;
  PdmXmlDoc doc = PdmParseXml(read.str(), iStateFile, error);
  if (!doc) return;
  // The state names a stored file by its path, FOLDER/files/ITEM/N: the store's own files are
  // told by their last two names, wherever the state folder was when it was saved.
  std::set<std::string> named;
  const std::function<void(const xmlNode*)> walk = [&](const xmlNode* iNode) {
    for (xmlNode* child : PdmChildren(iNode)) {
      if (PdmIs(child, "file")) {
        const fs::path path = PdmAttr(child, "path");
        if (path.parent_path().parent_path().filename() == "files")
          named.insert((path.parent_path().filename() / path.filename()).string());
      } else {
        walk(child);
      }
    }
  };
  walk(xmlDocGetRootElement(doc.get()));
  const fs::path incoming = fs::path(iStore) / "incoming";
  std::error_code ec;
  bool moved = false;
  // The names are read first: the folders change while the files move.
  std::vector<fs::path> items;
  for (const fs::directory_entry& item : fs::directory_iterator(iStore, ec))
    if (item.path().filename() != "incoming" && item.is_directory(ec)) items.push_back(item.path());
  for (const fs::path& item : items) {
    std::vector<fs::path> files;
    bool left = false;
    for (const fs::directory_entry& file : fs::directory_iterator(item, ec)) {
      if (named.count((item.filename() / file.path().filename()).string())) left = true;
      else files.push_back(file.path());
    }
    for (const fs::path& file : files) {
      if (!moved) fs::create_directories(incoming, ec);
      const fs::path to = incoming / ("unnamed-" + item.filename().string() + "-" + file.filename().string());
      if (::rename(file.c_str(), to.c_str()) == 0) moved = true;
      else left = true;
    }
    if (!left) {
      // An item's folder that holds nothing the state names.
      if (fs::remove(item, ec)) moved = true;
    } else if (!files.empty()) {
      (void)SyncFolder(item.string());
    }
  }
  if (!moved) return;
  // The moves reach the disk: the incoming folder that took them and the store that lost them.
  (void)SyncFolder(incoming.string());
  (void)SyncFolder(iStore);
}

}  // namespace stateful

// The path of the next version of the item's files in the store, in the item's folder there,
// which it creates; `oError` says when creating it failed.
std::string PdmStatefulService::Impl::NewStorePath(const std::string& iKey, std::error_code& oError) {
  const fs::path folder = fs::path(store) / HexOf(iKey);
  // A folder made for the item is on the disk before a file is renamed into it.
  if (fs::create_directories(folder, oError) && !SyncFolder(store)) oError = std::error_code(errno, std::generic_category());
  return (folder / std::to_string(++serial)).string();
}

// Renames a file to its place in the store and syncs the folder there, so that a power cut
// after the answer keeps the file under its name; a file whose folder cannot be synced leaves
// the store again.
bool PdmStatefulService::Impl::RenameIntoStore(const std::string& iFrom, const std::string& iTarget) {
  if (::rename(iFrom.c_str(), iTarget.c_str()) != 0) return false;
  if (SyncFolder(fs::path(iTarget).parent_path().string())) return true;
  ::unlink(iTarget.c_str());
  return false;
}

// Puts a file into the store at iTarget: made in the incoming folder (iMake writes it there and
// syncs it), then renamed to its place. A run killed on the way leaves its part in the incoming
// folder, which the next start empties, never in the store beside the files the state names.
bool PdmStatefulService::Impl::PlaceInStore(const std::string& iTarget,
                                            const std::function<bool(const std::string&)>& iMake) {
  const std::string temp = incoming + "/store-" + fs::path(iTarget).filename().string();
  bool placed = iMake(temp) && RenameIntoStore(temp, iTarget);
  if (!placed) {
    std::error_code ignored;
    fs::remove(temp, ignored);  // a partial copy, on a disk that may be full
  }
  return placed;
}

namespace {

// A copy of a file, on the disk when it returns true.
bool CopySynced(const std::string& iFrom, const std::string& iTo) {
  std::error_code ec;
  fs::copy_file(iFrom, iTo, fs::copy_options::overwrite_existing, ec);
  if (ec) return false;
  const int fd = ::open(iTo.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

}  // namespace

// A copy of a file version in the store, as a version of the item; empty when it fails,
// and then no part of it stays.
std::string PdmStatefulService::Impl::CopyIntoStore(Call& c, const std::string& iPath, const std::string& iKey) {
  std::error_code ec;
  const std::string target = NewStorePath(iKey, ec);
  if (ec) return std::string();
  if (!PlaceInStore(target, [&](const std::string& iTemp) { return CopySynced(iPath, iTemp); })) return std::string();
  c.kept.push_back(target);
  return target;
}

// The file versions of the items that the open transactions created.
std::set<std::string> PdmStatefulService::Impl::PendingFiles() const {
  std::set<std::string> paths;
  for (const auto& [id, tx] : transactions)
    for (const PdmItem& item : tx.items) {
      for (const PdmFileVersion& v : item.versions) paths.insert(v.path);
      for (const auto& [name, v] : item.derived) paths.insert(v.path);
    }
  return paths;
}

// Removes those of the files that no item of the state or of an open transaction names any
// longer: what a refused, undone or cancelled request had put into the store, and the versions
// a request replaced or deleted. Only files of the store go; a dataset's files stay.
void PdmStatefulService::Impl::RemoveUnnamedFiles(std::set<std::string> ioPaths) {
  for (auto it = ioPaths.begin(); it != ioPaths.end();)
    it = it->compare(0, store.size() + 1, store + "/") == 0 ? std::next(it) : ioPaths.erase(it);
  if (ioPaths.empty()) return;
  for (const std::string& path : PendingFiles()) ioPaths.erase(path);
  data.state.ForEachItem([&](const PdmItem& iItem) {
    for (const PdmFileVersion& v : iItem.versions) ioPaths.erase(v.path);
    for (const auto& [name, v] : iItem.derived) ioPaths.erase(v.path);
    return !ioPaths.empty();
  });
  for (const std::string& path : ioPaths) {
    std::error_code ec;
    fs::remove(path, ec);
  }
}

// The store holds exactly the files that the state and the open transactions name, after every
// request: a request notes in its call the files it puts into the store (Keep, CopyIntoStore)
// and those it takes out of the state (DropFile); the files of the transactions open when it
// began may go with them (a cancel, a failure, an expired session). At its end, those that
// nothing names any longer are removed.
std::set<std::string> PdmStatefulService::Impl::WatchStore() const { return PendingFiles(); }

void PdmStatefulService::Impl::TidyStore(std::set<std::string> iWatched, const Call* iCall) {
  if (iCall) {
    iWatched.insert(iCall->kept.begin(), iCall->kept.end());
    iWatched.insert(iCall->dropped.begin(), iCall->dropped.end());
  }
  RemoveUnnamedFiles(std::move(iWatched));
}

void PdmStatefulService::Impl::DropFile(Call& c, const std::string& iPath) { c.dropped.push_back(iPath); }

void PdmStatefulService::Impl::DropFilesOf(Call& c, const PdmItem& iItem) {
  for (const PdmFileVersion& v : iItem.versions) DropFile(c, v.path);
  for (const auto& [name, v] : iItem.derived) DropFile(c, v.path);
}

bool PdmStatefulService::Impl::DeleteNewestFile(Call& c) {
  std::vector<const PdmItem*> items;
  if (!Items(c, items)) return false;
  for (const PdmItem* item : items) {
    if (!NotLockedByOther(c, *item)) return false;
    if (item->versions.size() < 2)
      return c.Refuse("\"" + item->key + "\" keeps its last file version; it cannot be deleted.");
  }
  for (const PdmItem* item : items) {
    DropFile(c, item->versions.back().path);
    S().Versions(item->key)->pop_back();
    Item(c, item->key);
  }
  c.changed = true;
  return true;
}

bool PdmStatefulService::Impl::Download(Call& c) {
  std::vector<const PdmItem*> items;
  if (!Items(c, items)) return false;
  if (items.size() != 1) return c.Refuse("A download names one item.");
  const PdmItem& item = *items[0];
  if (item.versions.empty()) return c.Refuse("\"" + item.key + "\" has no file.");
  PdmAttachment attachment;
  // The client decides where the file goes: the attachment names no file.
  attachment.file = item.versions.back().path;
  attachment.id = "pdmserver-" + HexOf(item.key);
  c.attachments.push_back(attachment);
  Item(c, item.key);
  return true;
}

// Moves an uploaded file into the store and gives its path there; empty when it fails.
std::string PdmStatefulService::Impl::Keep(Call& c, const PdmReceivedRequest::Data& iData, const std::string& iKey) {
  std::error_code ec;
  const std::string target = NewStorePath(iKey, ec);
  if (ec || !iData.lost.empty()) return std::string();
  bool kept = false;
  if (!iData.file.empty()) {
    const bool ours = fs::path(iData.file).parent_path() == fs::path(incoming);
    if (ours) kept = RenameIntoStore(iData.file, target);  // synced as it was received
    else kept = PlaceInStore(target, [&](const std::string& iTemp) { return CopySynced(iData.file, iTemp); });
  } else {
    kept = PlaceInStore(target, [&](const std::string& iTemp) { return WriteSafely(iTemp, iData.bytes); });
  }
  if (!kept) return std::string();
  c.kept.push_back(target);
  return target;
}

bool PdmStatefulService::Impl::WantsNewVersion(const xmlNode* iObject) {
  PdmPairs attrs = AttributesOf(iObject);
  if (const std::string* flag = Find(attrs, "QktCreateNewVersion")) return *flag == "true";
  for (xmlNode* a : PdmChildren(iObject, "a"))
    if (PdmAttr(a, "name") == "QktInfo")
      for (xmlNode* v : PdmChildren(a, "v"))
        if (PdmAttr(v, "name") == "QktCreateNewVersion") return PdmText(v) == "true";
  return false;
}

// Adds the uploaded file to an item (of the state, or one a transaction of the user created).
bool PdmStatefulService::Impl::Upload(Call& c) {
  const PdmReceivedRequest::Data* data = c.request->data ? &*c.request->data : nullptr;
  xmlNode* o = PdmChild(c.fn, "o");
  if (!o) return c.Refuse("The upload names no item.");
  const std::string key = KeyOf(o);
  std::vector<PdmFileVersion>* versions = nullptr;
  const PdmItem* item = S().Item(key);
  if (item) {
    if (!Holder(c, *item)) return false;
    versions = S().Versions(key);
  } else {
    for (auto& [id, tx] : transactions)
      if (id.user == c.user)
        if (PdmItem* pending = tx.Pending(key)) versions = &pending->versions;
    if (!versions) return c.Refuse("There is no item \"" + key + "\".");
  }
  if (data && !data->lost.empty())
    return c.Refuse("The uploaded file of \"" + key + "\" could not be stored: " + data->lost + ".");
  if (!data || (data->file.empty() && data->bytes.size() != data->size)) return c.Refuse("The upload carries no file.");
  const std::optional<std::string> fileName = AttributeOf(o, "QktUploadFileName");
  if (item && fileName && !fileName->empty()) {
    PdmItem named = *item;
    Set(named.attrs, N().fileName, *fileName);
    if (const std::string why = Clash(named, key); !why.empty()) return c.Refuse(why);
  }
  const std::string path = Keep(c, *data, key);
  if (path.empty()) return c.Refuse("The uploaded file of \"" + key + "\" could not be stored.");
  PdmFileVersion version{path, NextVersionTime(lastStamp), c.user};
  // A drawing's own file has the drawing's extension; a file of another one (its CGM or PDF
  // export) is derived from it and kept beside its versions.
  if (item && IsDrawing(*item) && fileName && !fileName->empty()) {
    const std::string* own = item->Attr(N().fileName);
    const auto extension = [](const std::string& iName) {
      const size_t dot = iName.rfind('.');
      return dot == std::string::npos ? std::string() : iName.substr(dot);
    };
    if (own && !own->empty() && extension(*fileName) != extension(*own)) {
      for (const auto& [name, file] : item->derived)
        if (name == *fileName) DropFile(c, file.path);
      S().SetDerived(key, *fileName, version);
      Item(c, key);
      c.changed = true;
      return true;
    }
  }
  if (WantsNewVersion(o) || versions->empty()) {
    versions->push_back(version);
  } else {
    DropFile(c, versions->back().path);
    versions->back() = version;
  }
  if (item) {
    if (fileName && !fileName->empty()) S().SetAttr(key, N().fileName, *fileName);
    Item(c, key);
    c.changed = true;
  }
  return true;
}

}  // namespace pdmserver
