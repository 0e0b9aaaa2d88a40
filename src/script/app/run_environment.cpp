#include "script/app/run_environment.h"

#include <png.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lib/act.h"
#include "lib/debug_print.h"
#include "lib/misc_util.h"
#include "platform/audio/audio_device.h"
#include "platform/headless/event_script.h"
#include "platform/headless/framebuffer_presenter.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/message_box_script.h"
#include "platform/headless/virtual_clock.h"
#include "platform/system/clock.h"
#include "platform/system/debug_output.h"
#include "platform/system/signals.h"
#include "platform/system/text_codec.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "script/base/frame.h"
#include "script/base/program_state.h"
#include "script/present/sound_presenters.h"
#include "sound/sound_engine.h"

namespace {

using Framebuffer = Platform::Headless::FramebufferPresenter;

struct RunSettings {
  bool headless = false;
  std::filesystem::path output;  // empty: no outputs
  uint32_t frame_every = 0;
};

RunSettings g_settings;
std::vector<Platform::Headless::ScriptedEvent> g_events;
uint32_t g_script_start = 0;  // virtual time at which the event script begins
uint32_t g_last_event = 0;    // virtual time of the last event
uint32_t g_audio_rate = 44100;
uint64_t g_audio_frames = 0;  // audio frames mixed so far
RunRecord g_record;
bool g_started = false;          // the outputs began: the program holds its instance lock
bool g_second_instance = false;  // a headless run found another instance running: run.txt only
bool g_write_failed = false;     // a shot, a frame or a record could not be written
win::HWND g_window = nullptr;
std::vector<std::string> g_menu_lines;  // menu.txt: the window's menu at each shot
std::vector<std::string> g_sound_lines;  // sound.txt: the sound channels and the master volume at each shot

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A shot, a frame or a record that could not be written: named on standard error (and in debug.txt
// while that is written), and the run ends with at least kExitFailure.
void WriteFailed(const std::filesystem::path& path) {
  g_write_failed = true;
  Platform::DebugOutput((u"tovi: " + Platform::Utf8ToUtf16(path.string()) + u" could not be written\n").c_str());
}

// Writes the lines to the file, each with a line end; false when any part of it is not written.
bool WriteLines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) file << line << "\n";
  file.close();
  return !file.fail();
}

void WriteRecord(const std::string& name, const std::vector<std::string>& lines) {
  if (!WriteLines(g_settings.output / name, lines)) WriteFailed(g_settings.output / name);
}

// A seed of TOVI_SEED: a decimal number from 0 to 4294967295, nothing else.
bool ParseSeed(const std::string& text, uint32_t* seed) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, *seed);
  return !text.empty() && error == std::errc() && stop == end;
}

// The desktop's seed: the wall clock, so that each start plays its own random jumps.
uint32_t ClockSeed() {
  const auto now = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  return static_cast<uint32_t>(now ^ (now >> 32));
}

int64_t MonotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Writes 800 x 600 pixels (0x00RRGGBB) as an RGB PNG; false when the file cannot be written.
bool WritePng(const std::filesystem::path& path, const std::vector<uint32_t>& pixels) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool written = false;
  const auto width = static_cast<size_t>(Framebuffer::kWidth);
  std::vector<png_byte> row(width * 3);
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, Framebuffer::kWidth, Framebuffer::kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (size_t y = 0; y < static_cast<size_t>(Framebuffer::kHeight); ++y) {
      for (size_t x = 0; x < width; ++x) {
        const uint32_t pixel = pixels[y * width + x];
        row[x * 3] = static_cast<png_byte>(pixel >> 16);
        row[x * 3 + 1] = static_cast<png_byte>(pixel >> 8);
        row[x * 3 + 2] = static_cast<png_byte>(pixel);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && written;
}

// The window's presentation with a count: the first presentation's time, and every n-th frame
// written out. Headless, the pixels go to a framebuffer kept here; on the desktop, to the window's
// own target.
class RecordingTarget : public Platform::PresentTarget {
 public:
  void SetInner(Platform::PresentTarget* inner) { inner_ = inner; }
  Framebuffer& Pixels() { return framebuffer_; }

  void BeginPresent() override { inner_->BeginPresent(); }
  void EndPresent() override {
    inner_->EndPresent();
    ++g_record.presented;
    if (g_record.first_present_ns < 0) g_record.first_present_ns = MonotonicNanoseconds();
    if (g_settings.headless && g_settings.frame_every && !g_settings.output.empty() &&
        g_record.presented % g_settings.frame_every == 0) {
      char name[32];
      std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(g_record.presented));
      if (!WritePng(g_settings.output / name, framebuffer_.Pixels())) WriteFailed(g_settings.output / name);
    }
  }
  bool CopyRect(const win::RECT& rect, const Platform::BitmapDC& source) override {
    return inner_->CopyRect(rect, source);
  }

 private:
  Framebuffer framebuffer_;
  Platform::PresentTarget* inner_ = &framebuffer_;
};

