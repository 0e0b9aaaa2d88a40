// How the program runs: on the desktop (the default) or headless, chosen by the environment:
//
//   TOVI_PLATFORM     "desktop" (no display: a line on standard error, exit 1) or "headless"
//   TOVI_EVENTS       headless: the event script (platform/headless/event_script.h); a bad line: exit 2
//   TOVI_OUTPUT       a folder for "NAME.png" shots, "frame-NNNNNN.png" presented frames,
//                     "messageboxes.txt", "dialogs.txt", "menu.txt" (the menu's command items at
//                     each shot), "sound.txt" (the sound channels and the master volume at each
//                     shot), "debug.txt" and "run.txt"
//   TOVI_FRAME_EVERY  every n-th presented frame is written to the output folder (0: none)
//   TOVI_SEED         headless: the seed of the random jumps, 0 to 4294967295 (not a number: exit 1);
//                     unset, 1. The desktop seeds them from the clock.
//
// A shot, a frame or a record that cannot be written is named on standard error and the run ends
// with at least exit code 1. The records are written by run_records.h; this module picks and starts
// the back end.
//
// Headless, each frame moves the virtual clock on 17 ms after the drawing, mixes that much audio and
// runs one sound service pass (the service thread does not run). 60 virtual seconds after the last
// event the run ends in order with exit code 3. On both back ends SIGINT and SIGTERM end the game in
// order at the next frame. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/window.h"
#include "script/app/run_records.h"

namespace Platform {
class PresentTarget;
}

constexpr int kExitBadEvents = 2;  // the event script has a bad line
constexpr int kExitSecondInstance = 4;  // headless: another instance of the game is running

// The desktop back end, which the program links and hands in (the game library links no toolkit).
struct DesktopBackEnd {
  bool (*start)() = nullptr;  // false when there is no display to show the game on
  void (*stop)() = nullptr;
};

// Reads the environment and starts the back end; then runs `program` and finishes the outputs with
// its exit code. Returns the exit code of the whole run.
int RunWithEnvironment(int (*program)(), const DesktopBackEnd& desktop);

bool IsHeadlessRun();

// Start-up's seams: the outputs (once the instance lock is held, so that a second instance writes
// nothing; the boxes of a start that ends before the window are recorded too), the sound service
// thread (before InitSound), the main window (event target, event script, presentation), the target
// that the screen presents into, and the per-frame tasks (after InitACT).
void BeginRunOutputs();
// The instance lock is held by another instance: a line on standard error. The desktop ends with
// kExitNormal; a headless run with kExitSecondInstance, which run.txt also gives when the output
// folder can take it (nothing else is written). Returns the exit code.
int EndSecondInstance();
void PrepareRunSound(uint32_t samples_per_second);
void AttachRunWindow(win::HWND window);
Platform::PresentTarget* RunPresentTarget(win::HWND window);
void StartRunFrameTasks();
