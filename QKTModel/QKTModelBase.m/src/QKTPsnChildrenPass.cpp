// The direct children of products kept during one pass (see QKTPsnChildrenPass.h).
#include "QKTPsnChildrenPass.h"

#include <map>
#include <utility>

namespace {

struct KeptChildren {
  CATBaseUnknown_var product;  // holds the product while its pointer is a key
  CATListValCATBaseUnknown_var children;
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

}  // namespace

QKTPsnChildrenPass::QKTPsnChildrenPass() { ++State().open; }

QKTPsnChildrenPass::~QKTPsnChildrenPass() {
  if (--State().open == 0) State().kept.clear();
}

const CATListValCATBaseUnknown_var* QKTPsnChildrenPass::Find(const CATBaseUnknown_var& spProduct, int iWay) {
  if (State().open == 0) return nullptr;
  const auto found = State().kept.find({ComponentOf(spProduct), iWay});
  return found == State().kept.end() ? nullptr : &found->second.children;
}

void QKTPsnChildrenPass::Keep(const CATBaseUnknown_var& spProduct, int iWay,
                              const CATListValCATBaseUnknown_var& iChildren) {
  const void* pComponent = ComponentOf(spProduct);
  if (State().open == 0 || !pComponent) return;
  State().kept[{pComponent, iWay}] = KeptChildren{spProduct, iChildren};
}
