/*
 * Builds the representations of objects on demand, caches them per component and withdraws them
 * when the object changes. GetRep fills the cache; GenerateRepPathFromPathElement uses it for the
 * elements of a path and shows the last one in a viewpoint. ObjectModified drops an entry, so the
 * next request builds anew. An entry owns its representation and one reference on its key, but not
 * the viewpoint, which must report its own end through ViewpointGone.
 */
#include "CATVisManager.h"

#include <memory>

#include "CATBaseUnknown.h"
#include "CATI3DGeoVisu.h"
#include "CATIModelEvents.h"
#include "CATModify.h"
#include "CATPathElement.h"
#include "CATRep.h"
#include "CATRepPath.h"
#include "CATViewpoint.h"

const IID IID_CATIModelEvents = {0x3c0a7e1d, 0x4d41, 0x5456, {0x8a, 0x01, 0x56, 0x49, 0x53, 0x4d, 0x45, 0x01}};
CATImplementInterface(CATIModelEvents, CATBaseUnknown)

namespace {
std::unique_ptr<CATVisManager>& Instance() {
  // Never destroyed at exit: the objects it holds belong to other libraries' statics; Reset
  // lets it go while the session still stands.
  static auto* s_pManager = new std::unique_ptr<CATVisManager>;
  return *s_pManager;
}

// The component behind an interface pointer: the key of its representation.
CATBaseUnknown* Identity(CATBaseUnknown* iObject) { return iObject ? iObject->GetImpl() : nullptr; }
}  // namespace

CATVisManager* CATVisManager::GetVisManager() {
  if (!Instance()) Instance() = std::make_unique<CATVisManager>();
  return Instance().get();
}

// The pointer is emptied before the manager is deleted, so a ViewpointGone call made meanwhile
// returns at once. Manager pointers handed out earlier become invalid.
void CATVisManager::Reset() { Instance().reset(); }

void CATVisManager::ViewpointGone(CATViewpoint* iViewpoint) {
  if (!Instance() || !iViewpoint) return;
  for (auto& kv : Instance()->m_reps)
    if (kv.second.shownIn == iViewpoint) kv.second.shownIn = nullptr;
}

CATVisManager::~CATVisManager() {
  for (auto& kv : m_reps) {
    Drop(kv.second);
    kv.first->Release();
  }
}

void CATVisManager::Drop(Entry& ioEntry) {
  // Leaves the viewpoint before Destroy; otherwise its list would keep a pointer to a destroyed
  // representation.
  if (ioEntry.shownIn) ioEntry.shownIn->RemoveRep(ioEntry.rep);
  ioEntry.shownIn = nullptr;
  if (ioEntry.rep) ioEntry.rep->Destroy();
  ioEntry.rep = nullptr;
}

CATRep* CATVisManager::GetRep(CATBaseUnknown* iObject) {
  CATBaseUnknown* pKey = Identity(iObject);
  if (!pKey) return nullptr;
  auto found = m_reps.find(pKey);
  if (found != m_reps.end() && found->second.rep) return found->second.rep;
  CATI3DGeoVisu* pVisu = nullptr;
  if (FAILED(pKey->QueryInterface(IID_CATI3DGeoVisu, reinterpret_cast<void**>(&pVisu))) || !pVisu) return nullptr;
  CATRep* pRep = pVisu->BuildRep();
  pVisu->Release();
  // A build that yields nothing leaves no entry, so the next request asks the object again.
  if (!pRep) return nullptr;
  if (found == m_reps.end()) {
    pKey->AddRef();  // the key stays this object while the entry lives
    found = m_reps.emplace(pKey, Entry()).first;
  }
  found->second.rep = pRep;
  return pRep;
}

HRESULT CATVisManager::GenerateRepPathFromPathElement(const CATPathElement& iPathElement, CATViewpoint* iViewpoint,
                                                      CATRepPath& oRepPath, int, int, int) {
  oRepPath.RemoveAll();
  const int size = iPathElement.GetSize();
  if (size == 0) return E_FAIL;
  // Asked for before the path is filled, so a failure here returns an empty path.
  CATRep* pLast = GetRep(iPathElement[size - 1]);
  if (!pLast) return E_FAIL;
  for (int i = 0; i < size - 1; ++i) oRepPath.AddChildRep(GetRep(iPathElement[i]));
  oRepPath.AddChildRep(pLast);
  if (iViewpoint) {
    // GetRep has just found or made this entry, so the lookup cannot insert one that lacks a
    // reference on its key.
    Entry& entry = m_reps[Identity(iPathElement[size - 1])];
    // An entry remembers one viewpoint, so showing the representation in a second one takes it out
    // of the first.
    if (entry.shownIn && entry.shownIn != iViewpoint) entry.shownIn->RemoveRep(pLast);
    iViewpoint->AddRep(pLast);
    entry.shownIn = iViewpoint;
  }
  return S_OK;
}

void CATVisManager::ObjectModified(CATBaseUnknown* iObject) {
  ++m_modifyCount;
  auto found = m_reps.find(Identity(iObject));
  if (found == m_reps.end()) return;
  Drop(found->second);
  // Gives back the reference GetRep took on the key.
  found->first->Release();
  m_reps.erase(found);
}

CATModelNotification::CATModelNotification(CATBaseUnknown* iObject, const GUID& iClassId, int iType)
    : m_object(iObject), m_classId(iClassId), m_type(iType) {
  if (m_object) m_object->AddRef();
}

CATModelNotification::~CATModelNotification() {
  if (m_object) m_object->Release();
}
