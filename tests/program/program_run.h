// Runs the built program headless in a folder of its own: a copy of the demo data beside a link to
// the program (so that its mounting finds "../data/"), its own per-user and runtime folders, an
// event script and an output folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace ProgramTest {

struct RunResult {
  int exit_code = -1;
  std::string standard_error;
};

// An environment value for ProgramFolder::Run that removes the variable.
inline const std::string kUnset(1, '\0');

class ProgramFolder {
 public:
  ProgramFolder();

  const std::filesystem::path& Root() const { return folder_.Path(); }
  std::filesystem::path Data() const { return Root() / "data"; }
  std::filesystem::path UserFolder() const { return Root() / "xdg" / "tamblewick" / "tovi_trial"; }
  std::filesystem::path Runtime() const { return Root() / "runtime"; }
  std::filesystem::path Output() const { return Root() / "out"; }

  // Runs bin/tovi with the event script (empty: none) and the arguments; `environment` sets
  // variables, or removes those given kUnset.
  RunResult Run(const std::string& events, const std::vector<std::string>& arguments = {},
                const std::map<std::string, std::string>& environment = {}) const;

  // As Run, sending `signal` to the program `signal_after_ms` milliseconds after its start.
  RunResult RunAndSignal(const std::string& events, int signal, int signal_after_ms) const;

  std::string ReadOutput(const std::string& name) const;

 private:
  RunResult Spawn(const std::string& events, const std::vector<std::string>& arguments,
                  const std::map<std::string, std::string>& environment, int signal, int signal_after_ms) const;

  TestSupport::TempFolder folder_;
};

// Every regular file below `folder` with its bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder);
std::string ReadFileBytes(const std::filesystem::path& path);

// An 800 x 600 picture as 0x00RRGGBB pixels, from a PNG or a JPEG (top 600 rows) or a 24-bit BMP.
std::vector<uint32_t> ReadPicture(const std::filesystem::path& path);

// Pixels of the shot that differ from the picture inside the rectangle by more than `tolerance` in
// a colour part (1 by default: a picture shown at the top level of its fade is blended at 255 / 256);
// -1 when either is missing.
int DifferentPixels(const std::vector<uint32_t>& shot, const std::vector<uint32_t>& picture, int left, int top,
                    int right, int bottom, int tolerance = 1);
// The game's JPEG decoding and this file's may round differently by a few levels.
constexpr int kJpegTolerance = 12;

// What SQLite's "PRAGMA integrity_check" says of the database ("ok" when sound).
std::string IntegrityCheck(const std::filesystem::path& path);

}  // namespace ProgramTest
