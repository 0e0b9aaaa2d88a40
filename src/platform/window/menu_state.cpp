/*
 * Keeps one program-wide map from command id to that id's stored MF_GRAYED and MF_DISABLED bits.
 * An id that was never set reads as MF_ENABLED, so a state can be set before any menu exists.
 */
#include "platform/window/menu_state.h"

#include <unordered_map>

namespace Platform {
namespace {

std::unordered_map<uint32_t, uint32_t>& ItemStates() {
  static std::unordered_map<uint32_t, uint32_t> states;
  return states;
}

}  // namespace

uint32_t MenuItemState(uint32_t id) {
  const auto found = ItemStates().find(id);
  return found == ItemStates().end() ? win::MF_ENABLED : found->second;
}

uint32_t SetMenuItemState(uint32_t id, uint32_t state) {
  // operator[] inserts 0 (MF_ENABLED) for a new id, so the first call for an id reports MF_ENABLED
  // as the previous state.
  uint32_t& stored = ItemStates()[id];
  const uint32_t previous = stored;
  // Only the gray and disable bits are kept. For example, 0x9 (MF_CHECKED plus MF_GRAYED) stores
  // 0x1.
  stored = state & (win::MF_GRAYED | win::MF_DISABLED);
  return previous;
}

void ResetMenuItems() { ItemStates().clear(); }

std::vector<StateEntry> MenuItemsState() {
  const auto all_enabled = [] {
    for (const auto& [id, state] : ItemStates()) {
      // An id that was set back to MF_ENABLED stays in the map but still counts as fresh.
      if (state != win::MF_ENABLED) return false;
    }
    return true;
  };
  return {{"menu_state.cpp:Platform::ItemStates()::states", &ResetMenuItems, all_enabled}};
}

}  // namespace Platform
