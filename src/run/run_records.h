// What a run leaves in its output folder (run_environment.h names the files): the shots and the
// presented frames, the transcripts of message boxes, dialogs, menus and sound, debug.txt and
// run.txt; and the game's run host that keeps them on either back end. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/window/window.h"
#include "script/app/run_host.h"

namespace Platform {
class PresentTarget;
}

struct RunRecordSettings {
  std::filesystem::path output;  // empty: no outputs
  uint32_t frame_every = 0;      // every n-th presented frame is written (0: none)
};
void ConfigureRunRecords(const RunRecordSettings& settings);

// The records of the game's start-up: the outputs begin once the program holds its instance lock
// (the output folder and debug.txt), the main window's menu goes into the shots, its presentations
// are counted (every n-th written) and passed on to the window's own target, or without one to the
// framebuffer, and the frames run are counted.
class RecordingRunHost : public RunHost {
 public:
  void BeginOutputs() override;
  void AttachWindow(win::HWND window) override;
  Platform::PresentTarget* PresentTarget(win::HWND window) override;
  void StartFrameTasks() override;
};

// The framebuffer that takes the presented pixels of a window without a target of its own (the
// headless run binds it to the main window); shots and frames are written from it.
Platform::PresentTarget* RunFramebuffer();
// A shot of the event script: "NAME.png" and the menu and sound lines of NAME.
void WriteRunShot(const std::string& name);
// A run found another instance running: only run.txt is written.
void RecordSecondInstance();

// Ends the records. A headless run first writes its transcripts (message boxes, dialogs, menus,
// sound); then the debug copy ends, and run.txt gets the exit code of the whole run (which a record
// that could not be written makes at least kExitFailure), the frames run and presented,
// `virtual_ms` (a headless run's virtual time since its event script began; 0 on the desktop) and
// the monotonic clock (CLOCK_MONOTONIC) at the first presentation. Returns that exit code.
int FinishRunRecords(int exit_code, bool headless, uint32_t virtual_ms);
