/*
 * Describes the main menu bar as a tree of static MenuEntry tables, which AppendEntries walks
 * recursively to build menu handles, and keeps the accelerator table beside it. CreateMainMenu
 * frees any earlier handles, then builds g_hMenu and g_hAccel and drops the debug pop-up by
 * position unless asked to keep it. The conversion functions map option values to radio command
 * ids and back. CheckRadioCommand and the text hooks act on g_hMenu and do nothing while it is
 * null.
 */
#include "script/app/menus.h"

#include <array>
#include <string>

#include "script/base/frame.h"
#include "script/base/shell_hooks.h"

win::HMENU g_hMenu = nullptr;
win::HACCEL g_hAccel = nullptr;

namespace {

// All members default: null text, id 0, no items, which AppendEntries turns into a separator.
constexpr MenuEntry kSeparator{};

constexpr MenuEntry kDrawSpeedMenu[] = {
    {u"通常", kCmdDrawSpeedNormal}, {u"２倍速", kCmdDrawSpeed2x},   {u"４倍速", kCmdDrawSpeed4x},
    {u"８倍速", kCmdDrawSpeed8x},   {u"１６倍速", kCmdDrawSpeed16x}, {u"自動", kCmdDrawSpeedAuto},
};
constexpr MenuEntry kMessageShowMenu[] = {
    {u"遅い", kCmdMessageSpeedSlow},
    {u"普通", kCmdMessageSpeedNormal},
    {u"速い", kCmdMessageSpeedFast},
    {u"最速", kCmdMessageSpeedFastest},
};
constexpr MenuEntry kMessageAutoMenu[] = {
    {u"遅い", kCmdAutoSpeedSlow},
    {u"普通", kCmdAutoSpeedNormal},
    {u"速い", kCmdAutoSpeedFast},
    {u"最速", kCmdAutoSpeedFastest},
};
// An entry with id 0 and items becomes a pop-up; the id of a pop-up entry is never passed to the
// menu.
constexpr MenuEntry kMessageMenu[] = {
    {u"表示", 0, kMessageShowMenu},
    {u"オート速度", 0, kMessageAutoMenu},
};
constexpr MenuEntry kSystemMenu[] = {
    {u"描画速度", 0, kDrawSpeedMenu},
    {u"メッセージ", 0, kMessageMenu},
    {u"サウンド設定", kCmdSoundSettings},
    {u"システム設定", kCmdSystemSettings},
    {u"名前変更", kCmdHeroName},
    {u"マニュアル", kCmdManual},
    kSeparator,
    {u"終了(&X)", kCmdExit},
};
constexpr MenuEntry kScenarioMenu[] = {
    {u"タイトルに戻る(&X)", kCmdBackToTitle},
    kSeparator,
    {u"セーブする(&S)", kCmdSave},
    {u"ロードする(&L)", kCmdLoad},
};
constexpr MenuEntry kDebugMenu[] = {
    {u"変数表示", kCmdDebugWindow},
};
// The debug pop-up must stay at the position kDebugMenuPosition names, because CreateMainMenu
// deletes it by position, not by command.
constexpr MenuEntry kMainMenu[] = {
    {u"システム", 0, kSystemMenu},
    {u"シナリオ", 0, kScenarioMenu},
    {u"デバッグ", 0, kDebugMenu},
};

// Each entry is flags, key and command; F10 is bound to kCmdNothing rather than left unbound.
constexpr win::ACCEL kMainAccelerators[] = {
    {win::FVIRTKEY | win::FNOINVERT, win::VK_F10, kCmdNothing},
    {win::FVIRTKEY | win::FNOINVERT | win::FALT, win::VK_RETURN, kCmdToggleFullScreen},
    {win::FVIRTKEY | win::FNOINVERT | win::FCONTROL, 'Z', kCmdStepBack},
};

// Items are tested first, so an entry with items is a pop-up whatever its id; otherwise null text
// gives a separator even if an id is set. A pop-up handle is passed as the item id and becomes
// owned by the parent menu, so destroying the bar frees the whole tree.
void AppendEntries(win::HMENU menu, std::span<const MenuEntry> entries) {
  for (const MenuEntry& entry : entries) {
    if (!entry.items.empty()) {
      win::HMENU popup = win::CreatePopupMenu();
      AppendEntries(popup, entry.items);
      win::AppendMenuW(menu, win::MF_POPUP, reinterpret_cast<uintptr_t>(popup), entry.text);
    } else if (entry.text == nullptr) {
      win::AppendMenuW(menu, win::MF_SEPARATOR, 0, nullptr);
    } else {
      win::AppendMenuW(menu, win::MF_STRING, entry.id, entry.text);
    }
  }
}

}  // namespace

std::span<const MenuEntry> MainMenuTable() { return kMainMenu; }

