// Starts the built program headless on the demo data and measures, in milliseconds, the time from
// just before the process is made to its first presented frame (the monotonic time that the
// program writes to run.txt). The program quits by the closing question right after. Goal: < 150 ms.
#include <benchmark/benchmark.h>

#include "program/program_spawn.h"

namespace {

void BM_StartToFirstFrame(benchmark::State& state) {
  ProgramBench::ProgramFolder folder;
  for (auto _ : state) {
    const ProgramBench::ProgramRun run = folder.Run("100 close\n100 answer yes\n");
    const auto first = run.record.find("first_present_ns");
    if (!run.ended_normally || first == run.record.end() || first->second < run.start_ns) {
      state.SkipWithError("the program did not present a frame and end normally");
      break;
    }
    state.SetIterationTime(static_cast<double>(first->second - run.start_ns) / 1e9);
  }
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
