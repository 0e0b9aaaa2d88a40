// Debug output: always on, written to standard error as UTF-8, one line per message.
#pragma once

#include <vector>

#include "platform/system/state_entry.h"

namespace Platform {

// Writes the text, with a line end after it unless it ends with one already; empty text writes
// nothing.
void DebugOutput(const char16_t* text);
// Also appends every later debug text to the file at `path` (UTF-8); an empty path stops the copy.
// False when the file cannot be made, or, when the copy stops, when a write to it failed.
bool CopyDebugOutputTo(const char* path);
// The copy, as program-wide state entries: fresh while there is none.
std::vector<StateEntry> DebugOutputState();

}  // namespace Platform
