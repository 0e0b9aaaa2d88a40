// Tokens of the script lexer in the words an author reads in a syntax error: what was found where
// the line could not go on.
#pragma once

#include <cstdint>
#include <string>

#include "textscript/lexer.h"

namespace TextScript {

// The token as found in the source: "end of line", "end of file", the command ".GRP", a word or a
// character in quotes, the text "..." (its start), the half-width character "ｱ", "." at the end of
// the line, a blank, the byte 0x7F.
std::u16string DescribeToken(int32_t token, const TokenValue& value);

}  // namespace TextScript
