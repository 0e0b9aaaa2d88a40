// The kernels beside pixman doing the same operation on the same buffers, at 64 x 64, 800 x 600 and
// 4096 x 4096 (out of cache). Each operation runs as Op_Plain (plain table), Op_Sse2 and Op_Avx2 (the
// two variants of the faster table; Avx2 is skipped without AVX2) and Op_Pixman; the Mpixels counter
// is megapixels per second. bench/ratio_table.py turns the results into pixman's time over ours.
//
//   32-bit, a8r8g8b8 for pixman:
//   Copy32        BLTOP_COPY                      | SRC
//   Blend32       BLTOP_BLEND at level 128        | OVER through a solid 50 % mask
//   Alpha32       BLTOP_COPY, BLT_TRANSPARENT     | OVER (per-pixel alpha)
//   Add32         BLTOP_ADD at level 256          | ADD
//   Fill32        Fill32 / Fill32Mmx              | pixman_fill
//   16-bit, x1r5g5b5 for pixman (a1r5g5b5 where the source's bit 15 counts):
//   Copy16        BLTOP_COPY                      | SRC
//   Blend16       BLTOP_BLEND at level 16         | OVER through a solid 50 % mask
//   Alpha16       BLTOP_COPY, BLT_TRANSPARENT     | OVER from a1r5g5b5 (one-bit alpha)
//   Add16         BLTOP_ADD at level 32           | ADD
//   Fill16        Fill16 / Fill16Mmx              | pixman_fill
// All widths are even, so the faster 32-bit kernels draw every column.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <vector>

#include "dxdraw/raster/blt.h"
#include "dxdraw/raster/faster_kernels.h"
#include "dxdraw/raster/lookup_tables.h"
#include "dxdraw/raster/rect_kernels.h"

