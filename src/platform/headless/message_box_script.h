// The headless run's message boxes: answered from a script of buttons and recorded in a
// transcript. The headless back end installs AnswerMessageBox as the message box handler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog/message_box.h"

namespace Platform::Headless {

struct MessageBoxRecord {
  std::u16string caption;
  std::u16string text;
  uint32_t style = 0;
  int answer = 0;
  win::HWND owner = nullptr;
};

// Answers given to the next boxes, in order. When the script runs out, a box gets its default
// answer (DefaultMessageBoxAnswer); while a termination is asked for, always IDCANCEL.
void ScriptMessageBoxAnswers(std::vector<int> answers);
// Adds one answer after those already scripted (the event script's `answer`).
void QueueMessageBoxAnswer(int answer);
std::vector<MessageBoxRecord> MessageBoxTranscript();
void ResetMessageBoxes();

// The handler: takes the next scripted answer and records the box. Any thread.
int AnswerMessageBox(win::HWND owner, const std::u16string& text, const std::u16string& caption, uint32_t style);

}  // namespace Platform::Headless
