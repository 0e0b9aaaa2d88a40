// Debug output: always on, written to standard error as UTF-8.
#pragma once

namespace Platform {

void DebugOutput(const char16_t* text);
// Also appends every later debug text to the file at `path` (UTF-8); an empty path stops the copy.
// False when the file cannot be made.
bool CopyDebugOutputTo(const char* path);

}  // namespace Platform
