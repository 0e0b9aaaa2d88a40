/*
 * Moves pictures between files and the RGBA Picture: PNG is read through libpng's simplified API,
 * and each writer first builds the whole file in a byte vector (libpng into memory, libjpeg
 * through a vector destination, libtiff through in-memory client calls, BMP and HBM by hand with
 * the little-endian Put16 and Put32). Only then does one call to ToolOutput::WriteFile open the
 * path, so a failed encoding leaves it untouched. Errors go through Fail, which fills `error` only
 * when it is not null.
 */
#include "picture_io.h"

#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>

#include "common/output_file.h"

namespace PicConv {
namespace {

// Returns false so that each failure can be a single return statement; the message is dropped when
// `error` is null.
bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// Stores the low 16 bits of v, low byte first: 0x1234 gives 0x34 then 0x12.
void Put16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>* out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  return ToolOutput::WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

// `manager` is the first member, so the jpeg_error_mgr pointer libjpeg keeps in info->err can be
// cast back to the whole JpegError.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf recovery;
  char message[JMSG_LENGTH_MAX];
};

// Takes the place of libjpeg's error_exit: it formats the library's message into the buffer and
// jumps back to the setjmp in WriteJpeg, never returning into libjpeg.
void OnJpegError(j_common_ptr info) {
  JpegError* self = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, self->message);
  std::longjmp(self->recovery, 1);
}

// A JPEG destination that appends the coded bytes to a vector.
struct JpegToVector {
  jpeg_destination_mgr manager;
  std::vector<uint8_t>* out;
  JOCTET buffer[4096];
};

void StartJpegBuffer(j_compress_ptr info) {
  JpegToVector* self = reinterpret_cast<JpegToVector*>(info->dest);
  self->manager.next_output_byte = self->buffer;
  self->manager.free_in_buffer = sizeof self->buffer;
}

// libjpeg calls this once free_in_buffer has reached zero, so all 4096 bytes are appended before
// the buffer is offered again.
boolean EmptyJpegBuffer(j_compress_ptr info) {
  JpegToVector* self = reinterpret_cast<JpegToVector*>(info->dest);
  self->out->insert(self->out->end(), self->buffer, self->buffer + sizeof self->buffer);
  StartJpegBuffer(info);
  return TRUE;
}

// Appends only the used part: with 1000 bytes still free, 3096 are appended.
void EndJpegBuffer(j_compress_ptr info) {
  JpegToVector* self = reinterpret_cast<JpegToVector*>(info->dest);
  self->out->insert(self->out->end(), self->buffer, self->buffer + (sizeof self->buffer - self->manager.free_in_buffer));
}

// A TIFF file in memory, for libtiff's client calls.
struct TiffInMemory {
  // `position` is where the next write lands; after a seek it may lie past the end of `bytes`.
  std::vector<uint8_t> bytes;
  uint64_t position = 0;
};

tmsize_t ReadTiffMemory(thandle_t, void*, tmsize_t) { return 0; }  // a new file is only written

// Grows the vector to cover the write, and resize fills any gap left by a seek past the end with
// zeros: at position 8, writing 10 bytes into 12 makes 18.
tmsize_t WriteTiffMemory(thandle_t handle, void* data, tmsize_t size) {
  TiffInMemory* file = static_cast<TiffInMemory*>(handle);
  const size_t end = static_cast<size_t>(file->position) + static_cast<size_t>(size);
  if (file->bytes.size() < end) file->bytes.resize(end);
  std::memcpy(file->bytes.data() + file->position, data, static_cast<size_t>(size));
  file->position = end;
  return size;
}

// Counts from 0, the position or the end as `whence` says, any other value counting from 0; a
// result below 0 gives toff_t(-1) and leaves the position as it was.
toff_t SeekTiffMemory(thandle_t handle, toff_t offset, int whence) {
  TiffInMemory* file = static_cast<TiffInMemory*>(handle);
  const auto signed_offset = static_cast<int64_t>(offset);
  int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<int64_t>(file->position);
  if (whence == SEEK_END) base = static_cast<int64_t>(file->bytes.size());
  if (base + signed_offset < 0) return static_cast<toff_t>(-1);
  file->position = static_cast<uint64_t>(base + signed_offset);
  return file->position;
}

int CloseTiffMemory(thandle_t) { return 0; }
toff_t TiffMemorySize(thandle_t handle) { return static_cast<TiffInMemory*>(handle)->bytes.size(); }
int MapTiffMemory(thandle_t, void**, toff_t*) { return 0; }
void UnmapTiffMemory(thandle_t, void*, toff_t) {}

}  // namespace

