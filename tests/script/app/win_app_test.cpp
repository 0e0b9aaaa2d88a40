// The main window's procedure on a headless window with the game's menu and accelerators: the
// radio items and the speeds they set, the draw speed's skip counters, requests that the frame
// turns into thrown requests, F10, the closing question, Ctrl+Z only while a story runs, grayed
// items; and the driver choice dialog.
#include "script/app/win_app.h"

#include <gtest/gtest.h>

#include "dxdraw/surface/screen_surface.h"
#include "dxdraw/view/draw_view.h"
#include "dxdraw/window/display.h"
#include "dxdraw/window/input.h"
#include "lib/act.h"
#include "lib/error.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/message_box.h"
#include "platform/display/display_device.h"
#include "platform/headless/dialog_transcript.h"
#include "platform/headless/event_script.h"
#include "platform/headless/framebuffer_presenter.h"
#include "platform/headless/held_dialog_actions.h"
#include "platform/headless/message_box_script.h"
#include "platform/input/input_device.h"
#include "platform/system/clock.h"
#include "platform/window/menu.h"
#include "script/app/commands.h"
#include "script/app/driver_dialog.h"
#include "script/app/menus.h"
#include "script/app/startup.h"
#include "script/base/frame.h"
#include "script/base/frame.h"
#include "script/base/input_map.h"
#include "script/base/options.h"
#include "script/base/shell_hooks.h"
#include "script/base/speeds.h"
#include "textscript/script_exception.h"
#include "support/test_main.h"

namespace {

using Platform::Headless::ScriptedEvent;

// The window class is registered in SetUp and unregistered in TearDown, so each test finds the
// name free.
constexpr char16_t kTestClass[] = u"TOVITEST";
// These are the scan codes that the scripted key events carry along with their virtual-key codes.
constexpr uint8_t kScanLeftCtrl = 0x1D;
constexpr uint8_t kScanLeftAlt = 0x38;
constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanZ = 0x2C;
constexpr uint8_t kScanF10 = 0x44;

// The fixture builds the main window with the game's menu, a display, input devices and an 800 x
// 600 screen under a root group, and hands them to the frame as its targets. Commands, scripted
// keys and frames in a test therefore all act on one window and one shared state.
class WinAppTest : public testing::Test {
 protected:
  void SetUp() override {
    // The menu must exist before the window, because its handle g_hMenu goes to Create and then to
    // SetFrameMenu. Passing true keeps the debug item 40013, as DebugMenuOnlyWithADebugLevel
    // shows.
    CreateMainMenu(true);
    app_ = new WinApp;
    app_->WindowClass().InitDefault(kTestClass);
    ASSERT_NE(app_->WindowClass().Register(), 0);
    const win::RECT rect{100, 100, 916, 740};
    window_ = app_->Create(0, kTestClass, kWindowTitle, 0x10CA0000, &rect, nullptr, g_hMenu);
    ASSERT_NE(window_, nullptr);
    app_->SetFrameMenu(g_hMenu);
    // Scripted events and chosen menu commands are delivered to this window.
    Platform::Headless::SetEventTarget(window_);
    ASSERT_EQ(display_.Create(window_, 800, 600, 24, 0, nullptr, 0), 0);
    app_->SetDisplay(&display_);
    DxInputParams input;
    input.window = window_;
    ASSERT_EQ(InitDirectInput(input), 1);
    InitACT();
    root_ = new DrawGroup;
    screen_ = new DxDraw::DxScreenSurface32(nullptr, nullptr);
    ASSERT_EQ(screen_->Create(800, 600), 0);
    root_->AddChild(screen_);
    FrameTargets targets;
    targets.window = window_;
    targets.display = &display_;
    targets.root = root_;
    targets.screen = screen_;
    targets.window_dc = &presenter_;
    // The frame passes keystrokes through the main accelerator table, which the key-combination
    // tests below depend on.
    targets.translate_accelerator = &TranslateMainAccelerators;
    SetFrameTargets(targets);
  }
  // TearDown undoes SetUp roughly in reverse. The event target is cleared first, so nothing is
  // delivered to a window that is being taken down. The display is detached from the app before it
  // is released.
  void TearDown() override {
    Platform::Headless::SetEventTarget(nullptr);
    FreeAllACT();
    root_->Destroy();
    ReleaseDirectInput();
    app_->SetDisplay(nullptr);
    display_.Release();
    delete app_;
    win::UnregisterClassW(kTestClass, nullptr);
    TestSupport::ResetProgramState();  // the menu and the frame targets go as at the program's shutdown
  }

