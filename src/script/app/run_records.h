// What a run leaves in its output folder (run_environment.h names the files), and the headless
// run's own frame task: the PNG writer of shots and presented frames, the transcripts of message
// boxes, dialogs, menus and sound, debug.txt and run.txt; the virtual clock, the audio pulled and
// the time-out after the last event. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/window/window.h"

namespace Platform {
class PresentTarget;
}

constexpr int kExitTimeOut = 3;    // nothing happened for 60 virtual seconds after the last event
constexpr uint32_t kHeadlessFrameMs = 17;
constexpr uint32_t kEventTimeOutMs = 60000;

struct RunRecordSettings {
  bool headless = false;
  std::filesystem::path output;  // empty: no outputs
  uint32_t frame_every = 0;      // headless: every n-th presented frame is written (0: none)
};
void ConfigureRunRecords(const RunRecordSettings& settings);

// The outputs begin: the program holds its instance lock (the output folder and debug.txt).
void BeginRunRecords();
// A headless run found another instance running: only run.txt is written.
void RecordSecondInstance();
// The window whose menu the shots record.
void RecordRunWindow(win::HWND window);
// Headless: the framebuffer that the main window presents into, which the shots take.
Platform::PresentTarget* RunFramebuffer();
// The window's presentation, counted (and headless, every n-th frame written), passed on to the
// window's own target or, without one, to the framebuffer.
Platform::PresentTarget* RecordingPresentTarget(win::HWND window);
// A shot of the event script: "NAME.png" and the menu and sound lines of NAME.
void WriteRunShot(const std::string& name);
// One more frame run.
void CountRunFrame();

// The headless frame task's start: the virtual time of the event script's start and of its last
// event (after the start), and the rate of the audio pulled.
void StartHeadlessClock(uint32_t script_start, uint32_t last_event);
void SetRunAudioRate(uint32_t samples_per_second);
// Attaches the task that runs last in every headless frame, after the drawing: moves the virtual
// clock on kHeadlessFrameMs, pulls that much audio, runs a sound service pass, and after
// kEventTimeOutMs without events ends the game with kExitTimeOut.
void StartHeadlessFrameTask();

// What run.txt says of the run so far.
struct RunRecord {
  uint64_t frames = 0;            // frames run
  uint64_t presented = 0;         // frames presented
  uint32_t virtual_ms = 0;        // virtual time since the start of the event script
  int64_t first_present_ns = -1;  // monotonic clock (CLOCK_MONOTONIC) at the first presentation
};
RunRecord CurrentRunRecord();

// The headless records, the end of the debug copy, then run.txt with the exit code of the whole
// run, which a record that could not be written makes at least kExitFailure. Returns that code.
int FinishRunRecords(int exit_code);
