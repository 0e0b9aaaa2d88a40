/*
 * Checks the menu item enable state, stored per command id whatever menu handle is given:
 * EnableMenuItem returns the earlier state, ids never set read as enabled, and ResetMenuItems
 * forgets every id.
 */
#include "platform/window/menu_state.h"

#include <gtest/gtest.h>

namespace {

TEST(MenuState, KeptPerCommandIdAndReturnsThePreviousState) {
  Platform::ResetMenuItems();
  EXPECT_TRUE(Platform::IsMenuItemEnabled(40003));  // never set: enabled

  EXPECT_EQ(win::EnableMenuItem(nullptr, 40003, win::MF_BYCOMMAND | win::MF_GRAYED), win::MF_ENABLED);
  EXPECT_EQ(Platform::MenuItemState(40003), win::MF_GRAYED);
  EXPECT_TRUE(Platform::IsMenuItemEnabled(40011));  // other ids are untouched

  EXPECT_EQ(win::EnableMenuItem(nullptr, 40003, win::MF_BYCOMMAND | win::MF_ENABLED), win::MF_GRAYED);
  EXPECT_TRUE(Platform::IsMenuItemEnabled(40003));

  win::EnableMenuItem(nullptr, 40010, win::MF_DISABLED | win::MF_GRAYED);
  // Flags are kept as given, with both bits together.
  EXPECT_EQ(Platform::MenuItemState(40010), win::MF_DISABLED | win::MF_GRAYED);
  Platform::ResetMenuItems();
  EXPECT_TRUE(Platform::IsMenuItemEnabled(40010));
}

}  // namespace
