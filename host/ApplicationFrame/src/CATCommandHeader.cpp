#include "CATCommandHeader.h"

#include <algorithm>
#include <vector>

#include "CATAfrCommandHeaderServices.h"

namespace {

// Live headers in creation order.
std::vector<CATCommandHeader*>& Registry() {
  static std::vector<CATCommandHeader*> headers;
  return headers;
}

}  // namespace

CATCommandHeader::CATCommandHeader(const CATString& iHeaderID, CATFrmState iState)
    : m_id(iHeaderID), m_state(iState) {
  Registry().push_back(this);
}

CATCommandHeader::~CATCommandHeader() {
  std::vector<CATCommandHeader*>& headers = Registry();
  headers.erase(std::remove(headers.begin(), headers.end(), this), headers.end());
}

void CATCommandHeader::BecomeAvailable() { m_state = CATFrmAvailable; }

void CATCommandHeader::BecomeUnavailable() { m_state = CATFrmUnavailable; }

int CATAfrGetCommandHeader(const CATString& iHeaderID, CATCommandHeader*& oHeader) {
  oHeader = nullptr;
  const std::vector<CATCommandHeader*>& headers = Registry();
  for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
    if ((*it)->GetID() == iHeaderID) {
      oHeader = *it;
      return 1;
    }
  }
  return 0;
}
