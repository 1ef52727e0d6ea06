// System colours of the Linux emulation: the Windows defaults.
#include <cstdint>

#include "platform/emulated/emulation.h"
#include "platform/platform.h"
#include "platform/platform_test_hooks.h"

namespace platform {
namespace {

// The default Windows system colours, indices 0 to 30, as 0x00BBGGRR.
constexpr uint32_t rgb(uint32_t red, uint32_t green, uint32_t blue) {
  return red | (green << 8) | (blue << 16);
}
constexpr uint32_t kSystemColors[31] = {
    rgb(200, 200, 200),  // 0 scroll bar
    rgb(0, 0, 0),        // 1 desktop background
    rgb(153, 180, 209),  // 2 active caption
    rgb(191, 205, 219),  // 3 inactive caption
    rgb(240, 240, 240),  // 4 menu
    rgb(255, 255, 255),  // 5 window
    rgb(100, 100, 100),  // 6 window frame
    rgb(0, 0, 0),        // 7 menu text
    rgb(0, 0, 0),        // 8 window text
    rgb(0, 0, 0),        // 9 caption text
    rgb(180, 180, 180),  // 10 active border
    rgb(244, 247, 252),  // 11 inactive border
    rgb(171, 171, 171),  // 12 application workspace
    rgb(0, 120, 215),    // 13 highlight
    rgb(255, 255, 255),  // 14 highlight text
    rgb(240, 240, 240),  // 15 button face
    rgb(160, 160, 160),  // 16 button shadow
    rgb(109, 109, 109),  // 17 grey text
    rgb(0, 0, 0),        // 18 button text
    rgb(0, 0, 0),        // 19 inactive caption text
    rgb(255, 255, 255),  // 20 button highlight
    rgb(105, 105, 105),  // 21 3D dark shadow
    rgb(227, 227, 227),  // 22 3D light
    rgb(0, 0, 0),        // 23 tooltip text
    rgb(255, 255, 225),  // 24 tooltip background
    rgb(0, 0, 0),        // 25 unused
    rgb(0, 102, 204),    // 26 hot-tracked item
    rgb(185, 209, 234),  // 27 active caption gradient
    rgb(215, 228, 242),  // 28 inactive caption gradient
    rgb(0, 120, 215),    // 29 menu highlight
    rgb(240, 240, 240),  // 30 menu bar
};

}  // namespace

uint32_t systemColor(int colorIndex) {
  if (colorIndex < 0 || colorIndex > 30) return 0;
  if (emulation::state().distinctSystemColors) {
    // Three different bytes, so that a swap of red and blue shows as well.
    const auto index = static_cast<uint32_t>(colorIndex);
    return rgb(index, 0x80 + index, 0xFF - index);
  }
  return kSystemColors[colorIndex];
}

namespace hooks {

void setDistinctSystemColors(bool distinct) {
  emulation::state().distinctSystemColors = distinct;
}

}  // namespace hooks

}  // namespace platform
