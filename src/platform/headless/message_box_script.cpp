/*
 * Answers message boxes from a queue of scripted button results and records every box in a
 * transcript. One mutex guards both, so the handler and the scripting calls may run on different
 * threads.
 */
#include "platform/headless/message_box_script.h"

#include <deque>
#include <mutex>

#include "platform/system/signals.h"

namespace Platform::Headless {
namespace {

struct ScriptState {
  std::mutex lock;
  std::deque<int> answers;
  std::vector<MessageBoxRecord> transcript;
};

ScriptState& State() {
  static ScriptState state;
  return state;
}

}  // namespace

int AnswerMessageBox(win::HWND owner, const std::u16string& text, const std::u16string& caption, uint32_t style) {
  std::lock_guard<std::mutex> guard(State().lock);
  int answer = DefaultMessageBoxAnswer(style);
  // While a termination is requested, the scripted answers stay queued and the box gets the
  // style's default answer. Otherwise the front answer is used up.
  if (!TerminationRequested() && !State().answers.empty()) {
    answer = State().answers.front();
    State().answers.pop_front();
  }
  State().transcript.push_back({caption, text, style, answer, owner});
  return answer;
}

void ScriptMessageBoxAnswers(std::vector<int> answers) {
  std::lock_guard<std::mutex> guard(State().lock);
  // Replaces, rather than extends, any answers still queued.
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

}  // namespace Platform::Headless
