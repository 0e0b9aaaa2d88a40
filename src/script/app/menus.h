// The main window's menu (resource 110) and accelerator table (resource 128) as static tables,
// the command ids they carry, and the handles made from them at start-up. Main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "platform/window/accelerator.h"
#include "platform/window/menu.h"
#include "script/base/command_ids.h"

// One entry of a menu table: a command, a separator (id 0, no text) or a pop-up whose entries
// follow in `items`.
struct MenuEntry {
  const char16_t* text = nullptr;
  uint32_t id = 0;
  std::span<const MenuEntry> items = {};
};

// Menu 110: "システム", "シナリオ" and "デバッグ" (the third, removed without a debug level).
std::span<const MenuEntry> MainMenuTable();
constexpr int32_t kDebugMenuPosition = 2;
// Accelerator table 128: F10, Alt+Enter, Ctrl+Z.
std::span<const win::ACCEL> MainAcceleratorTable();

// Makes a menu bar from a table.
win::HMENU CreateMenuFromTable(std::span<const MenuEntry> table);

// The handles of the running program (null before start-up makes them).
extern win::HMENU g_hMenu;
extern win::HACCEL g_hAccel;

// Builds g_hMenu from menu 110, removing the debug pop-up unless `debug`, and g_hAccel from table
// 128; DestroyMainMenu frees both.
void CreateMainMenu(bool debug);
void DestroyMainMenu();

// The frame's accelerator translation over g_hAccel (FrameTargets::translate_accelerator).
bool TranslateMainAccelerators(win::HWND window, const win::MSG& message);

// The radio items of the option values: the message speed index 0..3 gives fastest .. slow, the
// automatic speed index 0 gives kCmdAutoSpeedOff and 1..4 give fastest .. slow; SkipFrame 0 gives
// automatic, 2, 4, 8 and 16 their multiples and any other value normal.
uint32_t MessageSpeedCommand(int32_t index);
uint32_t AutoSpeedCommand(int32_t index);
uint32_t DrawSpeedCommand(int32_t skip_frame);
// And back: the message speed items slow .. fastest give 3..0, the automatic speed items off,
// slow .. fastest give 0, 4, 3, 2, 1.
int32_t MessageSpeedOfCommand(uint32_t id);
int32_t AutoSpeedOfCommand(uint32_t id);

// Checks the item among first..last of g_hMenu.
void CheckRadioCommand(uint32_t first, uint32_t last, uint32_t id);

// Fills the shell's menu-text hooks over g_hMenu (the scene replay renames "タイトルに戻る").
void InstallMenuTextHooks();
