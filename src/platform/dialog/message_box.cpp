/*
 * Routes each message box to the one installed handler, or to the style's default button when no
 * handler is installed. The handler is copied out under the mutex and called after the lock is
 * released, so another thread may install a handler meanwhile. On the main thread every box ends
 * with FinishModal.
 */
#include "platform/dialog/message_box.h"

#include <mutex>
#include <thread>

#include "platform/dialog/dialog.h"
#include "platform/system/signals.h"

namespace Platform {
namespace {

struct MessageBoxState {
  std::mutex lock;
  MessageBoxHandler handler;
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

}  // namespace

std::vector<int> MessageBoxButtons(uint32_t style) {
  switch (style & 0xF) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

size_t DefaultMessageBoxButton(uint32_t style) {
  // For example, MB_YESNO | MB_DEFBUTTON3 gives index 2, which is past Yes and No, so the result
  // is 0 (Yes).
  const size_t index = (style & 0xF00) >> 8;
  return index < MessageBoxButtons(style).size() ? index : 0;
}

int DefaultMessageBoxAnswer(uint32_t style) {
  if (TerminationRequested()) return IDCANCEL;
  return MessageBoxButtons(style)[DefaultMessageBoxButton(style)];
}

int MessageBox(win::HWND owner, const char16_t* text, const char16_t* caption, uint32_t style) {
  const std::u16string text_copy = text ? text : u"";
  const std::u16string caption_copy = caption ? caption : u"";
  MessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> guard(State().lock);
    handler = State().handler;
  }
  // Declared before the call, so its destructor runs FinishModal after the answer is produced, on
  // every return path.
  FinishBox finish;
  return handler ? handler(owner, text_copy, caption_copy, style) : DefaultMessageBoxAnswer(style);
}

void SetMessageBoxHandler(MessageBoxHandler handler, SeamKey) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().handler = std::move(handler);
}

MessageBoxHandler GetMessageBoxHandler() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().handler;
}

}  // namespace Platform
