// The command ids of the main menu and the accelerators, in one place so that every layer of the
// game names them rather than copying the numbers. The radio groups run in order: each First ..
// Last range is contiguous.
#pragma once

#include <cstdint>

enum MenuCommand : uint32_t {
  kCmdExit = 40000,              // "終了(&X)": the closing question
  kCmdToggleFullScreen = 40001,  // Alt+Enter
  kCmdNothing = 40002,           // F10: bound so that it does not open the menu bar
  kCmdBackToTitle = 40003,
  // "描画速度": normal, 2, 4, 8 and 16 times, automatic.
  kCmdDrawSpeedNormal = 40004,
  kCmdDrawSpeed2x = 40005,
  kCmdDrawSpeed4x = 40006,
  kCmdDrawSpeed8x = 40007,
  kCmdDrawSpeed16x = 40008,
  kCmdDrawSpeedAuto = 40009,
  kCmdDrawSpeedFirst = kCmdDrawSpeedNormal,
  kCmdDrawSpeedLast = kCmdDrawSpeedAuto,
  kCmdSave = 40010,
  kCmdLoad = 40011,
  kCmdStepBack = 40012,    // Ctrl+Z only
  kCmdDebugWindow = 40013,
  kCmdFlagNumber = 40014,  // no menu item
  // "表示": slow .. fastest, message speed index 3 to 0.
  kCmdMessageSpeedSlow = 40017,
  kCmdMessageSpeedNormal = 40018,
  kCmdMessageSpeedFast = 40019,
  kCmdMessageSpeedFastest = 40020,
  kCmdMessageSpeedFirst = kCmdMessageSpeedSlow,
  kCmdMessageSpeedLast = kCmdMessageSpeedFastest,
  // "オート速度": no item for automatic speed 0; slow .. fastest, automatic speed 4 to 1.
  kCmdAutoSpeedOff = 40021,
  kCmdAutoSpeedSlow = 40022,
  kCmdAutoSpeedNormal = 40023,
  kCmdAutoSpeedFast = 40024,
  kCmdAutoSpeedFastest = 40025,
  kCmdAutoSpeedFirst = kCmdAutoSpeedOff,
  kCmdAutoSpeedLast = kCmdAutoSpeedFastest,
  kCmdSoundSettings = 40027,
  kCmdSystemSettings = 40028,
  kCmdHeroName = 40029,
  kCmdManual = 40030,
};
