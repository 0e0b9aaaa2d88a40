#include "script/app/run_records.h"

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "lib/act.h"
#include "lib/debug_print.h"
#include "platform/audio/audio_device.h"
#include "platform/dialog/dialog.h"
#include "platform/display/presenter.h"
#include "platform/display/screen_size.h"
#include "platform/headless/dialog_transcript.h"
#include "platform/headless/event_script.h"
#include "platform/headless/framebuffer_presenter.h"
#include "platform/headless/message_box_script.h"
#include "platform/headless/pulled_audio.h"
#include "platform/headless/virtual_clock.h"
#include "platform/system/clock.h"
#include "platform/system/debug_output.h"
#include "platform/system/text_codec.h"
#include "platform/window/menu.h"
#include "script/base/frame.h"
#include "script/base/program_state.h"
#include "script/present/sound_presenters.h"
#include "sound/sound_engine.h"

namespace {

using Framebuffer = Platform::Headless::FramebufferPresenter;

RunRecordSettings g_settings;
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
  const auto width = static_cast<size_t>(Platform::kScreenWidth);
  std::vector<png_byte> row(width * 3);
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, Platform::kScreenWidth, Platform::kScreenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (size_t y = 0; y < static_cast<size_t>(Platform::kScreenHeight); ++y) {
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

}  // namespace

void WriteRunShot(const std::string& name) {
  if (g_settings.output.empty()) return;
  if (g_window) RecordMenu(name, win::GetMenu(g_window));
  RecordSound(name);
  const std::filesystem::path path = g_settings.output / (name + ".png");
  if (!WritePng(path, g_target.Pixels().Pixels())) WriteFailed(path);
}

int FinishRunRecords(int exit_code) {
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

void ConfigureRunRecords(const RunRecordSettings& settings) { g_settings = settings; }

void BeginRunRecords() {
  g_started = true;
  if (!g_settings.output.empty()) {
    std::error_code error;
    std::filesystem::create_directories(g_settings.output, error);
    if (!Platform::CopyDebugOutputTo((g_settings.output / "debug.txt").c_str()))
      WriteFailed(g_settings.output / "debug.txt");
  }
}

void RecordSecondInstance() { g_second_instance = true; }

void RecordRunWindow(win::HWND window) { g_window = window; }

Platform::PresentTarget* RunFramebuffer() { return &g_target.Pixels(); }

Platform::PresentTarget* RecordingPresentTarget(win::HWND window) {
  Platform::PresentTarget* inner = Platform::FindPresentTarget(window);
  g_target.SetInner(inner && inner != &g_target ? inner : &g_target.Pixels());
  return &g_target;
}

void CountRunFrame() { ++g_record.frames; }

void StartHeadlessClock(uint32_t script_start, uint32_t last_event) {
  g_script_start = script_start;
  g_last_event = last_event;
}

void SetRunAudioRate(uint32_t samples_per_second) { g_audio_rate = samples_per_second; }

void StartHeadlessFrameTask() { AttachACT(15, MakeACT(&HeadlessClockTask, 0)); }

RunRecord CurrentRunRecord() {
  RunRecord record = g_record;
  record.virtual_ms = g_settings.headless ? Platform::GetMilliseconds() - g_script_start : 0;
  return record;
}
