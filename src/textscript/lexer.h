// The script lexer: turns Shift-JIS script text, read through a ScriptReader, into the tokens of
// keywords.h for the parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "textscript/keywords.h"
#include "textscript/script_reader.h"

namespace TextScript {

// The process-wide token buffer, overwritten by each token that uses it (also by the table reader).
constexpr size_t kTokenUnits = 1024;
extern char16_t g_szToken[kTokenUnits];

// The semantic value of a token: the text of WORD and TEXT, and a copy of g_szToken for SHARPLINE
// and SLASHLINE; empty for the others. Kept from token to token, so that both strings keep their
// storage and reading a token allocates nothing once they have grown.
struct TokenValue {
  std::u16string text;
  std::string bytes;  // the lexer's own: the raw bytes of the last text or line read
};

// Reads a name (letters, digits, "_", "@") into g_szToken with its ASCII letters upper-cased; empty
// when the next byte starts none. The byte after the name stays to be read. Returns its units.
size_t ReadUpperName(ScriptReader& reader);

// The next token of the text being read. Throws ScriptError2 "コマンド名が違います。" with the
// current line for a dot followed by a name that is no keyword.
int32_t yylex(TokenValue* value, ScriptReader* reader);

}  // namespace TextScript
