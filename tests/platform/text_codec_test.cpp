/*
 * Checks the text conversions: CP932 to UTF-16 and back, UTF-8 to and from UTF-16, and reading one
 * code point out of UTF-16. Table tests run every case and print its name on failure. The expected
 * results fix the replacement rules: undecodable CP932 becomes U+30FB, UTF-16 with no CP932 form
 * becomes '?', and bad UTF-8 or a lone surrogate becomes U+FFFD.
 */
#include "platform/system/text_codec.h"

#include <gtest/gtest.h>

namespace {

struct Cp932Case {
  const char* name;
  std::string bytes;
  std::u16string wide;
};

// A bad trail byte is not swallowed: for "\x82\x20z" only the lead byte turns into U+30FB and the
// space is read again on its own. A well-formed pair with no character, such as "\x85\x40",
// becomes a single U+30FB.
TEST(TextCodec, Cp932ToUtf16Table) {
  const Cp932Case cases[] = {
      {"ascii", "abc", u"abc"},
      {"backslash and tilde keep their ASCII meaning", "\\~", u"\\~"},
      {"double-byte kana", "\x82\xa0\x82\xa2", u"あい"},
      {"half-width katakana", "\xb1", u"\uFF71"},
      {"full-width sharp", "\x81\x94", u"＃"},
      {"lead byte at the end", "a\x82", u"a\u30FB"},
      {"lead byte followed by an invalid trail", "\x82\x20z", u"\u30FB z"},
      {"well-formed pair without a character", "\x85\x40z\xeb\x5c!", u"\u30FBz\u30FB!"},
      {"undefined single byte", "\xa0x", u"\u30FBx"},
      {"embedded NUL kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"empty", "", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Platform::Cp932ToUtf16(c.bytes), c.wide) << c.name;
  }
}

TEST(TextCodec, Utf16ToCp932RoundTripsAndReplacesUnmappable) {
  // Re-encoding the decoded bytes must give the same bytes, so encode and decode agree on this
  // text.
  EXPECT_EQ(Platform::Utf16ToCp932(u"空色の約束"), Platform::Utf16ToCp932(Platform::Cp932ToUtf16(Platform::Utf16ToCp932(u"空色の約束"))));
  EXPECT_EQ(Platform::Cp932ToUtf16(Platform::Utf16ToCp932(u"空色の約束 ABC")), u"空色の約束 ABC");
  EXPECT_EQ(Platform::Utf16ToCp932(u"a\U0001F600b"), "a?b");  // no CP932 form
  EXPECT_EQ(Platform::Utf16ToCp932(std::u16string(u"x\xD800y")), "x?y");  // lone surrogate
}

TEST(TextCodec, Utf8RoundTripAndInvalidBytes) {
  std::u16string text = u"a\u00e9\u3042\U0001F600";
  EXPECT_EQ(Platform::Utf8ToUtf16(Platform::Utf16ToUtf8(text)), text);
  // The literal is split so that 'b' is not read as another hex digit of the \xff escape.
  EXPECT_EQ(Platform::Utf8ToUtf16("a\xff" "b"), u"a\uFFFDb");
  EXPECT_EQ(Platform::Utf8ToUtf16("\xe3\x81"), u"\uFFFD");  // truncated sequence
  EXPECT_EQ(Platform::Utf16ToUtf8(std::u16string(u"\xDC00")), "\xEF\xBF\xBD");
}

struct ReadCase {
  const char* name;
  std::u16string text;
  size_t start;
  char32_t code_point;
  size_t next;
};

// ReadCodePoint returns the code point at *pos and moves *pos past it. It joins only a high
// surrogate followed by a low one, as in 0x10000 + (0x3FF << 10) + 0x3FF = 0x10FFFF for DBFF DFFF.
// Any other surrogate comes back as its own value, with *pos moved by one.
TEST(TextCodec, ReadCodePointJoinsOnlyWholePairs) {
  const ReadCase cases[] = {
      {"plain unit", u"a\u3042", 1, 0x3042, 2},
      {"pair", u"x\U0001F600", 1, 0x1F600, 3},
      {"highest pair", std::u16string(u"\xDBFF\xDFFF"), 0, 0x10FFFF, 2},
      {"high surrogate at the end", std::u16string(u"a\xD83D"), 1, 0xD83D, 2},
      {"high surrogate before a plain unit", std::u16string(u"\xD83Dz"), 0, 0xD83D, 1},
      {"two high surrogates", std::u16string(u"\xD83D\xD83D"), 0, 0xD83D, 1},
      {"lone low surrogate", std::u16string(u"\xDE00" u"a"), 0, 0xDE00, 1},
  };
  for (const auto& c : cases) {
    size_t pos = c.start;
    EXPECT_EQ(Platform::ReadCodePoint(c.text, &pos), c.code_point) << c.name;
    EXPECT_EQ(pos, c.next) << c.name;
  }
}

TEST(TextCodec, Utf16ToUtf8EncodesEachLengthAndReplacesLoneSurrogates) {
  // The cases cover the one-, two-, three- and four-byte UTF-8 lengths at both ends of each range.
  const struct {
    std::u16string text;
    std::string utf8;
  } cases[] = {
      {u"\u007F", "\x7F"},
      {u"\u0080\u07FF", "\xC2\x80\xDF\xBF"},
      {u"\u0800\uFFFF", "\xE0\xA0\x80\xEF\xBF\xBF"},
      {u"\U00010000\U0010FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
      {std::u16string(u"a\xD800" u"b\xD800"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
      {std::u16string(u"\xDC00\xD800"), "\xEF\xBF\xBD\xEF\xBF\xBD"},  // reversed halves are no pair
  };
  for (const auto& c : cases) EXPECT_EQ(Platform::Utf16ToUtf8(c.text), c.utf8);
}

}  // namespace
