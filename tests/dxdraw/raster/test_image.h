// Small pixel images for the kernel tests: any pitch (padded, negative), an optional misaligned start and
// guard bytes around the pixels, so a test can see every byte a kernel must not touch.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace raster_test {

struct ImageLayout {
  int paddingPixels = 0;  // extra pixels at the end of each row
  bool bottomUp = false;  // rows stored last first: negative pitch
  int startOffset = 0;    // bytes between the buffer's aligned start and the first row in memory
};

template <class Pixel>
class TestImage {
 public:
  static constexpr size_t kGuardBytes = 32;
  static constexpr uint8_t kGuardByte = 0xA5;

  TestImage(int width, int height, ImageLayout layout = {})
      : width_(width),
        height_(height),
        layout_(layout),
        stride_(size_t(width + layout.paddingPixels) * sizeof(Pixel)),
        bytes_(kGuardBytes * 2 + size_t(layout.startOffset) + stride_ * size_t(height), kGuardByte) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  int32_t Pitch() const { return layout_.bottomUp ? -int32_t(stride_) : int32_t(stride_); }

  // The top-left pixel, where a kernel starts.
  void* First() { return PixelAddress(0, 0); }
  const void* First() const { return const_cast<TestImage*>(this)->PixelAddress(0, 0); }

  Pixel Get(int x, int y) const {
    Pixel value;
    std::memcpy(&value, const_cast<TestImage*>(this)->PixelAddress(x, y), sizeof(Pixel));
    return value;
  }

  void Set(int x, int y, Pixel value) { std::memcpy(PixelAddress(x, y), &value, sizeof(Pixel)); }

  template <class Generator>
  void FillWith(Generator generate) {
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        Set(x, y, Pixel(generate(x, y)));
      }
    }
  }

  // True when no byte outside the pixels (guards, row padding, the start offset) was changed.
  bool OnlyPixelsChanged() const {
    std::vector<bool> isPixel(bytes_.size(), false);
    for (int y = 0; y < height_; ++y) {
      size_t start = RowOffset(y);
      for (size_t i = 0; i < size_t(width_) * sizeof(Pixel); ++i) {
        isPixel[start + i] = true;
      }
    }
    for (size_t i = 0; i < bytes_.size(); ++i) {
      if (!isPixel[i] && bytes_[i] != kGuardByte) {
        return false;
      }
    }
    return true;
  }

 private:
  size_t RowOffset(int y) const {
    int storedRow = layout_.bottomUp ? height_ - 1 - y : y;
    return kGuardBytes + size_t(layout_.startOffset) + stride_ * size_t(storedRow);
  }

  void* PixelAddress(int x, int y) { return bytes_.data() + RowOffset(y) + size_t(x) * sizeof(Pixel); }

  int width_;
  int height_;
  ImageLayout layout_;
  size_t stride_;
  std::vector<uint8_t> bytes_;
};

}  // namespace raster_test
