// One frame of the demo's page with two figures and a full message window: the background and both
// figures composed into the picture, the window shown with four full lines of text. A frame with the
// whole screen changed (after a picture change, a load or a window effect), and the common frame of
// the text reveal, in which one character has been drawn into the window (its drawing not timed).
#include <benchmark/benchmark.h>

#include "dxdraw/surface/screen_surface.h"
#include "script/base/frame.h"
#include "script/game_world.h"
#include "script/present/scene.h"
#include "script/text/message_window.h"

namespace {

class PageFrame {
 public:
  explicit PageFrame(benchmark::State& state) : state_(state) {
    if (!world_.Ready()) {
      state.SkipWithError(world_.Failure());
      return;
    }
    GameBench::BuildTwoFigurePage(true);
    YieldFrame();
    if (world_.BoxShown()) state.SkipWithError("a message box was shown while the page was built");
  }
  // Skipped (with SkipWithError) when the world or the page could not be made.
  bool Ready() const { return world_.Ready() && !world_.BoxShown(); }
  ~PageFrame() { GameBench::TearDownPage(); }

  void WholeScreenFrame() {
    win::RECT whole = world_.Screen()->GetScreenRect();
    world_.Screen()->OnMessage(VM_ADDDIRTYRECT, reinterpret_cast<intptr_t>(&whole), 0);
    Frame();
  }

  // One character drawn into the last line, as the reveal draws it, moving along the line (over the
  // page's own text, so that the page stays full).
  void OneCharacterFrame() {
    state_.PauseTiming();
    TextScript::DxMessView2* view = g_Scene.message_window->GetTextLayer();
    view->SetPen(column_ * 32, 3 * 35);
    view->SetText(0, 0xFFFFFF, 0, (column_ & 1) ? u"空" : u"海", nullptr, nullptr, 0);
    column_ = (column_ + 1) % 22;
    state_.ResumeTiming();
    Frame();
  }

 private:
  void Frame() {
    YieldFrame();
    if ((++frames_ & 255) == 0) world_.ClearPresentLog();
  }

  benchmark::State& state_;
  GameBench::GameWorld world_;
  int32_t column_ = 0;
  int32_t frames_ = 0;
};

void BM_PageFrameWholeScreen(benchmark::State& state) {
  PageFrame page(state);
  if (!page.Ready()) return;
  for (auto _ : state) page.WholeScreenFrame();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PageFrameWholeScreen)->Unit(benchmark::kMicrosecond);

void BM_PageFrameOneCharacter(benchmark::State& state) {
  PageFrame page(state);
  if (!page.Ready()) return;
  for (auto _ : state) page.OneCharacterFrame();
}
BENCHMARK(BM_PageFrameOneCharacter)->Unit(benchmark::kMicrosecond);

}  // namespace
