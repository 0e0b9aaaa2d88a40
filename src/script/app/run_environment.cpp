/*
 * Chooses the desktop or headless back end from environment variables, seeds the random jumps,
 * hands the settings to the run records and, when headless, loads the event script and starts the
 * virtual clock. It then runs the program and lets the records settle the exit code. The start-up
 * seams below forward to the run records and the headless platform, depending on the headless
 * setting that Prepare fixed. Prepare must therefore run before any seam.
 */
#include "script/app/run_environment.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lib/act.h"
#include "lib/misc_util.h"
#include "platform/display/presenter.h"
#include "platform/headless/event_script.h"
#include "platform/headless/headless_platform.h"
#include "platform/system/clock.h"
#include "platform/system/signals.h"
#include "script/base/frame.h"
#include "script/base/program_state.h"
#include "sound/sound_engine.h"

namespace {

// Set by Prepare and copied into the run records by ConfigureRunRecords, so later changes here are
// not seen there.
RunRecordSettings g_settings;
// Parsed events are held until AttachRunWindow hands them to the platform and clears them.
std::vector<Platform::Headless::ScriptedEvent> g_events;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and an empty one are treated alike.
  return value ? value : "";
}

// A seed of TOVI_SEED: a decimal number from 0 to 4294967295, nothing else.
bool ParseSeed(const std::string& text, uint32_t* seed) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, *seed);
  // from_chars takes no sign or spaces and fails on overflow: "4294967296" and "12x" are rejected,
  // and so is an empty text.
  return !text.empty() && error == std::errc() && stop == end;
}

// The desktop's seed: the wall clock, so that each start plays its own random jumps.
uint32_t ClockSeed() {
  const auto now = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  // Folds the high half into the low so that the seed depends on all 64 bits.
  return static_cast<uint32_t>(now ^ (now >> 32));
}

void TakeTermination() {
  // Setting g_bQuit ends the game at the next frame rather than at once.
  if (Platform::TakeTerminationRequest()) g_bQuit = 1;
}

// Runs first in every frame, after the messages: a termination request ends the game at the next.
intptr_t FrameStartTask(ACT*, uint32_t message, intptr_t, intptr_t) {
  // Only ACTMSG_RUN counts a frame; other messages are ignored.
  if (message == ACTMSG_RUN) {
    CountRunFrame();
    TakeTermination();
  }
  return 0;
}

// The 1 ms sleep keeps the inactive loop from spinning while termination requests are still
// polled.
void IdleWhileInactive() {
  TakeTermination();
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Reads the environment and starts the back end; an exit code when the run cannot start, else -1.
int Prepare(const DesktopBackEnd& desktop) {
  const std::string platform = Environment("TOVI_PLATFORM");
  // An unset variable or "desktop" keeps the desktop.
  if (platform == "headless") {
    g_settings.headless = true;
  } else if (!platform.empty() && platform != "desktop") {
    std::fprintf(stderr, "tovi: TOVI_PLATFORM must be desktop or headless, not \"%s\"\n", platform.c_str());
    return kExitFailure;
  }
  // The random jumps: headless runs repeat themselves, the desktop's starts differ.
  uint32_t seed = kSafeRandStartSeed;
  if (g_settings.headless) {
    const std::string text = Environment("TOVI_SEED");
    if (!text.empty() && !ParseSeed(text, &seed)) {
      std::fprintf(stderr, "tovi: TOVI_SEED must be a number from 0 to 4294967295, not \"%s\"\n", text.c_str());
      return kExitFailure;
    }
  } else {
    seed = ClockSeed();
  }
  SafeSeed(seed);
  // Made absolute now: the start-up makes the program's folder the current one before anything is written.
  const std::string output = Environment("TOVI_OUTPUT");
  if (!output.empty()) {
    std::error_code error;
    g_settings.output = std::filesystem::absolute(output, error);
    // If the path cannot be made absolute, it is kept as given.
    if (error) g_settings.output = output;
  }
  // strtoul gives 0 for an unset or non-numeric value, so no frames are written and no error is
  // shown.
  g_settings.frame_every = static_cast<uint32_t>(std::strtoul(Environment("TOVI_FRAME_EVERY").c_str(), nullptr, 10));
  // Called once every setting is final, and before either back end starts.
  ConfigureRunRecords(g_settings);
  if (!g_settings.headless) {
    // A missing start function counts as no display.
    if (!desktop.start || !desktop.start()) {
      std::fputs("tovi: no display to show the game on (set TOVI_PLATFORM=headless to run without one)\n", stderr);
      return kExitFailure;
    }
    // -1 means go on; every exit code returned is 0 or more.
    return -1;
  }
  Platform::Headless::Install();
  // Read after Install, so script times and the time-out are measured on the headless clock.
  const uint32_t script_start = Platform::GetMilliseconds();
  uint32_t last_event = 0;
  const std::string events_path = Environment("TOVI_EVENTS");
  if (!events_path.empty()) {
    std::ifstream in(events_path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "events:0: cannot read %s\n", events_path.c_str());
      return kExitBadEvents;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!Platform::Headless::ParseEventScript(text.str(), script_start, &g_events, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return kExitBadEvents;
    }
    // The latest event as an offset from the script's start; with no events it stays 0 and the
    // time-out counts from the start.
    for (const auto& event : g_events) last_event = std::max(last_event, event.at - script_start);
  }
  StartHeadlessClock(script_start, last_event);
  // Shots asked for by the event script are written through WriteRunShot.
  Platform::Headless::SetShotHandler(&WriteRunShot);
  return -1;
}

}  // namespace

bool IsHeadlessRun() { return g_settings.headless; }

void PrepareRunSound(uint32_t samples_per_second) {
  SetRunAudioRate(samples_per_second);
  // The service thread runs only on the desktop; headless, HeadlessClockTask runs one service pass
  // per frame instead.
  SetSoundServiceThread(!g_settings.headless);
}

void BeginRunOutputs() { BeginRunRecords(); }

int EndSecondInstance() {
  std::fputs("tovi: the game is running already\n", stderr);
  // The desktop records nothing for a second instance.
  if (!g_settings.headless) return kExitNormal;
  RecordSecondInstance();
  return kExitSecondInstance;
}

void AttachRunWindow(win::HWND window) {
  RecordRunWindow(window);
  if (g_settings.headless) {
    // Headless, the window presents into the recording framebuffer and receives the scripted
    // events, which are handed over once and then cleared.
    Platform::BindPresentTarget(window, RunFramebuffer());
    Platform::Headless::SetEventTarget(window);
    Platform::Headless::ScriptEvents(g_events);
    g_events.clear();
  }
}

Platform::PresentTarget* RunPresentTarget(win::HWND window) { return RecordingPresentTarget(window); }

void StartRunFrameTasks() {
  // Attached at list 0 so that it runs first in each frame; the headless clock task runs at list
  // 15, after the drawing.
  AttachACT(0, MakeACT(&FrameStartTask, 0));
  if (g_settings.headless) StartHeadlessFrameTask();
  SetInactiveIdle(&IdleWhileInactive);
}

int RunWithEnvironment(int (*program)(), const DesktopBackEnd& desktop) {
  Platform::InstallTerminationHandlers();
  const int refused = Prepare(desktop);
  // A refused start runs neither the program nor FinishRunRecords.
  if (refused >= 0) return refused;
  int code = program();
  // The idle hook is cleared before the records are finished.
  SetInactiveIdle(nullptr);
  // May raise the code to kExitFailure when a shot or record could not be written.
  code = FinishRunRecords(code);
  if (!g_settings.headless && desktop.stop) desktop.stop();
  return code;
}
