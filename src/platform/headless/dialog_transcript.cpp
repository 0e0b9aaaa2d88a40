/*
 * Keeps the transcript in one function-local static vector. DialogTranscript returns a copy, so
 * later notes never change a list that was already taken.
 */
#include "platform/headless/dialog_transcript.h"

namespace Platform::Headless {
namespace {

std::vector<std::string>& Transcript() {
  static std::vector<std::string> transcript;
  return transcript;
}

}  // namespace

std::vector<std::string> DialogTranscript() { return Transcript(); }

void ResetDialogs() { Transcript().clear(); }

void NoteDialogEvent(int32_t dialog_id, const std::string& event) {
  Transcript().push_back(std::to_string(dialog_id) + " " + event);
}

}  // namespace Platform::Headless
