// The lexer's fast text conversion gives the units of AnsiToWideString for every text, valid or not,
// and the reader's line reading leaves it where reading byte by byte would.
#include "textscript/script_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "lib/utf16.h"
#include "textscript/script_reader.h"

namespace {

using TextScript::ScriptReader;
using TextScript::ScriptTextToWide;

TEST(ScriptText, SameUnitsAsTheConverter) {
  const std::string cases[] = {
      "",
      "plain ASCII with \\ and ~",
      "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd",  // hiragana
      "\x88\x9f\x8c\x8e\x81\x40\x81\x94",          // kanji, full-width space and number sign
      "\xb1\xb2\xb3 half-width katakana",
      "line one\n\x82\xa0 line two",
      "\x82",                  // a lead byte at the end
      "\x82\x0a\x82\xa0",      // a lead byte before a line feed
      "\x82\x20x",             // a lead byte with a trail that cannot follow it
      "\x85\x40\x86\x9f",      // well-formed pairs without a character
      "\x80\xa0\xfd\xfe\xff",  // single bytes without a plain character
      "a\x82\xa0\xfd\x40z",
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(ScriptTextToWide(text), AnsiToWideString(text)) << testing::PrintToString(text);
  }
}

TEST(ScriptText, RandomBytesGiveTheConvertersUnits) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::string text(random() % 24, '\0');
    for (char& byte : text) byte = static_cast<char>(1 + random() % 255);
    ASSERT_EQ(ScriptTextToWide(text), AnsiToWideString(text)) << testing::PrintToString(text);
  }
}

// ReadToLineEnd against GetChar byte by byte up to the line end, which both push back.
TEST(ScriptText, ReadToLineEndLeavesTheReaderAsByteReadingDoes) {
  const std::string texts[] = {"abc\r\ndef", "abc\rdef", "abc\ndef", "abc", "", "\r\n", "x\x82\xa0y\n",
                               std::string("ab\0c\n", 5)};
  for (const std::string& text : texts) {
    for (int pushed = 0; pushed < 3; ++pushed) {
      ScriptReader fast, slow;
      fast.BeginText(text.data(), text.size());
      slow.BeginText(text.data(), text.size());
      for (int i = 0; i < pushed; ++i) {  // bytes pushed back before the line is read
        fast.UngetChar('q');
        slow.UngetChar('q');
      }
      std::string byFast, bySlow;
      fast.ReadToLineEnd(&byFast);
      uint32_t c;
      while ((c = slow.GetChar()) != '\n' && c != 0) bySlow.push_back(static_cast<char>(c));
      slow.UngetChar(c);
      EXPECT_EQ(byFast, bySlow) << text;
      EXPECT_EQ(fast.Line(), slow.Line()) << text;
      EXPECT_EQ(fast.ReadPointer(), slow.ReadPointer()) << text;
      for (int i = 0; i < 3; ++i) EXPECT_EQ(fast.GetChar(), slow.GetChar()) << text;
    }
  }
}

}  // namespace
