// The yes/no box and the timed box: answers by the left button over them, the answer under the
// cursor drawn red, a font change taken while the box is up and handed on after it, and the timed
// box's two waits.
#include "script/screens/message_boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "param_name.h"
#include "script/base/speeds.h"
#include "script/screens/screen_fixture.h"

namespace ScreenTest {
namespace {

using FrameTest::kLeftButton;
using FrameTest::kRightButton;

// Each point lies inside the matching rectangle below: 320 is within 304 to 368, 440 is within 400
// to 496, and both sit at height 210, within 190 to 230.
constexpr win::POINT kYes{320, 210};
constexpr win::POINT kNo{440, 210};
// The rectangles are half-open on the right and bottom. The OnlyOverAnAnswer case presses at x
// 303, x 496 and y 230, which miss, and at (495, 229), the last pixel of the "いいえ" rectangle,
// which answers no.
constexpr win::RECT kYesRect{304, 190, 368, 230};
constexpr win::RECT kNoRect{400, 190, 496, 230};

class Boxes : public ScreenFixture {
 protected:
  // Pixels of the rectangle that are nearly white, and nearly pure red.
  int CountWhite(const win::RECT& rect) const { return Count(rect, 0xF0F0F0, 0xF0F0F0); }
  // The mask keeps the top four bits of each channel. A pixel counts as red when red is 0xF0 or
  // more and green and blue are below 0x10: 0xFF0808 counts, 0xFFFFFF does not.
  int CountRed(const win::RECT& rect) const { return Count(rect, 0xF00000, 0xF0F0F0); }

 private:
  // Reads the presented frame pixel by pixel over the rectangle, with the right and bottom edges
  // left out.
  int Count(const win::RECT& rect, uint32_t want, uint32_t mask) const {
    int count = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
      for (int32_t x = rect.left; x < rect.right; ++x) count += (presenter.Pixel(x, y) & mask) == want;
    }
    return count;
  }
};

// One parameter of the YesNo suite: the presses, the answer AskYesNo must return, and the frame it
// must end at. In every case that is the frame of the last press.
struct AnswerCase {
  const char* name;
  std::vector<std::pair<win::POINT, int32_t>> clicks;  // every 5 frames from frame 5
  bool yes;
  int frames;
};

// Lets googletest print a case by its name and presses, rather than as raw bytes, when a
// parametrised test fails.
void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << c.name << ": presses";
  for (const auto& [point, button] : c.clicks) {
    *os << " (" << point.x << ", " << point.y << (button == kLeftButton ? ") left" : ") right");
  }
  *os << " -> " << (c.yes ? "yes" : "no") << " after " << c.frames << " frames";
}

class YesNo : public Boxes, public testing::WithParamInterface<AnswerCase> {};