RecordingTarget g_target;

void TakeTermination() {
  if (Platform::TakeTerminationRequest()) g_bQuit = 1;
}

// Runs first in every frame, after the messages: a termination request ends the game at the next.
intptr_t FrameStartTask(ACT*, uint32_t message, intptr_t, intptr_t) {
  if (message == ACTMSG_RUN) {
    ++g_record.frames;
    TakeTermination();
  }
  return 0;
}

// Runs last in every headless frame, after the drawing: the virtual time, the audio of one frame
// and a service pass of the sound engine; and the time-out after the last event.
intptr_t HeadlessClockTask(ACT*, uint32_t message, intptr_t, intptr_t) {
  if (message != ACTMSG_RUN) return 0;
  Platform::Headless::AdvanceClock(kHeadlessFrameMs);
  const uint32_t elapsed = Platform::GetMilliseconds() - g_script_start;
  const uint64_t due = uint64_t{elapsed} * g_audio_rate / 1000;
  if (due > g_audio_frames) {
    if (Platform::Headless::AudioDeviceExists()) Platform::Headless::AdvanceAudio(static_cast<uint32_t>(due - g_audio_frames));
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

void IdleWhileInactive() {
  TakeTermination();
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string OneLine(const std::u16string& text) {
  std::string line;
  for (char c : Platform::Utf16ToUtf8(text)) {
    if (c == '\n') {
      line += "\\n";
    } else if (c != '\r') {
      line += c;
    }
  }
  return line;
}

// The command items of the menu and its pop-ups as "NAME | ID | TEXT | enabled|grayed [checked]".
void RecordMenu(const std::string& name, win::HMENU menu) {
  for (const Platform::MenuItemView& item : Platform::GetMenuItems(menu)) {
    if (item.popup) {
      RecordMenu(name, item.popup);
    } else if (!item.separator) {
      g_menu_lines.push_back(name + " | " + std::to_string(item.id) + " | " + OneLine(item.text) + " | " +
                             (item.enabled ? "enabled" : "grayed") + (item.checked ? " checked" : ""));
    }
  }
}

// The four channels as "NAME | CHANNEL | playing | SOUND" while the channel plays what the story
// started there under SOUND, else "NAME | CHANNEL | stopped"; then "NAME | master | HUNDREDTHS OF A
// DECIBEL".
void RecordSound(const std::string& name) {
  for (uint32_t channel = 0; channel < kSoundChannelCount; ++channel) {
    const bool playing = IsSoundEnabled() && GetSoundState(GetSoundChannelId(static_cast<int>(channel))) == 1;
    std::string line = name + " | " + std::to_string(channel) + " | " + (playing ? "playing" : "stopped");
    const std::u16string sound = PlayingSoundName(channel);
    if (playing && !sound.empty()) line += " | " + OneLine(sound);
    g_sound_lines.push_back(line);
  }
  g_sound_lines.push_back(name + " | master | " + std::to_string(GetMasterVolume()));
}

void WriteShot(const std::string& name) {
  if (g_settings.output.empty()) return;
  if (g_window) RecordMenu(name, win::GetMenu(g_window));
  RecordSound(name);
  const std::filesystem::path path = g_settings.output / (name + ".png");
  if (!WritePng(path, g_target.Pixels().Pixels())) WriteFailed(path);
}

// The records of a headless run, the end of the debug copy, then run.txt with the exit code of the
// whole run, which a record that could not be written makes at least kExitFailure. Returns that code.
int WriteOutputs(int exit_code) {
  if (g_settings.output.empty() || !(g_started || g_second_instance)) {
    Platform::CopyDebugOutputTo(nullptr);
    return exit_code;
  }
  if (g_settings.headless && g_started) {
    std::vector<std::string> boxes;
    for (const auto& box : Platform::Headless::MessageBoxTranscript())
      boxes.push_back(OneLine(box.caption) + " | " + OneLine(box.text) + " | " +
                      Platform::Headless::MessageBoxAnswerName(box.answer));
    WriteRecord("messageboxes.txt", boxes);
    WriteRecord("dialogs.txt", Platform::Headless::DialogTranscript());
    WriteRecord("menu.txt", g_menu_lines);
    WriteRecord("sound.txt", g_sound_lines);
  }
  if (!Platform::CopyDebugOutputTo(nullptr)) WriteFailed(g_settings.output / "debug.txt");
  if (g_second_instance) {
    std::error_code error;
    std::filesystem::create_directories(g_settings.output, error);
  }
  if (g_write_failed) exit_code = std::max(exit_code, kExitFailure);
  const RunRecord record = CurrentRunRecord();
  WriteRecord("run.txt", {"exit " + std::to_string(exit_code), "frames " + std::to_string(record.frames),
                          "presented " + std::to_string(record.presented),
                          "virtual_ms " + std::to_string(record.virtual_ms),
                          "first_present_ns " + std::to_string(record.first_present_ns)});
  // A run.txt that could not be written is named on standard error only.
  return g_write_failed ? std::max(exit_code, kExitFailure) : exit_code;
}

// Reads the environment and starts the back end; an exit code when the run cannot start, else -1.
int Prepare(const DesktopBackEnd& desktop) {
  const std::string platform = Environment("TOVI_PLATFORM");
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
    if (error) g_settings.output = output;
  }
  g_settings.frame_every = static_cast<uint32_t>(std::strtoul(Environment("TOVI_FRAME_EVERY").c_str(), nullptr, 10));
  if (!g_settings.headless) {
    if (!desktop.start || !desktop.start()) {
      std::fputs("tovi: no display to show the game on (set TOVI_PLATFORM=headless to run without one)\n", stderr);
      return kExitFailure;
    }
    return -1;
  }
  Platform::Headless::Install();
  g_script_start = Platform::GetMilliseconds();
  g_last_event = 0;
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
    if (!Platform::Headless::ParseEventScript(text.str(), g_script_start, &g_events, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return kExitBadEvents;
    }
    for (const auto& event : g_events) g_last_event = std::max(g_last_event, event.at - g_script_start);
  }
  Platform::Headless::SetShotHandler(&WriteShot);
  return -1;
}

}  // namespace

bool IsHeadlessRun() { return g_settings.headless; }

void PrepareRunSound(uint32_t samples_per_second) {
  g_audio_rate = samples_per_second;
  SetSoundServiceThread(!g_settings.headless);
}

void BeginRunOutputs() {
  g_started = true;
  if (!g_settings.output.empty()) {
    std::error_code error;
    std::filesystem::create_directories(g_settings.output, error);
    if (!Platform::CopyDebugOutputTo((g_settings.output / "debug.txt").c_str()))
      WriteFailed(g_settings.output / "debug.txt");
  }
}

int EndSecondInstance() {
  std::fputs("tovi: the game is running already\n", stderr);
  if (!g_settings.headless) return kExitNormal;
  g_second_instance = true;
  return kExitSecondInstance;
}

void AttachRunWindow(win::HWND window) {
  g_window = window;
  if (g_settings.headless) {
    Platform::BindPresentTarget(window, &g_target.Pixels());
    Platform::Headless::SetEventTarget(window);
    Platform::Headless::ScriptEvents(g_events);
    g_events.clear();
  }
}

Platform::PresentTarget* RunPresentTarget(win::HWND window) {
  Platform::PresentTarget* inner = Platform::FindPresentTarget(window);
  g_target.SetInner(inner && inner != &g_target ? inner : &g_target.Pixels());
  return &g_target;
}

void StartRunFrameTasks() {
  AttachACT(0, MakeACT(&FrameStartTask, 0));
  if (g_settings.headless) AttachACT(15, MakeACT(&HeadlessClockTask, 0));
  SetInactiveIdle(&IdleWhileInactive);
}

RunRecord CurrentRunRecord() {
  RunRecord record = g_record;
  record.virtual_ms = g_settings.headless ? Platform::GetMilliseconds() - g_script_start : 0;
  return record;
}

int RunWithEnvironment(int (*program)(), const DesktopBackEnd& desktop) {
  Platform::InstallTerminationHandlers();
  const int refused = Prepare(desktop);
  if (refused >= 0) return refused;
  int code = program();
  SetInactiveIdle(nullptr);
  code = WriteOutputs(code);
  if (!g_settings.headless && desktop.stop) desktop.stop();
  return code;
}
