/*
 * Maps error codes to their texts, builds errors that carry their own message, and reports a
 * script error to the debug output before raising the system error object with the source and the
 * line.
 */
#include "textscript/script_error.h"

#include <cstdarg>

#include "lib/debug_print.h"
#include "lib/error.h"
#include "lib/wide.h"
#include "lib/wide_format.h"

namespace TextScript {

namespace {

// Indexed by code: entry i is the text of code i, and the array holds exactly
// kScriptErrorCodeCount entries.
const char16_t* const kScriptErrorTexts[kScriptErrorCodeCount] = {
    u"0000: None",
    u"0001: 不明なコマンドです",
    u"0002: 文字列の書き方に間違いがあります",
    u"0003: ラベルはすでに定義されています",
    u"0004: ラベルが定義されていません",
    u"0005: 使われている変数は存在しません",
    u"0006: パラメータの指定に間違いがあります",
    u"0007: 対応する IF コマンドがありません",
    u"0008: 対応する WHILE / SWITCH コマンドがありません",
    u"0009: 計算式に間違いがあります",
    u"0010: 音楽番号が範囲を超えています",
    u"0011: CG番号が範囲を超えています",
    u"0012: CGデータがロードされていません",
    u"0013: スプライトが作成されていません",
    u"0014: メニューが見つかりません",
    u"0015: 文字列以外で全角文字が使われています",
};

}  // namespace

const char16_t* ScriptErrorText(int32_t code) {
  // A code outside the table falls back to entry 0; for example, code 16 or -1 gives "0000: None".
  if (code < 0 || code >= kScriptErrorCodeCount) code = 0;
  return kScriptErrorTexts[code];
}

// The message field is zero-filled before the text is copied in.
ScriptError2::ScriptError2(int32_t error_line, std::u16string_view text) : line(error_line), message{} {
  CopyToField(message, text);
}

ScriptError2 ScriptError2::Format(int32_t line, const char16_t* format, ...) {
  ScriptError2 error(line, u"");
  va_list args;
  va_start(args, format);
  // The formatted text goes straight into the message field, bounded by kMessageUnits units.
  FormatWideV(error.message, kMessageUnits, format, args);
  va_end(args);
  return error;
}

void RaiseScriptError(ScriptStage stage, const char16_t* source, int32_t line, const char16_t* message) {
  const char16_t* format =
      stage == ScriptStage::kCompile ? u"%s(%d): Compile Error: %s\n" : u"%s(%d): Runtime Error: %s\n";
  DebugPrint(format, source, line, message);
  // The message is passed as the argument of "%s", so any '%' it contains is not read as a format
  // directive.
  RaiseError(source, line, 0, u"%s", message);
}

}  // namespace TextScript
