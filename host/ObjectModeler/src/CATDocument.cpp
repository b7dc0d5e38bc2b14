/*
 * Keeps a document's own state: its object tree, its type, its storage path, its locks and the
 * stamp of its file. Names are worked out from the path or the tree each time they are asked for,
 * and a change of path or part number is passed to the session, whose lookups depend on them. The
 * stamp is set by whoever reads or writes the file, and comparing it with a fresh one tells
 * whether the file has changed since.
 */
#include "CATDocument.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "CATError.h"
#include "CATIDocId.h"
#include "CATLib.h"
#include "CATOmbErrors.h"
#include "CATOmbObject.h"
#include "CATSession.h"

CATImplementClass(CATDocument, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(CATQKTDocument, Implementation, CATDocument, QKTDoc)

HRESULT CATOmbFailure(const char* iMsgId, const std::vector<CATUnicodeString>& iParams, const char* iFile, int iLine) {
  CATError* error = new CATError(iMsgId, "CATObjectModeler");
  error->SetNLSParameters(iParams);
  return CATError::GetReturn(2, error, nullptr, iFile, iLine);
}

CATUnicodeString CATOmbSystemReason() { return CATUnicodeString(std::strerror(errno)); }

namespace {
const char* const kTypes[] = {"CATProduct", "CATPart", "CATDrawing", "cgr", "model", "QKTDoc"};

// FNV-1a over the bytes of a file's content.
std::uint64_t HashOf(const std::string& iBytes) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : iBytes) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}
}  // namespace

CATDocFileStamp CATDocFileStamp::Of(const std::string& iPath) {
  CATDocFileStamp stamp;
  struct stat st;
  // A path that is missing, names a folder or cannot be read gives the stamp just as it was
  // constructed.
  if (::stat(iPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return stamp;
  std::string content;
  if (CATReadWholeFile(iPath.c_str(), &content) != CATLibSuccess) return stamp;
  stamp.exists = true;
  stamp.size = static_cast<long long>(st.st_size);
  stamp.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  stamp.contentHash = HashOf(content);
  return stamp;
}

bool CATDocFileStamp::DiffersFrom(const CATDocFileStamp& iOther) const {
  if (exists != iOther.exists || size != iOther.size) return true;
  // Equal size and time count as unchanged without a look at the hashes. A file that was only
  // touched, with a new time but the same content, does not differ either.
  if (mtimeNs == iOther.mtimeNs) return false;
  return contentHash != iOther.contentHash;
}

CATUnicodeString CATDocument::TypeOfFileName(const CATUnicodeString& iFileName) {
  const std::string& s = iFileName.StdString();
  size_t slash = s.find_last_of("/\\");
  size_t dot = s.rfind('.');
  // A dot before the last separator belongs to a folder name, so "/a.CATPart/readme" has no type.
  // The comparison below is case-sensitive.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return CATUnicodeString();
  std::string ext = s.substr(dot + 1);
  for (const char* t : kTypes)
    if (ext == t) return CATUnicodeString(t);
  return CATUnicodeString();
}

CATDocument::CATDocument(const CATUnicodeString& iType, CATOmbObject* iRoot) : m_type(iType), m_root(iRoot) {
  if (m_root) {
    m_root->AddRef();
    m_root->SetDocumentOfTree(this);
  }
  NewIdentifier();
}

CATDocument::~CATDocument() {
  if (m_root) {
    // The tree outlives the document when somebody else holds a reference on it, so its back
    // pointer is cleared before the release.
    m_root->SetDocumentOfTree(nullptr);
    m_root->Release();
  }
}

void CATDocument::NewIdentifier() {
  static long long s_next = 0;
  m_identifier.BuildFromNum(++s_next);
}

CATUnicodeString CATDocument::StorageName() const { return m_storage.IsNull() ? DisplayName() : m_storage; }

CATUnicodeString CATDocument::DisplayName() const {
  if (!m_storage.IsNull()) {
    const std::string& s = m_storage.StdString();
    size_t slash = s.find_last_of('/');
    return CATUnicodeString(slash == std::string::npos ? s : s.substr(slash + 1));
  }
  // A new document is named after the part number of its root product, else after its root.
  CATUnicodeString name;
  if (m_root) {
    CATOmbObject* product = m_root->GetFirstChildOfKind(CATOmbKinds::Product);
    if (product) name = product->GetAttributeText("partNumber");
    if (name.IsNull()) name = m_root->GetAttributeText("name");
  }
  // A part number "Part1" in a CATPart document gives "Part1.CATPart", which also serves as the
  // storage name until a path is set.
  return name + "." + m_type;
}

HRESULT CATDocument::GetDocId(CATIDocId** oDocId) {
  if (!oDocId) return E_POINTER;
  return QueryInterface(IID_CATIDocId, reinterpret_cast<void**>(oDocId));
}

void CATDocument::SetStorage(const CATUnicodeString& iPath) {
  m_storage = iPath;
  if (m_session) m_session->Reindex();
}

bool CATDocument::RemoveLock() {
  if (m_locks <= 0) return false;
  --m_locks;
  return true;
}

void CATDocument::TakeShownLock() {
  // The flag limits showing to one lock however often this is called, so ReturnShownLock gives
  // back one lock at most.
  if (m_shownLock) return;
  m_shownLock = true;
  AddLock();
}

void CATDocument::ReturnShownLock() {
  if (!m_shownLock) return;
  m_shownLock = false;
  (void)RemoveLock();  // false only when somebody already unlocked it: nothing left to give back
}

bool CATDocument::FileChangedOnDisk() const {
  if (m_storage.IsNull()) return false;
  // Of reads the whole file again, so the cost of this call grows with the file size.
  return CATDocFileStamp::Of(m_storage.StdString()).DiffersFrom(m_stamp);
}

void CATDocument::PartNumberChanged() {
  if (m_session) m_session->PartNumbersChanged();
}
