/*
 * Builds picture files in memory for the tests. BMP and HBM files are written by hand, while PNG,
 * JPEG and TIFF files go through libpng, libjpeg and libtiff. It also makes damaged copies of a
 * good file and reads whole files back. Put16 and Put32 write little-endian fields. libpng writes
 * through a callback into a byte vector, libjpeg into a malloc'd buffer, and libtiff into a
 * scratch file that is read back.
 */
#include "dxdraw/picture/picture_fixtures.h"

#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace DxDrawTest {
namespace {

// Appends the low 16 bits little-endian, low byte first.
void Put16(Bytes* out, uint32_t value) {
  out->push_back(static_cast<uint8_t>(value));
  out->push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(Bytes* out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// The libpng write callback: the io pointer given to png_set_write_fn is the output vector.
void AppendToBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// The output already sits in the vector, so a flush has nothing to do.
void NoFlush(png_structp) {}

}  // namespace

Bytes MakeBmp(int32_t width, int32_t height, int bit_count, const Bytes& rows, const Bytes& palette,
              uint32_t clr_used) {
  Bytes out{'B', 'M'};
  // Pixel data starts after the 14-byte file header, the 40-byte info header and the palette. For
  // example, a 16-byte palette puts the pixels at offset 70.
  const uint32_t offset = 54 + static_cast<uint32_t>(palette.size());
  Put32(&out, offset + static_cast<uint32_t>(rows.size()));
  Put32(&out, 0);
  Put32(&out, offset);
  Put32(&out, 40);
  Put32(&out, static_cast<uint32_t>(width));
  // A negative height is written as its two's-complement bits, so top-down files come out as
  // asked.
  Put32(&out, static_cast<uint32_t>(height));
  Put16(&out, 1);
  Put16(&out, static_cast<uint32_t>(bit_count));
  // These are compression, image size, both resolutions, colours used and important colours; only
  // clr_used is set.
  for (uint32_t field : {0u, 0u, 0u, 0u, clr_used, 0u}) Put32(&out, field);
  out.insert(out.end(), palette.begin(), palette.end());
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

Bytes MakePng(const PngSpec& spec) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp back to this point. The structures are freed and the error
  // becomes an exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("MakePng failed");
  }
  png_set_write_fn(png, &out, AppendToBytes, NoFlush);
  png_set_IHDR(png, info, spec.width, spec.height, spec.bit_depth, spec.colour_type,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  // Only whole triples become entries; a trailing partial triple is dropped.
  for (size_t i = 0; i + 2 < spec.palette.size(); i += 3) {
    palette.push_back({spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
  }
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_color_16 key{};
  // Palette alpha wins over the grey key when both are given.
  if (!spec.palette_alpha.empty()) {
    png_set_tRNS(png, info, spec.palette_alpha.data(), static_cast<int>(spec.palette_alpha.size()), nullptr);
  } else if (spec.grey_key) {
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  // The row length is the total split evenly over the height, so every row must be the same size
  // and the height must be nonzero.
  const size_t row_bytes = spec.rows.size() / spec.height;
  std::vector<png_bytep> rows;
  // png_write_image takes non-const row pointers, hence the cast.
  for (uint32_t y = 0; y < spec.height; ++y) rows.push_back(const_cast<uint8_t*>(spec.rows.data()) + y * row_bytes);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes MakeJpeg(uint32_t width, uint32_t height, int components, const Bytes& samples) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest allocates the output buffer and reports its size when compression finishes. The
  // buffer is copied and then released with free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  // One component means grey; any other count is taken as RGB.
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so the colour space must be set before it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < height) {
    // next_scanline counts the rows written so far, and each row is width x components bytes into
    // samples.
    auto* row = const_cast<JSAMPLE*>(samples.data() + info.next_scanline * width * components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

Bytes MakeTiff(const TiffSpec& spec) {
  TempFolder folder;
  // libtiff writes to a path, so the file goes to a scratch folder and is read back before the
  // folder goes away at return.
  const std::string path = (folder.Path() / "picture.tif").string();
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, spec.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, spec.height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, spec.bits_per_sample);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, spec.samples_per_pixel);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, spec.photometric);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, spec.rows_per_strip);
  if (spec.samples_per_pixel == 4) {
    // The fourth sample is marked as unassociated alpha.
    const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  if (!spec.colour_map.empty()) {
    const size_t entries = spec.colour_map.size() / 3;
    // The map is copied because TIFFSetField takes non-const pointers. The red, green and blue
    // arrays are consecutive thirds of it.
    std::vector<uint16_t> map = spec.colour_map;
    TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data() + entries, map.data() + 2 * entries);
  }
  // TIFFScanlineSize works out the bytes a row from the fields set above, and samples is read in
  // rows of that size.
  const tmsize_t row_bytes = TIFFScanlineSize(tiff);
  for (uint32_t y = 0; y < spec.height; ++y) {
    TIFFWriteScanline(tiff, const_cast<uint8_t*>(spec.samples.data()) + y * row_bytes, y, 0);
  }
  TIFFClose(tiff);
  return ReadFileBytes(path);
}

Bytes MakeHbm(uint32_t width, uint32_t height, uint32_t flags, const Bytes& rows) {
  Bytes out{'H', 'B', 'M', 0};
  Put32(&out, width);
  Put32(&out, height);
  Put32(&out, flags);
  // Flag 0x10 selects the compressed form. Without it, the raw rows follow the 16-byte header
  // directly.
  if (!(flags & 0x10)) {
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
  }
  // compressBound gives the worst-case zlib size. compress then shrinks size to the bytes actually
  // written, which are stored after a 32-bit length.
  uLongf size = compressBound(rows.size());
  Bytes stream(size);
  compress(stream.data(), &size, rows.data(), rows.size());
  Put32(&out, static_cast<uint32_t>(size));
  out.insert(out.end(), stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(size));
  return out;
}

std::vector<Bytes> DamagedCopies(const Bytes& good) {
  std::vector<Bytes> copies;
  // step keeps about 64 positions for any size. For example, a 640-byte file gives step 11 and cut
  // lengths 0, 11, 22 and so on.
  const size_t step = good.size() / 64 + 1;
  for (size_t length = 0; length < good.size(); length += step) copies.emplace_back(good.begin(), good.begin() + length);
  for (size_t at = 0; at < good.size(); at += step) {
    // Each position gets 0x00, 0xFF and the original byte with its top bit flipped.
    for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, static_cast<uint8_t>(good[at] ^ 0x80)}) {
      Bytes copy = good;
      copy[at] = value;
      copies.push_back(copy);
    }
    // Four bytes of a large value: a size, count or offset far out of range.
    Bytes copy = good;
    // Writes F0 F0 F0 7F, which is 0x7FF0F0F0 little-endian and still positive as a signed 32-bit
    // value. Runs near the end are cut short.
    for (size_t i = at; i < at + 4 && i < copy.size(); ++i) copy[i] = i == at + 3 ? 0x7F : 0xF0;
    copies.push_back(copy);
  }
  return copies;
}

Bytes ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from parsing as a function declaration. A file that cannot be
  // opened gives an empty vector.
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace DxDrawTest
