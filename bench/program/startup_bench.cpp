// Starts the built program headless on the demo data and measures, in milliseconds, the time from
// just before the process is made to its first presented frame (the monotonic time that the
// program writes to run.txt). The program quits by the closing question right after.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

int64_t MonotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The first_present_ns line of run.txt, or -1.
int64_t FirstPresent(const std::filesystem::path& run_txt) {
  std::ifstream in(run_txt);
  std::string key;
  int64_t value = -1;
  while (in >> key) {
    if (key == "first_present_ns") {
      in >> value;
      return value;
    }
    in.ignore(1 << 20, '\n');
  }
  return -1;
}

void BM_StartToFirstFrame(benchmark::State& state) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("tovi_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "runtime");
  std::ofstream(root / "events.txt") << "100 close\n100 answer yes\n";
  std::vector<std::string> texts;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (!text.starts_with("TOVI_") && !text.starts_with("XDG_DATA_HOME=") && !text.starts_with("XDG_RUNTIME_DIR="))
      texts.push_back(text);
  }
  texts.push_back("TOVI_PLATFORM=headless");
  texts.push_back("TOVI_EVENTS=" + (root / "events.txt").string());
  texts.push_back("TOVI_OUTPUT=" + (root / "out").string());
  texts.push_back("XDG_DATA_HOME=" + (root / "xdg").string());
  texts.push_back("XDG_RUNTIME_DIR=" + (root / "runtime").string());
  std::vector<char*> envp;
  for (std::string& text : texts) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::string program = TOVI_PROGRAM;
  char* argv[] = {program.data(), nullptr};

  for (auto _ : state) {
    std::filesystem::remove_all(root / "out");
    std::filesystem::remove_all(root / "xdg");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int64_t start = MonotonicNanoseconds();
    pid_t child = 0;
    int status = -1;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data()) == 0) waitpid(child, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    const int64_t first = FirstPresent(root / "out" / "run.txt");
    if (status != 0 || first < start) {
      state.SkipWithError("the program did not present a frame and end normally");
      break;
    }
    state.SetIterationTime(static_cast<double>(first - start) / 1e9);
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
