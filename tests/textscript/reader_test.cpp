#include "textscript/script_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/error.h"

namespace {

using TextScript::ScriptReader;

class Reader : public testing::Test {
 protected:
  void Begin(const std::string& text) {
    text_ = text;
    reader_.BeginText(text_.data(), text_.size());
  }
  std::string ReadAll() {
    std::string bytes;
    for (uint32_t c; (c = reader_.GetChar()) != 0;) bytes.push_back(static_cast<char>(c));
    return bytes;
  }

  std::string text_;
  ScriptReader reader_;
};

TEST_F(Reader, FoldsLineEndsAndCountsLines) {
  Begin("a\r\nb\rc\nd");
  EXPECT_EQ(ReadAll(), "a\nb\nc\nd");
  EXPECT_EQ(reader_.Line(), 4);
}

TEST_F(Reader, EndIsSticky) {
  Begin("ab");
  EXPECT_EQ(ReadAll(), "ab");
  const char* end = reader_.ReadPointer();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(reader_.GetChar(), 0u);
  EXPECT_EQ(reader_.ReadPointer(), end);
  // A zero pushed back comes back once, and the end is still there.
  reader_.UngetChar(0);
  EXPECT_EQ(reader_.GetChar(), 0u);
  EXPECT_EQ(reader_.GetChar(), 0u);
}

// A zero byte ends the text for every kind of reading, and nothing reads past it.
TEST_F(Reader, ZeroByteEndsTheText) {
  const std::string text("ab \0 cd\n", 8);
  Begin(text);
  EXPECT_EQ(ReadAll(), "ab ");
  EXPECT_EQ(reader_.GetChar(), 0u);

  Begin(text);
  char name[8];
  EXPECT_EQ(reader_.ReadName(name, sizeof(name)), 2u);
  reader_.SkipWhite();
  std::string line;
  reader_.ReadToLineEnd(&line);
  EXPECT_EQ(line, "");
  EXPECT_EQ(reader_.ReadName(name, sizeof(name)), 0u);
  reader_.SkipLine();
  EXPECT_EQ(reader_.GetCharSkipComment(), 0u);
  EXPECT_EQ(reader_.ReadPointer(), text_.data() + 3);  // at the zero
  EXPECT_EQ(reader_.Line(), 1);
}

TEST_F(Reader, PushBackIsLastInFirstOutAndKeepsTheLine) {
  Begin("x");
  reader_.UngetChar('a');
  reader_.UngetChar('\n');
  EXPECT_EQ(reader_.Line(), 0);
  EXPECT_EQ(reader_.GetChar(), uint32_t{'\n'});
  EXPECT_EQ(reader_.Line(), 1);
  EXPECT_EQ(reader_.GetChar(), uint32_t{'a'});
  EXPECT_EQ(reader_.GetChar(), uint32_t{'x'});
}

int g_assertions = 0;
void CountAssertion(const char*, const char*, int) { ++g_assertions; }

TEST_F(Reader, PushBackBeyondTheStackIsDropped) {
  AssertHandler previous = SetAssertHandler(CountAssertion);
  g_assertions = 0;
  Begin("");
  for (char c : std::string("12345")) reader_.UngetChar(static_cast<uint8_t>(c));
  SetAssertHandler(previous);
  EXPECT_EQ(g_assertions, 1);
  EXPECT_EQ(ReadAll(), "4321");
}

TEST_F(Reader, Skipping) {
  Begin(" \t x\n \n\t y // note\nz");
  reader_.SkipBlanks();
  EXPECT_EQ(reader_.GetChar(), uint32_t{'x'});
  reader_.SkipBlanks();
  EXPECT_EQ(reader_.GetChar(), uint32_t{'\n'});  // blanks stop at a line end
  reader_.SkipWhite();
  EXPECT_EQ(reader_.GetChar(), uint32_t{'y'});
  EXPECT_EQ(reader_.GetCharSkipComment(), uint32_t{' '});
  EXPECT_EQ(reader_.GetCharSkipComment(), uint32_t{'\n'});  // the comment is gone, its line end stays
  EXPECT_EQ(reader_.GetCharSkipComment(), uint32_t{'z'});
  EXPECT_EQ(reader_.Line(), 4);

  Begin("a/b//c");
  EXPECT_EQ(reader_.GetCharSkipComment(), uint32_t{'a'});
  EXPECT_EQ(reader_.GetCharSkipComment(), uint32_t{'/'});
  EXPECT_EQ(reader_.GetCharSkipComment(), uint32_t{'b'});
  EXPECT_EQ(reader_.GetCharSkipComment(), 0u);  // a comment ended by the end of the text

  Begin("skip this\r\nnext");
  reader_.SkipLine();
  EXPECT_EQ(reader_.Line(), 2);
  EXPECT_EQ(ReadAll(), "next");
  reader_.SkipLine();  // at the end: stops there
  EXPECT_EQ(reader_.GetChar(), 0u);
}

TEST_F(Reader, RunsAreReadWholeAndStoredCut) {
  Begin("123456x");
  char digits[4];
  EXPECT_EQ(reader_.ReadDigits(digits, sizeof(digits)), 3u);
  EXPECT_STREQ(digits, "123");
  EXPECT_EQ(reader_.GetChar(), uint32_t{'x'});

  Begin("a_B@9-");
  char16_t name[16];
  reader_.ReadNameToken(name, 16);
  EXPECT_EQ(std::u16string(name), u"a_B@9");
  EXPECT_EQ(reader_.GetChar(), uint32_t{'-'});

  Begin("-");
  reader_.ReadNumberToken(name, 16);  // no run: an empty token
  EXPECT_EQ(name[0], u'\0');
  EXPECT_EQ(reader_.GetChar(), uint32_t{'-'});

  // Upper-cased as read, pushed-back bytes first, and cut like the others.
  Begin("b_c@9zq-");
  reader_.UngetChar('a');
  EXPECT_EQ(reader_.ReadUpperNameToken(name, 6), 5u);
  EXPECT_EQ(std::u16string(name), u"AB_C@");
  EXPECT_EQ(reader_.GetChar(), uint32_t{'-'});
}

// Peeking shows what GetChar hands out next and changes nothing.
TEST_F(Reader, PeekShowsTheNextByte) {
  Begin("a\r\nb");
  EXPECT_EQ(reader_.PeekChar(), uint32_t{'a'});
  EXPECT_EQ(reader_.GetChar(), uint32_t{'a'});
  EXPECT_EQ(reader_.PeekChar(), uint32_t{'\n'});  // CR LF is one LF
  EXPECT_EQ(reader_.Line(), 1);
  EXPECT_EQ(reader_.GetChar(), uint32_t{'\n'});
  EXPECT_EQ(reader_.Line(), 2);
  reader_.UngetChar('x');
  EXPECT_EQ(reader_.PeekChar(), uint32_t{'x'});
  EXPECT_EQ(reader_.GetChar(), uint32_t{'x'});
  EXPECT_EQ(reader_.GetChar(), uint32_t{'b'});
  EXPECT_EQ(reader_.PeekChar(), 0u);  // the end
  EXPECT_EQ(reader_.GetChar(), 0u);
}

TEST_F(Reader, HeaderAndNullText) {
  Begin(std::string(128, '\0') + "ok");
  EXPECT_EQ(ReadAll(), "ok");
  reader_.BeginText(nullptr, 10);
  EXPECT_EQ(reader_.GetChar(), 0u);
}

}  // namespace
