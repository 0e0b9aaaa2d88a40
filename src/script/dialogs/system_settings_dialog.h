// Dialog 113 "システム設定": screen mode, picture display speed, the two skip switches, the message
// window's colour (four vertical trackbars over a swatch, "Default") and the message font. It edits
// a copy of the options and writes it back on OK; cancel (Esc, the close box) changes nothing.
// Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kSystemSettingsDialogId = 113;
constexpr int32_t kWindowModeId = 1028;       // "ウィンドウ"
constexpr int32_t kFullScreenModeId = 1029;   // "全画面"
constexpr int32_t kNormalDisplayId = 1030;    // "通常"
constexpr int32_t kFastDisplayId = 1031;      // "高速"
constexpr int32_t kRedTrackbarId = 1032;      // red, green, blue, "透過": ids 1032 to 1035
constexpr int32_t kColourSwatchId = 1045;
constexpr int32_t kDefaultColourId = 1036;    // "Default"
constexpr int32_t kFontListId = 1037;         // "フォント指定"
constexpr int32_t kStopAtUnreadId = 1043;     // "未読でスキップ等を止める"
constexpr int32_t kStopAtChoiceId = 1044;     // "選択時にスキップ等を解除"

// The colour "Default" gives: red, green, blue, transparency.
constexpr uint8_t kDefaultWindowColour[4] = {32, 32, 240, 160};

// Makes dialog 113's template known to the dialog layer.
void RegisterSystemSettingsDialog();

// The font list shows the options' face: its own entry, else the entry of the installed face that
// it is drawn with; the face name changes only when the player picks another entry.
// Takes FullScreen from the display, runs the dialog on a copy of the options and, after OK, acts
// on what changed: a new screen mode sends kCmdToggleFullScreen to the game window at once; display speed,
// skip switches and font set bits 0x2, 0x4, 0x8 and 0x10 of g_dwConfigChanged; a new colour repaints
// the message window (no bit). Then the copy becomes the options.
void ShowSystemSettingsDialog();
