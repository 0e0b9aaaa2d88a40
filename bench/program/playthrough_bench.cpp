// Frames per second of the headless play-through: the program runs the demo story from the title's
// new game through its menus, the selection screen and an ending back to the title, clicked through at
// the fastest message speed, and closes. The time of each run is the real time from its first presented frame
// to its end, divided by the frames it presented; "fps" is the inverse.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "program/program_spawn.h"

namespace {

constexpr int kFirstClickMs = 8700;
constexpr int kClickStepMs = 500;
constexpr int kLastClickMs = 57200;

std::string PlayThroughEvents() {
  std::ostringstream events;
  events << "7000 command 40020\n"   // the fastest message speed: pages are whole at once
            "8200 click 644 316\n";  // the title's new game
  // Two clicks a step: each advances a page; on a menu the first takes the top line (the second is
  // left of the lines), on the selection screen the second takes the first route.
  for (int at = kFirstClickMs; at <= kLastClickMs; at += kClickStepMs)
    events << at << " click 400 168\n" << at + kClickStepMs / 2 << " click 121 347\n";
  events << "62000 close\n62000 answer yes\n";
  return events.str();
}

void BM_PlayThroughFrame(benchmark::State& state) {
  ProgramBench::ProgramFolder folder;
  const std::string events = PlayThroughEvents();
  double seconds = 0;
  double presented = 0;
  for (auto _ : state) {
    const ProgramBench::ProgramRun run = folder.Run(events);
    const auto first = run.record.find("first_present_ns");
    const auto frames = run.record.find("presented");
    if (!run.ended_normally || first == run.record.end() || frames == run.record.end() || frames->second < 2 ||
        first->second < run.start_ns) {
      state.SkipWithError("the play-through did not present frames and end normally");
      break;
    }
    const double elapsed = static_cast<double>(run.end_ns - first->second) / 1e9;
    state.SetIterationTime(elapsed / static_cast<double>(frames->second));
    seconds += elapsed;
    presented += static_cast<double>(frames->second);
  }
  if (seconds > 0) {
    state.counters["fps"] = presented / seconds;
    state.counters["frames"] = presented / static_cast<double>(state.iterations());
  }
}
BENCHMARK(BM_PlayThroughFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
