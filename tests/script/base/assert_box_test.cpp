// The game's check box: its text with and without the extra text, and what each answer does.
#include "script/base/assert_box.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/error.h"
#include "platform/dialog/message_box.h"
#include "platform/headless/message_box_script.h"

namespace {

using Platform::Headless::MessageBoxTranscript;

// The message box script and transcript are reset before and after each test, so unused answers
// and earlier boxes never carry over.
class AssertBoxTest : public testing::Test {
 protected:
  void SetUp() override { Platform::Headless::ResetMessageBoxes(); }
  void TearDown() override { Platform::Headless::ResetMessageBoxes(); }
};

// The extra text is appended after two spaces. A null extra ends the text at the line's period.
// Two ignores are scripted so that both calls return.
TEST_F(AssertBoxTest, TextCaptionAndButtons) {
  Platform::Headless::ScriptMessageBoxAnswers({Platform::IDIGNORE, Platform::IDIGNORE});
  AssertFailed("BackLog", "backlog.cpp", 120, "\x83\x7b\x83\x43\x83\x58");  // "ボイス" in code page 932
  AssertFailed("x > 0", "misc.cpp", 7, nullptr);
  const auto boxes = MessageBoxTranscript();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, u"Assert(BackLog);\nFile backlog.cpp, line 120.  ボイス");
  EXPECT_EQ(boxes[1].text, u"Assert(x > 0);\nFile misc.cpp, line 7.");
  EXPECT_EQ(boxes[0].caption, u"TOVI");
  EXPECT_EQ(boxes[0].style, Platform::MB_ABORTRETRYIGNORE | Platform::MB_ICONERROR);
}

// Retry and Ignore both return. Abort raises an error whose message is the box text, while its
// source and line are fixed at "misc" and 55 rather than the asserting call's "f.cpp" and 3.
TEST_F(AssertBoxTest, RetryAndIgnoreReturnAbortRaises) {
  Platform::Headless::ScriptMessageBoxAnswers({Platform::IDRETRY, Platform::IDIGNORE, Platform::IDABORT});
  EXPECT_NO_THROW(AssertFailed("a", "f.cpp", 1, nullptr));
  EXPECT_NO_THROW(AssertFailed("b", "f.cpp", 2, nullptr));
  try {
    AssertFailed("c", "f.cpp", 3, "extra");
    ADD_FAILURE() << "abort returned";
  } catch (const ErrorObject& error) {
    EXPECT_EQ(error.Type, kErrorTypeError);
    EXPECT_EQ(std::u16string(error.Source), u"misc");
    EXPECT_EQ(error.Line, 55);
    EXPECT_EQ(error.Ptr, 0);
    EXPECT_EQ(std::u16string(error.Message), u"Assert(c);\nFile f.cpp, line 3.  extra");
  }
}

}  // namespace