// The signature is checked here so that a file of another kind gets the plain "not a PNG picture"
// sentence rather than a libpng message.
bool ReadPng(const std::string& path, Picture* picture, std::string* error) {
  const std::string cannot_read = "cannot read '" + path + "': ";
  std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return Fail(error, cannot_read + std::strerror(errno));
  png_byte signature[8] = {};
  if (std::fread(signature, 1, sizeof signature, file.get()) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    return Fail(error, cannot_read + "not a PNG picture");
  }
  // Back to the start, so that libpng reads the signature too.
  std::rewind(file.get());
  png_image image;
  // The simplified API wants the structure zeroed, with only its version set.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&image, file.get())) {
    return Fail(error, cannot_read + "damaged PNG picture (" + image.message + ")");
  }
  // Refused before the pixels get their memory: libpng takes a header at its word up to a million
  // pixels a side.
  constexpr auto kLargest = static_cast<png_uint_32>(kMaxSide);
  if (image.width > kLargest || image.height > kLargest) {
    png_image_free(&image);
    return Fail(error, cannot_read + std::to_string(image.width) + " x " + std::to_string(image.height) +
                           " pixels, larger than the largest picture of " + std::to_string(kMaxSide) + " x " +
                           std::to_string(kMaxSide));
  }
  // libpng converts whatever colour type the file has into four 8-bit channels, the Picture
  // layout.
  image.format = PNG_FORMAT_RGBA;
  Picture result(static_cast<int>(image.width), static_cast<int>(image.height));
  // A row stride of 0 means rows packed at width x 4 bytes, which is exactly Picture's rgba.
  if (!png_image_finish_read(&image, nullptr, result.rgba.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return Fail(error, cannot_read + "damaged PNG picture (" + message + ")");
  }
  *picture = std::move(result);
  return true;
}

bool WritePng(const std::string& path, const Picture& picture, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no buffer this call only measures the encoded size; the second call fills a buffer of
  // that size and sets `size` to the bytes it wrote.
  bool ok = png_image_write_to_memory(&image, nullptr, &size, 0, picture.rgba.data(), 0, nullptr);
  std::vector<uint8_t> bytes(size);
  ok = ok && png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.rgba.data(), 0, nullptr);
  if (!ok) return Fail(error, path + ": " + image.message);
  bytes.resize(size);
  return WriteFile(path, bytes, error);
}

