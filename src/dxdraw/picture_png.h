// PNG pictures decoded from memory with libpng.
#pragma once

#include <cstddef>

#include "platform/bitmap.h"

namespace DxDraw {

// A packed DIB (free it with free) holding the decoded picture, or null. Palette images with a
// transparency chunk, grey ones with transparency or alpha, and RGB ones with transparency become
// 32-bit; RGB is 24-bit, RGBA 32-bit; other palette and grey images stay palette images of their
// bit depth (2-bit ones widened to 8). libpng's errors and warnings are shown in message boxes.
win::BITMAPINFOHEADER* DecodePngToDib(const void* data, size_t size);

}  // namespace DxDraw
