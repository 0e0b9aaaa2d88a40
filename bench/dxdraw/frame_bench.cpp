// Frames of an 800 x 600 scene: a background and a dozen blended sprites drawn into the back surface
// and presented to the headless framebuffer.
#include <benchmark/benchmark.h>

#include <vector>

#include "dxdraw/raster/blt.h"
#include "dxdraw/surface/screen_surface.h"
#include "dxdraw/surface/sprite.h"
#include "dxdraw/view/draw_context.h"
#include "dxdraw/view/matrix.h"
#include "platform/headless/framebuffer_presenter.h"

namespace {

using DxDraw::DxSurface;

// Clears `made` when the pixels cannot be had (the picture is then left blank).
DxSurface* MakePicture(int32_t width, int32_t height, bool translucent, bool* made) {
  // A 32-bit surface; when Create fails, it is still returned so that the caller can release it.
  DxSurface* surface = DxDraw::NewSurface(32);
  if (!surface->Create(width, height)) {
    *made = false;
    return surface;
  }
  for (int32_t y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(surface->GetPixelAddress(0, y));
    for (int32_t x = 0; x < width; ++x) {
      // Translucent pictures get an alpha of (x + y) mod 256, so every opacity appears along each
      // diagonal; opaque ones get alpha 0.
      const uint32_t alpha = translucent ? static_cast<uint32_t>((x + y) & 0xFF) : 0;
      row[x] = (alpha << 24) | static_cast<uint32_t>(x * 0x010203 + y * 0x030201);
    }
  }
  return surface;
}

class Scene {
 public:
  Scene() {
    AllocMatrixStack(128);
    DxDraw::InitSurfaceLibrary();
    screen_ = new DxDraw::DxScreenSurface32(nullptr, nullptr);
    // Create returns 0 on success; a later failure in MakePicture can still clear made_.
    made_ = screen_->Create(800, 600) == 0;
    root_->AddChild(screen_);
    // Both pictures share made_, so the failure of any one surface leaves it false.
    pictures_.push_back(MakePicture(800, 600, false, &made_));
    pictures_.push_back(MakePicture(200, 300, true, &made_));
    auto* background = new DxDraw::DxSprite(pictures_[0], nullptr, BLTOP_COPY);
    screen_->AddChild(background);
    for (int i = 0; i < 12; ++i) {
      auto* sprite = new DxDraw::DxSprite(pictures_[1], nullptr, BLTOP_BLEND | BLT_TRANSPARENT);
      // Levels run from 64 to 240 in steps of 16 (64 + 11 * 16 = 240).
      sprite->BltParam().nLevel = static_cast<int16_t>(64 + i * 16);
      // x runs from 0 to 550 in steps of 50, and y cycles 0, 150, 300, so the 200 x 300 sprites
      // overlap.
      sprite->SetPositionInt(i * 50, (i % 3) * 150);
      screen_->AddChild(sprite);
      sprites_.push_back(sprite);
    }
    context_.window = &presenter_;
    // One draw before timing starts, so timed frames begin from a drawn screen.
    root_->Draw(&context_);
  }
  ~Scene() {
    // Tears down the tree (screen and sprites) first, then drops the pictures the sprites drew
    // from, and last frees the matrix stack that the constructor allocated first.
    root_->Destroy();
    for (DxSurface* picture : pictures_) picture->Release();
    FreeMatrixStack();
  }

  void PresentFull() {
    // A copy of the context aimed at the back surface, so context_ itself keeps no target.
    DrawContext frame = context_;
    frame.target = screen_->GetBackSurface();
    screen_->Present(&presenter_, 1, &frame, 1);
  }
  void MoveSpritesAndDraw(int step) {
    for (size_t i = 0; i < sprites_.size(); ++i) {
      // The horizontal offset step % 40 stays within 0 to 39, so the sprites shuffle back and
      // forth without drifting off the screen.
      sprites_[i]->SetPositionInt(static_cast<int32_t>(i) * 50 + step % 40, static_cast<int32_t>(i % 3) * 150);
    }
    root_->Draw(&context_);
  }
  void ClearLog() { presenter_.ClearLog(); }
  // Whether every surface was made.
  bool Made() const { return made_; }

 private:
  DrawGroup* root_ = new DrawGroup;
  DxDraw::DxScreenSurface32* screen_;
  bool made_ = true;
  std::vector<DxSurface*> pictures_;
  std::vector<DxDraw::DxSprite*> sprites_;
  Platform::Headless::FramebufferPresenter presenter_;
  DrawContext context_;
};

void RunFrames(benchmark::State& state, win::BOOL use_mmx, bool moving) {
  Scene scene;
  if (!scene.Made()) {
    state.SkipWithError("the scene's surfaces cannot be made");
    return;
  }
  // Set after the scene is built, so only the timed frames depend on it.
  SetUseMmx(use_mmx);
  int step = 0;
  for (auto _ : state) {
    if (moving) {
      scene.MoveSpritesAndDraw(++step);
    } else {
      scene.PresentFull();
    }
    // Full frames never advance step, so the log is cleared after every frame; moving frames clear
    // it every 256 steps.
    if ((step & 255) == 0) scene.ClearLog();
  }
  // kIsRate divides the iteration count by the elapsed time, giving frames per second.
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The whole screen redrawn and presented.
void BM_FullFrame(benchmark::State& state) { RunFrames(state, state.range(0) != 0, false); }
// Every sprite moved: only the dirty union is redrawn.
void BM_MovingSpritesFrame(benchmark::State& state) { RunFrames(state, state.range(0) != 0, true); }

// Argument 0 runs without MMX, 1 with it.
BENCHMARK(BM_FullFrame)->ArgName("mmx")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovingSpritesFrame)->ArgName("mmx")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
