/*
 * Checks the in-process menu model and accelerator tables. MenuTest registers a class whose window
 * procedure records each WM_COMMAND id into g_commands, then attaches a bar of three pop-ups to
 * the window. Pump dispatches queued messages so posted commands get recorded. AcceleratorTest
 * adds a four-entry table, and Translate hands TranslateAcceleratorW a key message built from a
 * key code, scan code and Alt flag. Item enable state is kept per command id apart from the menus,
 * so a grayed id with no item still posts.
 */
#include "platform/window/menu.h"

#include <gtest/gtest.h>

#include "platform/input/input_device.h"
#include "platform/input/key_codes.h"
#include "platform/window/accelerator.h"
#include "platform/window/window.h"

namespace {

using namespace win;

// Global because the window procedure is a free function; Reset clears it before and after each
// test.
std::vector<uint32_t> g_commands;

LRESULT RecordCommands(HWND window, uint32_t message, WPARAM wparam, LPARAM lparam) {
  // The low word of wParam carries the command id.
  if (message == WM_COMMAND) g_commands.push_back(LOWORD(wparam));
  return DefWindowProcW(window, message, wparam, lparam);
}

class MenuTest : public testing::Test {
 protected:
  void SetUp() override {
    // Windows, menus, item states and input are shared by the whole process, so they are reset
    // before building and again in TearDown.
    Reset();
    WNDCLASSEXW window_class;
    window_class.lpfnWndProc = RecordCommands;
    window_class.lpszClassName = u"MenuTest";
    ASSERT_NE(RegisterClassExW(&window_class), 0);
    window_ = CreateWindowExW(0, u"MenuTest", u"", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(window_, nullptr);
    // A bar of two pop-ups like the game's: radio groups, a separator, a third entry to remove.
    bar_ = CreateMenu();
    // Positions 0 to 3 hold 40004, 40005, the separator and 40000.
    HMENU system = CreatePopupMenu();
    AppendMenuW(system, MF_STRING, 40004, u"通常");
    AppendMenuW(system, MF_STRING, 40005, u"２倍速");
    AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(system, MF_STRING, 40000, u"終了(&X)");
    HMENU scenario = CreatePopupMenu();
    AppendMenuW(scenario, MF_STRING, 40010, u"セーブする(&S)");
    HMENU debug = CreatePopupMenu();
    AppendMenuW(debug, MF_STRING, 40013, u"変数表示");
    AppendMenuW(bar_, MF_POPUP, reinterpret_cast<uintptr_t>(system), u"システム");
    AppendMenuW(bar_, MF_POPUP, reinterpret_cast<uintptr_t>(scenario), u"シナリオ");
    AppendMenuW(bar_, MF_POPUP, reinterpret_cast<uintptr_t>(debug), u"デバッグ");
    ASSERT_TRUE(SetMenu(window_, bar_));
  }
  void TearDown() override { Reset(); }
  static void Reset() {
    Platform::ResetWindows();
    Platform::ResetMenus();
    Platform::ResetMenuItems();
    Platform::ResetInput();
    g_commands.clear();
  }
  // Dispatches rather than only removing, so posted WM_COMMAND messages reach RecordCommands.
  void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }

  HWND window_ = nullptr;
  HMENU bar_ = nullptr;
};

TEST_F(MenuTest, ItemsAreFoundByCommandInPopupsAndByPosition) {
  EXPECT_EQ(GetMenuItemCount(bar_), 3);
  // 0 is a plain enabled, unchecked string item found inside a pop-up.
  EXPECT_EQ(GetMenuState(bar_, 40005, MF_BYCOMMAND), 0u);
  EXPECT_EQ(GetMenuState(bar_, 1, MF_BYPOSITION), MF_POPUP);
  EXPECT_EQ(GetMenuState(GetSubMenu(bar_, 0), 2, MF_BYPOSITION), MF_SEPARATOR);
  EXPECT_EQ(GetMenuState(bar_, 49999, MF_BYCOMMAND), kNoMenuItem);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(bar_, 0), 3), 40000u);
  EXPECT_EQ(GetMenuItemID(bar_, 0), kNoMenuItem);

  char16_t text[8];
  // The count is in UTF-16 units without the terminator: 終了(&X) is 6.
  EXPECT_EQ(GetMenuStringW(bar_, 40000, text, 8, MF_BYCOMMAND), 6);
  EXPECT_EQ(std::u16string(text), u"終了(&X)");
  EXPECT_EQ(GetMenuStringW(bar_, 40000, text, 3, MF_BYCOMMAND), 2);  // cut and terminated
  EXPECT_EQ(std::u16string(text), u"終了");
  // With no buffer the full length comes back: セーブする(&S) is 9 units.
  EXPECT_EQ(GetMenuStringW(bar_, 40010, nullptr, 0, MF_BYCOMMAND), 9);

  ASSERT_TRUE(ModifyMenuW(bar_, 40010, MF_BYCOMMAND | MF_STRING, 40010, u"保存"));
  EXPECT_EQ(GetMenuStringW(bar_, 40010, text, 8, MF_BYCOMMAND), 2);
  EXPECT_EQ(std::u16string(text), u"保存");
}

