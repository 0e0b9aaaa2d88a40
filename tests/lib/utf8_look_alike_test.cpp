// The UTF-8 look-alike check of the Shift-JIS text files, against real Shift-JIS Japanese text
// (made with the code page 932 converter) and UTF-8 of every sequence length.
#include "lib/utf8_look_alike.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/system/text_codec.h"

namespace {

// A story page as an author writes it.
constexpr char16_t kJapanese[] =
    u"＃ 一日目\r\n.GRP SKY0000\r\n.WAV THEME\r\n@K001\r\n【コウ】「やあ。今日は空が高いね」\r\n"
    u"　丘の上まで、いっしょに歩いてみようか。\r\n\r\n.SEL WALK 「いっしょに歩く」\r\n";

TEST(Utf8LookAlike, AByteOrderMarkOrWellFormedUtf8BeyondAsciiIsNamed) {
  const std::string shift_jis = Platform::Utf16ToCp932(kJapanese);
  const std::string utf8 = Platform::Utf16ToUtf8(kJapanese);
  struct Case {
    const char* name;
    std::string bytes;
    bool named;
  };
  const Case cases[] = {
      {"Shift-JIS Japanese", shift_jis, false},
      {"Shift-JIS after a 128-byte header", std::string(128, '\0') + shift_jis, false},
      {"ASCII only", ".GRP SKY0000\r\n.JMP HOME\r\n", false},
      {"empty", "", false},
      {"UTF-8 Japanese", utf8, true},
      {"UTF-8 with its byte order mark", "\xEF\xBB\xBF" + utf8, true},
      {"a byte order mark before ASCII", "\xEF\xBB\xBF.GRP SKY0000\r\n", true},
      {"a two-byte character", "caf\xC3\xA9", true},
      {"a four-byte character", ".RMS \xF0\x9F\x8C\x99", true},
      // Two half-width katakana of Shift-JIS that read as one two-byte UTF-8 character: the rule
      // takes them for UTF-8.
      {"Shift-JIS half-width katakana that are UTF-8 too", Platform::Utf16ToCp932(u"ﾃｽ"), true},
      {"UTF-8 cut in a character", utf8.substr(0, utf8.find("\xE3\x81\x82") + 2), false},
      {"an overlong form", "a\xC0\x80", false},
      {"a surrogate half", "a\xED\xA0\x80", false},
      {"a lone continuation byte", "a\x80", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LooksLikeUtf8(c.bytes), c.named);
    testing::internal::CaptureStderr();
    ReportUtf8LookAlike(u"_start.txt", c.bytes);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.named ? "_start.txt: looks like UTF-8; read as Shift-JIS\n" : "");
  }
}

}  // namespace
