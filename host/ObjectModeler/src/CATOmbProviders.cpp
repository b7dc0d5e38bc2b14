// The providers of documents: a data extension of every document.
#include <utility>
#include <vector>

#include "CATIProviders.h"

const IID IID_CATIProviders = {0x3c0a7e10, 0x5d21, 0x4b6e, {0x8f, 0x01, 0x4f, 0x4d, 0x42, 0x00, 0x00, 0x31}};
CATImplementInterface(CATIProviders, CATBaseUnknown)

class CATOmbProvidersOnDocument : public CATIProviders {
  CATDeclareClass
 public:
  CATOmbProvidersOnDocument() = default;
  // Copies are barred because two objects holding the same pointers would each release them on
  // destruction.
  CATOmbProvidersOnDocument(const CATOmbProvidersOnDocument&) = delete;
  CATOmbProvidersOnDocument& operator=(const CATOmbProvidersOnDocument&) = delete;
  ~CATOmbProvidersOnDocument() override {
    for (auto& entry : m_providers) entry.second->Release();
  }

  // An entry is the pair of interface and provider. Adding the same pair again returns S_OK
  // without a second reference, so a single RemoveProvider undoes it. One provider under two
  // interfaces makes two entries, each with its own reference.
  HRESULT AddProvider(const IID& iIID, CATBaseUnknown* iProvider) override {
    if (!iProvider) return E_INVALIDARG;
    for (auto& entry : m_providers)
      if (entry.first == iIID && entry.second == iProvider) return S_OK;
    iProvider->AddRef();
    m_providers.emplace_back(iIID, iProvider);
    return S_OK;
  }
  HRESULT RemoveProvider(const IID& iIID, CATBaseUnknown* iProvider) override {
    for (auto it = m_providers.begin(); it != m_providers.end(); ++it)
      if (it->first == iIID && it->second == iProvider) {
        CATBaseUnknown* pProvider = it->second;
        // The entry leaves the list before Release, because releasing may destroy the provider and
        // the list must not hold a dead pointer even briefly.
        m_providers.erase(it);
        pProvider->Release();
        return S_OK;
      }
    return E_FAIL;
  }
  HRESULT ListProviders(const IID& iIID, CATListPtrCATBaseUnknown* oProviders) override {
    if (!oProviders) return E_INVALIDARG;
    // Matches are appended in the order they were added, after whatever the caller's list already
    // holds; no match still gives S_OK.
    for (auto& entry : m_providers)
      if (entry.first == iIID) oProviders->Append(entry.second);
    return S_OK;
  }

 private:
  std::vector<std::pair<IID, CATBaseUnknown*>> m_providers;  // counted
};

CATImplementClass(CATOmbProvidersOnDocument, DataExtension, CATBaseUnknown, CATDocument)
CATImplementTIE(CATIProviders, CATOmbProvidersOnDocument)