bool WriteJpeg(const std::string& path, const Picture& picture, int quality, std::string* error) {
  std::vector<uint8_t> bytes;
  JpegToVector destination;
  destination.manager.init_destination = StartJpegBuffer;
  destination.manager.empty_output_buffer = EmptyJpegBuffer;
  destination.manager.term_destination = EndJpegBuffer;
  destination.out = &bytes;
  jpeg_compress_struct info;
  JpegError failure;
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = OnJpegError;
  std::vector<uint8_t> row(static_cast<size_t>(picture.width) * 3);
  // setjmp gives 0 on the way in; after OnJpegError jumps here it gives 1, and the compressor is
  // destroyed and the bytes made so far are dropped.
  if (setjmp(failure.recovery)) {
    jpeg_destroy_compress(&info);
    return Fail(error, path + ": " + failure.message);
  }
  jpeg_create_compress(&info);
  info.dest = &destination.manager;
  info.image_width = static_cast<JDIMENSION>(picture.width);
  info.image_height = static_cast<JDIMENSION>(picture.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // TRUE forces baseline quantisation tables.
  jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
  // Full-resolution colour: halved chroma would smear a dither pattern back into smooth steps.
  for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const uint8_t* source = picture.At(0, static_cast<int>(info.next_scanline));
    // Copies the first three bytes of each four-byte pixel, red, green and blue, so alpha is
    // dropped.
    for (size_t x = 0; x < static_cast<size_t>(picture.width); ++x) std::memcpy(&row[x * 3], source + x * 4, 3);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return WriteFile(path, bytes, error);
}

// A null warning handler silences libtiff's warnings for the whole process; nothing reaches the
// disk until WriteFile.
bool WriteTiff(const std::string& path, const Picture& picture, bool alpha, std::string* error) {
  TIFFSetWarningHandler(nullptr);
  TiffInMemory file;
  TIFF* tiff = TIFFClientOpen(path.c_str(), "w", &file, ReadTiffMemory, WriteTiffMemory, SeekTiffMemory,
                              CloseTiffMemory, TiffMemorySize, MapTiffMemory, UnmapTiffMemory);
  if (!tiff) return Fail(error, "cannot make the TIFF picture of " + path);
  const int samples = alpha ? 4 : 3;
  const uint32_t rows_per_strip = 16;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(picture.width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(picture.height));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rows_per_strip);
  if (alpha) {
    // Unassociated alpha: the colours are not multiplied by alpha, as in Picture.
    uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  const auto pixel_bytes = static_cast<size_t>(samples);
  std::vector<uint8_t> row(static_cast<size_t>(picture.width) * pixel_bytes);
  bool ok = true;
  for (int y = 0; y < picture.height && ok; ++y) {
    const uint8_t* source = picture.At(0, y);
    for (size_t x = 0; x < static_cast<size_t>(picture.width); ++x) {
      std::memcpy(&row[x * pixel_bytes], source + x * 4, pixel_bytes);
    }
    // TIFFWriteScanline gives 1 on success, and the loop stops at the first row that fails.
    ok = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1;
  }
  // Closing writes the last strip and the directory through WriteTiffMemory, so it has to come
  // before file.bytes is written out.
  TIFFClose(tiff);
  return ok ? WriteFile(path, file.bytes, error) : Fail(error, "cannot make the TIFF picture of " + path);
}

bool WriteBmp(const std::string& path, const Picture& picture, int bits, std::string* error) {
  if (bits != 24 && bits != 32) return Fail(error, "BMP pictures have 24 or 32 bits");
  // Each row is padded to a multiple of 4 bytes: 5 pixels at 24 bits are 15 bytes, stored as 16,
  // while 32-bit rows never need padding.
  const uint32_t row_size = (static_cast<uint32_t>(picture.width) * (static_cast<uint32_t>(bits) / 8) + 3) / 4 * 4;
  const uint32_t image_size = row_size * static_cast<uint32_t>(picture.height);
  std::vector<uint8_t> out;
  // 54 bytes of headers: the 14-byte file header and the 40-byte info header.
  out.reserve(54 + image_size);
  out.push_back('B');
  out.push_back('M');
  Put32(&out, 54 + image_size);
  Put32(&out, 0);
  Put32(&out, 54);
  Put32(&out, 40);
  Put32(&out, static_cast<uint32_t>(picture.width));
  Put32(&out, static_cast<uint32_t>(picture.height));  // positive: bottom row first
  Put16(&out, 1);
  Put16(&out, static_cast<uint32_t>(bits));
  Put32(&out, 0);  // no compression
  Put32(&out, image_size);
  // Horizontal and vertical resolution in pixels per metre, then 0 palette colours, 0 of them
  // important.
  Put32(&out, 2835);
  Put32(&out, 2835);
  Put32(&out, 0);
  Put32(&out, 0);
  for (int y = picture.height - 1; y >= 0; --y) {
    size_t start = out.size();
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* p = picture.At(x, y);
      out.push_back(p[2]);
      out.push_back(p[1]);
      out.push_back(p[0]);
      if (bits == 32) out.push_back(p[3]);
    }
    out.resize(start + row_size, 0);
  }
  return WriteFile(path, out, error);
}

// The header is "HBM" and a zero byte, then width, height and a flag word (0x10 zlib, 0x20 bottom
// up), each 32-bit little-endian; with zlib a 32-bit packed size follows, then the rows.
bool WriteHbm(const std::string& path, const Picture& picture, bool zlib, bool bottom_up, std::string* error) {
  // Two bytes a pixel, padded to 4: a width of 3 takes 6 bytes, stored as 8.
  const uint32_t row_size = (2 * static_cast<uint32_t>(picture.width) + 3) / 4 * 4;
  std::vector<uint8_t> rows;
  rows.reserve(static_cast<size_t>(row_size) * static_cast<size_t>(picture.height));
  for (int i = 0; i < picture.height; ++i) {
    const int y = bottom_up ? picture.height - 1 - i : i;
    size_t start = rows.size();
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* p = picture.At(x, y);
      // Keeps the top 5 bits of each channel, red highest: (255, 128, 0) gives 31 << 10 | 16 << 5
      // | 0 = 0x7E00, and an alpha below 128 makes it 0xFE00.
      uint32_t pixel = (static_cast<uint32_t>(p[0] >> 3) << 10) | (static_cast<uint32_t>(p[1] >> 3) << 5) | (p[2] >> 3);
      if (p[3] < 128) pixel |= 0x8000;
      Put16(&rows, pixel);
    }
    rows.resize(start + row_size, 0);
  }
  std::vector<uint8_t> out = {'H', 'B', 'M', 0};
  Put32(&out, static_cast<uint32_t>(picture.width));
  Put32(&out, static_cast<uint32_t>(picture.height));
  Put32(&out, (zlib ? 0x10u : 0u) | (bottom_up ? 0x20u : 0u));
  if (zlib) {
    // compressBound is the largest size compress2 can make; compress2, at level 9, then cuts
    // packed_size to the real one.
    uLongf packed_size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, rows.data(), static_cast<uLong>(rows.size()), 9) != Z_OK) {
      return Fail(error, "cannot compress the pixels of " + path);
    }
    Put32(&out, static_cast<uint32_t>(packed_size));
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed_size));
  } else {
    out.insert(out.end(), rows.begin(), rows.end());
  }
  return WriteFile(path, out, error);
}

