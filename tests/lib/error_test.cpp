/*
 * Tests ErrorObject, which carries the source, line, pointer value, type and formatted message of
 * an error and is thrown by RaiseError, TOVI_RAISE and RaiseQuit. It also checks that TOVI_ASSERT
 * sends only failed checks to a replaceable handler, that ErrorMessageBox formats its text and
 * shows it with an OK button, and that DebugPrint writes to stderr. The message box runs on the
 * headless platform, whose transcript records each box instead of showing one. Each output has a
 * fixed length limit, and the tests check the cut.
 */
#include "lib/error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/debug_print.h"
#include "platform/dialog/message_box.h"
#include "platform/headless/message_box_script.h"

namespace {

TEST(ErrorObject, RaiseCarriesSourceLinePointerAndMessage) {
  try {
    // The format takes %s as a UTF-16 string and %d as an int; an error made this way is of
    // kErrorTypeError and is not a quit request.
    RaiseError(u"act", 224, 0x1234, u"MakeACT: %s %d", u"Empty Memory!!", 7);
    FAIL() << "nothing thrown";
  } catch (const ErrorObject& e) {
    EXPECT_EQ(std::u16string(e.Source), u"act");
    EXPECT_EQ(e.Line, 224);
    EXPECT_EQ(e.Ptr, 0x1234);
    EXPECT_EQ(std::u16string(e.Message), u"MakeACT: Empty Memory!! 7");
    EXPECT_EQ(e.Type, kErrorTypeError);
    EXPECT_FALSE(e.IsQuit());
  }
}

TEST(ErrorObject, RaiseAtUsesTheFileNameWithoutFolders) {
  try {
    // %hs takes a narrow string; Source gets only the base name of the current file.
    TOVI_RAISE(u"bad %hs", "thing");
  } catch (const ErrorObject& e) {
    EXPECT_EQ(std::u16string(e.Source), u"error_test.cpp");
    EXPECT_GT(e.Line, 0);
    EXPECT_EQ(std::u16string(e.Message), u"bad thing");
  }
}

TEST(ErrorObject, QuitRequestIsTypeOne) {
  try {
    RaiseQuit();
  } catch (const ErrorObject& e) {
    EXPECT_TRUE(e.IsQuit());
    EXPECT_EQ(e.Type, 1);
  }
}

TEST(ErrorObject, LongSourceAndMessageAreCutToTheirFields) {
  std::u16string long_text(1000, u'x');
  ErrorObject raiser, out;
  raiser.SetSource(long_text.c_str(), 1);
  // Both the 1000-unit source and the 2000-unit message are cut to 255 units; out.Line is 1
  // because Format copies raiser, which SetSource set, into out.
  raiser.Format(out, 0, 0, u"%s%s", long_text.c_str(), long_text.c_str());
  EXPECT_EQ(std::u16string(out.Source), std::u16string(255, u'x'));
  EXPECT_EQ(std::u16string(out.Message), std::u16string(255, u'x'));
  // Format copies the whole object, source included.
  EXPECT_EQ(out.Line, 1);
}

std::vector<std::string> g_asserts;
void RecordAssert(const char* expression, const char* file, int line) {
  g_asserts.push_back(std::string(expression) + "@" + file + ":" + std::to_string(line));
}

TEST(Assertions, FailedCheckGoesToTheHandler) {
  g_asserts.clear();
  AssertHandler previous = SetAssertHandler(&RecordAssert);
  // Only the failing check reaches the handler, and its record begins with the expression text.
  TOVI_ASSERT(1 + 1 == 2);
  TOVI_ASSERT(1 + 1 == 3);
  SetAssertHandler(previous);
  ASSERT_EQ(g_asserts.size(), 1u);
  EXPECT_EQ(g_asserts[0].substr(0, 10), "1 + 1 == 3");
  EXPECT_NE(g_asserts[0].find("error_test.cpp:"), std::string::npos);
}

TEST(ErrorMessageBox, ShowsFormattedTextWithOkButtonCutTo1023Units) {
  Platform::Headless::ResetMessageBoxes();
  // %x prints lowercase hex without a prefix, and the call returns IDOK.
  EXPECT_EQ(ErrorMessageBox(nullptr, u"DirectSound", u"SetCooperativeLevel(%x)", 0x88780032u), Platform::IDOK);
  std::u16string huge(5000, u'y');
  ErrorMessageBox(nullptr, u"エラー", u"%s", huge.c_str());
  auto transcript = Platform::Headless::MessageBoxTranscript();
  ASSERT_EQ(transcript.size(), 2u);
  EXPECT_EQ(transcript[0].caption, u"DirectSound");
  EXPECT_EQ(transcript[0].text, u"SetCooperativeLevel(88780032)");
  EXPECT_EQ(transcript[0].style, Platform::MB_OK);
  // The 5000-unit text arrives cut to 1023 units.
  EXPECT_EQ(transcript[1].text.size(), 1023u);
}

TEST(DebugPrint, LongTextIsCutTo127Units) {
  testing::internal::CaptureStderr();
  std::u16string huge(300, u'z');
  DebugPrint(u"%s", huge.c_str());
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, std::string(127, 'z') + "\n");  // the cut text still ends its line
}

}  // namespace
