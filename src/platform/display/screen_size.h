// The size of the game's screen: the picture the game draws, the window's client area in a
// window, the display mode in full screen and the headless framebuffer.
#pragma once

#include <cstdint>

namespace Platform {

inline constexpr int32_t kScreenWidth = 800;
inline constexpr int32_t kScreenHeight = 600;

}  // namespace Platform
