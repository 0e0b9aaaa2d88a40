// The story's pictures on the demo data: composing a nine-character background layer by layer from
// the script folder, and one frame of a picture fade (the fade sprite over the picture, redrawn and
// presented to the headless framebuffer).
#include <benchmark/benchmark.h>

#include "dxdraw/raster/blt.h"
#include "dxdraw/surface/screen_surface.h"
#include "dxdraw/surface/sprite.h"
#include "dxdraw/view/draw_context.h"
#include "dxdraw/view/matrix.h"
#include "lib/archive/archive.h"
#include "platform/headless/framebuffer_presenter.h"
#include "platform/system/text_codec.h"
#include "script/base/game_data.h"
#include "script/present/picture_presenters.h"

namespace {

// The demo's background of nine characters: the base picture and one layer.
constexpr char16_t kNineCharacterCode[] = u"BGC000001";

class StoryPictures {
 public:
  StoryPictures() {
    AllocMatrixStack(128);
    DxDraw::InitSurfaceLibrary();
    g_GameData.script = OpenDirArchive(Platform::Utf8ToUtf16(TOVI_DEMO_DATA_DIR "/script/data").c_str());
    screen_ = new DxDraw::DxScreenSurface32(nullptr, nullptr);
    made_ = screen_->Create(800, 600) == 0;
    root_->AddChild(screen_);
    picture_ = NewPicture(&made_);
    compose_ = NewPicture(&made_);
    ComposeBackground(compose_, kNineCharacterCode, u"GRP");
    screen_->AddChild(new DxDraw::DxSprite(picture_, nullptr, BLTOP_COPY));
    fade_ = new DxDraw::DxSprite(compose_, nullptr, BLTOP_BLEND);
    screen_->AddChild(fade_);
    context_.window = &presenter_;
    root_->Draw(&context_);
  }
  ~StoryPictures() {
    root_->Destroy();
    picture_->Release();
    compose_->Release();
    if (g_GameData.script) g_GameData.script->Release();
    g_GameData.script = nullptr;
    FreeMatrixStack();
  }

  // The demo data is there and every surface was made.
  bool Ready() const { return g_GameData.script != nullptr && made_; }
  DxDraw::DxSurface32* Compose() const { return compose_; }

  // One fade step: the fade sprite's level moves on and the screen is redrawn and presented.
  void FadeFrame(int32_t level) {
    fade_->BltParam().nLevel = level;
    fade_->AddChangeFlags(DxDraw::CHG_ALL);
    root_->Draw(&context_);
  }

 private:
  // Clears `made` when the pixels cannot be had.
  static DxDraw::DxSurface32* NewPicture(bool* made) {
    auto* surface = new DxDraw::DxSurface32;
    if (!surface->Create(800, 600)) *made = false;
    surface->FillRect(nullptr, 0x000000, 255);
    return surface;
  }

  DrawGroup* root_ = new DrawGroup;
  DxDraw::DxScreenSurface32* screen_ = nullptr;
  bool made_ = true;
  DxDraw::DxSurface32* picture_ = nullptr;
  DxDraw::DxSurface32* compose_ = nullptr;
  DxDraw::DxSprite* fade_ = nullptr;
  Platform::Headless::FramebufferPresenter presenter_;
  DrawContext context_;
};

void BM_ComposeNineCharacterBackground(benchmark::State& state) {
  StoryPictures pictures;
  if (!pictures.Ready()) {
    state.SkipWithError("no demo data or no surfaces");
    return;
  }
  for (auto _ : state) {
    ComposeBackground(pictures.Compose(), kNineCharacterCode, u"GRP");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComposeNineCharacterBackground)->Unit(benchmark::kMillisecond);

void BM_PictureFadeFrame(benchmark::State& state) {
  StoryPictures pictures;
  int32_t level = 0;
  for (auto _ : state) {
    pictures.FadeFrame(level);
    level = (level + 16) & 0xFF;
  }
}
BENCHMARK(BM_PictureFadeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
