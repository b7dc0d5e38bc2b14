/*
 * Keeps a registry of live command headers, which the constructors here enter and the destructor
 * leaves, and lets a header create its command through a factory found by class name. A look-up by
 * id gives the newest live header of that id, so deleting it uncovers the one made before. Headers
 * passed to CATAfrKeepCommandHeader belong to the registry until CATAfrDeleteKeptCommandHeaders;
 * it only refers to the others.
 */
#include "CATCommandHeader.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "CATAfrCommandHeaderServices.h"
#include "CATBaseUnknown.h"
#include "CATDictionary.h"

namespace {

// Live headers in creation order, and by id the live headers of that id (the last one wins a
// look-up), so that finding a header does not walk every header.
struct HeaderRegistry {
  std::vector<CATCommandHeader*> all;
  std::unordered_map<std::string, std::vector<CATCommandHeader*>> byId;
  // The headers the host keeps (created by add-ins and workshops), in order.
  std::vector<std::unique_ptr<CATCommandHeader>> kept;
};

HeaderRegistry& Registry() {
  static HeaderRegistry* s_registry = new HeaderRegistry;  // kept until exit: headers of unloading code
  return *s_registry;
}

void Enter(CATCommandHeader* iHeader) {
  Registry().all.push_back(iHeader);
  Registry().byId[iHeader->GetID().CastToCharPtr()].push_back(iHeader);
}

}  // namespace

CATCommandHeader::CATCommandHeader(const CATString& iHeaderID, CATFrmState iState)
    : m_id(iHeaderID), m_state(iState) {
  Enter(this);
}

CATCommandHeader::CATCommandHeader(const CATString& iHeaderID, const CATString& iLoadName,
                                   const CATString& iClassName, void* iArgument, int iState)
    : m_id(iHeaderID),
      m_loadName(iLoadName),
      m_className(iClassName),
      m_pArgument(iArgument),
      m_state(iState ? CATFrmAvailable : CATFrmUnavailable) {
  Enter(this);
}

// The copy enters under the same id behind the original, so look-ups of that id now find the copy.
// A null original gives an available header with an empty id.
CATCommandHeader::CATCommandHeader(CATCommandHeader* iOriginal)
    : m_id(iOriginal ? iOriginal->m_id : CATString()),
      m_loadName(iOriginal ? iOriginal->m_loadName : CATString()),
      m_className(iOriginal ? iOriginal->m_className : CATString()),
      m_pArgument(iOriginal ? iOriginal->m_pArgument : nullptr),
      m_state(iOriginal ? iOriginal->m_state : CATFrmAvailable) {
  Enter(this);
}

CATCommandHeader::~CATCommandHeader() {
  HeaderRegistry& r = Registry();
  r.all.erase(std::remove(r.all.begin(), r.all.end(), this), r.all.end());
  auto it = r.byId.find(m_id.CastToCharPtr());
  if (it != r.byId.end()) {
    it->second.erase(std::remove(it->second.begin(), it->second.end(), this), it->second.end());
    // An id without live headers loses its key too, so the index does not grow with headers that
    // come and go.
    if (it->second.empty()) r.byId.erase(it);
  }
}

void CATCommandHeader::BecomeAvailable() { m_state = CATFrmAvailable; }

void CATCommandHeader::BecomeUnavailable() { m_state = CATFrmUnavailable; }

CATCommandHeader* CATCommandHeader::Clone() { return new CATCommandHeader(this); }

CATString CATCommandHeader::GetResourceFile(int) { return CATString(); }

bool CATCommandHeader::HasCommandFactory() const {
  return !m_className.IsNull() && CATFindCommandFactory(m_className.CastToCharPtr()) != nullptr;
}

// Null stands for an unavailable header, an empty class name or a class without a registered
// factory. HasCommandFactory tests only the last two, whatever the state.
CATBaseUnknown* CATCommandHeader::StartCommand() {
  if (m_state != CATFrmAvailable || m_className.IsNull()) return nullptr;
  CATCommandFactory factory = CATFindCommandFactory(m_className.CastToCharPtr());
  return factory ? factory(m_pArgument) : nullptr;
}

// Answers 1 when found and 0 when not, the reverse of what an HRESULT test would expect. The
// header is borrowed, and null on 0.
int CATAfrGetCommandHeader(const CATString& iHeaderID, CATCommandHeader*& oHeader) {
  oHeader = nullptr;
  const HeaderRegistry& r = Registry();
  auto it = r.byId.find(iHeaderID.CastToCharPtr());
  if (it == r.byId.end() || it->second.empty()) return 0;
  oHeader = it->second.back();
  return 1;
}

std::vector<CATCommandHeader*> CATAfrListCommandHeaders() { return Registry().all; }

// Takes ownership: the caller must neither delete the header afterwards nor hand it in twice,
// since each entry deletes its header.
void CATAfrKeepCommandHeader(CATCommandHeader* iHeader) {
  if (iHeader) Registry().kept.emplace_back(iHeader);
}

int CATAfrDeleteKeptCommandHeaders() {
  HeaderRegistry& r = Registry();
  std::vector<std::unique_ptr<CATCommandHeader>> kept;
  // The registry's list is emptied before any destructor runs, so a header kept meanwhile lands in
  // the registry's list and is neither deleted nor counted here.
  kept.swap(r.kept);
  const int count = static_cast<int>(kept.size());
  // Newest first, so that a header never outlives one made after it.
  while (!kept.empty()) kept.pop_back();
  return count;
}
