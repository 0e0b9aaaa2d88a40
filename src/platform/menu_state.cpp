/*
 * Keeps one state per menu item id, shared by all menus, set through EnableMenuItem and read back
 * by MenuItemState.
 */
#include "platform/menu_state.h"

#include <unordered_map>

namespace {

std::unordered_map<uint32_t, uint32_t>& ItemStates() {
  static std::unordered_map<uint32_t, uint32_t> states;
  return states;
}

}  // namespace

namespace win {

int32_t EnableMenuItem(HMENU, uint32_t id, uint32_t enable) {
  // Only the gray and disabled bits are kept; a new id starts at 0, so its first call returns 0.
  uint32_t& state = ItemStates()[id];
  const uint32_t previous = state;
  state = enable & (MF_GRAYED | MF_DISABLED);
  return static_cast<int32_t>(previous);
}

}  // namespace win

namespace Platform {

uint32_t MenuItemState(uint32_t id) {
  const auto found = ItemStates().find(id);
  return found == ItemStates().end() ? win::MF_ENABLED : found->second;
}

namespace Headless {
void ResetMenuItems() { ItemStates().clear(); }
}  // namespace Headless

}  // namespace Platform
