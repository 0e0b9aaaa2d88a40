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

// The codes of the table of error texts, shared by compile and runtime errors.
constexpr int32_t kScriptErrorCodeCount = 16;
// The text of an error code ("0001: 不明なコマンドです", ...); the text of code 0 for a code
// outside the table.
const char16_t* ScriptErrorText(int32_t code);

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

// Where a script error was met; names the error in the debug output.
enum class ScriptStage { kCompile, kRuntime };

// Writes "<source>(<line>): Compile Error: <message>" (or "Runtime Error") to the debug output and
// throws the error object with the source, the line and the message.
[[noreturn]] void RaiseScriptError(ScriptStage stage, const char16_t* source, int32_t line, const char16_t* message);

}  // namespace TextScript
