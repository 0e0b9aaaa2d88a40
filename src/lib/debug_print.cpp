/*
 * Both functions format into a stack buffer of the unit counts set in debug_print.h, then hand the
 * text to the platform's debug output or to a message box with an OK button.
 */
#include "lib/debug_print.h"

#include <cstdarg>

#include "lib/wide_format.h"
#include "platform/dialog/message_box.h"
#include "platform/system/debug_output.h"

void DebugPrint(const char16_t* format, ...) {
  char16_t text[kDebugTextUnits];
  va_list args;
  va_start(args, format);
  FormatWideV(text, kDebugTextUnits, format, args);
  va_end(args);
  Platform::DebugOutput(text);
}

int ErrorMessageBox(win::HWND owner, const char16_t* caption, const char16_t* format, ...) {
  char16_t text[kMessageBoxUnits];
  va_list args;
  va_start(args, format);
  FormatWideV(text, kMessageBoxUnits, format, args);
  va_end(args);
  // The caption is passed as given, without formatting.
  return Platform::MessageBox(owner, text, caption, Platform::MB_OK);
}
