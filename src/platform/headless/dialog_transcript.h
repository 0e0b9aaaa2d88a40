// The headless run's record of its dialogs: every event they report (dialog.h's event note), one
// line each, which the run writes out and tests compare.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Headless {

// The transcript lines (UTF-8) of the dialogs run so far, e.g.
//   110 open "セーブ"
//   110 select 1021 3
//   110 press 1025 ignored (disabled)
//   110 end 3
std::vector<std::string> DialogTranscript();
// Forgets the transcript.
void ResetDialogs();
// The dialogs' event note: adds the line of the dialog's event.
void NoteDialogEvent(int32_t dialog_id, const std::string& event);

}  // namespace Platform::Headless
