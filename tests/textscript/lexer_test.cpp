/*
 * Checks the script lexer through textscript_test::Lex, using tables of sources and the token
 * transcripts they must give. UTF-16 sources are converted to code page 932 first, and malformed
 * cases are given as raw bytes. Other tests drive yylex on a ScriptReader directly to check line
 * counts and the line of an unknown-keyword error. The rest cover the keyword table and token
 * numbers, keyword case, long runs cut to 1023 characters, and seeded random bytes that must reach
 * END or throw ScriptError2.
 */
#include "textscript/lexer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lex_helpers.h"
#include "param_name.h"
#include "textscript/script_error.h"

namespace {

using namespace TextScript;
using textscript_test::Lex;
using textscript_test::Sjis;
using textscript_test::Utf8;
using Tokens = std::vector<std::string>;

struct LexCase {
  const char* what;
  std::u16string source;  // converted to Shift-JIS
  Tokens tokens;
};

// gtest uses this overload to print a parameter in failure messages and test listings.
void PrintTo(const LexCase& c, std::ostream* os) {
  *os << c.what << ": " << testing::PrintToString(c.source) << " -> " << testing::PrintToString(c.tokens);
}

class TokenRules : public testing::TestWithParam<LexCase> {};

TEST_P(TokenRules, GivesTheTokens) {
  const LexCase& c = GetParam();
  EXPECT_EQ(Lex(Sjis(c.source)), c.tokens) << c.what;
}

// A dot introduces a keyword and prints as the keyword's name; words are upper-cased, and a digit
// run is a word of its own. A comment stops before the line end, so NL still follows it. Lines
// starting with a non-ASCII character are TEXT, join the text lines after them and always close
// with NL, even at the end of input.
const LexCase kTokenRules[] = {
    {"keyword and word with LF", u".grp bg01\n", {"GRP", "WORD:BG01", "NL", "END"}},
    {"CR LF line end", u".JMP a\r\n", {"JMP", "WORD:A", "NL", "END"}},
    {"lone CR line end", u".JMP a\r.LAB b\r", {"JMP", "WORD:A", "NL", "LAB", "WORD:B", "NL", "END"}},
    {"blanks and tabs between tokens", u" \t.PST\tx  = 12 \n", {"PST", "WORD:X", "'='", "WORD:12", "NL", "END"}},
    {"operators are single characters", u"+-<=>", {"'+'", "'-'", "'<'", "'='", "'>'", "END"}},
    {"name characters and upper-casing", u"abc_d@e", {"WORD:ABC_D@E", "END"}},
    {"digit run ends at a letter", u"12x", {"WORD:12", "WORD:X", "END"}},
    {"underscore before a name", u"_name", {"'_'", "WORD:NAME", "END"}},
    {"at sign alone", u"@voice01\n", {"AT", "WORD:VOICE01", "NL", "END"}},
    {"dot before digits is dropped", u".123\n", {"WORD:123", "NL", "END"}},
    {"dot at the line end gives a plain LF", u".\n", {"c10", "END"}},
    {"dot before @ gives the plain character", u".@", {"'@'", "END"}},
    {"keywords with digits read whole", u".END1\n.s1a se\n", {"END1", "NL", "S1A", "WORD:SE", "NL", "END"}},
    {"comment-only line", u"// comment\n", {"NL", "END"}},
    {"comment after a statement", u".JMP x // go\n", {"JMP", "WORD:X", "NL", "END"}},
    {"three slashes are a comment", u"/// three\n", {"NL", "END"}},
    {"comment at the end of the text", u"// last", {"END"}},
    {"single slash", u"a / b", {"WORD:A", "'/'", "WORD:B", "END"}},
    {"four slashes", u"//// note\n", {"////: note", "NL", "END"}},
    {"five slashes keep the fifth", u"///// x\n", {"////:/ x", "NL", "END"}},
    {"four slashes at the end", u"////x", {"////:x", "END"}},
    {"four slashes keep bytes unconverted", u"////\u3042\n", {"////:\u0082\u00A0", "NL", "END"}},
    {"number-sign line", u"\uFF03\u30E1\u30E2 x\n", {"#:\u30E1\u30E2 x", "NL", "END"}},
    {"number-sign line at the end", u"\uFF03x", {"#:x", "END"}},
    {"text line", u"\u3042\u3044\u3046\n", {"TEXT:\u3042\u3044\u3046", "NL", "END"}},
    {"text keeps ASCII and slashes", u"\u3042 a//b\n", {"TEXT:\u3042 a//b", "NL", "END"}},
    {"two text lines join", u"\u3042\n\u3044\r\n\u3046\n", {"TEXT:\u3042\n\u3044\n\u3046", "NL", "END"}},
    {"text before a blank-led line ends", u"\u3042\n \u3044\n", {"TEXT:\u3042", "NL", "TEXT:\u3044", "NL", "END"}},
    {"text before a letter line ends", u"\u3042\nabc\n", {"TEXT:\u3042", "NL", "WORD:ABC", "NL", "END"}},
    {"text before an empty line ends", u"\u3042\n\n\u3044", {"TEXT:\u3042", "NL", "NL", "TEXT:\u3044", "NL", "END"}},
    // The lexer joins a number-sign line to the text line above it (the grammar would otherwise
    // see it as a blank line); scripts rely on the lexer's rule, which holds.
    {"number-sign line after text is absorbed", u"\u3042\n\uFF03\u30E1\u30E2\n", {"TEXT:\u3042\n\uFF03\u30E1\u30E2", "NL", "END"}},
    {"text at the end of the text", u"\u3042", {"TEXT:\u3042", "NL", "END"}},
    {"full-width blank starts a text", u"\u3000\u3042\n", {"TEXT:\u3000\u3042", "NL", "END"}},
    {"blank-only line", u"   \n\n", {"NL", "NL", "END"}},
    {"other bytes are their own tokens", u"a,b\n", {"WORD:A", "','", "WORD:B", "NL", "END"}},
    {"empty text", u"", {"END"}},
};

// NameFrom<&LexCase::what> takes each instance's name from its what field.
INSTANTIATE_TEST_SUITE_P(Lexer, TokenRules, testing::ValuesIn(kTokenRules), TestSupport::NameFrom<&LexCase::what>());

// Lines count LF, CR LF and a lone CR alike; a token's value does not move the count.
TEST(Lexer, CountsLinesOverEveryLineEnd) {
  std::string source = Sjis(u".JMP a\r\n.JMP b\r.JMP c\n\u3042\n\u3044\n.JMP d\n");
  ScriptReader reader;
  reader.BeginText(source.data(), source.size());
  std::vector<int32_t> lines_after_nl;
  TokenValue value;
  for (int32_t token; (token = yylex(&value, &reader)) != TOKEN_END;) {
    if (token == NL) lines_after_nl.push_back(reader.Line());
  }
  // The five NL counts follow the CR LF, lone CR and LF ends alike: 2, 3 and 4 after the three
  // jumps, 6 after the joined text, 7 after the last jump.
  EXPECT_EQ(lines_after_nl, (std::vector<int32_t>{2, 3, 4, 6, 7}));
}

TEST(Lexer, KeywordTableAsGiven) {
  const std::pair<const char16_t*, Token> expected[] = {
      {u"GRP", GRP}, {u"CHR", CHR}, {u"CHL", CHL}, {u"LAB", LAB}, {u"WAV", WAV}, {u"PST", PST},
      {u"SEL", SEL}, {u"RMS", RMS}, {u"CLM", CLM}, {u"LGR", LGR}, {u"VOI", VOI}, {u"FLS", FLS},
      {u"JMP", JMP}, {u"RJP", RJP}, {u"PJP", PJP}, {u"RSP", RSP}, {u"RST", RST}, {u"RSX", RSX},
      {u"SFS", SFS}, {u"DON", DON}, {u"DOF", DOF}, {u"TOF", TOF}, {u"IVG", IVG}, {u"SSL", SSL},
      {u"END", END}, {u"END1", END1}, {u"END2", END2}, {u"SED", SED}, {u"DGR", DGR}, {u"S1A", S1A},
      {u"S1B", S1B}, {u"S1M", S1M}, {u"S2A", S2A}, {u"S2B", S2B}, {u"S2M", S2M},
  };
  // The count is checked first so that the loop below cannot index past either table.
  ASSERT_EQ(std::size(expected), kKeywordCount);
  for (size_t i = 0; i < kKeywordCount; ++i) {
    EXPECT_EQ(std::u16string(g_KeywordTable[i].name), expected[i].first) << i;
    EXPECT_EQ(g_KeywordTable[i].token, expected[i].second) << i;
  }
  // The numbers the parser is built on.
  EXPECT_EQ(SEL, 262);
  EXPECT_EQ(LAB, 289);
  EXPECT_EQ(FLS, 293);
  EXPECT_EQ(S2M, 299);
}

// Every keyword in upper, lower and mixed case after a dot gives its token.
TEST(Lexer, KeywordsInEveryCase) {
  for (const Keyword& keyword : g_KeywordTable) {
    std::string upper = Utf8(keyword.name);
    std::string lower = upper;
    std::string mixed = upper;
    // Odd positions are lowered in the mixed form, so GRP becomes GrP and END1 becomes EnD1.
    for (size_t i = 0; i < upper.size(); ++i) {
      lower[i] = static_cast<char>(std::tolower(upper[i]));
      if (i % 2 == 1) mixed[i] = lower[i];
    }
    for (const std::string& form : {upper, lower, mixed}) {
      // All three forms must print the upper-case name, since Describe prints the keyword's name
      // from the table.
      EXPECT_EQ(Lex("." + form + "\n"), (Tokens{upper, "NL", "END"})) << form;
    }
  }
}

TEST(Lexer, UnknownKeywordIsAnErrorWithItsLine) {
  std::string source = "\n\n  .GRPX bg\n";
  ScriptReader reader;
  reader.BeginText(source.data(), source.size());
  TokenValue value;
  EXPECT_EQ(yylex(&value, &reader), NL);
  EXPECT_EQ(yylex(&value, &reader), NL);
  try {
    // Only the third call reads the unknown name, so the throw comes from it and not from the two
    // NL tokens before it.
    yylex(&value, &reader);
    FAIL() << "no error";
  } catch (const ScriptError2& error) {
    EXPECT_EQ(error.line, 3);
    EXPECT_EQ(std::u16string(error.message), u"コマンド名が違います。");
  }
  // A name that only starts like a keyword, and a dot before an underscore, are errors too.
  EXPECT_THROW(Lex(".JM x\n"), ScriptError2);
  EXPECT_THROW(Lex("._GRP\n"), ScriptError2);
  // Names of every length one letter or digit away from keywords.
  for (const char* name : {"E", "EN", "S1", "END3", "ENDS", "S1C", "S3A", "GRPP", "GRPXY"}) {
    EXPECT_THROW(Lex(std::string(".") + name + "\n"), ScriptError2) << name;
  }
}

// Runs longer than the fixed buffers are consumed whole and stored cut; nothing overflows.
TEST(Lexer, LongRunsAreCutToTheBuffers) {
  const std::string long_name(5000, 'a');
  const std::string long_digits(5000, '7');
  // Each stored value keeps 1023 characters while the rest of the run is consumed, so the next
  // token is still the following word.
  EXPECT_EQ(Lex(long_name + " b\n"), (Tokens{"WORD:" + std::string(1023, 'A'), "WORD:B", "NL", "END"}));
  EXPECT_EQ(Lex(long_digits + " 1\n"), (Tokens{"WORD:" + std::string(1023, '7'), "WORD:1", "NL", "END"}));
  EXPECT_EQ(Lex("////" + long_name + "\nx"), (Tokens{"////:" + std::string(1023, 'a'), "NL", "WORD:X", "END"}));
  EXPECT_EQ(Lex(Sjis(u"\uFF03") + long_name + "\nx"),
            (Tokens{"#:" + std::string(1023, 'a'), "NL", "WORD:X", "END"}));
  // A keyword name that long is no keyword.
  EXPECT_THROW(Lex("." + long_name + "\n"), ScriptError2);
  // Text lines have no limit.
  std::u16string long_text(100000, u'\u3042');
  // The 100000 characters become one TEXT, then NL, WORD:X and END, four tokens in all.
  Tokens tokens = Lex(Sjis(long_text) + "\nx");
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_EQ(tokens[0], "TEXT:" + Utf8(long_text));
  EXPECT_EQ(tokens[2], "WORD:X");
}

struct MalformedCase {
  const char* what;
  std::string source;  // raw bytes
  Tokens tokens;
};

// Prints a malformed case for gtest as the name, the raw bytes and the expected tokens.
void PrintTo(const MalformedCase& c, std::ostream* os) {
  *os << c.what << ": " << testing::PrintToString(c.source) << " -> " << testing::PrintToString(c.tokens);
}

class MalformedInput : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedInput, EndsCleanly) {
  const MalformedCase& c = GetParam();
  EXPECT_EQ(Lex(c.source), c.tokens) << c.what;
}

