// The script engine's own errors, thrown by value while a script is compiled or run and turned
// into the system error object (with the script's name) where the compile or the run ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace TextScript {

// An error given by its code in the engine's table of error texts.
struct ScriptError {
  int32_t line;
  int32_t code;
};

// An error given by its message.
struct ScriptError2 {
  static constexpr size_t kMessageUnits = 1024;

  ScriptError2() : line(0), message{} {}
  ScriptError2(int32_t line, std::u16string_view message);  // the message is cut to the field
  // The message formatted printf-style (lib/wide_format.h).
  static ScriptError2 Format(int32_t line, const char16_t* format, ...);

  int32_t line;
  char16_t message[kMessageUnits];
};

}  // namespace TextScript
