// Debug output (always on, to standard error) and the error message box.
#pragma once

#include <cstdint>

#include "platform/system/win_types.h"

constexpr int kDebugTextUnits = 128;    // longer debug text is cut to 127 units
constexpr int kMessageBoxUnits = 1024;  // longer box text is cut to 1023 units

void DebugPrint(const char16_t* format, ...);

// Formats the text and shows it in a box with an OK button; returns the box's result.
int ErrorMessageBox(win::HWND owner, const char16_t* caption, const char16_t* format, ...);