namespace {

// A source and a destination of the same size, filled with varied pixels of every opacity.
class Buffers {
 public:
  Buffers(int width, int height, int bits, pixman_format_code_t srcFormat, pixman_format_code_t destFormat)
      : width_(width), height_(height), bits_(bits), src_(size_t(Pitch()) * size_t(height) / 4),
        dest_(src_.size()) {
    uint32_t state = 0x12345678;
    for (size_t i = 0; i < src_.size(); ++i) {
      state = state * 1664525u + 1013904223u;
      src_[i] = state;
      dest_[i] = state ^ 0x5A5AA5A5u;
    }
    srcImage_ = pixman_image_create_bits(srcFormat, width, height, src_.data(), Pitch());
    destImage_ = pixman_image_create_bits(destFormat, width, height, dest_.data(), Pitch());
  }
  ~Buffers() {
    pixman_image_unref(srcImage_);
    pixman_image_unref(destImage_);
  }
  Buffers(const Buffers&) = delete;
  Buffers& operator=(const Buffers&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Bits() const { return bits_; }
  int32_t Pitch() const { return (width_ * bits_ / 8 + 3) / 4 * 4; }
  uint32_t* Dest() { return dest_.data(); }
  const uint32_t* Src() const { return src_.data(); }
  pixman_image_t* SrcImage() { return srcImage_; }
  pixman_image_t* DestImage() { return destImage_; }

 private:
  int width_, height_, bits_;
  std::vector<uint32_t> src_, dest_;
  pixman_image_t* srcImage_;
  pixman_image_t* destImage_;
};

Buffers MakeBuffers(benchmark::State& state, int bits, pixman_format_code_t srcFormat = PIXMAN_a8r8g8b8) {
  const pixman_format_code_t destFormat = bits == 32 ? PIXMAN_a8r8g8b8 : PIXMAN_x1r5g5b5;
  if (bits == 16 && srcFormat == PIXMAN_a8r8g8b8) srcFormat = PIXMAN_x1r5g5b5;
  return Buffers(int(state.range(0)), int(state.range(1)), bits, srcFormat, destFormat);
}

void ReportMegapixels(benchmark::State& state, const Buffers& buffers) {
  double pixels = double(buffers.Width()) * buffers.Height() * double(state.iterations());
  state.counters["Mpixels"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
}

// The table of a variant: the plain one, or the SSE2 or AVX2 faster one.
enum class Variant { Plain, Sse2, Avx2 };

const FasterKernels* FasterVariant(benchmark::State& state, Variant variant) {
  if (variant == Variant::Avx2 && !IsAvx2Present()) {
    state.SkipWithError("the processor has no AVX2");
    return nullptr;
  }
  return variant == Variant::Avx2 ? &g_FasterKernelsAvx2 : &g_FasterKernelsSse2;
}

void RunKernel(benchmark::State& state, int bits, Variant variant, uint32_t flags, int level) {
  BuildBlendTables16();
  const FasterKernels* faster = variant == Variant::Plain ? nullptr : FasterVariant(state, variant);
  if (variant != Variant::Plain && faster == nullptr) return;
  const BltTable& table = bits == 32 ? (faster ? *faster->table32 : g_BltTable32)
                                     : (faster ? *faster->table16 : g_BltTable16);
  Buffers buffers = MakeBuffers(state, bits);
  BLTPARAM param;
  param.dwFlags = flags;
  param.nLevel = int16_t(level);
  param.dwColor = bits == 32 ? 0xFFFFFFFF : 0xFFFF;
  BltKernel kernel = FindBltKernel(table, flags);
  for (auto _ : state) {
    kernel(buffers.Dest(), buffers.Src(), nullptr, buffers.Width(), &param, buffers.Pitch(), buffers.Pitch(), 0,
           buffers.Height());
    benchmark::ClobberMemory();
  }
  ReportMegapixels(state, buffers);
}

void RunPixman(benchmark::State& state, int bits, pixman_op_t op, int maskAlpha,
               pixman_format_code_t srcFormat = PIXMAN_a8r8g8b8) {
  Buffers buffers = MakeBuffers(state, bits, srcFormat);
  pixman_image_t* mask = nullptr;
  if (maskAlpha >= 0) {
    pixman_color_t colour{0, 0, 0, uint16_t(maskAlpha * 0x101)};
    mask = pixman_image_create_solid_fill(&colour);
  }
  for (auto _ : state) {
    pixman_image_composite32(op, buffers.SrcImage(), mask, buffers.DestImage(), 0, 0, 0, 0, 0, 0, buffers.Width(),
                             buffers.Height());
    benchmark::ClobberMemory();
  }
  if (mask != nullptr) {
    pixman_image_unref(mask);
  }
  ReportMegapixels(state, buffers);
}

template <class Fill>
void RunFill(benchmark::State& state, int bits, Fill fill) {
  Buffers buffers = MakeBuffers(state, bits);
  for (auto _ : state) {
    fill(buffers);
    benchmark::ClobberMemory();
  }
  ReportMegapixels(state, buffers);
}

void Fill32Variant(benchmark::State& state, Variant variant) {
  const FasterKernels* faster = variant == Variant::Plain ? nullptr : FasterVariant(state, variant);
  if (variant != Variant::Plain && faster == nullptr) return;
  auto* fill = faster ? faster->fill32 : Fill32;
  RunFill(state, 32, [fill](Buffers& b) { fill(b.Dest(), b.Width(), b.Pitch(), 0x80336699, b.Height()); });
}

void Fill16Variant(benchmark::State& state, Variant variant) {
  const FasterKernels* faster = variant == Variant::Plain ? nullptr : FasterVariant(state, variant);
  if (variant != Variant::Plain && faster == nullptr) return;
  auto* fill = faster ? faster->fill16 : Fill16;
  RunFill(state, 16, [fill](Buffers& b) { fill(b.Dest(), b.Width(), b.Pitch(), 0x1234, b.Height()); });
}

void PixmanFill(benchmark::State& state, int bits, uint32_t colour) {
  RunFill(state, bits, [bits, colour](Buffers& b) {
    pixman_fill(b.Dest(), b.Pitch() / 4, bits, 0, 0, b.Width(), b.Height(), colour);
  });
}

// One operation in the three tables of our kernels.
#define TOVI_KERNEL_BENCHMARKS(name, bits, flags, level)                                                   \
  void name##_Plain(benchmark::State& state) { RunKernel(state, bits, Variant::Plain, flags, level); } \
  void name##_Sse2(benchmark::State& state) { RunKernel(state, bits, Variant::Sse2, flags, level); }   \
  void name##_Avx2(benchmark::State& state) { RunKernel(state, bits, Variant::Avx2, flags, level); }

TOVI_KERNEL_BENCHMARKS(Copy32, 32, BLTOP_COPY, 0)
TOVI_KERNEL_BENCHMARKS(Blend32, 32, BLTOP_BLEND, 128)
TOVI_KERNEL_BENCHMARKS(Alpha32, 32, BLTOP_COPY | BLT_TRANSPARENT, 0)
TOVI_KERNEL_BENCHMARKS(Add32, 32, BLTOP_ADD, 256)
TOVI_KERNEL_BENCHMARKS(Copy16, 16, BLTOP_COPY, 0)
TOVI_KERNEL_BENCHMARKS(Blend16, 16, BLTOP_BLEND, 16)
TOVI_KERNEL_BENCHMARKS(Alpha16, 16, BLTOP_COPY | BLT_TRANSPARENT, 0)
TOVI_KERNEL_BENCHMARKS(Add16, 16, BLTOP_ADD, 32)

void Copy32_Pixman(benchmark::State& state) { RunPixman(state, 32, PIXMAN_OP_SRC, -1); }
void Blend32_Pixman(benchmark::State& state) { RunPixman(state, 32, PIXMAN_OP_OVER, 128); }
void Alpha32_Pixman(benchmark::State& state) { RunPixman(state, 32, PIXMAN_OP_OVER, -1); }
void Add32_Pixman(benchmark::State& state) { RunPixman(state, 32, PIXMAN_OP_ADD, -1); }
void Copy16_Pixman(benchmark::State& state) { RunPixman(state, 16, PIXMAN_OP_SRC, -1); }
void Blend16_Pixman(benchmark::State& state) { RunPixman(state, 16, PIXMAN_OP_OVER, 128); }
void Alpha16_Pixman(benchmark::State& state) { RunPixman(state, 16, PIXMAN_OP_OVER, -1, PIXMAN_a1r5g5b5); }
void Add16_Pixman(benchmark::State& state) { RunPixman(state, 16, PIXMAN_OP_ADD, -1); }

void Fill32_Plain(benchmark::State& state) { Fill32Variant(state, Variant::Plain); }
void Fill32_Sse2(benchmark::State& state) { Fill32Variant(state, Variant::Sse2); }
void Fill32_Avx2(benchmark::State& state) { Fill32Variant(state, Variant::Avx2); }
void Fill32_Pixman(benchmark::State& state) { PixmanFill(state, 32, 0x80336699); }
void Fill16_Plain(benchmark::State& state) { Fill16Variant(state, Variant::Plain); }
void Fill16_Sse2(benchmark::State& state) { Fill16Variant(state, Variant::Sse2); }
void Fill16_Avx2(benchmark::State& state) { Fill16Variant(state, Variant::Avx2); }
void Fill16_Pixman(benchmark::State& state) { PixmanFill(state, 16, 0x1234); }

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({64, 64})->Args({800, 600})->Args({4096, 4096})->Unit(benchmark::kMicrosecond);
}

#define TOVI_REGISTER(name)                 \
  BENCHMARK(name##_Plain)->Apply(Sizes);    \
  BENCHMARK(name##_Sse2)->Apply(Sizes);     \
  BENCHMARK(name##_Avx2)->Apply(Sizes);     \
  BENCHMARK(name##_Pixman)->Apply(Sizes);

TOVI_REGISTER(Copy32)
TOVI_REGISTER(Blend32)
TOVI_REGISTER(Alpha32)
TOVI_REGISTER(Add32)
TOVI_REGISTER(Fill32)
TOVI_REGISTER(Copy16)
TOVI_REGISTER(Blend16)
TOVI_REGISTER(Alpha16)
TOVI_REGISTER(Add16)
TOVI_REGISTER(Fill16)

}  // namespace
