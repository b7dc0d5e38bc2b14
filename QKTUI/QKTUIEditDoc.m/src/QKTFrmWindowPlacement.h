// Shrinking and hiding a host window, for the PDM window that stays open after a logout. The
// host's windows learn to keep a visibility and a rectangle together with the PDM windows'
// other host abilities; until a window class has them, there is nothing to shrink or hide and
// the window is left as it is.
#ifndef QKTFrmWindowPlacement_h
#define QKTFrmWindowPlacement_h

#include <type_traits>
#include <utility>

namespace QKTFrmWindowPlacement {

template <typename Window, typename = void>
struct HasPlacement : std::false_type {};
template <typename Window>
struct HasPlacement<Window, std::void_t<decltype(std::declval<Window&>().SetVisibility(4)),
                                        decltype(std::declval<Window&>().SetRectDimensions(1, 1, 1, 1))>>
    : std::true_type {};

// All four rectangle values 1, then hidden (visibility 4).
template <typename Window>
void ShrinkAndHide(Window* pWindow) {
  if constexpr (HasPlacement<Window>::value) {
    pWindow->SetRectDimensions(1, 1, 1, 1);
    pWindow->SetVisibility(4);
  } else {
    (void)pWindow;
  }
}

}  // namespace QKTFrmWindowPlacement

#endif
