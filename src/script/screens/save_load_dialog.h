// Dialog 110, the save and load dialog: the 99 slots in a list, the chosen slot's comment and
// thumbnail, and the buttons to save, load, change a comment ("修正", load mode only) and delete.
// The dialog gives list indexes: index i is save entry i + 1.
//
// Every step on the save file that fails (saving, changing a comment, deleting, reading a slot for
// the preview or the list) shows "…できませんでした。" with the error's text in a box captioned
// "エラー" and leaves the dialog open with the slots as they were. Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kSaveLoadDialogId = 110;
constexpr int32_t kSlotListId = 1021;
constexpr int32_t kSlotCommentId = 1023;
constexpr int32_t kUpdateCommentId = 1024;  // "修正"
constexpr int32_t kDeleteSlotId = 1025;     // "削除(&D)"
constexpr int32_t kSlotPreviewId = 1058;

// The slots the dialog lists, and the comment's most code page 932 bytes.
constexpr int32_t kDialogSlotCount = 99;
constexpr int32_t kDialogCommentBytes = 32;

enum class SaveLoadMode : int32_t { kSave = 0, kLoad = 1 };

// Makes dialog 110's template known to the dialog layer.
void RegisterSaveLoadDialog();

// Runs dialog 110 modally over the main window, with the 99 slots, the COMMON record's last slot
// flagged and chosen, and the list in a fixed-pitch font. The list index saved to or chosen to load,
// or -1 when the dialog was cancelled. A save also makes its index the COMMON record's last slot.
int32_t ShowSaveLoadDialog(SaveLoadMode mode);

// Fills the shell's save-dialog and load-dialog hooks (the menu's save and load commands, the
// title's load button) with this dialog.
void InstallSaveLoadDialog();