// Bytes that are no Shift-JIS become "・" in text; the text ends at its first zero byte or at its
// length, whichever comes first.
const MalformedCase kMalformed[] = {
    {"truncated lead byte at the end", "\x82", {"TEXT:\u30FB", "NL", "END"}},
    {"number-sign lead byte at the end", "\x81", {"TEXT:\u30FB", "NL", "END"}},
    {"number sign at the very end", "\x81\x94", {"#:", "END"}},
    {"lead byte before a line end", "\x82\nabc", {"TEXT:\u30FB", "NL", "WORD:ABC", "END"}},
    {"lead byte before CR LF", "\x82\r\nabc", {"TEXT:\u30FB", "NL", "WORD:ABC", "END"}},
    {"zero inside the text ends it", std::string("ab\0.JMP x\n", 10), {"WORD:AB", "END"}},
    {"zero inside a text line", std::string("\x82\xA0\0\x82\xA2\n", 6), {"TEXT:\u3042", "NL", "END"}},
    {"zero after a dot", std::string(".\0x", 3), {"END"}},
    {"zero inside a comment", std::string("//\0x\n", 5), {"END"}},
    {"no terminator", "abc", {"WORD:ABC", "END"}},
    {"lone CR at the end", "a\r", {"WORD:A", "NL", "END"}},
    {"header skipped", std::string(128, '\0') + ".JMP a\n", {"JMP", "WORD:A", "NL", "END"}},
    {"header cut short", std::string("\0.JMP a\n", 8), {"END"}},
    {"stray high bytes", "\x80\xA0\xFD\xFF", {"c128", "c160", "c253", "c255", "END"}},
    {"control bytes", "\x01\x1b\x7f", {"c1", "c27", "c127", "END"}},
};

