#include "textscript/token_description.h"

#include <algorithm>
#include <string_view>

#include "lib/wide_format.h"
#include "textscript/keywords.h"

namespace TextScript {

namespace {

// Words and texts are quoted up to this many units and their first line end; the rest is "...".
constexpr size_t kQuotedUnits = 16;

// Half-width katakana: single bytes of code page 932 that map to U+FF61 to U+FF9F.
constexpr int32_t kHalfWidthFirst = 0xA1;
constexpr int32_t kHalfWidthLast = 0xDF;
constexpr char16_t kHalfWidthFirstUnit = 0xFF61;

std::u16string Quoted(std::u16string_view text) {
  const size_t shown = std::min(text.find(u'\n'), kQuotedUnits);
  std::u16string quoted = u"\"";
  quoted += text.substr(0, shown);
  if (text.size() > shown) quoted += u"...";
  quoted += u"\"";
  return quoted;
}

const char16_t* KeywordName(int32_t token) {
  for (const Keyword& keyword : g_KeywordTable) {
    if (keyword.token == token) return keyword.name;
  }
  return nullptr;
}

// A single byte that the lexer hands on as its own token.
std::u16string DescribeByte(int32_t byte) {
  // The lexer gives a line end as a byte of its own only after a dot.
  if (byte == '\n') return u"\".\" at the end of the line";
  if (byte == ' ' || byte == '\t') return u"a blank";
  if (byte > ' ' && byte < 0x7F) return Quoted(std::u16string(1, static_cast<char16_t>(byte)));
  if (byte >= kHalfWidthFirst && byte <= kHalfWidthLast) {
    const auto unit = static_cast<char16_t>(kHalfWidthFirstUnit + (byte - kHalfWidthFirst));
    return u"the half-width character " + Quoted(std::u16string(1, unit));
  }
  return FormatToString(u"the byte 0x%02X", byte);
}

}  // namespace

std::u16string DescribeToken(int32_t token, const TokenValue& value) {
  switch (token) {
    case TOKEN_END: return u"end of file";
    case NL: return u"end of line";
    case WORD: return Quoted(value.text);
    case TEXT: return u"the text " + Quoted(value.text);
    case AT: return u"\"@\"";
    case SHARPLINE: return u"\"＃\"";
    case SLASHLINE: return u"\"////\"";
    default: break;
  }
  if (const char16_t* name = KeywordName(token)) return FormatToString(u"the command \".%s\"", name);
  return DescribeByte(token);
}

}  // namespace TextScript
