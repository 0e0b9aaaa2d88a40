/*
 * Answers message boxes either through an installed handler or headlessly. The headless path takes
 * the next scripted answer, or else the style's first button, and records each box in a
 * transcript. A single mutex-guarded state holds the handler, the answer queue and the transcript.
 * On the main thread every box, whichever path answers it, ends with FinishModal through a scope
 * guard.
 */
#include "platform/window/message_box.h"

#include <deque>
#include <mutex>
#include <thread>

#include "platform/system/signals.h"
#include "platform/window/dialog.h"

namespace Platform {
namespace {

struct MessageBoxState {
  std::mutex lock;
  MessageBoxHandler handler;
  std::deque<int> answers;
  std::vector<Headless::MessageBoxRecord> transcript;
};

MessageBoxState& State() {
  static MessageBoxState state;
  return state;
}

// Static initialisation runs on the main thread; boxes from other threads (the sound thread's)
// leave the window queue and the input alone.
const std::thread::id g_main_thread = std::this_thread::get_id();

// After a box on the main thread, the input is read afresh (dialog.h).
struct FinishBox {
  ~FinishBox() {
    if (std::this_thread::get_id() == g_main_thread) FinishModal();
  }
};

int FirstButton(uint32_t style) {
  // Only the low four bits choose the button set, so icon bits are ignored. For example, 0x14
  // (MB_ICONERROR with MB_YESNO) answers IDYES.
  switch (style & 0xF) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}

}  // namespace

int MessageBox(win::HWND owner, const char16_t* text, const char16_t* caption, uint32_t style) {
  std::u16string text_copy = text ? text : u"";
  std::u16string caption_copy = caption ? caption : u"";
  MessageBoxHandler handler;
  {
    // The handler is copied under the lock and called after the lock is released. A handler that
    // shows a box for a long time, or calls SetMessageBoxHandler, therefore does not hold the
    // non-recursive mutex.
    std::lock_guard<std::mutex> guard(State().lock);
    handler = State().handler;
  }
  // This is built before either path can return, so FinishModal runs after a handler's box as well
  // as after a headless one.
  FinishBox finish;
  if (handler) return handler(owner, text_copy, caption_copy, style);

  std::lock_guard<std::mutex> guard(State().lock);
  int answer = FirstButton(style);
  // A requested termination overrides the script and leaves the scripted answers unconsumed for
  // later boxes.
  if (TerminationRequested()) {
    answer = IDCANCEL;
  } else if (!State().answers.empty()) {
    answer = State().answers.front();
    State().answers.pop_front();
  }
  State().transcript.push_back({caption_copy, text_copy, style, answer, owner});
  return answer;
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().handler = std::move(handler);
}

namespace Headless {

void ScriptMessageBoxAnswers(std::vector<int> answers) {
  std::lock_guard<std::mutex> guard(State().lock);
  // Replaces any answers still queued rather than appending to them.
  State().answers.assign(answers.begin(), answers.end());
}

void QueueMessageBoxAnswer(int answer) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().answers.push_back(answer);
}

std::vector<MessageBoxRecord> MessageBoxTranscript() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().transcript;
}

void ResetMessageBoxes() {
  std::lock_guard<std::mutex> guard(State().lock);
  State().answers.clear();
  State().transcript.clear();
}

}  // namespace Headless
}  // namespace Platform
