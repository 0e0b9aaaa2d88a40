#include "run/headless_run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/act.h"
#include "lib/debug_print.h"
#include "lib/misc_util.h"
#include "platform/audio/audio_device.h"
#include "platform/display/presenter.h"
#include "platform/headless/event_script.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/pulled_audio.h"
#include "platform/headless/virtual_clock.h"
#include "platform/system/clock.h"
#include "run/run_environment.h"
#include "run/run_records.h"
#include "script/base/frame.h"
#include "script/base/program_state.h"
#include "sound/sound_engine.h"

namespace {

std::vector<Platform::Headless::ScriptedEvent> g_events;  // scripted once the main window is there
uint32_t g_script_start = 0;  // virtual time at which the event script begins
uint32_t g_last_event = 0;    // virtual time of the last event, after the start
uint32_t g_audio_rate = 44100;
uint64_t g_audio_frames = 0;  // audio frames mixed so far

// Runs last in every frame, after the drawing: the virtual time, the audio of one frame and a
// service pass of the sound engine; and the time-out after the last event.
intptr_t HeadlessClockTask(ACT*, uint32_t message, intptr_t, intptr_t) {
  if (message != ACTMSG_RUN) return 0;
  Platform::Headless::AdvanceClock(Platform::Headless::kFrameMs);
  const uint32_t elapsed = Platform::GetMilliseconds() - g_script_start;
  const uint64_t due = uint64_t{elapsed} * g_audio_rate / 1000;
  if (due > g_audio_frames) {
    if (Platform::AudioDeviceExists()) Platform::Headless::AdvanceAudio(static_cast<uint32_t>(due - g_audio_frames));
    g_audio_frames = due;
  }
  if (IsSoundEnabled()) RunSoundServicePass();
  if (Platform::Headless::PendingScriptedEvents() == 0 && elapsed >= g_last_event + kEventTimeOutMs) {
    DebugPrint(u"Event script: nothing for %d ms after the last event\n", static_cast<int32_t>(kEventTimeOutMs));
    RequestExitCode(kExitTimeOut);
    g_bQuit = 1;
  }
  return 0;
}

// The records, the main window presenting into the framebuffer and receiving the scripted events,
// the sound serviced by the frame, and a second instance said in run.txt.
class HeadlessRunHost : public RecordingRunHost {
 public:
  int EndSecondInstance() override {
    RecordSecondInstance();
    return kExitSecondInstance;
  }
  void PrepareSound(uint32_t samples_per_second) override {
    g_audio_rate = samples_per_second;
    SetSoundServiceThread(false);
  }
  void AttachWindow(win::HWND window) override {
    RecordingRunHost::AttachWindow(window);
    Platform::BindPresentTarget(window, RunFramebuffer());
    Platform::Headless::SetEventTarget(window);
    Platform::Headless::ScriptEvents(g_events);
    g_events.clear();
  }
  void StartFrameTasks() override {
    RecordingRunHost::StartFrameTasks();
    AttachACT(15, MakeACT(&HeadlessClockTask, 0));
  }
};

// Reads TOVI_EVENTS' script, with times from the virtual clock's now; an exit code when it cannot
// be read or has a bad line, else -1.
int ReadEventScript() {
  g_script_start = Platform::GetMilliseconds();
  const char* path = std::getenv("TOVI_EVENTS");
  if (!path || !*path) return -1;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "events:0: cannot read %s\n", path);
    return kExitBadEvents;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  if (!Platform::Headless::ParseEventScript(text.str(), g_script_start, &g_events, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return kExitBadEvents;
  }
  for (const auto& event : g_events) g_last_event = std::max(g_last_event, event.at - g_script_start);
  return -1;
}

}  // namespace

int RunHeadless(int (*program)()) {
  // The random jumps repeat themselves from run to run.
  uint32_t seed = kSafeRandStartSeed;
  RunRecordSettings records{.output = OutputFolder()};
  if (!ReadEnvironmentNumber("TOVI_SEED", 0, &seed) || !ReadEnvironmentNumber("TOVI_FRAME_EVERY", 1, &records.frame_every))
    return kExitFailure;
  SafeSeed(seed);
  ConfigureRunRecords(records);
  Platform::Headless::Install();
  const int refused = ReadEventScript();
  if (refused >= 0) return refused;
  Platform::Headless::SetShotHandler(&WriteRunShot);
  HeadlessRunHost host;
  InstallRunHost(&host);
  const int code = program();
  InstallRunHost(nullptr);
  return FinishRunRecords(code, true, Platform::GetMilliseconds() - g_script_start);
}
