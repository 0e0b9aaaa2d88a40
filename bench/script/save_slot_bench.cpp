// Saving a slot with its thumbnail and loading it, through the game's save path on a save.dat of its
// own, on the demo's scenes: a page with two figures (the thumbnail made from the picture shown) and
// a page of a background alone (the thumbnail read from its thumbnail picture). Goals: < 20 ms each.
#include <benchmark/benchmark.h>

#include "script/game_world.h"
#include "script/story/slot_scene.h"

namespace {

constexpr int32_t kSlot = 1;

// range(0): 1 the page of a background with its thumbnail picture, 0 the page with two figures.
void BuildPage(const benchmark::State& state) {
  if (state.range(0) != 0) {
    GameBench::BuildBackgroundPage();
  } else {
    GameBench::BuildTwoFigurePage(true);
  }
}

void BM_SaveSlot(benchmark::State& state) {
  GameBench::GameWorld world;
  if (!world.Ready()) {
    state.SkipWithError(world.Failure());
    return;
  }
  BuildPage(state);
  if (world.BoxShown()) state.SkipWithError("a message box was shown while the page was built");
  for (auto _ : state) WriteSaveSlot(kSlot, u"浜辺の約束");
  GameBench::TearDownPage();
}
BENCHMARK(BM_SaveSlot)->ArgName("thumbnail_picture")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadSlot(benchmark::State& state) {
  GameBench::GameWorld world;
  if (!world.Ready()) {
    state.SkipWithError(world.Failure());
    return;
  }
  BuildPage(state);
  WriteSaveSlot(kSlot, u"浜辺の約束");
  if (world.BoxShown()) state.SkipWithError("a message box was shown while the page was built");
  for (auto _ : state) LoadSaveSlot(kSlot);
  GameBench::TearDownPage();
}
BENCHMARK(BM_LoadSlot)->ArgName("thumbnail_picture")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
