#include "QKTProcessStateRegistration.h"

#include <algorithm>
#include <vector>

namespace {

// Made on first use: libraries register from their static initialisers, in whatever order
// they load.
std::vector<QKTProcessStateRegistration::Reset>& Resets() {
  static std::vector<QKTProcessStateRegistration::Reset> s_resets;
  return s_resets;
}

}  // namespace

void QKTProcessStateRegistration::Register(Reset iReset) {
  if (!iReset) return;
  std::vector<Reset>& resets = Resets();
  if (std::find(resets.begin(), resets.end(), iReset) == resets.end()) resets.push_back(iReset);
}

void QKTProcessStateRegistration::ResetAll() {
  // By index: a reset never registers, but the loop stays sound if one did.
  for (size_t i = 0; i < Resets().size(); ++i) Resets()[i]();
}