std::span<const win::ACCEL> MainAcceleratorTable() { return kMainAccelerators; }

win::HMENU CreateMenuFromTable(std::span<const MenuEntry> table) {
  win::HMENU menu = win::CreateMenu();
  AppendEntries(menu, table);
  return menu;
}

void CreateMainMenu(bool debug) {
  // Frees handles from an earlier call so that a second call does not leak them.
  DestroyMainMenu();
  g_hAccel = win::CreateAcceleratorTableW(kMainAccelerators, static_cast<int32_t>(std::size(kMainAccelerators)));
  g_hMenu = CreateMenuFromTable(kMainMenu);
  // Deleting a pop-up by position also destroys its handle, so nothing of the debug tree is left
  // to free.
  if (!debug) win::DeleteMenu(g_hMenu, kDebugMenuPosition, win::MF_BYPOSITION);
}

void DestroyMainMenu() {
  if (g_hMenu) win::DestroyMenu(g_hMenu);
  if (g_hAccel) win::DestroyAcceleratorTable(g_hAccel);
  g_hMenu = nullptr;
  g_hAccel = nullptr;
}

bool TranslateMainAccelerators(win::HWND window, const win::MSG& message) {
  // False while no table exists, so the caller dispatches the message as usual.
  return g_hAccel && win::TranslateAcceleratorW(window, g_hAccel, &message) != 0;
}

// Index 0 gives kCmdMessageSpeedLast and index 3 gives kCmdMessageSpeedLast - 3;
// MessageSpeedOfCommand subtracts the other way and inverts it exactly.
uint32_t MessageSpeedCommand(int32_t index) { return kCmdMessageSpeedLast - static_cast<uint32_t>(index); }

uint32_t AutoSpeedCommand(int32_t index) {
  // Index 0 gives kCmdAutoSpeedFirst; otherwise index 1 gives kCmdAutoSpeedLast and index 4 gives
  // kCmdAutoSpeedLast - 3, which AutoSpeedOfCommand reverses.
  return index == 0 ? kCmdAutoSpeedFirst : kCmdAutoSpeedLast + 1 - static_cast<uint32_t>(index);
}

// Any value not listed, 1 included, gives the normal item.
uint32_t DrawSpeedCommand(int32_t skip_frame) {
  switch (skip_frame) {
    case 0:
      return kCmdDrawSpeedAuto;
    case 2:
      return kCmdDrawSpeed2x;
    case 4:
      return kCmdDrawSpeed4x;
    case 8:
      return kCmdDrawSpeed8x;
    case 16:
      return kCmdDrawSpeed16x;
    default:
      return kCmdDrawSpeedNormal;
  }
}

int32_t MessageSpeedOfCommand(uint32_t id) { return static_cast<int32_t>(kCmdMessageSpeedLast - id); }

int32_t AutoSpeedOfCommand(uint32_t id) {
  return id == kCmdAutoSpeedFirst ? 0 : static_cast<int32_t>(kCmdAutoSpeedLast + 1 - id);
}

void CheckRadioCommand(uint32_t first, uint32_t last, uint32_t id) {
  // Checks id and clears the check on every other item from first to last.
  if (g_hMenu) win::CheckMenuRadioItem(g_hMenu, first, last, id, win::MF_BYCOMMAND);
}

void InstallMenuTextHooks() {
  // Two calls: the first returns the length, the second fills a buffer one unit longer for the
  // terminator, and the resize then drops that terminator. An unknown id gives length 0 and so an
  // empty string.
  g_ShellHooks.GetMenuItemText = [](uint32_t id) {
    if (!g_hMenu) return std::u16string();
    const int32_t length = win::GetMenuStringW(g_hMenu, id, nullptr, 0, win::MF_BYCOMMAND);
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    win::GetMenuStringW(g_hMenu, id, text.data(), length + 1, win::MF_BYCOMMAND);
    text.resize(static_cast<size_t>(length));
    return text;
  };
  g_ShellHooks.SetMenuItemText = [](uint32_t id, const std::u16string& text) {
    if (!g_hMenu) return;
    // Read first so that an unknown id changes nothing and the current checked bit can be carried
    // over.
    const uint32_t state = win::GetMenuState(g_hMenu, id, win::MF_BYCOMMAND);
    if (state == win::kNoMenuItem) return;
    // ModifyMenuW replaces the item's flags, so only the checked bit is kept from the old state.
    win::ModifyMenuW(g_hMenu, id, win::MF_BYCOMMAND | win::MF_STRING | (state & win::MF_CHECKED), id, text.c_str());
    // The menu bar is redrawn so that the new text shows at once.
    if (win::HWND window = GetFrameTargets().window) win::DrawMenuBar(window);
  };
}