  // SendMessageW runs the window procedure at once, inside this call. Platform::ChooseMenuCommand
  // instead queues the command, which reaches the procedure only when a frame pumps messages.
  void Command(uint32_t id) { win::SendMessageW(window_, win::WM_COMMAND, id, 0); }
  bool Checked(uint32_t id) const { return (win::GetMenuState(g_hMenu, id, win::MF_BYCOMMAND) & win::MF_CHECKED) != 0; }
  // Runs a frame; the code of the request it throws, -1 for none.
  static int FrameRequest() {
    // Only a ScriptException is turned into a code. Any other exception, such as the ErrorObject
    // raised for quitting, passes on to the caller, so the closing test calls YieldFrame directly.
    try {
      YieldFrame();
    } catch (const ScriptException& request) {
      return static_cast<int>(request.code);
    }
    return -1;
  }
  // Key events due now, seen by the next frame.
  static void Keys(std::vector<ScriptedEvent> events) { Platform::Headless::ScriptEvents(events); }
  // Events stamped with this time are already due when the next frame reads its input.
  static uint32_t Now() { return Platform::GetMilliseconds(); }

  WinApp* app_ = nullptr;
  win::HWND window_ = nullptr;
  DxDisplay display_;
  DrawGroup* root_ = nullptr;
  DxDraw::DxScreenSurface32* screen_ = nullptr;
  Platform::Headless::FramebufferPresenter presenter_;
};

// Each radio item sets its index counted from the end of its group. The message items run from
// 40017, which gives 3, to 40020, which gives 0. The automatic items run from 40022, which gives
// 4, to 40025, which gives 1, and 40021 gives 0.
TEST_F(WinAppTest, SpeedRadioItemsSetTheReversedIndexes) {
  const struct {
    uint32_t id;
    int32_t message_index;  // -1: an automatic speed item
    int32_t auto_index;
  } cases[] = {
      {40017, 3, -1}, {40018, 2, -1}, {40019, 1, -1}, {40020, 0, -1},
      {40022, -1, 4}, {40023, -1, 3}, {40024, -1, 2}, {40025, -1, 1}, {40021, -1, 0},
  };
  // The cases run one after another on the same menu, so each check also proves that the previous
  // item lost its mark.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Command(c.id);
    if (c.message_index >= 0) {
      EXPECT_EQ(GetMessageSpeedIndex(), c.message_index);
      for (uint32_t id = 40017; id <= 40020; ++id) EXPECT_EQ(Checked(id), id == c.id) << id;
    } else {
      EXPECT_EQ(GetAutoSpeedIndex(), c.auto_index);
      // 40021 has no item, but choosing it still clears the others.
      for (uint32_t id = 40022; id <= 40025; ++id) EXPECT_EQ(Checked(id), id == c.id) << id;
    }
  }
}

