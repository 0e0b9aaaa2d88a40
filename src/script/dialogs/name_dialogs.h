// Dialog 116 "主人公名変更", the protagonist's family and given name, and dialog 112 "ﾀﾞｲｱﾛｸﾞ", the
// flag number with its spin control. Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kHeroNameDialogId = 116;
constexpr int32_t kFamilyNameId = 1061;  // "姓": "#1"
constexpr int32_t kGivenNameId = 1062;   // "名": "#2"
constexpr int32_t kNameEditUnits = 8;

constexpr int32_t kFlagNumberDialogId = 112;
constexpr int32_t kFlagSpinId = 1026;
constexpr int32_t kFlagEditId = 1027;
constexpr int32_t kFlagOnId = 1028;   // "ON" and "OFF": no effect
constexpr int32_t kFlagOffId = 1029;
constexpr int32_t kFlagNumberMax = 2047;

// The number the flag-number dialog edits; 0 at start.
extern int32_t g_nFlagNumber;

// Makes the templates of dialogs 116 and 112 known to the dialog layer.
void RegisterNameDialogs();

// The COMMON record's two names in edits that take 8 typed characters (a longer stored name shows
// whole and is kept whole up to 63). OK takes them only when both hold at least one character (else
// the dialog stays open); cancel changes nothing. The names reach the next message that uses "#1"
// and "#2" and are stored with the COMMON record.
void ShowHeroNameDialog();

// The flag number in a digits-only edit with a spin control of 0 to 2047. "閉じる" (the default
// button) while the edit has the focus only moves the focus to itself; otherwise it stores the
// edit's number (when it is one) and closes, and Esc does the same.
void ShowFlagNumberDialog();
