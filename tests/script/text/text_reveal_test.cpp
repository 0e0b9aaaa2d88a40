// The text reveal on the virtual clock, the window's opening and closing effects and the wait icon,
// run headless through the frame function.
#include "script/text/text_reveal.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

#include "dxdraw/surface/surface_fixtures.h"
#include "lib/act.h"
#include "platform/system/clock.h"
#include "script/base/frame.h"
#include "script/base/frame_fixture.h"
#include "script/base/game_data.h"
#include "script/base/input_map.h"
#include "script/base/speeds.h"
#include "script/text/message_window.h"
#include "script/text/system_picture_layout.h"
#include "sound/ogg_stream.h"
#include "sound/sound_engine.h"
#include "textscript/script_exception.h"

namespace {

using TextScript::DxMessView2;
using TextScript::DxMessWindow;
using TextScript::GlyphCommand;
namespace WaitIcon = TextScript::SystemPicture::WaitIcon;

// The message window of the story (800 x 200 at y = 400, hidden until opened) under the screen, with
// the text reveal installed.
template <typename Base>
class RevealFixture : public Base {
 protected:
  // Order matters: Base builds the screen, and the test stops if that failed. The reveal hooks
  // come next, then the system picture the wait icon draws from, then the window. The free task
  // count is taken last, so TearDown can tell whether a test left a task behind.
  void SetUp() override {
    Base::SetUp();
    if (this->HasFatalFailure()) return;
    InstallTextReveal();
    parts_ = DxDrawTest::MakePattern32(TextScript::SystemPicture::kWidth, TextScript::SystemPicture::kHeight);
    g_GameData.system_picture = parts_.get();
    window = MakeWindow(800, 200);
    view = window->GetTextLayer();
    view->SetFont(16, 0, nullptr);
    free_tasks_ = CountFreeACT();
  }
  // The pool is counted before Base::TearDown destroys the scene. The parts surface is freed only
  // after that, since g_GameData.system_picture points to it until then.
  void TearDown() override {
    EXPECT_EQ(CountFreeACT(), free_tasks_) << "a task was left behind";
    Base::TearDown();  // destroys the scene
    parts_.reset();
  }

  // Margins 8, 24, 44 and 16. The window is placed at y = 400 and hidden, so opening effects start
  // from closed.
  DxMessWindow* MakeWindow(int32_t width, int32_t height) {
    auto* made = new DxMessWindow(width, height, 8, 24, 44, 16, 0);
    made->SetPositionInt(0, 400);
    made->Hide();
    this->screen->AddChild(made);
    return made;
  }

  // Frames and milliseconds that `body` took.
  struct Cost {
    int frames;
    uint32_t ms;
  };
  // Samples the frame counter and the virtual clock around body. Unsigned subtraction keeps the
  // millisecond difference right even if the counter wraps.
  static Cost Measure(const std::function<void()>& body) {
    const int frames = Base::FramesRun();
    const uint32_t start = Platform::GetMilliseconds();
    body();
    return {Base::FramesRun() - frames, Platform::GetMilliseconds() - start};
  }

  DxMessWindow* window = nullptr;
  DxMessView2* view = nullptr;

