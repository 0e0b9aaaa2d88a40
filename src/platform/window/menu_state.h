// The enabled state of the main menu's items, kept per command id. The game grays and enables
// items by command; a desktop menu bar shows the state, and headless tests read it back. Main
// thread only.
#pragma once

#include <cstdint>

#include "platform/system/state_entry.h"
#include "platform/system/win_types.h"

namespace win {

// Flags of EnableMenuItem: items are named by their command id.
constexpr uint32_t MF_BYCOMMAND = 0x0;
constexpr uint32_t MF_ENABLED = 0x0;
constexpr uint32_t MF_GRAYED = 0x1;
constexpr uint32_t MF_DISABLED = 0x2;

// Sets the item's state (MF_ENABLED, MF_GRAYED or MF_DISABLED; the state bits of `enable`) and
// returns its previous state. The state is kept per command id, whichever menu is given: the game
// has one menu, and it may not exist yet. With MF_BYPOSITION (menu.h) the item at that position of
// `menu` names the id; -1 when there is none.
int32_t EnableMenuItem(HMENU menu, uint32_t id, uint32_t enable);

}  // namespace win

namespace Platform {

// The item's state: MF_ENABLED until EnableMenuItem sets another.
uint32_t MenuItemState(uint32_t id);
inline bool IsMenuItemEnabled(uint32_t id) { return MenuItemState(id) == win::MF_ENABLED; }
// Stores the state bits of `state` for the id and gives the previous ones (EnableMenuItem's store).
uint32_t SetMenuItemState(uint32_t id, uint32_t state);

// Every item enabled again.
void ResetMenuItems();
// The items' states, as a program-wide state entry: fresh while every item is enabled.
std::vector<StateEntry> MenuItemsState();

}  // namespace Platform
