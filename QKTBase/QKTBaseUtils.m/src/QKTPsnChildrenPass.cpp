// The direct children of products kept during one pass (see QKTPsnChildrenPass.h).
#include "QKTPsnChildrenPass.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CATError.h"
#include "CATIProduct.h"

namespace {

struct KeptChildren {
  CATBaseUnknown_var product;  // holds the product while its pointer is a key
  CATListValCATBaseUnknown_var children;
  // The positions (1-based) of the children by instance name, made on the first look-up by name;
  // empty when a child has no instance name.
  std::unique_ptr<std::unordered_map<std::string, std::vector<int>>> byInstanceName;
  bool unnamed = false;  // a child without an instance name: no look-up by name
};

// The open passes and what they keep, by the product's component and the way of asking. One
// thread: nothing locks.
struct PassState {
  int open = 0;
  std::map<std::pair<const void*, int>, KeptChildren> kept;
};

PassState& State() {
  static PassState s_state;
  return s_state;
}

// The component of the product: the same object whatever interface the handle holds.
const void* ComponentOf(const CATBaseUnknown_var& spProduct) { return spProduct.Impl(); }

KeptChildren* KeptFor(const CATBaseUnknown_var& spProduct, int iWay) {
  if (State().open == 0) return nullptr;
  const auto found = State().kept.find({ComponentOf(spProduct), iWay});
  return found == State().kept.end() ? nullptr : &found->second;
}

// Indexes the kept children by instance name, once.
void IndexByInstanceName(KeptChildren& ioKept) {
  if (ioKept.byInstanceName || ioKept.unnamed) return;
  auto pIndex = std::make_unique<std::unordered_map<std::string, std::vector<int>>>();
  for (int i = 1; i <= ioKept.children.Size(); ++i) {
    CATIProduct_var spIProduct(ioKept.children[i]);
    CATUnicodeString usName;
    if (!spIProduct || FAILED(spIProduct->GetPrdInstanceName(usName))) {
      CATError::CATCleanLastError();  // the caller looks at the children one by one and says why
      ioKept.unnamed = true;
      return;
    }
    (*pIndex)[usName.StdString()].push_back(i);
  }
  ioKept.byInstanceName = std::move(pIndex);
}

}  // namespace

QKTPsnChildrenPass::QKTPsnChildrenPass() { ++State().open; }

QKTPsnChildrenPass::~QKTPsnChildrenPass() {
  if (--State().open == 0) State().kept.clear();
}

int QKTPsnChildrenPass::Way(unsigned char ibSpecialBehavior, unsigned char ibStopAtArchiveRoot, int iBomType) {
  return (ibSpecialBehavior ? 1 : 0) | (ibStopAtArchiveRoot ? 2 : 0) | (iBomType << 2);
}

const CATListValCATBaseUnknown_var* QKTPsnChildrenPass::Find(const CATBaseUnknown_var& spProduct, int iWay) {
  const KeptChildren* pKept = KeptFor(spProduct, iWay);
  return pKept ? &pKept->children : nullptr;
}

void QKTPsnChildrenPass::Keep(const CATBaseUnknown_var& spProduct, int iWay,
                              const CATListValCATBaseUnknown_var& iChildren) {
  const void* pComponent = ComponentOf(spProduct);
  if (State().open == 0 || !pComponent) return;
  KeptChildren& kept = State().kept[{pComponent, iWay}];
  kept.product = spProduct;
  kept.children = iChildren;
  kept.byInstanceName.reset();
  kept.unnamed = false;
}

bool QKTPsnChildrenPass::FindNamed(const CATBaseUnknown_var& spProduct, int iWay, const CATListValCATUnicodeString& iNames,
                                   CATListValCATBaseUnknown_var* ioChildren) {
  KeptChildren* pKept = KeptFor(spProduct, iWay);
  if (!pKept || !ioChildren) return false;
  IndexByInstanceName(*pKept);
  if (!pKept->byInstanceName) return false;
  std::vector<int> positions;
  for (int i = 1; i <= iNames.Size(); ++i) {
    const auto found = pKept->byInstanceName->find(iNames[i].StdString());
    if (found != pKept->byInstanceName->end()) positions.insert(positions.end(), found->second.begin(), found->second.end());
  }
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  for (int position : positions) ioChildren->Append(pKept->children[position]);
  return true;
}