 private:
  DxDrawTest::SurfacePtr parts_;
  int free_tasks_ = 0;
};

using TextReveal = RevealFixture<FrameTest::FrameFixture>;
using WindowEffects = RevealFixture<FrameTest::FrameFixture>;
using WaitIconTest = RevealFixture<FrameTest::FrameFixture>;
using WaitIconVoice = RevealFixture<FrameTest::SoundFrameFixture>;

// Draws the text through DrawText, one character command per unit, as the message node does.
void Reveal(DxMessView2* view, uint32_t delay, std::u16string_view text,
            DxMessView2::CharCallback callback = nullptr, uintptr_t argument = 0) {
  // One kChar command per UTF-16 unit, so a surrogate pair becomes two commands.
  TextScript::GlyphCommandArray commands = TextScript::MakeGlyphCommandArray();
  for (size_t i = 0; i < text.size(); ++i) commands[i].Reset(GlyphCommand::kChar, text[i]);
  view->DrawText(0, 0xFFFFFF, delay, commands.get(), callback, argument);
}

int32_t PenX(DxMessView2* view) {
  win::POINT pen;
  view->GetPen(&pen);
  return pen.x;
}

// ---- The character wait ----

TEST_F(TextReveal, EachCharacterTakesTheDelayOfTheMessageSpeed) {
  // A step of 1 ms a frame makes frames and milliseconds agree, so each of the four characters
  // costs exactly delay of both. Message speed is global, and the loop leaves it at index 2.
  SetFrameStep(1);
  for (int32_t index = 0; index < kMessageSpeedCount; ++index) {
    SetMessageSpeed(index);
    const uint32_t delay = MessageGlyphDelay(10);
    view->Clear(0);
    view->SetPen(0, 0);
    const Cost cost = Measure([&] { Reveal(view, delay, u"abcd"); });
    EXPECT_EQ(cost.ms, 4 * delay) << "speed " << kMessageSpeeds[index];
    EXPECT_EQ(cost.frames, static_cast<int>(4 * delay));
    EXPECT_GT(PenX(view), 0);
  }
  SetMessageSpeed(2);
}

TEST_F(TextReveal, AClickHurriesOneCharacter) {
  // 100 ms a character is 5 frames of 20 ms; the click in the second frame ends the first character.
  Click(2, FrameTest::kLeftButton, 3);
  const Cost cost = Measure([&] { Reveal(view, 100, u"abc"); });
  // 2 frames for 'a', cut short by the click, then a full 5 each for 'b' and 'c': the click
  // hurries only the character it lands in.
  EXPECT_EQ(cost.frames, 2 + 5 + 5);
}

// With left shift held, each character takes one frame: four frames for four characters. With ctrl
// held, the reveal takes no frames, yet the pen moves. YieldFrame lets the input state take in the
// ctrl press before the assert.
TEST_F(TextReveal, AHeldSkipInputTakesOneFrameACharacterAndCtrlNone) {
  Key(1, FrameTest::kLeftShift, true);
  Cost cost = Measure([&] { Reveal(view, 100, u"abcd"); });
  EXPECT_EQ(cost.frames, 4);
  Key(1, FrameTest::kLeftShift, false);
  Key(1, FrameTest::kLeftCtrl, true);
  YieldFrame();
  ASSERT_NE(g_Input.held & GB_CTRL_L, 0u);
  view->Clear(0);
  view->SetPen(0, 0);
  cost = Measure([&] { Reveal(view, 100, u"abcd"); });
  EXPECT_EQ(cost.frames, 0);
  EXPECT_GT(PenX(view), 0);  // the whole text has been drawn
}

// A delay of 0, or the global g_bNoCharacterWait switch, makes the reveal take no frames at all.
TEST_F(TextReveal, NoWaitWithoutADelayOrWithTheNoWaitSwitch) {
  EXPECT_EQ(Measure([&] { Reveal(view, 0, u"abcd"); }).frames, 0);
  g_bNoCharacterWait = 1;
  EXPECT_EQ(Measure([&] { Reveal(view, 100, u"abcd"); }).frames, 0);
}

TEST_F(TextReveal, GlyphCommandsChangeTheDelayInsideATextAndSwitchItOff) {
  TextScript::GlyphCommandArray commands = TextScript::MakeGlyphCommandArray();
  // kDelay changes the delay in the middle of the text. kDelayEnabled 0 skips waits, and setting
  // it to 1 again brings back the 40 ms delay, not the 100 ms one.
  const std::vector<std::pair<uint32_t, uintptr_t>> text = {
      {GlyphCommand::kChar, u'a'},          {GlyphCommand::kDelay, 40}, {GlyphCommand::kChar, u'b'},
      {GlyphCommand::kDelayEnabled, 0},    {GlyphCommand::kChar, u'c'}, {GlyphCommand::kDelayEnabled, 1},
      {GlyphCommand::kChar, u'd'},
  };
  for (size_t i = 0; i < text.size(); ++i) commands[i].Reset(text[i].first, text[i].second);
  // a: 100 ms (5 frames), b: 40 ms (2), c: none, d: 40 ms (2).
  EXPECT_EQ(Measure([&] { view->DrawText(0, 0xFFFFFF, 100, commands.get(), nullptr, 0); }).frames, 9);
}

std::vector<uintptr_t> g_callbacks;
void RecordCallback(uintptr_t argument) { g_callbacks.push_back(argument); }
// Throws a redisplay request only once kConfigFont is set in g_dwConfigChanged; this is how the
// test makes a reveal end in the middle of its text.
void FontChangedCallback(uintptr_t) {
  if (g_dwConfigChanged & kConfigFont) throw ScriptException{kScriptExceptionRedisplay};
}

// With a 20 ms delay the callback gets its argument once per character. With no delay it is never
// called, so it runs only as part of a wait.
TEST_F(TextReveal, TheCallbackRunsBeforeEachCharacterWait) {
  g_callbacks.clear();
  Reveal(view, 20, u"abc", &RecordCallback, 77);
  EXPECT_EQ(g_callbacks, (std::vector<uintptr_t>{77, 77, 77}));
  g_callbacks.clear();
  Reveal(view, 0, u"abc", &RecordCallback, 77);
  EXPECT_TRUE(g_callbacks.empty());
}

TEST_F(TextReveal, AFontChangeEndsTheRevealWhereItStands) {
  // The game's callback throws once the font has changed; the text stops at that character and the
  // layer can be written again at once.
  Reveal(view, 20, u"ab", &FontChangedCallback, 0);
  // Pen x after two characters with no font change. It is compared later to show that the
  // interrupted reveal drew fewer and that a clean rerun draws the same.
  const int32_t two = PenX(view);
  view->Clear(0);
  view->SetPen(0, 0);
  g_dwConfigChanged = kConfigFont;
  try {
    Reveal(view, 20, u"abcd", &FontChangedCallback, 0);
    ADD_FAILURE() << "no redisplay request";
  } catch (const ScriptException& request) {
    EXPECT_EQ(request.code, kScriptExceptionRedisplay);
  }
  g_dwConfigChanged = 0;
  EXPECT_LT(PenX(view), two);  // only the first character
  // A begin count of 0 shows the context was ended while the exception passed, so the next Reveal
  // can begin it again.
  EXPECT_EQ(view->TextContext().m_BeginCount, 0u);
  view->Clear(0);
  view->SetPen(0, 0);
  Reveal(view, 20, u"ab", &FontChangedCallback, 0);
  EXPECT_EQ(PenX(view), two);
}

TEST_F(TextReveal, ARequestDuringTheRevealPassesThrough) {
  // A title request sent with a frame argument of 3 comes out of the character wait as a
  // ScriptException, and the context must still be ended.
  Message(3, win::WM_COMMAND, kRequestTitle);
  EXPECT_THROW(Reveal(view, 100, u"abcdef"), ScriptException);
  EXPECT_EQ(view->TextContext().m_BeginCount, 0u);
}

// ---- Window effects ----

TEST_F(WindowEffects, WithoutEffectTheWindowOpensAndClosesAtOnce) {
  // Kind 7 is not one of the named effects and behaves like none: opening and closing take zero
  // frames and switch visibility at once.
  for (int32_t kind : {int32_t{DxMessWindow::kEffectNone}, int32_t{7}}) {
    window->SetEffectKind(kind);
    EXPECT_EQ(Measure([&] { RunWindowOpen(window); }).frames, 0);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_TRUE(view->IsVisible());
    EXPECT_EQ(Measure([&] { RunWindowClose(window); }).frames, 0);
    EXPECT_FALSE(window->IsVisible());
  }
}

TEST_F(WindowEffects, OpeningAnOpenWindowOrClosingAClosedOneDoesNothing) {
  // For each kind from none to the vertical wipe, closing a hidden window or opening a shown one
  // returns a task already finished. The caller still deletes it.
  for (int32_t kind = DxMessWindow::kEffectNone; kind <= DxMessWindow::kEffectWipeVertical; ++kind) {
    window->SetEffectKind(kind);
    ACT* close = StartWindowClose(window);
    EXPECT_EQ(close->state, kACTStateFinished) << kind;
    DeleteACT(close);
    EXPECT_FALSE(window->IsVisible());
    window->Show();
    ACT* open = StartWindowOpen(window);
    EXPECT_EQ(open->state, kACTStateFinished) << kind;
    DeleteACT(open);
    EXPECT_TRUE(view->IsVisible());
    window->Hide();
  }
}

// The opening fade raises the background level by 2 each run from 0 to 128: 65 runs, with level 2
// i at run i. The text layer stays hidden until the final run. Closing takes another 65 frames
// back to level 0.
TEST_F(WindowEffects, AFadeToLevel128TakesSixtyFiveFramesEachWay) {
  window->SetEffectKind(DxMessWindow::kEffectFade);
  DxDraw::DxSurfaceSprite32* background = window->GetBackground();
  ACT* open = StartWindowOpen(window);
  EXPECT_FALSE(view->IsVisible());
  std::vector<uint32_t> levels;
  while (open->state != kACTStateFinished) {
    RunACT(open);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(view->IsVisible(), open->state == kACTStateFinished);
    levels.push_back(background->BltParam().nLevel);
  }
  DeleteACT(open);
  ASSERT_EQ(levels.size(), 65u);
  for (size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(levels[i], 2 * i);

  window->Hide();
  EXPECT_EQ(Measure([&] { RunWindowOpen(window); }).frames, 65);
  EXPECT_EQ(background->BltParam().nLevel, 128u);
  EXPECT_EQ(Measure([&] { RunWindowClose(window); }).frames, 65);
  EXPECT_FALSE(window->IsVisible());
  EXPECT_TRUE(view->IsVisible());  // ready for the next opening
  EXPECT_EQ(background->BltParam().nLevel, 0u);
}

// The opening fade ends at whatever level the background held when it started, stepping by 2 and
// then taking the odd remainder in one step.
TEST_F(WindowEffects, AnOddLevelFadesToItselfAndBackToZero) {
  window->SetEffectKind(DxMessWindow::kEffectFade);
  window->GetBackground()->BltParam().nLevel = 127;
  EXPECT_EQ(Measure([&] { RunWindowOpen(window); }).frames, 65);  // 0, 2, ... 126, 127
  EXPECT_EQ(window->GetBackground()->BltParam().nLevel, 127u);
  EXPECT_EQ(Measure([&] { RunWindowClose(window); }).frames, 65);  // 127, 125, ... 1, 0
  EXPECT_EQ(window->GetBackground()->BltParam().nLevel, 0u);
}

struct WipeStep {
  int32_t extent;    // the record's width or height
  int32_t position;  // the background's x or y
};

// A wipe starts from a centred line, 2 thick for an even extent or 1 for an odd one, then grows 16
// a run (8 each side), and the last step is cut to fit. Worked for 200 high: 2, 18, ... 2 + 12 x
// 16 = 194, then 200, which is 14 runs. Closing shrinks by 16 a run from the full extent.
TEST_F(WindowEffects, WipesGrowAndShrinkEightPixelsASideAFrame) {
  struct Case {
    int32_t kind;
    int32_t width, height;
    int32_t runs;  // steps, the last one cut to fit, then the run that ends the task
  };
  const Case cases[] = {
      {DxMessWindow::kEffectWipeHorizontal, 640, 200, 41},  // 2 + 40 x 16 - 2
      {DxMessWindow::kEffectWipeHorizontal, 641, 200, 41},  // 1 + 40 x 16
      {DxMessWindow::kEffectWipeVertical, 800, 200, 14},    // 2 + 12 x 16 + 6
      {DxMessWindow::kEffectWipeVertical, 800, 201, 14},    // 1 + 12 x 16 + 8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.width << " x " << c.height);
    DxMessWindow* wiped = MakeWindow(c.width, c.height);
    wiped->SetEffectKind(c.kind);
    DxDraw::DxSurfaceSprite32* background = wiped->GetBackground();
    background->SetPositionInt(10, 20);
    const bool vertical = c.kind == DxMessWindow::kEffectWipeVertical;
    const int32_t full = vertical ? c.height : c.width;
    const int32_t origin = vertical ? 20 : 10;
    // Checks that the record's size matches its rectangle along the wiped axis and that the other
    // axis starts at 0. Returns the extent and the background's position on that axis.
    auto observe = [&] {
      DxDraw::SPRITEINFO info;
      background->GetSpriteInfo(&info);
      const win::RECT& r = info.rect;
      EXPECT_EQ(vertical ? info.height : info.width, vertical ? r.bottom - r.top : r.right - r.left);
      EXPECT_EQ(vertical ? r.left : r.top, 0);
      return WipeStep{vertical ? r.bottom - r.top : r.right - r.left,
                      static_cast<int32_t>(background->GetPosition()[vertical ? 1 : 0])};
    };

    std::vector<WipeStep> opening;
    ACT* open = StartWindowOpen(wiped);
    while (open->state != kACTStateFinished) {
      RunACT(open);
      opening.push_back(observe());
      EXPECT_EQ(wiped->GetTextLayer()->IsVisible(), open->state == kACTStateFinished);
    }
    DeleteACT(open);
    ASSERT_EQ(opening.size(), static_cast<size_t>(c.runs));
    // Matching the line's parity to the extent keeps (full - line) / 2 exact, so the line sits in
    // the centre.
    const int32_t line = full % 2 == 0 ? 2 : 1;
    EXPECT_EQ(opening.front().extent, line);
    EXPECT_EQ(opening.front().position, origin + (full - line) / 2);
    for (size_t i = 1; i + 1 < opening.size(); ++i) {
      EXPECT_EQ(opening[i].extent, line + 16 * static_cast<int32_t>(i));
      EXPECT_EQ(opening[i].position, opening[i - 1].position - 8);
    }
    EXPECT_EQ(opening.back().extent, full);
    EXPECT_EQ(opening.back().position, origin);
    // The centre stays put: the column grows evenly on both sides.
    for (const WipeStep& step : opening) EXPECT_EQ(2 * step.position + step.extent, 2 * origin + full);

    std::vector<WipeStep> closing;
    ACT* close = StartWindowClose(wiped);
    EXPECT_FALSE(wiped->GetTextLayer()->IsVisible());
    while (close->state != kACTStateFinished) {
      RunACT(close);
      // The final run ends the task and restores the full record and position, so it is observed
      // apart from the loop.
      if (close->state != kACTStateFinished) closing.push_back(observe());
    }
    DeleteACT(close);
    ASSERT_EQ(closing.size(), static_cast<size_t>(c.runs - 1));
    EXPECT_EQ(closing.front().extent, full);
    for (size_t i = 0; i < closing.size(); ++i) {
      EXPECT_EQ(closing[i].extent, full - 16 * static_cast<int32_t>(i));
      EXPECT_EQ(closing[i].position, origin + 8 * static_cast<int32_t>(i));
    }
    // Closed: hidden, with the whole record and the position back, the text layer ready.
    EXPECT_FALSE(wiped->IsVisible());
    EXPECT_TRUE(wiped->GetTextLayer()->IsVisible());
    const WipeStep after = observe();
    EXPECT_EQ(after.extent, full);
    EXPECT_EQ(after.position, origin);
    wiped->Destroy();
  }
}

// 200 openings, each interrupted by a step-back request, then a close interrupted by a title
// request. Each throw must return its effect task to the pool.
TEST_F(WindowEffects, InterruptedEffectsLeaveNoTaskBehind) {
  window->SetEffectKind(DxMessWindow::kEffectFade);
  for (int i = 0; i < 200; ++i) {
    // As the game does, the background's level is set before each opening fade.
    window->Hide();
    window->GetBackground()->BltParam().nLevel = 128;
    Message(3, win::WM_COMMAND, kRequestStepBack);
    EXPECT_THROW(RunWindowOpen(window), ScriptException);
  }
  window->Show();
  Message(2, win::WM_COMMAND, kRequestTitle);
  EXPECT_THROW(RunWindowClose(window), ScriptException);
  // The fixture checks that every task went back to the pool.
}

// ---- The wait icon ----

int32_t ChildCount(ssGroup* group) {
  int32_t count = 0;
  for (ssView* child = group->GetFirstChild(); child; child = child->GetNextSibling()) ++count;
  return count;
}

// The icon is added as the window's last child. dynamic_cast gives null if the last child is not a
// sprite.
DxDraw::DxSprite* IconOf(DxMessWindow* window) {
  return dynamic_cast<DxDraw::DxSprite*>(window->GetLastChild());
}

// The icon sits at the text layer's far corner: x = left margin 8 + layer width (800 - 8 - 24 =
// 768, so 776), and y = top margin 44 + layer height (200 - 44 - 16 = 140, so 184).
TEST_F(WaitIconTest, TheIconSitsAtTheTextCornerAndAnimatesEveryHundredMilliseconds) {
  window->Show();
  const int32_t children = ChildCount(window);
  ACT* task = StartWaitIcon(view, 0, -1);
  ASSERT_EQ(ChildCount(window), children + 1);
  DxDraw::DxSprite* icon = IconOf(window);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->GetSource(), g_GameData.system_picture);
  EXPECT_EQ(icon->BltParam().dwFlags, BLT_TRANSPARENT);
  const float* position = icon->GetPosition();
  EXPECT_EQ(position[0], 8 + view->GetWidth());
  EXPECT_EQ(position[1], 44 + view->GetHeight());

  // Frames of 30 ms: the record changes at the first run 100 ms or more after the last change.
  SetFrameStep(30);
  std::vector<std::pair<uint32_t, int32_t>> changes;  // time, the record's left edge
  int32_t shown = -1;
  for (int frame = 0; frame < 40; ++frame) {
    YieldFrame();
    RunACT(task);
    DxDraw::SPRITEINFO info;
    icon->GetSpriteInfo(&info);
    if (info.rect.left != shown) {
      shown = info.rect.left;
      changes.emplace_back(Platform::GetMilliseconds(), shown);
    }
  }
  ASSERT_GE(changes.size(), 6u);
  // The record's left edge has to cycle through WaitIcon::kFrames[0] in order, with 100 to 120 ms
  // between changes, since 30 ms frames overshoot by at most one frame.
  for (size_t i = 0; i < changes.size(); ++i) {
    EXPECT_EQ(changes[i].second, WaitIcon::kFrames[0][i % WaitIcon::kFrameCount].x) << i;
    if (i < 2) continue;  // the first step shows the first frame again
    EXPECT_GE(changes[i].first - changes[i - 1].first, 100u) << i;
    EXPECT_LE(changes[i].first - changes[i - 1].first, 120u) << i;
  }
  // Nothing ends the wait here, so the task is still in state 0 after 40 frames. Deleting it has
  // to remove the icon from the window.
  EXPECT_EQ(task->state, 0);
  DeleteACT(task);
  EXPECT_EQ(ChildCount(window), children);
}

// With no hold wait, held shift and a held right button do not end the wait. Only the Enter stroke
// at frame 30 does, and the result carries GB_ENTER alone.
TEST_F(WaitIconTest, WithoutHoldWaitOnlyAnAdvancePressEndsIt) {
  view->SetHoldWait(0);
  Key(1, FrameTest::kLeftShift, true);
  Button(2, FrameTest::kRightButton, true);
  Stroke(30, FrameTest::kEnter, 31);
  const int32_t children = ChildCount(window);
  uint32_t result = 0;
  const Cost cost = Measure([&] { result = view->RunEffect(0, -1); });
  EXPECT_EQ(cost.frames, 30);
  EXPECT_EQ(result, uint32_t{GB_ENTER});  // the skip bits are not reported
  EXPECT_EQ(ChildCount(window), children);
}

// With a hold wait of 500, left shift seen at frame 3 ends the wait 25 frames later. The end lands
// one frame past the 500 ms.
TEST_F(WaitIconTest, WithAHoldWaitAHeldSkipInputEndsItThatLongAfterItWasSeen) {
  view->SetHoldWait(500);
  Key(3, FrameTest::kLeftShift, true);
  uint32_t seen = 0;
  const Cost cost = Measure([&] {
    seen = FrameTime(3);
    view->RunEffect(0, -1);
  });
  EXPECT_EQ(cost.frames, 3 + 25);
  EXPECT_EQ(Platform::GetMilliseconds() - seen, 500u + FrameTest::kFrameMs);
}

// With a hold wait, the right button counts as skip input. Pressed at frame 2, it ends the wait
// 100 ms (5 frames) later, and the result still carries GB_MOUSE_R.
TEST_F(WaitIconTest, ARightClickWithAHoldWaitIsASkipHoldNotAnAdvance) {
  view->SetHoldWait(100);
  Click(2, FrameTest::kRightButton, 20);
  uint32_t result = 0;
  EXPECT_EQ(Measure([&] { result = view->RunEffect(0, -1); }).frames, 2 + 5);
  EXPECT_EQ(result & GB_MOUSE_R, uint32_t{GB_MOUSE_R});
}

// An index past kEffectCount falls back to the first icon. The task has no parent, so the caller
// runs it through RunEffectTask. Here a left click ends it in one frame and removes the icon.
TEST_F(WaitIconTest, StartEffectHandsTheTaskToTheCaller) {
  const int32_t children = ChildCount(window);
  ACT* task = view->StartEffect(WaitIcon::kEffectCount + 3, -1);  // an unknown index: the first icon
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->parent, nullptr);  // not attached to any level
  DxDraw::DxSprite* icon = IconOf(window);
  ASSERT_NE(icon, nullptr);
  DxDraw::SPRITEINFO info;
  icon->GetSpriteInfo(&info);
  EXPECT_EQ(info.rect.left, WaitIcon::kFrames[0][0].x);
  Click(1, FrameTest::kLeftButton, 2);
  EXPECT_EQ(Measure([&] { RunEffectTask(task); }).frames, 1);
  EXPECT_EQ(ChildCount(window), children);
}

