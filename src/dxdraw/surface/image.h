// A device-independent bitmap: the 40-byte header with its palette, the pixel memory, and the
// memory device context that the image lends for drawing into its pixels. Pixel coordinates count
// from the top-left corner whatever the row order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/window/bitmap.h"

struct IArchive;

namespace DxDraw {

struct DibView;

class DxImage {
 public:
  explicit DxImage(int32_t bit_count);
  DxImage(const DxImage&) = delete;
  DxImage& operator=(const DxImage&) = delete;
  virtual ~DxImage();

  // Makes the header and the pixels (zeroed). A negative height asks for top-down rows. Returns 1,
  // or 0 with no header left when the size is unusable or the pixels cannot be allocated.
  [[nodiscard]] virtual int32_t Create(int32_t width, int32_t height);
  // Picture files. Each returns 1 on success, 0 otherwise.
  // Converts a DIB (the 40-byte header, its palette, then the rows unless `bits` is given) into
  // this image, made anew with the DIB's size; 16-bit and 32-bit images only. The DIB is read as
  // bottom-up. Bit counts other than 8, 16, 24 and 32 leave the new image's pixels as created.
  [[nodiscard]] virtual int32_t CopyFromDib(const win::BITMAPINFOHEADER* info, const void* bits);
  // Loads a BMP, PNG or (16-bit images only) HBM picture from an archive member, or from a plain
  // file when `archive` is null. The format is told by the first bytes.
  [[nodiscard]] virtual int32_t Load(IArchive* archive, const char16_t* path);
  // Write the image as an uncompressed 24-bit or 32-bit BMP file with rows in memory order; 0
  // when the file cannot be created or written.
  [[nodiscard]] virtual int32_t SaveBmp24(const char16_t* path);
  [[nodiscard]] virtual int32_t SaveBmp32(const char16_t* path);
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

  // Fills this 16-bit image from the `size` bytes of an HBM file.
  [[nodiscard]] int32_t LoadHbm(const void* data, size_t size);
  // The conversions behind CopyFromDib, from a DIB already checked to lie inside its memory:
  // CopyFromDibView chooses the one of this image's depth (other depths give 0).
  [[nodiscard]] int32_t CopyFromDibView(const DibView& dib);
  [[nodiscard]] int32_t CopyFromDib16(const DibView& dib);
  [[nodiscard]] int32_t CopyFromDib32(const DibView& dib);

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
