// Runs the built program headless on the demo data, in a folder of its own under the temporary
// folder: its own XDG folders (a fresh save file each run), an event script and an output folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace ProgramBench {

struct ProgramRun {
  bool ended_normally = false;  // exit code 0
  int64_t start_ns = 0;         // the monotonic clock just before the process was made
  int64_t end_ns = 0;           // and once it had ended
  std::map<std::string, int64_t> record;  // run.txt: exit, frames, presented, virtual_ms, first_present_ns
};

class ProgramFolder {
 public:
  ProgramFolder();
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  // Starts the program on the event script (a fresh save file and output folder), waits for its end.
  ProgramRun Run(const std::string& events);

 private:
  std::filesystem::path root_;
};

// The monotonic clock (CLOCK_MONOTONIC, as run.txt's first_present_ns).
int64_t MonotonicNanoseconds();

}  // namespace ProgramBench
