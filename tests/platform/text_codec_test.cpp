#include "platform/system/text_codec.h"

#include <gtest/gtest.h>

namespace {

struct Cp932Case {
  const char* name;
  std::string bytes;
  std::u16string wide;
};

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
  EXPECT_EQ(Platform::Utf16ToCp932(u"空色の約束"), Platform::Utf16ToCp932(Platform::Cp932ToUtf16(Platform::Utf16ToCp932(u"空色の約束"))));
  EXPECT_EQ(Platform::Cp932ToUtf16(Platform::Utf16ToCp932(u"空色の約束 ABC")), u"空色の約束 ABC");
  EXPECT_EQ(Platform::Utf16ToCp932(u"a\U0001F600b"), "a?b");  // no CP932 form
  EXPECT_EQ(Platform::Utf16ToCp932(std::u16string(u"x\xD800y")), "x?y");  // lone surrogate
}

TEST(TextCodec, Utf8RoundTripAndInvalidBytes) {
  std::u16string text = u"a\u00e9\u3042\U0001F600";
  EXPECT_EQ(Platform::Utf8ToUtf16(Platform::Utf16ToUtf8(text)), text);
  EXPECT_EQ(Platform::Utf8ToUtf16("a\xff" "b"), u"a\uFFFDb");
  EXPECT_EQ(Platform::Utf8ToUtf16("\xe3\x81"), u"\uFFFD");  // truncated sequence
  EXPECT_EQ(Platform::Utf16ToUtf8(std::u16string(u"\xDC00")), "\xEF\xBF\xBD");
}

}  // namespace