// Each of 200 waits is interrupted by a load request. The child count returning to its start shows
// each throw removed its icon, and the fixture counts the tasks.
TEST_F(WaitIconTest, InterruptedWaitsDeleteTheirTaskAndIcon) {
  const int32_t children = ChildCount(window);
  for (int i = 0; i < 200; ++i) {
    Message(2, win::WM_COMMAND, kRequestLoadSlot);
    EXPECT_THROW(view->RunEffect(0, -1), ScriptException);
  }
  EXPECT_EQ(ChildCount(window), children);
}

// A 300 ms voice on channel 3 ends the wait with no input. The wait takes at least 300 ms and less
// than a second, returns 0, and leaves channel 3 with id -1.
TEST_F(WaitIconVoice, TheEndOfTheVoiceEndsTheWaitWithAnEmptyResult) {
  WriteSound("voice/v001.ogg", Tone(300));
  ASSERT_GE(PlayOggStream(g_GameData.sound, u"voice/v001.ogg", 3, 0, 4096, 0, 0), 0);
  uint32_t result = 1;
  const Cost cost = Measure([&] { result = view->RunEffect(0, 3); });
  EXPECT_EQ(result, 0u);
  EXPECT_GE(cost.ms, 300u);
  EXPECT_LT(cost.ms, 1000u);
  EXPECT_EQ(GetSoundChannelId(3), -1);
}

// A click at frame 5 ends the wait with GB_MOUSE_L and stops the voice on the watched channel 3.
TEST_F(WaitIconVoice, AClickStopsTheVoiceThatPlayedAtTheStart) {
  WriteSound("voice/v001.ogg", Tone(3000));
  ASSERT_GE(PlayOggStream(g_GameData.sound, u"voice/v001.ogg", 3, 0, 4096, 0, 0), 0);
  Click(5, FrameTest::kLeftButton, 6);
  EXPECT_EQ(view->RunEffect(0, 3), uint32_t{GB_MOUSE_L});
  EXPECT_EQ(GetSoundChannelId(3), -1);
  // Without a channel the voice is neither watched nor stopped.
  const int id = PlayOggStream(g_GameData.sound, u"voice/v001.ogg", 3, 0, 4096, 0, 0);
  Click(2, FrameTest::kLeftButton, 3);
  view->RunEffect(0, -1);
  EXPECT_EQ(GetSoundChannelId(3), id);
}

}  // namespace
