/*
 * Implements the lexer test helpers: conversions between UTF-16 and code-page bytes or UTF-8, a
 * copy of a source with no terminator, and Lex. Lex runs yylex over a ScriptReader on that copy
 * and turns each token into a short readable string.
 */
#include "lex_helpers.h"

#include <algorithm>

#include "lib/utf16.h"
#include "platform/system/text_codec.h"
#include "textscript/keywords.h"
#include "textscript/lexer.h"

namespace textscript_test {

using namespace TextScript;

std::string Sjis(std::u16string_view text) { return WideToAnsiString(text); }

std::unique_ptr<char[]> ExactCopy(std::string_view text) {
  // Exactly text.size() bytes are allocated and copied, so an empty text gives a zero-length
  // array.
  std::unique_ptr<char[]> copy(new char[text.size()]);
  std::copy(text.begin(), text.end(), copy.get());
  return copy;
}

std::string Utf8(std::u16string_view text) { return Platform::Utf16ToUtf8(text); }

namespace {

// Named tokens are checked first, then the keyword table by token value; anything else is treated
// as a single character.
std::string Describe(int32_t token, const TokenValue& value) {
  switch (token) {
    case TOKEN_END: return "END";
    case WORD: return "WORD:" + Utf8(value.text);
    case TEXT: return "TEXT:" + Utf8(value.text);
    case NL: return "NL";
    case AT: return "AT";
    case SHARPLINE: return "#:" + Utf8(value.text);
    case SLASHLINE: return "////:" + Utf8(value.text);
    default: break;
  }
  for (const Keyword& keyword : g_KeywordTable) {
    if (keyword.token == token) return Utf8(keyword.name);
  }
  // Only 0x21 to 0x7E print in quotes. Blank, control bytes, 0x7F and high bytes print as their
  // number, as a lone LF prints as "c10".
  if (token > 0x20 && token < 0x7F) return std::string("'") + static_cast<char>(token) + "'";
  return "c" + std::to_string(token);
}

}  // namespace

std::vector<std::string> Lex(std::string_view source) {
  // The copy lives until Lex returns, covering every yylex call on the reader that points into it.
  std::unique_ptr<char[]> text = ExactCopy(source);
  ScriptReader reader;
  reader.BeginText(text.get(), source.size());
  std::vector<std::string> tokens;
  for (int i = 0; i < 100000; ++i) {
    TokenValue value;
    int32_t token = yylex(&value, &reader);
    // The token is recorded before the check, so the transcript's last entry is "END" whenever the
    // end is reached.
    tokens.push_back(Describe(token, value));
    if (token == TOKEN_END) break;
  }
  return tokens;
}

}  // namespace textscript_test
