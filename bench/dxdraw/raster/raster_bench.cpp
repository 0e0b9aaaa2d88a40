// The 32-bit kernels, plain (Kernel) and faster (Mmx) tables, beside pixman doing the same operation on
// the same buffers; the Mpixels counter is megapixels per second. All widths are even, so the faster
// kernels draw every column.
//
//   copy             BLTOP_COPY                  | pixman SRC
//   blend            BLTOP_BLEND at level 128    | pixman OVER through a solid 50 % mask
//   alpha blend      BLTOP_COPY, BLT_TRANSPARENT | pixman OVER (per-pixel alpha)
//   add              BLTOP_ADD at level 256      | pixman ADD
//   fill             Fill32, Fill32Mmx           | pixman_fill
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <vector>

#include "dxdraw/raster/blt.h"
#include "dxdraw/raster/rect_kernels.h"

namespace {

// A source and a destination of the same size, filled with varied pixels of every opacity.
class Buffers {
 public:
  Buffers(int width, int height)
      : width_(width), height_(height), src_(size_t(width) * size_t(height)), dest_(src_.size()) {
    uint32_t state = 0x12345678;
    for (size_t i = 0; i < src_.size(); ++i) {
      state = state * 1664525u + 1013904223u;
      src_[i] = state;
      dest_[i] = state ^ 0x5A5AA5A5u;
    }
    srcImage_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, src_.data(), Pitch());
    destImage_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, dest_.data(), Pitch());
  }
  ~Buffers() {
    pixman_image_unref(srcImage_);
    pixman_image_unref(destImage_);
  }
  Buffers(const Buffers&) = delete;
  Buffers& operator=(const Buffers&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int32_t Pitch() const { return width_ * 4; }
  uint32_t* Dest() { return dest_.data(); }
  const uint32_t* Src() const { return src_.data(); }
  pixman_image_t* SrcImage() { return srcImage_; }
  pixman_image_t* DestImage() { return destImage_; }

 private:
  int width_, height_;
  std::vector<uint32_t> src_, dest_;
  pixman_image_t* srcImage_;
  pixman_image_t* destImage_;
};

void ReportMegapixels(benchmark::State& state, const Buffers& buffers) {
  double pixels = double(buffers.Width()) * buffers.Height() * double(state.iterations());
  state.counters["Mpixels"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
}

void RunKernel(benchmark::State& state, const BltTable& table, uint32_t flags, int level) {
  Buffers buffers(int(state.range(0)), int(state.range(1)));
  BLTPARAM param;
  param.dwFlags = flags;
  param.nLevel = int16_t(level);
  param.dwColor = 0xFFFFFFFF;
  BltKernel kernel = FindBltKernel(table, flags);
  for (auto _ : state) {
    kernel(buffers.Dest(), buffers.Src(), nullptr, buffers.Width(), &param, buffers.Pitch(), buffers.Pitch(), 0,
           buffers.Height());
    benchmark::ClobberMemory();
  }
  ReportMegapixels(state, buffers);
}

void RunPixman(benchmark::State& state, pixman_op_t op, int maskAlpha) {
  Buffers buffers(int(state.range(0)), int(state.range(1)));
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

void Copy_Kernel(benchmark::State& state) { RunKernel(state, g_BltTable32, BLTOP_COPY, 0); }
void Copy_Mmx(benchmark::State& state) { RunKernel(state, g_BltTable32Mmx, BLTOP_COPY, 0); }
void Copy_Pixman(benchmark::State& state) { RunPixman(state, PIXMAN_OP_SRC, -1); }
void Blend_Kernel(benchmark::State& state) { RunKernel(state, g_BltTable32, BLTOP_BLEND, 128); }
void Blend_Mmx(benchmark::State& state) { RunKernel(state, g_BltTable32Mmx, BLTOP_BLEND, 128); }
void Blend_Pixman(benchmark::State& state) { RunPixman(state, PIXMAN_OP_OVER, 128); }
void AlphaBlend_Kernel(benchmark::State& state) { RunKernel(state, g_BltTable32, BLTOP_COPY | BLT_TRANSPARENT, 0); }
void AlphaBlend_Mmx(benchmark::State& state) { RunKernel(state, g_BltTable32Mmx, BLTOP_COPY | BLT_TRANSPARENT, 0); }
void AlphaBlend_Pixman(benchmark::State& state) { RunPixman(state, PIXMAN_OP_OVER, -1); }
void Add_Kernel(benchmark::State& state) { RunKernel(state, g_BltTable32, BLTOP_ADD, 256); }
void Add_Mmx(benchmark::State& state) { RunKernel(state, g_BltTable32Mmx, BLTOP_ADD, 256); }
void Add_Pixman(benchmark::State& state) { RunPixman(state, PIXMAN_OP_ADD, -1); }

void RunFill(benchmark::State& state, void (*fill)(void*, int32_t, int32_t, uint32_t, int32_t)) {
  Buffers buffers(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    fill(buffers.Dest(), buffers.Width(), buffers.Pitch(), 0x80336699, buffers.Height());
    benchmark::ClobberMemory();
  }
  ReportMegapixels(state, buffers);
}

void Fill_Kernel(benchmark::State& state) { RunFill(state, Fill32); }
void Fill_Mmx(benchmark::State& state) { RunFill(state, Fill32Mmx); }

void Fill_Pixman(benchmark::State& state) {
  Buffers buffers(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    pixman_fill(buffers.Dest(), buffers.Width(), 32, 0, 0, buffers.Width(), buffers.Height(), 0x80336699);
    benchmark::ClobberMemory();
  }
  ReportMegapixels(state, buffers);
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({64, 64})->Args({800, 600})->Args({4096, 4096})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Copy_Kernel)->Apply(Sizes);
BENCHMARK(Copy_Mmx)->Apply(Sizes);
BENCHMARK(Copy_Pixman)->Apply(Sizes);
BENCHMARK(Blend_Kernel)->Apply(Sizes);
BENCHMARK(Blend_Mmx)->Apply(Sizes);
BENCHMARK(Blend_Pixman)->Apply(Sizes);
BENCHMARK(AlphaBlend_Kernel)->Apply(Sizes);
BENCHMARK(AlphaBlend_Mmx)->Apply(Sizes);
BENCHMARK(AlphaBlend_Pixman)->Apply(Sizes);
BENCHMARK(Add_Kernel)->Apply(Sizes);
BENCHMARK(Add_Mmx)->Apply(Sizes);
BENCHMARK(Add_Pixman)->Apply(Sizes);
BENCHMARK(Fill_Kernel)->Apply(Sizes);
BENCHMARK(Fill_Mmx)->Apply(Sizes);
BENCHMARK(Fill_Pixman)->Apply(Sizes);

}  // namespace
