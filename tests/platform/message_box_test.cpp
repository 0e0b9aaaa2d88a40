/*
 * Checks the headless message boxes, which answer from a queue of scripted answers first and then
 * with the box's default or first button. Every box is logged to a transcript of caption, text,
 * style and answer. While a test back end's handler lives, that handler shows the boxes instead
 * and nothing is logged.
 */
#include "platform/dialog/message_box.h"

#include <gtest/gtest.h>

#include "platform/headless/message_box_script.h"
#include "platform/test_backend.h"

namespace {

using namespace Platform;

class MessageBoxTest : public testing::Test {
 protected:
  // Resetting in both SetUp and TearDown keeps leftover script answers and transcript entries from
  // reaching another test.
  void SetUp() override { Headless::ResetMessageBoxes(); }
  void TearDown() override { Headless::ResetMessageBoxes(); }
};

TEST_F(MessageBoxTest, ScriptedAnswersComeFirstThenTheFirstButton) {
  // Two answers are queued, so the first two boxes below take them in order whatever their
  // buttons, and the third finds the queue empty.
  Headless::ScriptMessageBoxAnswers({IDNO, IDCANCEL});
  struct Case {
    uint32_t style;
    int answer;
  };
  const Case cases[] = {
      {MB_YESNO | MB_ICONQUESTION, IDNO},  // scripted
      {MB_OKCANCEL, IDCANCEL},             // scripted
      {MB_OK | MB_ICONERROR, IDOK},        // the script has run out: the first button
      {MB_OKCANCEL, IDOK},
      {MB_ABORTRETRYIGNORE, IDABORT},
      {MB_YESNOCANCEL, IDYES},
      {MB_YESNO, IDYES},
      {MB_RETRYCANCEL, IDRETRY},
  };
  // The style is streamed with each failure so the failing case can be told apart.
  for (const auto& c : cases) EXPECT_EQ(MessageBox(nullptr, u"text", u"caption", c.style), c.answer) << c.style;

  auto transcript = Headless::MessageBoxTranscript();
  // There is one transcript entry per box, whether it was scripted or not.
  ASSERT_EQ(transcript.size(), std::size(cases));
  EXPECT_EQ(transcript[0].caption, u"caption");
  EXPECT_EQ(transcript[0].text, u"text");
  EXPECT_EQ(transcript[0].style, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(transcript[0].answer, IDNO);

  // The reset clears the transcript as well as the script.
  Headless::ResetMessageBoxes();
  EXPECT_TRUE(Headless::MessageBoxTranscript().empty());
  EXPECT_EQ(MessageBox(nullptr, nullptr, nullptr, MB_OK), IDOK);  // null text and caption are empty
  EXPECT_EQ(Headless::MessageBoxTranscript().at(0).text, u"");
}

// A box nobody answers takes its default button, which the transcript shows; a default past the
// box's buttons is the first. Without a back end it is the same answer.
TEST_F(MessageBoxTest, AnUnansweredBoxTakesItsDefaultButton) {
  struct Case {
    uint32_t style;
    int answer;
  };
  const Case cases[] = {
      {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_OK | MB_DEFBUTTON2, IDOK},
      {MB_YESNO | MB_DEFBUTTON3, IDYES},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MessageBox(nullptr, u"text", u"caption", c.style), c.answer) << c.style;
    EXPECT_EQ(Headless::MessageBoxTranscript().back().answer, c.answer) << c.style;
  }
  // An empty handler in a test back end still yields the default button, the same answer the
  // headless box gave above.
  const TestSupport::TestBackend without_handler({.message_boxes = MessageBoxHandler()});
  for (const auto& c : cases) EXPECT_EQ(MessageBox(nullptr, u"text", u"caption", c.style), c.answer) << c.style;
}

TEST_F(MessageBoxTest, AnInstalledHandlerShowsTheBoxesUntilRemoved) {
  std::u16string seen;
  {
    // The handler answers IDRETRY to any box and records caption before text, which shows the
    // arguments arrive in that order.
    const TestSupport::TestBackend shown({.message_boxes = [&seen](win::HWND, const std::u16string& text,
                                                                   const std::u16string& caption, uint32_t) {
      seen = caption + u":" + text;
      return static_cast<int>(IDRETRY);
    }});
    EXPECT_EQ(MessageBox(nullptr, u"t", u"c", MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(seen, u"c:t");
    EXPECT_TRUE(Headless::MessageBoxTranscript().empty());
  }
  // Back to the headless boxes.
  Headless::ScriptMessageBoxAnswers({IDCANCEL});
  // The transcript holds only this box, because the handler's box earlier left nothing in it.
  EXPECT_EQ(MessageBox(nullptr, u"t", u"c", MB_RETRYCANCEL), IDCANCEL);
  EXPECT_EQ(Headless::MessageBoxTranscript().size(), 1u);
}

}  // namespace
