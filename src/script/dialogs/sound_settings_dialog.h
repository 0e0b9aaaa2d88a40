// Dialog 115 "サウンド設定": the voice, music and effect switches, the master, music, voice and
// effect volumes on trackbars (heard at once while the dialog is open), and a test sound for voices
// and for effects. It edits a copy of the options; on OK the copy becomes the options, on cancel
// (Esc, the close box) they stay. When it closes, the levels whose switch or volume OK changed, and
// those its trackbars and test sounds moved for the moment, get the options' volume (each channel
// through its switch, so muted sound stays silent); every other level stays as it was.
// Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kSoundSettingsDialogId = 115;
constexpr int32_t kVoiceOnId = 1046;  // "あり" / "なし" pairs: voice 1046/1047, music 1048/1049,
constexpr int32_t kVoiceOffId = 1047;  // effects 1050/1051
constexpr int32_t kBgmOnId = 1048;
constexpr int32_t kBgmOffId = 1049;
constexpr int32_t kSeOnId = 1050;
constexpr int32_t kSeOffId = 1051;
constexpr int32_t kMainVolumeId = 1052;   // "全体音量"
constexpr int32_t kBgmVolumeId = 1053;    // "BGM"
constexpr int32_t kVoiceVolumeId = 1054;  // beside the voice test
constexpr int32_t kSeVolumeId = 1055;     // beside the effect test
constexpr int32_t kVoiceTestId = 1056;    // "ボイス"
constexpr int32_t kSeTestId = 1057;       // "効果音"

// The test sounds.
constexpr char16_t kVoiceTestName[] = u"V_TEST";
constexpr char16_t kSeTestName[] = u"INS02";

// Makes dialog 115's template known to the dialog layer.
void RegisterSoundSettingsDialog();

void ShowSoundSettings();
