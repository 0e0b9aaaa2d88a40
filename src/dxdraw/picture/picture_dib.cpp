// Checking packed DIBs, making new ones, and converting them into 16-bit and 32-bit images.
#include "dxdraw/picture/picture_dib.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "dxdraw/surface/image.h"

namespace DxDraw {
namespace {

// The pixel bytes any picture may take: 1 GiB unless SetPictureSizeLimit changes this process-wide
// value.
constexpr int64_t kDefaultPictureSizeLimit = int64_t{1} << 30;
int64_t g_picture_size_limit = kDefaultPictureSizeLimit;

constexpr size_t kHeaderBytes = 40;

// Reads each field as little-endian bytes at its offset, so the header may sit at any address;
// biSize is read but not checked.
win::BITMAPINFOHEADER ReadHeader(const uint8_t* p) {
  win::BITMAPINFOHEADER header;
  header.biSize = ReadLittle32(p);
  header.biWidth = static_cast<int32_t>(ReadLittle32(p + 4));
  header.biHeight = static_cast<int32_t>(ReadLittle32(p + 8));
  header.biPlanes = ReadLittle16(p + 12);
  header.biBitCount = ReadLittle16(p + 14);
  header.biCompression = ReadLittle32(p + 16);
  header.biSizeImage = ReadLittle32(p + 20);
  header.biXPelsPerMeter = static_cast<int32_t>(ReadLittle32(p + 24));
  header.biYPelsPerMeter = static_cast<int32_t>(ReadLittle32(p + 28));
  header.biClrUsed = ReadLittle32(p + 32);
  header.biClrImportant = ReadLittle32(p + 36);
  return header;
}

// Only these bit counts have their rows converted; other DIBs still give an image of the right
// size, but no pixels are copied into it.
bool IsConvertedBitCount(int32_t bit_count) {
  return bit_count == 8 || bit_count == 16 || bit_count == 24 || bit_count == 32;
}

// Keeps the top 5 bits of each channel, with red in bits 10 to 14 and bit 15 clear. For example,
// red 255, green 128 and blue 0 give 0x7E00.
uint16_t Pack555(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<uint16_t>(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
}

// Palette entry `index` as blue, green, red, 0; entries the palette does not have are black.
const uint8_t* PaletteEntry(const DibView& dib, uint8_t index) {
  // An index is at most 255, so a short palette (say 16 entries) maps indexes 16 to 255 to black
  // instead of reading past it.
  static const uint8_t kBlack[4] = {0, 0, 0, 0};
  return index < dib.palette_entries ? dib.palette + 4 * index : kBlack;
}

// Makes the image anew with the DIB's size and, for the bit counts that are converted, runs
// `convert_row(destination row, source row)` over the rows, reading the DIB as bottom-up: the last
// row in memory becomes the top row of the image.
template <typename ConvertRow>
int32_t ConvertRows(DxImage* image, const DibView& dib, ConvertRow convert_row) {
  // The positive row count makes a bottom-up image. GetPixelAddress counts from the top, so with
  // 600 rows image row 0 takes DIB memory row 599.
  if (!image->Create(dib.header.biWidth, dib.rows)) return 0;
  // Without converted rows the image stays as Create left it.
  if (!dib.has_rows) return 1;
  for (int32_t y = 0; y < dib.rows; ++y) {
    const uint8_t* source = dib.bits + static_cast<int64_t>(dib.rows - 1 - y) * dib.stride;
    convert_row(image->GetPixelAddress(0, y), source);
  }
  return 1;
}

}  // namespace

// Returns the old limit so a caller can put it back.
int64_t SetPictureSizeLimit(int64_t bytes) {
  const int64_t previous = g_picture_size_limit;
  g_picture_size_limit = bytes;
  return previous;
}

std::vector<StateEntry> PictureSizeLimitState() {
  return {StateVariable("picture_dib.cpp:DxDraw::g_picture_size_limit", g_picture_size_limit, kDefaultPictureSizeLimit)};
}

int64_t GetPictureSizeLimit() { return g_picture_size_limit; }

// Divides the limit by the rows instead of multiplying, so the check cannot overflow. Example:
// rows 600 under 1 GiB allow strides up to 1,789,569.
bool FitsPictureSizeLimit(int64_t stride, int64_t rows) {
  return stride > 0 && rows > 0 && stride <= g_picture_size_limit / rows;
}

// Only 1, 4 and 8 bits have a palette: biClrUsed when set, otherwise 2^bits (256 for 8 bits).
uint32_t DibPaletteEntries(const win::BITMAPINFOHEADER& header) {
  if (header.biBitCount != 1 && header.biBitCount != 4 && header.biBitCount != 8) return 0;
  if (header.biClrUsed != 0) return header.biClrUsed;
  return 1u << header.biBitCount;
}

bool ViewDib(const void* dib, size_t size, const void* bits, size_t bits_size, DibView* view) {
  if (!dib || size < kHeaderBytes) return false;
  const auto* bytes = static_cast<const uint8_t*>(dib);
  view->header = ReadHeader(bytes);
  const win::BITMAPINFOHEADER& header = view->header;
  view->palette_entries = DibPaletteEntries(header);
  const uint64_t palette_bytes = uint64_t{4} * view->palette_entries;
  // size is at least 40 here, so the subtraction cannot wrap.
  if (palette_bytes > size - kHeaderBytes) return false;
  view->palette = bytes + kHeaderBytes;
  // INT_MIN is refused because negating it would overflow.
  if (header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == std::numeric_limits<int32_t>::min()) {
    return false;
  }
  view->rows = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  view->stride = DxImage::StrideFor(header.biWidth, header.biBitCount);
  // The image made from the DIB is as large as the DIB's rows (or, for 1 or 4 bits, a few times
  // larger); neither may pass the limit.
  if (!FitsPictureSizeLimit(DxImage::StrideFor(header.biWidth, 32), view->rows)) return false;
  view->has_rows = IsConvertedBitCount(header.biBitCount);
  // For 1 or 4 bits, view->bits is left unset and no pixel size is checked.
  if (!view->has_rows) return true;
  if (!FitsPictureSizeLimit(view->stride, view->rows)) return false;
  const auto needed = static_cast<size_t>(view->stride * view->rows);
  // Pixels may come from a separate buffer; otherwise they follow the palette in the same block.
  if (bits) {
    view->bits = static_cast<const uint8_t*>(bits);
    return needed <= bits_size;
  }
  const size_t offset = kHeaderBytes + static_cast<size_t>(palette_bytes);
  view->bits = bytes + offset;
  return needed <= size - offset;
}

// Derives the whole block size from the header alone, so info must point to a header that the
// caller's memory actually backs.
size_t PackedDibSize(const win::BITMAPINFOHEADER* info) {
  const win::BITMAPINFOHEADER& header = *info;
  const int64_t rows = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
  const int64_t stride = header.biWidth > 0 ? DxImage::StrideFor(header.biWidth, header.biBitCount) : 0;
  // Rows past the picture limit are not counted (ViewDib refuses them): no overflow.
  const int64_t pixel_bytes = FitsPictureSizeLimit(stride, rows) ? stride * rows : 0;
  return kHeaderBytes + 4 * static_cast<size_t>(DibPaletteEntries(header)) + static_cast<size_t>(pixel_bytes);
}

// Only bottom-up DIBs with a positive height are made. The block comes from calloc, so header
// rest, palette and pixels are all zero, and it is released with free.
win::BITMAPINFOHEADER* NewPackedDib(int32_t width, int32_t height, int32_t bit_count, uint32_t palette_entries) {
  if (width <= 0 || height <= 0 || bit_count <= 0 || bit_count > 32 || palette_entries > 256) return nullptr;
  // The image a DIB becomes may be larger than the DIB: both must fit.
  const int64_t stride = DxImage::StrideFor(width, bit_count);
  if (!FitsPictureSizeLimit(stride, height) || !FitsPictureSizeLimit(DxImage::StrideFor(width, 32), height)) {
    return nullptr;
  }
  const int64_t pixel_bytes = stride * height;
  const size_t total = kHeaderBytes + 4 * size_t{palette_entries} + static_cast<size_t>(pixel_bytes);
  auto* dib = static_cast<win::BITMAPINFOHEADER*>(std::calloc(1, total));
  if (!dib) return nullptr;
  dib->biSize = kHeaderBytes;
  dib->biWidth = width;
  dib->biHeight = height;
  dib->biPlanes = 1;
  dib->biBitCount = static_cast<uint16_t>(bit_count);
  // biClrUsed records the palette length, which DibBits uses to find the pixels.
  dib->biClrUsed = palette_entries;
  return dib;
}

// dib + 1 is the first byte after the 40-byte header.
win::RGBQUAD* DibPalette(win::BITMAPINFOHEADER* dib) { return reinterpret_cast<win::RGBQUAD*>(dib + 1); }

uint8_t* DibBits(win::BITMAPINFOHEADER* dib) {
  return reinterpret_cast<uint8_t*>(DibPalette(dib) + dib->biClrUsed);
}

int32_t DxImage::CopyFromDib(const win::BITMAPINFOHEADER* info, const void* bits) {
  if (!info) return 0;
  DibView view;
  const size_t size = PackedDibSize(info);
  // With separate bits, only the pixel part of the computed size belongs to that buffer.
  const size_t bits_size = bits ? size - kHeaderBytes - 4 * size_t{DibPaletteEntries(*info)} : 0;
  return ViewDib(info, size, bits, bits_size, &view) ? CopyFromDibView(view) : 0;
}

// Only 16-bit and 32-bit images can take a DIB; other images return 0.
int32_t DxImage::CopyFromDibView(const DibView& dib) {
  if (bit_count_ == 16) return CopyFromDib16(dib);
  if (bit_count_ == 32) return CopyFromDib32(dib);
  return 0;
}

int32_t DxImage::CopyFromDib16(const DibView& dib) {
  const int32_t width = dib.header.biWidth;
  return ConvertRows(this, dib, [&](uint8_t* out, const uint8_t* in) {
    auto put = [&out](uint16_t pixel) {
      std::memcpy(out, &pixel, 2);
      out += 2;
    };
    switch (dib.header.biBitCount) {
      case 8:
        for (int32_t x = 0; x < width; ++x) {
          const uint8_t* entry = PaletteEntry(dib, in[x]);
          put(Pack555(entry[2], entry[1], entry[0]));
        }
        break;
      case 16:
        // 16-bit pixels are copied as they are, transparency bit included.
        std::memcpy(out, in, 2 * static_cast<size_t>(width));
        break;
      case 24:
        for (int32_t x = 0; x < width; ++x, in += 3) put(Pack555(in[2], in[1], in[0]));
        break;
      case 32:
        for (int32_t x = 0; x < width; ++x, in += 4) {
          // An alpha of 0 marks the pixel with bit 15, which SaveBmp reads as transparent.
          put(static_cast<uint16_t>(Pack555(in[2], in[1], in[0]) | (in[3] == 0 ? 0x8000 : 0)));
        }
        break;
    }
  });
}

// Stores alpha inverted: 0 is opaque and 0xFF transparent.
int32_t DxImage::CopyFromDib32(const DibView& dib) {
  const int32_t width = dib.header.biWidth;
  return ConvertRows(this, dib, [&](uint8_t* out, const uint8_t* in) {
    // Blue, green, red and the alpha byte as stored (0 opaque, 0xFF transparent).
    auto put = [&out](uint8_t blue, uint8_t green, uint8_t red, uint8_t stored_alpha) {
      out[0] = blue;
      out[1] = green;
      out[2] = red;
      out[3] = stored_alpha;
      out += 4;
    };
    switch (dib.header.biBitCount) {
      case 8:
        for (int32_t x = 0; x < width; ++x) {
          const uint8_t* entry = PaletteEntry(dib, in[x]);
          put(entry[0], entry[1], entry[2], 0);
        }
        break;
      case 16:
        for (int32_t x = 0; x < width; ++x, in += 2) {
          const uint32_t pixel = ReadLittle16(in);
          // Bit 15 of a 16-bit pixel becomes stored alpha 0xFF, fully transparent.
          put(ExpandChannel5(pixel & 31), ExpandChannel5((pixel >> 5) & 31), ExpandChannel5((pixel >> 10) & 31),
              (pixel & 0x8000) ? 0xFF : 0);
        }
        break;
      case 24:
        for (int32_t x = 0; x < width; ++x, in += 3) put(in[0], in[1], in[2], 0);
        break;
      case 32:
        // Ordinary alpha is inverted: 255 becomes 0 and 0x40 becomes 0xBF.
        for (int32_t x = 0; x < width; ++x, in += 4) put(in[0], in[1], in[2], static_cast<uint8_t>(in[3] ^ 0xFF));
        break;
    }
  });
}

}  // namespace DxDraw
