#include "CATError.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "CATMsgCatalog.h"

CATImplementClass(CATError, ErrorClass, CATBaseUnknown, CATNull)
CATImplementErrorClass(CATInternalError, CATError)

namespace {

// The number that ends a message id ("QKTMessageUtil.Timeout_1005" -> 1005), 0 when none.
unsigned int TrailingNumber(const std::string& msgId) {
  size_t end = msgId.size(), b = end;
  while (b > 0 && msgId[b - 1] >= '0' && msgId[b - 1] <= '9') --b;
  if (b == end) return 0;
  return static_cast<unsigned int>(std::strtoul(msgId.c_str() + b, nullptr, 10));
}

// Errors whose creation reference the framework holds.
struct ErrorPool {
  std::vector<CATError*> errors;
  ~ErrorPool() { Release(); }
  void Release() {
    std::vector<CATError*> e;
    e.swap(errors);
    for (CATError* p : e) p->Release();
  }
  static ErrorPool& Get() {
    static ErrorPool pool;
    return pool;
  }
};

// The failure values handed out with an error attached, each holding one reference, until
// CATCleanLastError (the host calls it between commands, when no failure value is pending). Every
// value stays findable however many failures follow it, so an error passed up through a loop of
// tolerated failures keeps its message.
struct Attachments {
  std::unordered_map<HRESULT, CATError*> errors;
  unsigned int seq = 0;
  ~Attachments() { Clean(); }
  void Clean() {
    if (errors.empty()) return;  // the usual case: nothing attached since the last clean
    std::unordered_map<HRESULT, CATError*> e;
    e.swap(errors);
    for (auto& entry : e) entry.second->Release();
  }
  HRESULT Attach(CATError* e) {
    HRESULT hr;
    do {
      seq = (seq + 1) & 0x0FFFFFFF;
      if (seq == 0) seq = 1;
      hr = static_cast<HRESULT>(0xC0000000u | seq);
    } while (errors.count(hr));
    e->AddRef();
    errors.emplace(hr, e);
    return hr;
  }
  CATError* Find(HRESULT hr) const {
    auto it = errors.find(hr);
    return it == errors.end() ? nullptr : it->second;
  }
  static Attachments& Get() {
    static Attachments a;
    return a;
  }
};

}  // namespace

void CATErrorPoolAdopt(CATError* e) {
  if (!e || e->m_pooled) return;
  e->m_pooled = true;
  ErrorPool::Get().errors.push_back(e);
}

void CATReleaseErrorPool() { ErrorPool::Get().Release(); }

CATError::CATError() = default;
CATError::CATError(unsigned int iId) : m_id(iId) {}
CATError::CATError(unsigned int iId, const char* iMsgId, const char* iCatalog)
    : m_id(iId), m_msgId(iMsgId ? iMsgId : ""), m_catalog(iCatalog ? iCatalog : "") {}
CATError::CATError(const char* iMsgId, const char* iCatalog)
    : m_msgId(iMsgId ? iMsgId : ""), m_catalog(iCatalog ? iCatalog : "") {
  m_id = TrailingNumber(m_msgId);
}
CATError::CATError(const CATError& o)
    : CATBaseUnknown(), m_id(o.m_id), m_msgId(o.m_msgId), m_catalog(o.m_catalog), m_params(o.m_params),
      m_file(o.m_file), m_line(o.m_line) {}
CATError& CATError::operator=(const CATError& o) {
  if (this != &o) {
    m_id = o.m_id;
    m_msgId = o.m_msgId;
    m_catalog = o.m_catalog;
    m_params = o.m_params;
    m_file = o.m_file;
    m_line = o.m_line;
  }
  return *this;
}
CATError::~CATError() = default;

CATError* CATError::CloneSelf() const { return new CATError(*this); }

void CATError::GetErrorTable(unsigned int* oCount, const CATErrDsc** oTable) const {
  if (oCount) *oCount = 0;
  if (oTable) *oTable = nullptr;
}

void CATError::ThrowSelf() { throw this; }

CATError* CATError::Setup(const char* iFile, int iLine) {
  m_file = iFile ? iFile : "";
  m_line = iLine;
  return this;
}

void CATError::SetNLSParameters(int iCount, const CATUnicodeString* iP1, ...) {
  m_params.clear();
  if (iCount <= 0) return;
  m_params.push_back(iP1 ? *iP1 : CATUnicodeString());
  va_list ap;
  va_start(ap, iP1);
  for (int i = 1; i < iCount; ++i) {
    const CATUnicodeString* p = va_arg(ap, const CATUnicodeString*);
    m_params.push_back(p ? *p : CATUnicodeString());
  }
  va_end(ap);
}

CATUnicodeString CATError::GetNLSMessage() const {
  CATUnicodeString text;
  if (CATMsgCatalog::BuildKnownMessage(m_catalog.c_str(), m_msgId.c_str(), m_params.data(),
                                       static_cast<int>(m_params.size()), &text))
    return text;
  text = CATUnicodeString(m_msgId);
  for (const CATUnicodeString& p : m_params) text += CATUnicodeString(" ") + p;
  return text;
}

void CATError::Throw(const char* iFile, int iLine, void*) {
  if (iFile) Setup(iFile, iLine);
  CATErrorPoolAdopt(this);
  ThrowSelf();
  throw this;  // not reached: every error class throws itself
}

HRESULT CATError::GetReturn(int iSeverity, CATError* iError, void*, const char* iFile, int iLine) {
  if (iSeverity == 1) return S_OK;
  if (iSeverity != 2 || !iError) return E_FAIL;
  // The place that returned the error, unless it already knows where it was made.
  if (iError->m_file.empty() && iFile) iError->Setup(iFile, iLine);
  CATErrorPoolAdopt(iError);
  return Attachments::Get().Attach(iError);
}

CATError* CATError::CATGetLastError(HRESULT iRC, void*) {
  if (SUCCEEDED(iRC)) return nullptr;
  return Attachments::Get().Find(iRC);
}

void CATError::CATCleanLastError() { Attachments::Get().Clean(); }
