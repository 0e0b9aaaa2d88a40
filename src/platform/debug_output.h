// Debug output: always on, written to standard error as UTF-8.
#pragma once

namespace Platform {

void DebugOutput(const char16_t* text);

}  // namespace Platform