// For each rate, the counter and its reload value are one less than g_nSkipFrame: 40007 gives 7, 7
// and 8. Item 40009 sets all three to 0, and 40004 leaves both counters at 0 with g_nSkipFrame at
// 1.
TEST_F(WinAppTest, DrawSpeedItemsSetTheScreensSkipCounters) {
  const struct {
    uint32_t id;
    int32_t counter, reload;
    uint32_t skip_frame;
  } cases[] = {{40005, 1, 1, 2}, {40006, 3, 3, 4}, {40007, 7, 7, 8}, {40008, 15, 15, 16}, {40009, 0, 0, 0}, {40004, 0, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Command(c.id);
    EXPECT_EQ(screen_->GetFrameSkipCounter(), c.counter);
    EXPECT_EQ(screen_->GetFrameSkip(), c.reload);
    EXPECT_EQ(g_nSkipFrame, c.skip_frame);
    // The six draw-speed items behave as one radio group.
    for (uint32_t id = 40004; id <= 40009; ++id) EXPECT_EQ(Checked(id), id == c.id) << id;
  }
}

// Command(40003) only sets the request word. The next frame throws code 0 and clears the word, and
// the frame after that throws nothing.
TEST_F(WinAppTest, RequestsAreThrownByTheFrameNotByTheCommand) {
  // The hook stands in for the load dialog, so the load item gets slot 4 without any window being
  // shown.
  g_ShellHooks.ShowLoadDialog = [] { return int32_t{4}; };
  Command(40003);
  EXPECT_EQ(g_nRequest, kRequestTitle);
  EXPECT_EQ(FrameRequest(), 0);
  EXPECT_EQ(g_nRequest, kRequestNone);
  EXPECT_EQ(FrameRequest(), -1);  // once only
  // A chosen menu item arrives through the queue: the frame that dispatches it throws.
  ASSERT_TRUE(Platform::ChooseMenuCommand(window_, 40011));
  EXPECT_EQ(FrameRequest(), 1);
  EXPECT_EQ(g_nLoadSlot, 4);
  // A cancelled load dialog asks nothing.
  g_ShellHooks.ShowLoadDialog = [] { return int32_t{-1}; };
  Command(40011);
  EXPECT_EQ(g_nRequest, kRequestNone);
}

TEST_F(WinAppTest, GrayedItemsSendNothing) {
  // A grayed item makes ChooseMenuCommand return false and post nothing, so the following frame
  // throws nothing.
  win::EnableMenuItem(g_hMenu, 40003, win::MF_GRAYED);
  EXPECT_FALSE(Platform::ChooseMenuCommand(window_, 40003));
  EXPECT_EQ(FrameRequest(), -1);
  // Ids without an item are posted as they are.
  EXPECT_TRUE(Platform::ChooseMenuCommand(window_, 40021));
}

TEST_F(WinAppTest, F10ChangesNothing) {
  const uint32_t speed = GetMessageSpeedIndex();
  // F10 goes down and up within one frame. The test looks in every place a stray command would
  // show: the thrown request, the quit flag, the message speed and the box transcript.
  Keys({ScriptedEvent::KeyAt(Now(), kScanF10, true, win::VK_F10), ScriptedEvent::KeyAt(Now(), kScanF10, false, win::VK_F10)});
  EXPECT_EQ(FrameRequest(), -1);
  EXPECT_EQ(g_bQuit, 0u);
  EXPECT_EQ(static_cast<uint32_t>(GetMessageSpeedIndex()), speed);
  EXPECT_TRUE(Platform::Headless::MessageBoxTranscript().empty());
}

TEST_F(WinAppTest, AltEnterSwitchesTheScreenWithoutPressingEnter) {
  // The window starts windowed. The first pass therefore expects full screen (0), and the second
  // pass expects the window again (1).
  for (const int32_t windowed : {0, 1}) {
    SCOPED_TRACE(windowed ? "back to the window" : "to full screen");
    Keys({ScriptedEvent::KeyAt(Now(), kScanLeftAlt, true, win::VK_MENU),
          ScriptedEvent::KeyAt(Now(), kScanEnter, true, win::VK_RETURN)});
    EXPECT_EQ(FrameRequest(), -1);
    EXPECT_EQ(display_.IsWindowed(), windowed);
    EXPECT_EQ(g_Input.held & GB_ENTER, 0u);
    EXPECT_EQ(g_Input.pressed & GB_ENTER, 0u);
    // Enter stays out of held in a second frame while both keys are still down.
    FrameRequest();  // still held
    EXPECT_EQ(g_Input.held & GB_ENTER, 0u);
    Keys({ScriptedEvent::KeyAt(Now(), kScanEnter, false, win::VK_RETURN),
          ScriptedEvent::KeyAt(Now(), kScanLeftAlt, false, win::VK_MENU)});
    FrameRequest();
    // Letting the keys go must not show up as an Enter release either.
    EXPECT_EQ(g_Input.released & GB_ENTER, 0u);
  }
  // Enter alone is the game's again.
  Keys({ScriptedEvent::KeyAt(Now(), kScanEnter, true, win::VK_RETURN)});
  FrameRequest();
  // After the switch, Enter alone is seen exactly as GB_ENTER pressed, and the display stays
  // windowed.
  EXPECT_EQ(g_Input.pressed, GB_ENTER);
  EXPECT_EQ(display_.IsWindowed(), 1);
}

TEST_F(WinAppTest, ClosingAsksAndOnlyYesQuits) {
  // The three answers are used in order: by the close box, by the sent command, and by the queued
  // command.
  Platform::Headless::ScriptMessageBoxAnswers({Platform::IDNO, Platform::IDNO, Platform::IDYES});
  win::PostMessageW(window_, win::WM_CLOSE, 0, 0);  // the close box
  // The posted WM_CLOSE is handled during the frame's pump. The answer no leaves g_bQuit at 0 and
  // the window alive.
  EXPECT_EQ(FrameRequest(), -1);
  EXPECT_EQ(g_bQuit, 0u);
  EXPECT_TRUE(win::IsWindow(window_));
  Command(40000);  // "終了(&X)"
  EXPECT_EQ(g_bQuit, 0u);
  // Because this choice is queued, the question is asked inside YieldFrame. The yes answer then
  // comes out of the frame as a quit ErrorObject, not as a script request.
  Platform::ChooseMenuCommand(window_, 40000);
  try {
    YieldFrame();
    ADD_FAILURE() << "no quit";
  } catch (const ErrorObject& error) {
    EXPECT_TRUE(error.IsQuit());
  }
  EXPECT_TRUE(win::IsWindow(window_));  // never destroyed by the question
  const auto boxes = Platform::Headless::MessageBoxTranscript();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].caption, u"終了");
  EXPECT_EQ(boxes[0].text, u"終了してもよろしいですか？");
  EXPECT_EQ(boxes[0].style, Platform::MB_YESNO | Platform::MB_ICONQUESTION | 0x100u);
  EXPECT_EQ(boxes[0].owner, window_);
}