TEST_F(MenuTest, DeletingThePopupByPositionDestroysIt) {
  const int menus = Platform::MenuCount();
  const HMENU debug = GetSubMenu(bar_, 2);
  // Deleting the pop-up by position destroys its menu, and its commands go with it.
  ASSERT_TRUE(DeleteMenu(bar_, 2, MF_BYPOSITION));
  EXPECT_EQ(GetMenuItemCount(bar_), 2);
  EXPECT_FALSE(IsMenu(debug));
  EXPECT_EQ(Platform::MenuCount(), menus - 1);
  EXPECT_FALSE(Platform::MenuHasCommand(bar_, 40013));
  // Only positions 0 and 1 remain.
  EXPECT_FALSE(DeleteMenu(bar_, 2, MF_BYPOSITION));
  // The whole bar goes with its pop-ups.
  ASSERT_TRUE(DestroyMenu(bar_));
  EXPECT_EQ(Platform::MenuCount(), 0);
}

TEST_F(MenuTest, RadioChecksClearTheRangeEvenForAnIdWithoutItem) {
  ASSERT_TRUE(CheckMenuRadioItem(bar_, 40004, 40005, 40005, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuState(bar_, 40005, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(GetMenuState(bar_, 40004, MF_BYCOMMAND), 0u);
  // 40003 has no item: the group is cleared all the same.
  EXPECT_TRUE(CheckMenuRadioItem(bar_, 40003, 40005, 40003, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuState(bar_, 40005, MF_BYCOMMAND), 0u);
  // No item anywhere in the range gives false.
  EXPECT_FALSE(CheckMenuRadioItem(bar_, 41000, 41005, 41000, MF_BYCOMMAND));
  // CheckMenuItem returns the earlier check state.
  EXPECT_EQ(CheckMenuItem(bar_, 40000, MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(GetMenuState(bar_, 40000, MF_BYCOMMAND), MF_CHECKED);
}

TEST_F(MenuTest, EnabledStateIsOnePerIdAndCountsAsAChange) {
  const uint64_t before = Platform::MenuRevision();
  // EnableMenuItem returns the earlier state and bumps MenuRevision.
  EXPECT_EQ(EnableMenuItem(bar_, 40010, MF_BYCOMMAND | MF_GRAYED), static_cast<int32_t>(MF_ENABLED));
  EXPECT_GT(Platform::MenuRevision(), before);
  EXPECT_EQ(GetMenuState(bar_, 40010, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_FALSE(Platform::IsMenuItemEnabled(40010));
  // Another menu handle (or none) names the same state.
  EXPECT_EQ(EnableMenuItem(nullptr, 40010, MF_ENABLED), static_cast<int32_t>(MF_GRAYED));
  EXPECT_TRUE(Platform::IsMenuItemEnabled(40010));
  // By position, the item at that place names the id; a pop-up has none.
  HMENU system = GetSubMenu(bar_, 0);
  // Position 3 of the system pop-up is 40000, which was enabled before, so 0 comes back.
  EXPECT_EQ(EnableMenuItem(system, 3, MF_BYPOSITION | MF_GRAYED), 0);
  EXPECT_FALSE(Platform::IsMenuItemEnabled(40000));
  // Position 0 of the bar is a pop-up with no id, so -1 comes back.
  EXPECT_EQ(EnableMenuItem(bar_, 0, MF_BYPOSITION | MF_GRAYED), -1);
  const auto items = Platform::GetMenuItems(system);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_FALSE(items[3].enabled);
  EXPECT_TRUE(items[2].separator);
}

TEST_F(MenuTest, ChoosingAGrayedItemPostsNothingButIdsWithoutItemsPass) {
  EnableMenuItem(bar_, 40010, MF_GRAYED);
  EnableMenuItem(bar_, 40012, MF_GRAYED);  // no item: posted as it is
  EXPECT_FALSE(Platform::ChooseMenuCommand(window_, 40010));
  EXPECT_TRUE(Platform::ChooseMenuCommand(window_, 40012));
  EXPECT_TRUE(Platform::ChooseMenuCommand(window_, 40000));
  Pump();
  // Only the two accepted commands were posted, in the order chosen.
  EXPECT_EQ(g_commands, (std::vector<uint32_t>{40012, 40000}));
}

class AcceleratorTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // Entries for F10, Alt+Enter, Ctrl+Z and S, each bound to a command id.
    const ACCEL entries[] = {{FVIRTKEY, VK_F10, 40002}, {FVIRTKEY | FALT, VK_RETURN, 40001},
                             {FVIRTKEY | FCONTROL, 'Z', 40012}, {FVIRTKEY, 'S', 40010}};
    table_ = CreateAcceleratorTableW(entries, 4);
    ASSERT_NE(table_, nullptr);
  }
  void TearDown() override {
    DestroyAcceleratorTable(table_);
    MenuTest::TearDown();
  }
  // Builds a key message whose lParam carries the scan code from KeyDataForScanCode and, for Alt,
  // bit 29. Ctrl is not in the message; it is read from the input state.
  int32_t Translate(uint32_t message, WPARAM key, bool alt, uint8_t scan_code = 0) {
    MSG msg{window_, message, key,
            static_cast<LPARAM>(Platform::KeyDataForScanCode(scan_code) | (alt ? 1u << 29 : 0u))};
    return TranslateAcceleratorW(window_, table_, &msg);
  }
  HACCEL table_ = nullptr;
};

TEST_F(AcceleratorTest, KeysWithExactlyTheirModifiersBecomeCommands) {
  constexpr uint8_t kLeftCtrl = 0x1D;
  struct Case {
    const char* what;
    uint32_t message;
    WPARAM key;
    bool alt;
    bool ctrl;
    int32_t translated;
  };
  const Case cases[] = {
      {"F10", WM_KEYDOWN, VK_F10, false, false, 1},
      {"Alt+Enter", WM_SYSKEYDOWN, VK_RETURN, true, false, 1},
      {"Enter alone", WM_KEYDOWN, VK_RETURN, false, false, 0},
      {"Ctrl+Z", WM_KEYDOWN, 'Z', false, true, 1},
      {"Z alone", WM_KEYDOWN, 'Z', false, false, 0},
      {"Ctrl+F10", WM_KEYDOWN, VK_F10, false, true, 0},
      {"key up", WM_KEYUP, VK_F10, false, false, 0},
  };
  for (const Case& c : cases) {
    // Ctrl comes from the left Ctrl key's state in the input source, and Alt from the message.
    Platform::InputSource::SetKey(kLeftCtrl, c.ctrl);
    // Ctrl+F10 is not translated because an entry needs exactly its own modifiers, and a key up
    // never translates.
    EXPECT_EQ(Translate(c.message, c.key, c.alt), c.translated) << c.what;
  }
  Platform::InputSource::SetKey(kLeftCtrl, false);
  Pump();
  // Each translated key posts its command, in order.
  EXPECT_EQ(g_commands, (std::vector<uint32_t>{40002, 40001, 40012}));
}

TEST_F(AcceleratorTest, ATranslatedKeyReadsAsUpUntilItIsLetGo) {
  using Platform::InputSource::IsKeyDown;
  using Platform::InputSource::SetKey;
  constexpr uint8_t kEnter = 0x1C;
  SetKey(kEnter, true);
  EXPECT_EQ(Translate(WM_KEYDOWN, VK_RETURN, false, kEnter), 0);
  EXPECT_TRUE(IsKeyDown(kEnter)) << "a key that is no accelerator stays the game's";
  // Alt+Enter is translated, and from then on Enter reads as up, even through repeats, until it is
  // released.
  EXPECT_EQ(Translate(WM_SYSKEYDOWN, VK_RETURN, true, kEnter), 1);
  EXPECT_FALSE(IsKeyDown(kEnter));
  SetKey(kEnter, true);  // the key repeats
  EXPECT_FALSE(IsKeyDown(kEnter));
  SetKey(kEnter, false);
  SetKey(kEnter, true);
  EXPECT_TRUE(IsKeyDown(kEnter)) << "the next press is the game's again";
  SetKey(kEnter, false);

  // The numeric pad's Enter is an extended key: its own code is taken, not the main Enter's.
  constexpr uint8_t kPadEnter = 0x9C;
  SetKey(kPadEnter, true);
  SetKey(kEnter, true);
  // The scan code in lParam picks which key is hidden: pad Enter reads as up while main Enter
  // stays down.
  EXPECT_EQ(Translate(WM_SYSKEYDOWN, VK_RETURN, true, kPadEnter), 1);
  EXPECT_FALSE(IsKeyDown(kPadEnter));
  EXPECT_TRUE(IsKeyDown(kEnter));
  SetKey(kPadEnter, false);
  SetKey(kEnter, false);
}

TEST_F(AcceleratorTest, AGrayedItemSwallowsItsKeyWithoutACommand) {
  EnableMenuItem(bar_, 40010, MF_GRAYED);
  // The grayed item's key is still consumed, returning 1, but no command is posted.
  EXPECT_EQ(Translate(WM_KEYDOWN, 'S', false), 1);
  Pump();
  EXPECT_TRUE(g_commands.empty());
  // An empty table is refused.
  EXPECT_EQ(CreateAcceleratorTableW(nullptr, 0), nullptr);
}

}  // namespace
