// Message boxes: the caller gets the pressed button back, as with the Windows call.
// The headless back end (the default) records every box and answers from a script of buttons.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/system/win_types.h"
#include "platform/window/button_ids.h"

namespace Platform {

// Button sets and icons (the low bits of the style); the button results are in button_ids.h.
enum MessageBoxStyle : uint32_t {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
};

// Every box ends as a modal does (dialog.h's FinishModal: input released).
int MessageBox(win::HWND owner, const char16_t* text, const char16_t* caption, uint32_t style);

// A back end that shows real boxes installs itself here; an empty function restores the headless one.
using MessageBoxHandler = std::function<int(win::HWND, const std::u16string& text,
                                            const std::u16string& caption, uint32_t style)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

namespace Headless {

struct MessageBoxRecord {
  std::u16string caption;
  std::u16string text;
  uint32_t style = 0;
  int answer = 0;
  win::HWND owner = nullptr;
};

// Answers given to the next boxes, in order. When the script runs out, a box answers with its
// first button (OK, Abort, Yes or Retry); while a termination is asked for (signals.h), IDCANCEL.
void ScriptMessageBoxAnswers(std::vector<int> answers);
// Adds one answer after those already scripted (the event script's `answer`).
void QueueMessageBoxAnswer(int answer);
std::vector<MessageBoxRecord> MessageBoxTranscript();
void ResetMessageBoxes();

}  // namespace Headless
}  // namespace Platform
