#include "CATSession.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "CATOmbObject.h"
#include "CATOmbStore.h"

namespace {
std::vector<void (*)(CATDocument*)>& RemovalObservers() {
  static std::vector<void (*)(CATDocument*)> s_observers;
  return s_observers;
}
}  // namespace

void CATOmbAddRemovalObserver(void (*iObserver)(CATDocument*)) {
  for (auto* o : RemovalObservers())
    if (o == iObserver) return;
  RemovalObservers().push_back(iObserver);
}

void CATOmbNotifyRemoval(CATDocument* iDocument) {
  for (auto* observer : RemovalObservers()) observer(iDocument);
}

CATImplementClass(CATSession, Implementation, CATBaseUnknown, CATNull)

// The lookups' maps: built by one pass over the documents, kept up to date as documents join
// (they only ever join at the end, so the first document of a key stays the first), built anew
// when a document leaves or its names change. A document is indexed on the first lookup after
// it joined, with the names it has then, as a full pass would index it.
struct CATSession::Index {
  CATListPtrCATDocument documents;
  bool stale = true;
  int indexed = 0;  // the documents, from the first, that the maps hold
  std::unordered_map<std::string, CATDocument*> byStorage;
  std::unordered_map<std::string, CATDocument*> byDisplayName;
  std::unordered_map<std::string, CATDocument*> byRootPartNumber;

  void Rebuild() {
    byStorage.clear();
    byDisplayName.clear();
    byRootPartNumber.clear();
    indexed = 0;
    stale = false;
    CatchUp();
  }
  // Indexes the documents that joined since the last lookup. emplace keeps the first document
  // of a name: lookups answer in session order.
  void CatchUp() {
    for (int i = indexed + 1; i <= documents.Size(); ++i) {
      CATDocument* doc = documents[i];
      byStorage.emplace(doc->StorageName().StdString(), doc);
      byDisplayName.emplace(doc->DisplayName().StdString(), doc);
      const CATUnicodeString& type = doc->GetType();
      if (type != "CATProduct" && type != "CATPart" && type != "cgr" && type != "model") continue;
      CATOmbObject* root = doc->GetRootObject();
      CATOmbObject* product = root ? root->GetFirstChildOfKind(CATOmbKinds::Product) : nullptr;
      if (product) byRootPartNumber.emplace(product->GetAttributeText("partNumber").StdString(), doc);
    }
    indexed = documents.Size();
  }
  CATDocument* Find(std::unordered_map<std::string, CATDocument*> Index::*iMap, const CATUnicodeString& iKey) {
    if (stale) Rebuild();
    if (indexed < documents.Size()) CatchUp();
    auto& map = this->*iMap;
    auto it = map.find(iKey.StdString());
    return it == map.end() ? nullptr : it->second;
  }
};

CATSession::CATSession() : m_index(new Index()) {}

CATSession::~CATSession() {
  CATListPtrCATDocument docs = m_index->documents;
  m_index->documents.RemoveAll();
  for (int i = 1; i <= docs.Size(); ++i) {
    CATOmbNotifyRemoval(docs[i]);
    docs[i]->SetSession(nullptr);
    docs[i]->Release();
  }
}

const CATListPtrCATDocument& CATSession::GetDocuments() const { return m_index->documents; }
int CATSession::GetDocumentCount() const { return m_index->documents.Size(); }

CATDocument* CATSession::FindByStorageName(const CATUnicodeString& iPath) const {
  return m_index->Find(&Index::byStorage, iPath);
}
CATDocument* CATSession::FindByDisplayName(const CATUnicodeString& iName) const {
  return m_index->Find(&Index::byDisplayName, iName);
}
CATDocument* CATSession::FindByRootPartNumber(const CATUnicodeString& iPartNumber) const {
  return m_index->Find(&Index::byRootPartNumber, iPartNumber);
}

void CATSession::Add(CATDocument* iDocument) {
  if (!iDocument || iDocument->GetSession() == this) return;
  iDocument->AddRef();
  iDocument->SetSession(this);
  m_index->documents.Append(iDocument);  // indexed at the next lookup
}

void CATSession::Remove(CATDocument* iDocument) {
  if (!iDocument || iDocument->GetSession() != this) return;
  m_index->documents.RemoveValue(iDocument);
  m_index->stale = true;
  iDocument->SetSession(nullptr);
  iDocument->Release();
}

void CATSession::Reindex() { m_index->stale = true; }
void CATSession::PartNumbersChanged() { m_index->stale = true; }

namespace {
CATSession*& TheSession() {
  static CATSession* s_session = nullptr;
  return s_session;
}
}  // namespace

CATSession* GetPtrSession() { return TheSession(); }

HRESULT Create_Session(const char*, CATSession*& oSession) {
  if (!TheSession()) TheSession() = new CATSession();
  oSession = TheSession();
  return S_OK;
}

HRESULT Delete_Session(const char*) {
  CATSession* session = TheSession();
  TheSession() = nullptr;
  if (session) session->Release();
  return S_OK;
}

const CATListPtrCATDocument* ListDocuments() {
  CATSession* session = TheSession();
  return session ? &session->GetDocuments() : nullptr;
}
