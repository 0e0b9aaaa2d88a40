// The main window's menu (resource 110) and accelerator table (resource 128) as static tables,
// the command ids they carry, and the handles made from them at start-up. Main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "platform/accelerator.h"
#include "platform/menu.h"

// Command ids of the menu and the accelerators.
enum MenuCommand : uint32_t {
  kCmdExit = 40000,            // "終了(&X)": the closing question
  kCmdToggleFullScreen = 40001,  // Alt+Enter
  kCmdNothing = 40002,           // F10: bound so that it does not open the menu bar
  kCmdBackToTitle = 40003,
  kCmdDrawSpeedFirst = 40004,  // "通常" .. "自動": 40004 to 40009
  kCmdDrawSpeedLast = 40009,
  kCmdSave = 40010,
  kCmdLoad = 40011,
  kCmdStepBack = 40012,        // Ctrl+Z only
  kCmdDebugWindow = 40013,
  kCmdFlagNumber = 40014,      // no menu item
  kCmdMessageSpeedFirst = 40017,  // "遅い" .. "最速": message speed index 3 to 0
  kCmdMessageSpeedLast = 40020,
  kCmdAutoSpeedFirst = 40021,  // 40021 (no item): automatic speed 0; 40022 .. 40025: 4 to 1
  kCmdAutoSpeedLast = 40025,
  kCmdSoundSettings = 40027,
  kCmdSystemSettings = 40028,
  kCmdHeroName = 40029,
  kCmdManual = 40030,
};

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

// The radio items of the option values: the message speed index 0..3 gives 40020 .. 40017, the
// automatic speed index 0 gives 40021 and 1..4 give 40025 .. 40022; SkipFrame 0 gives 40009, 2
// 40005, 4 40006, 8 40007, 16 40008 and any other value 40004.
uint32_t MessageSpeedCommand(int32_t index);
uint32_t AutoSpeedCommand(int32_t index);
uint32_t DrawSpeedCommand(int32_t skip_frame);
// And back: 40017..40020 give 3..0, 40021..40025 give 0, 4, 3, 2, 1.
int32_t MessageSpeedOfCommand(uint32_t id);
int32_t AutoSpeedOfCommand(uint32_t id);

// Checks the item among first..last of g_hMenu.
void CheckRadioCommand(uint32_t first, uint32_t last, uint32_t id);

// Fills the shell's menu-text hooks over g_hMenu (the scene replay renames "タイトルに戻る").
void InstallMenuTextHooks();
