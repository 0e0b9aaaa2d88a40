#include "run/run_records.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "lib/act.h"
#include "platform/display/presenter.h"
#include "platform/headless/dialog_transcript.h"
#include "platform/headless/event_script.h"
#include "platform/headless/framebuffer_presenter.h"
#include "platform/headless/message_box_script.h"
#include "platform/system/debug_output.h"
#include "platform/system/text_codec.h"
#include "platform/window/menu.h"
#include "run/png_file.h"
#include "script/base/program_state.h"
#include "script/present/sound_presenters.h"
#include "sound/sound_engine.h"

namespace {

using Framebuffer = Platform::Headless::FramebufferPresenter;

// What run.txt says of the run so far.
struct RunRecord {
  uint64_t frames = 0;            // frames run
  uint64_t presented = 0;         // frames presented
  int64_t first_present_ns = -1;  // monotonic clock at the first presentation
};

RunRecordSettings g_settings;
RunRecord g_record;
bool g_started = false;          // the outputs began: the program holds its instance lock
bool g_second_instance = false;  // the run found another instance running: run.txt only
bool g_write_failed = false;     // a shot, a frame or a record could not be written
win::HWND g_window = nullptr;
std::vector<std::string> g_menu_lines;   // menu.txt: the window's menu at each shot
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

// The window's presentation with a count: the first presentation's time, and every n-th frame
// written out from the framebuffer kept here. The pixels go to the window's own target, or without
// one to the framebuffer.
class RecordingTarget : public Platform::PresentTarget {
 public:
  void SetInner(Platform::PresentTarget* inner) { inner_ = inner; }
  Framebuffer& Pixels() { return framebuffer_; }

  void BeginPresent() override { inner_->BeginPresent(); }
  void EndPresent() override {
    inner_->EndPresent();
    ++g_record.presented;
    if (g_record.first_present_ns < 0) g_record.first_present_ns = MonotonicNanoseconds();
    if (g_settings.frame_every && !g_settings.output.empty() && g_record.presented % g_settings.frame_every == 0) {
      char name[32];
      std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(g_record.presented));
      if (!WriteScreenPng(g_settings.output / name, framebuffer_.Pixels())) WriteFailed(g_settings.output / name);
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

// Runs first in every frame.
intptr_t CountFrameTask(ACT*, uint32_t message, intptr_t, intptr_t) {
  if (message == ACTMSG_RUN) ++g_record.frames;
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

// A headless run's transcripts.
void WriteTranscripts() {
  std::vector<std::string> boxes;
  for (const auto& box : Platform::Headless::MessageBoxTranscript())
    boxes.push_back(OneLine(box.caption) + " | " + OneLine(box.text) + " | " +
                    Platform::Headless::MessageBoxAnswerName(box.answer));
  WriteRecord("messageboxes.txt", boxes);
  WriteRecord("dialogs.txt", Platform::Headless::DialogTranscript());
  WriteRecord("menu.txt", g_menu_lines);
  WriteRecord("sound.txt", g_sound_lines);
}

}  // namespace

void ConfigureRunRecords(const RunRecordSettings& settings) { g_settings = settings; }

void RecordingRunHost::BeginOutputs() {
  g_started = true;
  if (!g_settings.output.empty()) {
    std::error_code error;
    std::filesystem::create_directories(g_settings.output, error);
    if (!Platform::CopyDebugOutputTo((g_settings.output / "debug.txt").c_str()))
      WriteFailed(g_settings.output / "debug.txt");
  }
}

void RecordingRunHost::AttachWindow(win::HWND window) { g_window = window; }

Platform::PresentTarget* RecordingRunHost::PresentTarget(win::HWND window) {
  Platform::PresentTarget* inner = Platform::FindPresentTarget(window);
  g_target.SetInner(inner && inner != &g_target ? inner : &g_target.Pixels());
  return &g_target;
}

void RecordingRunHost::StartFrameTasks() { AttachACT(0, MakeACT(&CountFrameTask, 0)); }

Platform::PresentTarget* RunFramebuffer() { return &g_target.Pixels(); }

void WriteRunShot(const std::string& name) {
  if (g_settings.output.empty()) return;
  if (g_window) RecordMenu(name, win::GetMenu(g_window));
  RecordSound(name);
  const std::filesystem::path path = g_settings.output / (name + ".png");
  if (!WriteScreenPng(path, g_target.Pixels().Pixels())) WriteFailed(path);
}

void RecordSecondInstance() { g_second_instance = true; }

int FinishRunRecords(int exit_code, bool headless, uint32_t virtual_ms) {
  if (g_settings.output.empty() || !(g_started || g_second_instance)) {
    Platform::CopyDebugOutputTo(nullptr);
    return exit_code;
  }
  if (headless && g_started) WriteTranscripts();
  if (!Platform::CopyDebugOutputTo(nullptr)) WriteFailed(g_settings.output / "debug.txt");
  if (g_second_instance) {
    std::error_code error;
    std::filesystem::create_directories(g_settings.output, error);
  }
  if (g_write_failed) exit_code = std::max(exit_code, kExitFailure);
  WriteRecord("run.txt", {"exit " + std::to_string(exit_code), "frames " + std::to_string(g_record.frames),
                          "presented " + std::to_string(g_record.presented),
                          "virtual_ms " + std::to_string(virtual_ms),
                          "first_present_ns " + std::to_string(g_record.first_present_ns)});
  // A run.txt that could not be written is named on standard error only.
  return g_write_failed ? std::max(exit_code, kExitFailure) : exit_code;
}
