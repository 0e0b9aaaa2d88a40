// HBM pictures (the system's own 16-bit format): a picture loader that meets one it does not read
// says why in the debug output.
#pragma once

#include <cstddef>

namespace DxDraw {

// Whether the bytes start as an HBM file does.
bool IsHbmFile(const void* data, size_t size);

// Writes "<path>: an HBM picture is read only onto a 16-bit surface" to the debug output.
void ReportHbmNotRead(const char16_t* path);

}  // namespace DxDraw
