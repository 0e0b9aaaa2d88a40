/*
 * Hands out zero-filled pixel memory and memory device contexts. Each allocation first asks its
 * injected failure point whether to fail, so tests can drive the callers' failure paths.
 */
#include "platform/window/bitmap.h"

#include <cstdlib>
#include <new>

#include "platform/system/injected_failure.h"

namespace Platform {

void* AllocateBitmapBits(size_t bytes) {
  if (FailsHere(FailurePoint::BitmapAllocation) || bytes == 0) return nullptr;
  // calloc gives the zero fill that the header promises.
  return std::calloc(bytes, 1);
}

void FreeBitmapBits(void* bits) { std::free(bits); }

BitmapDC* CreateBitmapDC(uint8_t* top_row, int32_t pitch, int32_t width, int32_t height, int32_t bit_count) {
  if (FailsHere(FailurePoint::BitmapDC) || top_row == nullptr) return nullptr;
  return new (std::nothrow) BitmapDC{top_row, pitch, width, height, bit_count};
}

void DeleteBitmapDC(BitmapDC* dc) { delete dc; }
}  // namespace Platform
