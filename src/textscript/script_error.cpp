#include "textscript/script_error.h"

#include <cstdarg>

#include "lib/wide.h"
#include "lib/wide_format.h"

namespace TextScript {

ScriptError2::ScriptError2(int32_t error_line, std::u16string_view text) : line(error_line), message{} {
  CopyToField(message, text);
}

ScriptError2 ScriptError2::Format(int32_t line, const char16_t* format, ...) {
  ScriptError2 error(line, u"");
  va_list args;
  va_start(args, format);
  FormatWideV(error.message, kMessageUnits, format, args);
  va_end(args);
  return error;
}

}  // namespace TextScript
