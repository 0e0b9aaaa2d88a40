// Dialog 117 "デバッグウィンドウ" for the scenario writers: the story's line and media, reading and
// changing script variables, the lists of variables and recorded scenes (dialog 118), and a jump to a
// label that the page break carries out at its next wait while a debug level is set. Every bad
// entry is answered in a box captioned "エラー" and the window stays open. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dialog/dialog.h"

constexpr int32_t kDebugWindowId = 117;
constexpr int32_t kVariableNameId = 1063;
constexpr int32_t kVariableValueId = 1064;  // digits only
constexpr int32_t kShowVariableId = 1065;   // "表示"
constexpr int32_t kChangeVariableId = 1066;  // "変更"
constexpr int32_t kLabelNameId = 1067;
constexpr int32_t kJumpId = 1068;           // "ジャンプ"
constexpr int32_t kCharacterMediaId = 1069;  // ".CHR"
constexpr int32_t kPictureMediaId = 1070;    // ".GRP"
constexpr int32_t kMusicMediaId = 1071;      // ".WAV"
constexpr int32_t kEffect1MediaId = 1072;    // ".S1"
constexpr int32_t kEffect2MediaId = 1073;    // ".S2"
constexpr int32_t kVariableListId = 1074;    // "変数一覧"
constexpr int32_t kLeftFigureMediaId = 1075;  // ".CHL"
constexpr int32_t kSceneListId = 1076;       // "シーン再生フラグ"
constexpr int32_t kLineNumberId = 1077;

constexpr int32_t kListDialogId = 118;
constexpr int32_t kListBoxId = 1071;

// The units read from the window's edits, and the longest label a jump request holds.
constexpr int32_t kDebugEditUnits = 29;
constexpr size_t kJumpLabelUnits = 31;

// Makes the templates of dialogs 117 and 118 known to the dialog layer.
void RegisterDebugWindow();

// Runs dialog 117 over the running game's script group; nothing without one.
void ShowDebugWindow();

// The procedures: dialog 117 with the script group as its parameter; dialog 118 as the list of the
// live variables ("%8s : %d", in table order) or of the group's recorded scenes (the group as the
// parameter), in "ＭＳ ゴシック" of height 16.
win::INT_PTR DebugWindowDialogProc(win::HWND dialog, uint32_t message, win::WPARAM wparam, win::LPARAM lparam);
win::INT_PTR VariableListDialogProc(win::HWND dialog, uint32_t message, win::WPARAM wparam, win::LPARAM lparam);
win::INT_PTR SceneFlagListDialogProc(win::HWND dialog, uint32_t message, win::WPARAM wparam, win::LPARAM lparam);
