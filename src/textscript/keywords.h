// Token numbers of the script lexer and the table of command keywords written after a dot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace TextScript {

// What the lexer hands the parser: these numbers, or a single character as its own byte value.
enum Token : int32_t {
  TOKEN_END = 0,  // end of input
  WORD = 258,     // a number or a name
  TEXT = 259,     // a Japanese text line, or several joined by LF
  NL = 260,       // a line end
  // 261 is reserved and never produced.
  SEL = 262,
  RMS = 263,
  CLM = 264,
  GRP = 265,
  CHR = 266,
  CHL = 267,
  LGR = 268,
  WAV = 269,
  VOI = 270,
  JMP = 271,
  RJP = 272,
  PJP = 273,
  PST = 274,
  RSP = 275,
  RST = 276,
  RSX = 277,
  SFS = 278,
  DON = 279,
  DOF = 280,
  TOF = 281,
  IVG = 282,
  SSL = 283,
  END = 284,
  END1 = 285,
  END2 = 286,
  SED = 287,
  DGR = 288,
  LAB = 289,
  SHARPLINE = 290,  // a line that starts with the full-width number sign
  SLASHLINE = 291,  // a line that starts with four slashes
  AT = 292,         // "@"
  FLS = 293,
  S1A = 294,
  S1B = 295,
  S1M = 296,
  S2A = 297,
  S2B = 298,
  S2M = 299,
};

struct Keyword {
  const char16_t* name;
  Token token;
};

constexpr size_t kKeywordCount = 35;
extern const Keyword g_KeywordTable[kKeywordCount];

// The token of a keyword, compared without regard to case; TOKEN_END when no keyword matches.
Token FindKeyword(std::u16string_view name);

}  // namespace TextScript
