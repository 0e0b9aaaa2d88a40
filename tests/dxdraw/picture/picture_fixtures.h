// Picture files made by the tests through the codec libraries, the damage helper of the
// malformed-input tables, and scratch files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "temp_folder.h"

namespace DxDrawTest {

using Bytes = std::vector<uint8_t>;

// A BMP file: `rows` are the stored rows (bottom row first for a positive height), each already
// padded; `palette` is 4 bytes an entry.
Bytes MakeBmp(int32_t width, int32_t height, int bit_count, const Bytes& rows, const Bytes& palette = {},
              uint32_t clr_used = 0);

// A PNG file of `rows` (top row first, packed as libpng takes them). `palette` is red, green, blue
// triples; `transparency` the tRNS entries (alpha per palette entry, or one grey/RGB key).
struct PngSpec {
  PngSpec(uint32_t width_, uint32_t height_, int bit_depth_, int colour_type_, Bytes rows_, Bytes palette_ = {},
          Bytes palette_alpha_ = {}, bool grey_key_ = false)
      : width(width_), height(height_), bit_depth(bit_depth_), colour_type(colour_type_), rows(std::move(rows_)),
        palette(std::move(palette_)), palette_alpha(std::move(palette_alpha_)), grey_key(grey_key_) {}
  uint32_t width;
  uint32_t height;
  int bit_depth;
  int colour_type;  // PNG_COLOR_TYPE_*
  Bytes rows;
  Bytes palette;
  Bytes palette_alpha;
  bool grey_key;  // a tRNS grey (or RGB) key of 0
  bool interlaced = false;
};
Bytes MakePng(const PngSpec& spec);

// A JPEG file at quality 100 of `rgb` (3 bytes a pixel) or, with `components` 1, grey bytes.
Bytes MakeJpeg(uint32_t width, uint32_t height, int components, const Bytes& samples);

// A striped TIFF file of `samples` (top row first) with the given photometric interpretation.
struct TiffSpec {
  uint32_t width = 1;
  uint32_t height = 1;
  int bits_per_sample = 8;
  int samples_per_pixel = 3;
  int photometric = 2;  // PHOTOMETRIC_RGB
  uint32_t rows_per_strip = 1;
  Bytes samples;
  std::vector<uint16_t> colour_map;  // red entries, then green, then blue
};
Bytes MakeTiff(const TiffSpec& spec);

// An HBM file of 16-bit pixels `rows` (each row padded to 4 bytes, in the order the flags say).
Bytes MakeHbm(uint32_t width, uint32_t height, uint32_t flags, const Bytes& rows);

// Damaged copies of a good input: cut at many lengths, single bytes flipped or set to 0x00 and
// 0xFF, and runs of bytes overwritten with large values, so that sizes and counts go wrong.
std::vector<Bytes> DamagedCopies(const Bytes& good);

using TestSupport::TempFolder;

Bytes ReadFileBytes(const std::filesystem::path& path);

}  // namespace DxDrawTest