Picture Dither555(const Picture& source) {
  // Bayer's 8 x 8 threshold matrix: each of 0 to 63 once, neighbours far apart.
  static constexpr uint8_t kBayer[8][8] = {
      {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
      {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
      {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};
  // The 8-bit value that the game shows for a 5-bit step (its 16-bit surface widens each channel so).
  const auto shown = [](int step) { return (step << 3) | (step & 7); };
  Picture result = source;
  for (int y = 0; y < source.height; ++y) {
    for (int x = 0; x < source.width; ++x) {
      // The thresholds are odd values from 1 to 127 in 128ths, so none is 0 or a whole step.
      const int threshold = 2 * kBayer[y & 7][x & 7] + 1;  // in 128ths
      uint8_t* p = result.At(x, y);
      for (int c = 0; c < 3; ++c) {
        // Takes the largest step whose shown value is not above the value: 8 >> 3 is 1, but
        // shown(1) is 9, so the step falls to 0.
        int step = p[c] >> 3;
        if (shown(step) > p[c]) --step;
        // Goes up a step when the value lies further than threshold/128 of the way to the next
        // shown value; for 8, between 0 and 9, 1024 exceeds threshold x 9 for thresholds up to
        // 113, so 57 of the 64 cells go up.
        if (step < 31 && (p[c] - shown(step)) * 128 > threshold * (shown(step + 1) - shown(step))) ++step;
        p[c] = static_cast<uint8_t>(step * 8 + 4);
      }
    }
  }
  return result;
}

// Each target pixel averages the source box from (x0, y0) up to, but not including, (x1, y1).
Picture Scale(const Picture& source, int width, int height) {
  Picture result(width, height);
  for (int y = 0; y < height; ++y) {
    const int y0 = static_cast<int>(static_cast<int64_t>(y) * source.height / height);
    // The box always holds at least one row: 10 rows into 4 gives rows 0-1, 2-4, 5-6 and 7-9, and
    // 2 rows into 5 gives row 0 to the first three targets.
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * source.height / height));
    for (int x = 0; x < width; ++x) {
      const int x0 = static_cast<int>(static_cast<int64_t>(x) * source.width / width);
      const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * source.width / width));
      // Colours weighted by their alpha, so that transparent pixels do not darken the edges.
      uint64_t sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
          const uint8_t* p = source.At(sx, sy);
          for (int c = 0; c < 3; ++c) sum[c] += static_cast<uint64_t>(p[c]) * p[3];
          sum[3] += p[3];
        }
      }
      const uint64_t count = static_cast<uint64_t>(y1 - y0) * static_cast<uint64_t>(x1 - x0);
      uint8_t* q = result.At(x, y);
      for (int c = 0; c < 3; ++c) q[c] = sum[3] ? static_cast<uint8_t>(sum[c] / sum[3]) : uint8_t{0};
      // Alpha is the plain mean: an opaque red pixel next to a transparent black one gives red 255
      // with alpha 127.
      q[3] = static_cast<uint8_t>(sum[3] / count);
    }
  }
  return result;
}

// Pixels that fall outside `target` are skipped one by one, so `x` and `y` may be negative; alpha
// is copied, not blended.
void Paste(Picture* target, const Picture& part, int x, int y) {
  for (int row = 0; row < part.height; ++row) {
    const int ty = y + row;
    if (ty < 0 || ty >= target->height) continue;
    for (int column = 0; column < part.width; ++column) {
      const int tx = x + column;
      if (tx < 0 || tx >= target->width) continue;
      std::memcpy(target->At(tx, ty), part.At(column, row), 4);
    }
  }
}

}  // namespace PicConv
