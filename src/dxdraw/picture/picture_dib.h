// Device-independent bitmaps in memory: a packed DIB is the 40-byte header, the palette (4 bytes
// an entry: blue, green, red, 0) and the rows, each padded to 4 bytes. The picture decoders make
// packed DIBs; a DibView is one that was checked to lie inside the memory it came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/system/state_entry.h"

#include "platform/window/bitmap.h"

namespace DxDraw {

struct DibView {
  win::BITMAPINFOHEADER header{};  // copied out: a header inside a file need not be aligned
  const uint8_t* palette = nullptr;
  uint32_t palette_entries = 0;
  const uint8_t* bits = nullptr;  // the first row in memory
  int64_t stride = 0;             // bytes per row
  int32_t rows = 0;               // |height|
  bool has_rows = false;          // false when the bit count is not one that is converted
};

// Palette entries of a DIB: biClrUsed, or 2, 16 and 256 for 1, 4 and 8 bits when it is 0.
uint32_t DibPaletteEntries(const win::BITMAPINFOHEADER& header);

// Checks a DIB whose header and palette are the first `size` bytes at `dib`, with its rows at
// `bits` (`bits_size` bytes) or, with null `bits`, right after the palette within `size`. The rows
// are needed only for the bit counts that are converted (8, 16, 24, 32). False when anything
// needed lies outside the memory or the size is unusable.
bool ViewDib(const void* dib, size_t size, const void* bits, size_t bits_size, DibView* view);

// The bytes of a packed DIB built from its own header, trusting the header; rows past the picture
// limit are left out.
size_t PackedDibSize(const win::BITMAPINFOHEADER* info);

// A new zero-filled packed DIB (free it with free) with biSize 40, the width, a positive height,
// planes 1, the bit count, biClrUsed = `palette_entries` and zeros elsewhere. Null when the size is
// unusable, past the picture limit, or the memory cannot be had.
win::BITMAPINFOHEADER* NewPackedDib(int32_t width, int32_t height, int32_t bit_count, uint32_t palette_entries);
// Where the palette and the rows of a packed DIB made by NewPackedDib begin.
win::RGBQUAD* DibPalette(win::BITMAPINFOHEADER* dib);
uint8_t* DibBits(win::BITMAPINFOHEADER* dib);

// Little-endian numbers inside files.
inline uint16_t ReadLittle16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadLittle32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// A 5-bit colour channel widened to 8 bits: (c << 3) | (c & 7).
inline uint8_t ExpandChannel5(uint32_t channel) { return static_cast<uint8_t>((channel << 3) | (channel & 7)); }

// The largest picture the decoders accept, in bytes of pixel rows (1 GiB unless lowered; the
// fuzz harness lowers it to keep each input quick). Returns the previous limit.
int64_t SetPictureSizeLimit(int64_t bytes);
// The limit's entry of the program-wide state (dxdraw/window/dxdraw_state.h).
std::vector<StateEntry> PictureSizeLimitState();
int64_t GetPictureSizeLimit();
// Whether `rows` rows of `stride` bytes (both positive) stay within the limit; no overflow.
bool FitsPictureSizeLimit(int64_t stride, int64_t rows);

}  // namespace DxDraw