INSTANTIATE_TEST_SUITE_P(Lexer, MalformedInput, testing::ValuesIn(kMalformed),
                         TestSupport::NameFrom<&MalformedCase::what>());

// Random bytes always reach the end of input, without reading outside the text (ASan).
TEST(Lexer, RandomBytesReachTheEnd) {
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    // Each round gives a source of 0 to 299 bytes.
    std::string source(random() % 300, '\0');
    for (char& byte : source) {
      // Plenty of line ends, dots, slashes and lead bytes, few zeros.
      static const char kBytes[] = "\r\n./@#aZ9_ \t\x81\x94\x82\xA0\xE0\xFC\xFF\x40\x7F";
      // One byte in eight, on average, is fully random; the rest come from the list, which leaves
      // the string's terminator out of the choice.
      byte = random() % 8 == 0 ? static_cast<char>(random() % 256) : kBytes[random() % (sizeof(kBytes) - 1)];
    }
    Tokens tokens;
    try {
      tokens = Lex(source);
    } catch (const ScriptError2&) {
      continue;  // an unknown keyword
    }
    // Lex always appends at least END, or the 100000-token cap ended the run, so an empty result
    // or a last entry other than END shows the lexer did not finish.
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens.back(), "END") << round;
  }
}

}  // namespace
