// Menus: a menu bar or pop-up menu holds items (commands with an id and a text, separators and
// pop-ups). Items are named by command id (pop-ups searched too) or by position. An item's enabled
// state is the per-id state of menu_state.h, so graying a command grays it in every menu, also
// before the menu exists; check marks belong to the items. A desktop back end shows the window's
// menu (window.h's SetMenu) as a native menu bar and rebuilds it whenever MenuRevision changes.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/menu_state.h"
#include "platform/window/window.h"

namespace win {

// Item flags (MF_BYCOMMAND, MF_ENABLED, MF_GRAYED and MF_DISABLED are in menu_state.h).
constexpr uint32_t MF_STRING = 0x0;
constexpr uint32_t MF_UNCHECKED = 0x0;
constexpr uint32_t MF_CHECKED = 0x8;
constexpr uint32_t MF_POPUP = 0x10;
constexpr uint32_t MF_BYPOSITION = 0x400;
constexpr uint32_t MF_SEPARATOR = 0x800;
constexpr uint32_t kNoMenuItem = 0xFFFFFFFFu;  // GetMenuState and GetMenuItemID: no such item

// CreateMenu and DestroyMenu are declared in window.h. A destroyed menu destroys its pop-ups.
HMENU CreatePopupMenu();
BOOL IsMenu(HMENU menu);
// Appends a command (MF_STRING: `id_or_popup` is the id), a separator (MF_SEPARATOR) or a pop-up
// (MF_POPUP: `id_or_popup` is the pop-up's handle, which then belongs to this menu). MF_CHECKED and
// MF_GRAYED may be added. Text is copied; '&' marks the mnemonic as usual.
BOOL AppendMenuW(HMENU menu, uint32_t flags, uintptr_t id_or_popup, const char16_t* text);
// Replaces the item (MF_BYCOMMAND or MF_BYPOSITION in `flags`) with a new one described as for
// AppendMenuW. A pop-up replaced is destroyed.
BOOL ModifyMenuW(HMENU menu, uint32_t item, uint32_t flags, uintptr_t id_or_popup, const char16_t* text);
// Removes the item, destroying a pop-up that it holds.
BOOL DeleteMenu(HMENU menu, uint32_t item, uint32_t flags);
// -1 for a menu that does not exist.
int32_t GetMenuItemCount(HMENU menu);
// kNoMenuItem for pop-ups, separators and positions out of range.
uint32_t GetMenuItemID(HMENU menu, int32_t position);
HMENU GetSubMenu(HMENU menu, int32_t position);
// The item's MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_POPUP and MF_SEPARATOR bits; kNoMenuItem when
// there is no such item.
uint32_t GetMenuState(HMENU menu, uint32_t item, uint32_t flags);
// Copies the item's text (cut to `max` - 1 units and terminated) and gives its length; with a null
// buffer gives the full length. 0 when there is no such item.
int32_t GetMenuStringW(HMENU menu, uint32_t item, char16_t* buffer, int32_t max, uint32_t flags);
// Checks the item `check` and clears the check of every other item whose id lies in first..last
// (by command: in the menu and its pop-ups; by position: positions of this menu). `check` need not
// have an item: the others are cleared all the same. FALSE when no item of the range exists.
BOOL CheckMenuRadioItem(HMENU menu, uint32_t first, uint32_t last, uint32_t check, uint32_t flags);
// MF_CHECKED or MF_UNCHECKED in `check`; the previous check state, or kNoMenuItem.
uint32_t CheckMenuItem(HMENU menu, uint32_t item, uint32_t check);

}  // namespace win

namespace Platform {

// What a menu shows, for back ends and tests.
struct MenuItemView {
  uint32_t id = 0;  // 0 for separators and pop-ups
  std::u16string text;
  bool separator = false;
  bool checked = false;
  bool enabled = true;
  win::HMENU popup = nullptr;
};
std::vector<MenuItemView> GetMenuItems(win::HMENU menu);
// Counts every change of any menu, of item checks and of enabled states.
uint64_t MenuRevision();
// Whether the menu or one of its pop-ups holds a command item of this id.
bool MenuHasCommand(win::HMENU menu, uint32_t id);
// Choosing a menu item: posts WM_COMMAND (id, notification 0) to the window unless the window's
// menu holds the item and it is grayed or disabled; an id that no item of the window's menu has is
// posted as it is. The desktop menu bar and the event script's `command` come through here.
// False when nothing was posted.
bool ChooseMenuCommand(win::HWND window, uint32_t id);

// Destroys every menu (the enabled states stay: ResetMenuItems clears those).
void ResetMenus();
int MenuCount();
// The menus, as a program-wide state entry.
std::vector<StateEntry> MenuState();

}  // namespace Platform
