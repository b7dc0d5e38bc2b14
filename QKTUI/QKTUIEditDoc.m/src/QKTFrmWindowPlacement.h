// Shrinking and hiding a host window, for the PDM window that stays open after a logout. A
// window class without a visibility and a rectangle is left as it is.
#ifndef QKTFrmWindowPlacement_h
#define QKTFrmWindowPlacement_h

#include <type_traits>
#include <utility>

#include "CATDlgWindowState.h"

namespace QKTFrmWindowPlacement {

template <typename Window, typename = void>
struct HasPlacement : std::false_type {};
template <typename Window>
struct HasPlacement<Window, std::void_t<decltype(std::declval<Window&>().SetVisibility(CATDlgHide)),
                                        decltype(std::declval<Window&>().SetRectDimensions(1, 1, 1, 1))>>
    : std::true_type {};

// All four rectangle values 1, then hidden.
template <typename Window>
void ShrinkAndHide(Window* pWindow) {
  if constexpr (HasPlacement<Window>::value) {
    pWindow->SetRectDimensions(1, 1, 1, 1);
    pWindow->SetVisibility(CATDlgHide);
  } else {
    (void)pWindow;
  }
}

}  // namespace QKTFrmWindowPlacement

#endif
