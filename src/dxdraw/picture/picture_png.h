// PNG pictures decoded from memory with libpng.
#pragma once

#include <cstddef>

#include "platform/window/bitmap.h"

namespace DxDraw {

// A packed DIB (free it with free) holding the decoded picture, or null. Palette images with a
// transparency chunk, grey ones with transparency or alpha, and RGB ones with transparency become
// 32-bit; RGB is 24-bit, RGBA 32-bit; other palette images become 8-bit with the file's palette,
// other grey ones palette images of their bit depth (2-bit ones widened to 8) with a grey ramp.
// libpng's errors and warnings are shown in message boxes.
win::BITMAPINFOHEADER* DecodePngToDib(const void* data, size_t size);

}  // namespace DxDraw
