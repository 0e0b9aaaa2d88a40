/*
 * Runs the built program as a child process inside a folder named after this process's id under
 * the temporary folder, and reads back what it recorded. Each Run empties the output and XDG data
 * folders, writes the event script, and builds the child's environment from the inherited one
 * minus any TOVI_ and XDG folder variables, then adds its own. The child's standard error goes to
 * /dev/null, and the steady clock is read just before the spawn and right after the wait. The
 * folder lives as long as the ProgramFolder.
 */
#include "program/program_spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <vector>

// Needed to copy the inherited environment.
extern char** environ;

namespace ProgramBench {
namespace {

// Parses run.txt as whitespace-separated key and value pairs until a read fails. A later duplicate
// key overwrites the earlier one, and a missing file gives an empty map.
std::map<std::string, int64_t> ReadRecord(const std::filesystem::path& run_txt) {
  std::map<std::string, int64_t> record;
  std::ifstream in(run_txt);
  std::string key;
  int64_t value = 0;
  while (in >> key >> value) record[key] = value;
  return record;
}

}  // namespace

int64_t MonotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

ProgramFolder::ProgramFolder()
    : root_(std::filesystem::temp_directory_path() / ("tovi_bench_" + std::to_string(getpid()))) {
  std::filesystem::create_directories(root_ / "runtime");
}

ProgramFolder::~ProgramFolder() { std::filesystem::remove_all(root_); }

ProgramRun ProgramFolder::Run(const std::string& events) {
  // Removed on every run, so each run starts with a fresh save file and output; the runtime folder
  // is kept.
  std::filesystem::remove_all(root_ / "out");
  std::filesystem::remove_all(root_ / "xdg");
  std::ofstream(root_ / "events.txt") << events;
  std::vector<std::string> texts;
  // Inherited TOVI_ and XDG folder variables are dropped, so the values appended below are the
  // only ones the child sees.
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (!text.starts_with("TOVI_") && !text.starts_with("XDG_DATA_HOME=") && !text.starts_with("XDG_RUNTIME_DIR="))
      texts.push_back(text);
  }
  texts.push_back("TOVI_PLATFORM=headless");
  texts.push_back("TOVI_EVENTS=" + (root_ / "events.txt").string());
  texts.push_back("TOVI_OUTPUT=" + (root_ / "out").string());
  texts.push_back("XDG_DATA_HOME=" + (root_ / "xdg").string());
  texts.push_back("XDG_RUNTIME_DIR=" + (root_ / "runtime").string());
  std::vector<char*> envp;
  // The pointers point into `texts`, which must stay alive and unchanged until the spawn.
  for (std::string& text : texts) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::string program = TOVI_PROGRAM;
  char* argv[] = {program.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's descriptor 2 (standard error) is opened on /dev/null.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  ProgramRun run;
  run.start_ns = MonotonicNanoseconds();
  pid_t child = 0;
  // If the spawn fails, waitpid is skipped and status stays -1, which WIFEXITED does not report as
  // an exit, so the run is not counted as normal.
  int status = -1;
  if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data()) == 0) waitpid(child, &status, 0);
  // Taken after waitpid returns, so the span covers the child's whole life.
  run.end_ns = MonotonicNanoseconds();
  posix_spawn_file_actions_destroy(&actions);
  run.ended_normally = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.record = ReadRecord(root_ / "out" / "run.txt");
  return run;
}

}  // namespace ProgramBench