TEST_P(YesNo, EndsOnALeftPressOverAnAnswer) {
  // Press n lands at frame 5 + 5n, so six presses end at frame 30, as the OnlyOverAnAnswer case
  // expects.
  int frame = 5;
  for (const auto& [point, button] : GetParam().clicks) {
    ClickAt(frame, point, button);
    frame += 5;
  }
  EXPECT_EQ(AskYesNo(u"ロードしてもよろしいですか？"), GetParam().yes);
  EXPECT_EQ(FramesRun(), GetParam().frames);
  // The box must remove everything it put on the screen before it returns.
  EXPECT_EQ(screen->GetFirstChild(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, YesNo,
    testing::Values(AnswerCase{"Yes", {{kYes, kLeftButton}}, true, 5}, AnswerCase{"No", {{kNo, kLeftButton}}, false, 5},
                    // Left of "はい", between the answers, on the right edge of "いいえ", the right button.
                    AnswerCase{"OnlyOverAnAnswer",
                               {{{303, 200}, kLeftButton},
                                {{380, 200}, kLeftButton},
                                {{496, 200}, kLeftButton},
                                {{320, 230}, kLeftButton},
                                {kYes, kRightButton},
                                {{495, 229}, kLeftButton}},
                               false,
                               30}),
    TestSupport::NameFrom());

// Each check runs two frames after the cursor moves. While "はい" is red none of its pixels are
// white, and "いいえ" stays white.
TEST_F(Boxes, TheAnswerUnderTheCursorIsRed) {
  AtFrame(3, [&] {
    EXPECT_GT(CountWhite(kYesRect), 0);
    EXPECT_EQ(CountRed(kYesRect), 0);
  });
  MoveCursor(5, kYes);
  AtFrame(7, [&] {
    EXPECT_GT(CountRed(kYesRect), 0);
    EXPECT_EQ(CountWhite(kYesRect), 0);
    EXPECT_GT(CountWhite(kNoRect), 0);
  });
  MoveCursor(10, kNo);
  AtFrame(12, [&] {
    EXPECT_EQ(CountRed(kYesRect), 0);
    EXPECT_GT(CountRed(kNoRect), 0);
  });
  ClickAt(15, kNo);
  EXPECT_FALSE(AskYesNo(u"プロローグをスキップしますか？"));
}

// The bit set at frame 3 is gone by frame 5, taken by the box, which draws itself again. Once the
// box returns, the bit is set again for the caller.
TEST_F(Boxes, YesNoTakesAFontChangeAndHandsItOn) {
  AtFrame(3, [] { g_dwConfigChanged |= kConfigFont; });
  AtFrame(5, [&] {
    EXPECT_EQ(g_dwConfigChanged & kConfigFont, 0u);
    EXPECT_GT(CountWhite(kYesRect), 0) << "drawn again";
  });
  ClickAt(8, kYes);
  EXPECT_TRUE(AskYesNo(u"質問"));
  EXPECT_EQ(g_dwConfigChanged & kConfigFont, kConfigFont);
}

TEST_F(Boxes, YesNoWithoutAFontChangeLeavesTheBitClear) {
  ClickAt(3, kYes);
  EXPECT_TRUE(AskYesNo(u"質問"));
  EXPECT_EQ(g_dwConfigChanged & kConfigFont, 0u);
}

struct TimedCase {
  const char* name;
  int release;  // the left button is held from frame 1 to this one
  int click;    // 0: none
  int frames;
};

void PrintTo(const TimedCase& c, std::ostream* os) {
  *os << c.name << ": held to frame " << c.release << ", click at frame " << c.click << " -> " << c.frames
      << " frames";
}

class Timed : public Boxes, public testing::WithParamInterface<TimedCase> {};

// With release 30 and no click, the box runs 30 held frames and then 50 frames of its time, 80 in
// all. A click at frame 50 ends it there instead.
TEST_P(Timed, StaysWhileInputIsHeldThenUntilItsTimeOrAnAdvancePress) {
  Button(1, kLeftButton, true);
  Button(GetParam().release, kLeftButton, false);
  if (GetParam().click) ClickAt(GetParam().click, {400, 300});
  AtFrame(GetParam().release + 2, [&] {
    EXPECT_NE(screen->GetFirstChild(), nullptr);
    EXPECT_GT(CountWhite({40, 344, 760, 386}), 0);
  });
  // A font change made while the timed box is up is taken by frame 12 and handed back after the
  // box ends, as in the yes/no box.
  AtFrame(10, [] { g_dwConfigChanged |= kConfigFont; });
  AtFrame(12, [] { EXPECT_EQ(g_dwConfigChanged & kConfigFont, 0u); });
  ShowTimedMessage(u"セーブしました", 1000);
  EXPECT_EQ(FramesRun(), GetParam().frames);
  EXPECT_EQ(screen->GetFirstChild(), nullptr);
  EXPECT_EQ(g_dwConfigChanged & kConfigFont, kConfigFont);
}

// 1000 ms are 50 frames of 20 ms.
INSTANTIATE_TEST_SUITE_P(Boxes, Timed,
                         testing::Values(TimedCase{"HeldThenTimedOut", 30, 0, 30 + 50},
                                         TimedCase{"EndedByAClick", 30, 50, 50}),
                         TestSupport::NameFrom());

}  // namespace
}  // namespace ScreenTest
