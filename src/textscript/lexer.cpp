#include "textscript/lexer.h"

#include <string_view>

#include "lib/wide.h"
#include "textscript/script_error.h"
#include "textscript/script_text.h"

namespace TextScript {

char16_t g_szToken[kTokenUnits];

namespace {

constexpr uint32_t kSharpLead = 0x81;   // the full-width number sign is 0x81 0x94
constexpr uint32_t kSharpTrail = 0x94;

// The rest of a line after the full-width number sign, converted, into g_szToken.
int32_t ReadSharpLine(ScriptReader& reader, TokenValue* value) {
  value->bytes.clear();
  reader.ReadToLineEnd(&value->bytes);
  ScriptTextToWide(value->bytes, &value->text);
  CopyToField(g_szToken, value->text);
  value->text = g_szToken;
  return SHARPLINE;
}

// The rest of a line after four slashes, one unit a byte without conversion, into g_szToken.
int32_t ReadSlashLine(ScriptReader& reader, TokenValue* value) {
  std::string& bytes = value->bytes;
  bytes.clear();
  reader.ReadToLineEnd(&bytes);
  size_t units = bytes.size() < kTokenUnits - 1 ? bytes.size() : kTokenUnits - 1;
  for (size_t i = 0; i < units; ++i) g_szToken[i] = static_cast<uint8_t>(bytes[i]);
  g_szToken[units] = 0;
  value->text = g_szToken;
  return SLASHLINE;
}

// A Japanese text line; following lines that start in their first column with a lead byte are
// joined to it with LF. The line end that closes the text stays to be read as NL (also at the
// end of the text).
int32_t ReadText(ScriptReader& reader, TokenValue* value) {
  std::string& bytes = value->bytes;
  bytes.clear();
  for (;;) {
    reader.ReadToLineEnd(&bytes);
    uint32_t c = reader.GetChar();  // the LF, or 0 at the end
    if (c == '\n') {
      uint32_t first = reader.GetChar();
      reader.UngetChar(first);
      if (IsLeadByte(first)) {
        bytes.push_back('\n');
        continue;
      }
    }
    reader.UngetChar('\n');
    break;
  }
  ScriptTextToWide(bytes, &value->text);
  return TEXT;
}

int32_t ReadKeyword(ScriptReader& reader) {
  const size_t length = ReadUpperName(reader);
  Token token = FindKeyword({g_szToken, length});
  if (token == TOKEN_END) throw ScriptError2(reader.Line(), u"コマンド名が違います。");
  return token;
}

// A number or a name, whose first byte is still to be read.
int32_t ReadWord(ScriptReader& reader, TokenValue* value, uint32_t first) {
  const size_t length = IsDigit(first) ? reader.ReadNumberToken(g_szToken, kTokenUnits) : ReadUpperName(reader);
  value->text.assign(g_szToken, length);
  return WORD;
}

}  // namespace

size_t ReadUpperName(ScriptReader& reader) { return reader.ReadUpperNameToken(g_szToken, kTokenUnits); }

int32_t yylex(TokenValue* value, ScriptReader* reader) {
  ScriptReader& r = *reader;
  value->text.clear();
  for (;;) {
    r.SkipBlanks();
    // A number or a name is read from its first byte on.
    uint32_t c = r.PeekChar();
    if (IsDigit(c) || IsLetter(c)) return ReadWord(r, value, c);
    c = r.GetChar();
    if (c == 0) return TOKEN_END;
    if (c == kSharpLead) {
      uint32_t c2 = r.GetChar();
      if (c2 == kSharpTrail) return ReadSharpLine(r, value);
      r.UngetChar(c2);
    }
    if (IsLeadByte(c)) {
      r.UngetChar(c);
      return ReadText(r, value);
    }
    if (c == '\n') return NL;
    if (c == '@') return AT;
    if (c == '/') {
      uint32_t c2 = r.GetChar();
      if (c2 != '/') {
        r.UngetChar(c2);
        return static_cast<int32_t>(c);  // a byte is its own token
      }
      uint32_t c3 = r.GetChar();
      if (c3 == '/') {
        uint32_t c4 = r.GetChar();
        if (c4 == '/') return ReadSlashLine(r, value);
        r.UngetChar(c4);
      } else {
        r.UngetChar(c3);
      }
      r.ReadToLineEnd(nullptr);  // a comment: the line end comes next as NL
      continue;
    }
    if (c == '.') {
      // A keyword; otherwise the dot is dropped and the next byte is taken as it stands.
      const uint32_t c2 = r.PeekChar();
      if (IsLetter(c2) || c2 == '_') return ReadKeyword(r);
      if (IsDigit(c2)) return ReadWord(r, value, c2);
      c = r.GetChar();
    }
    return static_cast<int32_t>(c);  // a byte is its own token
  }
}

}  // namespace TextScript
