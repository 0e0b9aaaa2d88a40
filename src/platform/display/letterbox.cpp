/*
 * Works out where a picture goes in a window, scaled as large as fits with its shape kept and
 * centred, and maps window points back into picture coordinates. FitLetterbox fills the box's
 * target rectangle, and ToPicture reads it back. A box whose target is empty makes ToPicture
 * return (-1, -1).
 */
#include "platform/display/letterbox.h"

#include <algorithm>

namespace Platform {

Letterbox FitLetterbox(int32_t picture_width, int32_t picture_height, int32_t window_width, int32_t window_height) {
  Letterbox box;
  box.picture_width = picture_width;
  box.picture_height = picture_height;
  // Any size of zero or less leaves the target all zeros, so ToPicture on this box gives (-1, -1).
  if (picture_width <= 0 || picture_height <= 0 || window_width <= 0 || window_height <= 0) return box;
  // Compare the two aspect ratios in 64 bits: the wider side gets the bars.
  const int64_t by_width = int64_t{window_width} * picture_height;
  const int64_t by_height = int64_t{window_height} * picture_width;
  int32_t width = window_width;
  int32_t height = window_height;
  // For example, an 800 x 600 picture in a 1000 x 600 window gives 600000 > 480000, so width =
  // 480000 / 600 = 800, left = 100, and the target is {100, 0, 900, 600}. Equal shapes take the
  // else branch and fill the window.
  if (by_width > by_height) {
    width = static_cast<int32_t>(by_height / picture_height);
  } else {
    height = static_cast<int32_t>(by_width / picture_width);
  }
  const int32_t left = (window_width - width) / 2;
  const int32_t top = (window_height - height) / 2;
  box.target = {left, top, left + width, top + height};
  return box;
}

win::POINT Letterbox::ToPicture(win::POINT window_point) const {
  const int32_t width = target.right - target.left;
  const int32_t height = target.bottom - target.top;
  if (width <= 0 || height <= 0) return {-1, -1};
  auto map = [](int32_t value, int32_t origin, int32_t size, int32_t picture_size) {
    const int64_t scaled = (int64_t{value} - origin) * picture_size;
    // Negative offsets round toward minus infinity, so bar points land below 0. With width 1600
    // and picture 800, value 99 at origin 100 gives scaled -800 and a result of -1, not 0.
    return static_cast<int32_t>(scaled >= 0 ? scaled / size : -((-scaled + size - 1) / size));
  };
  return {map(window_point.x, target.left, width, picture_width), map(window_point.y, target.top, height, picture_height)};
}

}  // namespace Platform