// Enter on the closing question takes its default button, no: the game goes on. A headless box
// that nobody answers takes the same answer.
TEST_F(WinAppTest, TheClosingQuestionDefaultsToNo) {
  // No answer is scripted here, so the transcript records IDNO and g_bQuit stays 0.
  AskToClose(window_);
  EXPECT_EQ(g_bQuit, 0u);
  const auto boxes = Platform::Headless::MessageBoxTranscript();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].answer, Platform::IDNO);
}

TEST_F(WinAppTest, CtrlZAsksOnlyWhileAStoryRuns) {
  // Ctrl held while Z goes down; the frame's result.
  auto ctrl_z = [] {
    // The keys are pressed in one frame and released in the next, so every call starts with Ctrl
    // and Z up.
    Keys({ScriptedEvent::KeyAt(Now(), kScanLeftCtrl, true, win::VK_CONTROL), ScriptedEvent::KeyAt(Now(), kScanZ, true, 'Z')});
    const int request = FrameRequest();
    Keys({ScriptedEvent::KeyAt(Now(), kScanZ, false, 'Z'), ScriptedEvent::KeyAt(Now(), kScanLeftCtrl, false, win::VK_CONTROL)});
    FrameRequest();
    return request;
  };
  EXPECT_EQ(ctrl_z(), -1);
  EXPECT_TRUE(Platform::Headless::MessageBoxTranscript().empty());

  // Once the story-running check returns true, Ctrl+Z asks its question. The first answer, no,
  // throws nothing, and the second, yes, throws 2.
  SetStoryRunningTest([] { return true; });
  Platform::Headless::ScriptMessageBoxAnswers({Platform::IDNO, Platform::IDYES});
  EXPECT_EQ(ctrl_z(), -1);  // answered no
  EXPECT_EQ(ctrl_z(), 2);   // yes: the frame whose pump asked throws the step back
  const auto boxes = Platform::Headless::MessageBoxTranscript();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].caption, u"確認");
  EXPECT_EQ(boxes[1].text, u"シナリオを少し戻ります。よろしいですか？");
  // This box is plain MB_YESNO, without the icon and extra flag of the closing question.
  EXPECT_EQ(boxes[1].style, Platform::MB_YESNO);
}

