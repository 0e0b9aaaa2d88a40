// A device-independent bitmap: the 40-byte header with its palette, the pixel memory, and the
// memory device context that the image lends for drawing into its pixels. Pixel coordinates count
// from the top-left corner whatever the row order.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/bitmap.h"

namespace DxDraw {

class DxImage {
 public:
  explicit DxImage(int32_t bit_count);
  DxImage(const DxImage&) = delete;
  DxImage& operator=(const DxImage&) = delete;
  virtual ~DxImage();

  // Makes the header and the pixels (zeroed). A negative height asks for top-down rows. Returns 1,
  // or 0 with no header left when the size is unusable or the pixels cannot be allocated.
  virtual int32_t Create(int32_t width, int32_t height);
  // Lends the memory device context; nested loans share it. Null when it cannot be made.
  virtual Platform::BitmapDC* GetDC();
  // Ends one loan; returns the loans still open.
  virtual uint32_t ReleaseDC();

  // 0 without a header.
  int32_t GetWidth() const { return header() ? header()->biWidth : 0; }
  int32_t GetHeight() const { return header() ? header()->biHeight : 0; }  // as stored, signed
  int32_t GetRows() const;                                                 // |height|
  int32_t GetBitCount() const { return header() ? header()->biBitCount : 0; }
  // Bytes per row, rounded up to a multiple of 4.
  int32_t GetStride() const;
  // The signed step from a row to the one below it.
  int32_t GetPitch() const;
  uint8_t* GetPixelAddress(int32_t x, int32_t y) const;
  uint8_t* GetBits() const { return bits_; }
  const win::BITMAPINFOHEADER* GetHeader() const { return header(); }
  uint32_t GetDCCount() const { return dc_count_; }

  // Row size of a bitmap: ((width x bits per pixel + 31) / 32) x 4.
  static int64_t StrideFor(int32_t width, int32_t bit_count);
  // Writes the 40-byte header of a bitmap of that size (a negative height for top-down rows) and
  // `palette_entries` zeroed palette entries after it; returns the bytes of its pixels, or 0 with
  // the header cleared when the size is unusable.
  static int64_t MakeHeader(int32_t width, int32_t height, int32_t bit_count, int32_t palette_entries,
                            std::vector<uint32_t>* header);

 protected:
  const int32_t bit_count_;

 private:
  const win::BITMAPINFOHEADER* header() const {
    return header_.empty() ? nullptr : reinterpret_cast<const win::BITMAPINFOHEADER*>(header_.data());
  }
  void FreePixels();

  std::vector<uint32_t> header_;  // header and palette, kept 4-byte aligned
  uint8_t* bits_ = nullptr;
  Platform::BitmapDC* dc_ = nullptr;
  uint32_t dc_count_ = 0;
};

}  // namespace DxDraw
