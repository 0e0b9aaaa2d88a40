// Where the 800 x 600 picture lies in a window of another size: scaled as large as it fits with
// its shape kept, centred, with bars on the two other sides; and the way back from a point of the
// window to the picture's coordinates.
#pragma once

#include <cstdint>

#include "platform/system/win_types.h"

namespace Platform {

struct Letterbox {
  win::RECT target{};  // the picture's place in the window
  int32_t picture_width = 0;
  int32_t picture_height = 0;

  // A window point in picture coordinates; points on the bars map outside 0..width / 0..height.
  win::POINT ToPicture(win::POINT window_point) const;
};

Letterbox FitLetterbox(int32_t picture_width, int32_t picture_height, int32_t window_width, int32_t window_height);

}  // namespace Platform