TEST_F(WinAppTest, OptionsSetTheItemsAtStart) {
  g_Options.nMessageWait = 0;
  g_Options.nMessageSkip = 1;
  ApplyStartOptions();
  // A message wait of 0 checks 40020 and gives index 0. A message skip of 1 checks 40025 and gives
  // automatic index 1.
  EXPECT_TRUE(Checked(40020));
  EXPECT_TRUE(Checked(40025));
  EXPECT_EQ(GetMessageSpeedIndex(), 0);
  EXPECT_EQ(GetAutoSpeedIndex(), 1);
  const struct {
    uint32_t skip_frame, item;
    int32_t counter;
  } cases[] = {{0, 40009, 1}, {1, 40004, 0}, {2, 40005, 1}, {3, 40004, 2}, {16, 40008, 15}};
  for (const auto& c : cases) {
    g_nSkipFrame = c.skip_frame;
    ApplyStartDrawSpeed(screen_);
    EXPECT_TRUE(Checked(c.item)) << c.skip_frame;
    EXPECT_EQ(screen_->GetFrameSkip(), c.counter) << c.skip_frame;
    EXPECT_EQ(screen_->GetFrameSkipCounter(), c.counter) << c.skip_frame;
  }
  // The options are put back to their defaults, so later tests do not start from these values.
  g_Options = GameOptions{};
}

TEST_F(WinAppTest, DebugMenuOnlyWithADebugLevel) {
  EXPECT_TRUE(Platform::MenuHasCommand(g_hMenu, 40013));
  CreateMainMenu(false);
  EXPECT_FALSE(Platform::MenuHasCommand(g_hMenu, 40013));
  // Without the debug item, the menu bar holds 2 top-level items.
  EXPECT_EQ(win::GetMenuItemCount(g_hMenu), 2);
}

class DriverDialogTest : public testing::Test {
 protected:
  // Held dialog actions are cleared at both ends, so unused actions never reach the next test.
  void SetUp() override { Platform::Headless::ResetDialogs(); }
  void TearDown() override { Platform::Headless::ResetDialogs(); }

  static int32_t Show() {
    // The entries are static and zero-filled, so copying the characters without a terminator still
    // leaves each description ending in zero.
    static DisplayDeviceEntry entries[2] = {};
    std::u16string(u"Primary").copy(entries[0].description, 7);
    std::u16string(u"Second").copy(entries[1].description, 6);
    return ShowDriverChoiceDialog(DisplayDeviceList{2, entries});
  }
  static void Hold(Platform::DialogAction action) { Platform::Headless::HoldDialogAction(kDriverDialogId, action); }
};

TEST_F(DriverDialogTest, OkGivesTheSelectionCancelGivesMinusOne) {
  Platform::DialogAction ok;
  ok.control = Platform::IDOK;
  Hold(ok);
  // The held actions are played in order when the dialog opens. OK with nothing selected returns
  // entry 0. Select 1 followed by OK returns 1. Select followed by cancel returns -1, and a dialog
  // with no actions held also returns -1.
  EXPECT_EQ(Show(), 0);  // the first entry is selected at the start
  Platform::DialogAction select;
  select.kind = Platform::DialogAction::Kind::Select;
  select.control = kDriverListId;
  select.index = 1;
  Hold(select);
  Hold(ok);
  EXPECT_EQ(Show(), 1);
  Platform::DialogAction cancel;
  cancel.control = Platform::IDCANCEL;
  Hold(select);
  Hold(cancel);
  EXPECT_EQ(Show(), -1);
  EXPECT_EQ(Show(), -1);  // left unanswered: cancelled
}

}  // namespace
