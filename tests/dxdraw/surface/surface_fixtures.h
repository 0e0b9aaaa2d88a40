// Small helpers of the drawing tests: surfaces held by a releasing pointer and pixel access.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "dxdraw/raster/blt.h"
#include "dxdraw/surface/surface.h"

namespace DxDrawTest {

// Chooses the faster or the plain kernels for a scope, restoring the processor's choice after it.
class MmxSwitch {
 public:
  explicit MmxSwitch(win::BOOL use) : saved_(g_bUseMmx) { SetUseMmx(use); }
  ~MmxSwitch() { SetUseMmx(saved_); }
  MmxSwitch(const MmxSwitch&) = delete;
  MmxSwitch& operator=(const MmxSwitch&) = delete;

 private:
  win::BOOL saved_;
};

struct Releaser {
  void operator()(DxDraw::DxSurface* surface) const { surface->Release(); }
};
using SurfacePtr = std::unique_ptr<DxDraw::DxSurface, Releaser>;

inline SurfacePtr MakeSurface(int32_t bits, int32_t width, int32_t height) {
  SurfacePtr surface(DxDraw::NewSurface(bits));
  // A surface of some size is made; one of no size has no pixels.
  EXPECT_EQ(surface->Create(width, height), width > 0 && height != 0 ? 1 : 0);
  return surface;
}

// Pixel (x, y) of an image whose pixels are of type T.
template <typename T>
T PixelAt(const DxDraw::DxImage& image, int32_t x, int32_t y) {
  T value;
  std::memcpy(&value, image.GetPixelAddress(x, y), sizeof(T));
  return value;
}

template <typename T>
void SetPixelAt(DxDraw::DxImage& image, int32_t x, int32_t y, T value) {
  std::memcpy(image.GetPixelAddress(x, y), &value, sizeof(T));
}

inline uint32_t Pixel32(const DxDraw::DxImage& image, int32_t x, int32_t y) { return PixelAt<uint32_t>(image, x, y); }
inline uint16_t Pixel16(const DxDraw::DxImage& image, int32_t x, int32_t y) { return PixelAt<uint16_t>(image, x, y); }
inline void SetPixel32(DxDraw::DxImage& image, int32_t x, int32_t y, uint32_t v) { SetPixelAt(image, x, y, v); }
inline void SetPixel16(DxDraw::DxImage& image, int32_t x, int32_t y, uint16_t v) { SetPixelAt(image, x, y, v); }

// An opaque 32-bit surface whose pixel (x, y) holds the colour (y << 8) | x + 0x10000 x `seed`.
inline SurfacePtr MakePattern32(int32_t width, int32_t height, uint32_t seed = 1) {
  SurfacePtr surface = MakeSurface(32, width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) SetPixel32(*surface, x, y, (seed << 16) | (uint32_t(y) << 8) | uint32_t(x));
  }
  return surface;
}

inline bool SamePixels(const DxDraw::DxImage& a, const DxDraw::DxImage& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetRows() != b.GetRows() || a.GetBitCount() != b.GetBitCount()) return false;
  const size_t row_bytes = static_cast<size_t>(a.GetWidth()) * a.GetBitCount() / 8;
  for (int32_t y = 0; y < a.GetRows(); ++y) {
    if (std::memcmp(a.GetPixelAddress(0, y), b.GetPixelAddress(0, y), row_bytes) != 0) return false;
  }
  return true;
}

}  // namespace DxDrawTest
