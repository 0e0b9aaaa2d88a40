// The player's settings: the options file "tovi.ini" in the per-user folder, section "tovi".
// Every key is read once at start, before the window exists; the settings dialogs and the menu
// change the values in memory; every key but Options is written back after the display has ended.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/cstringw.h"

constexpr size_t kFontNameUnits = 32;  // FontName, terminator included

// The options record, one field per key of the file.
struct GameOptions {
  bool bFullScreen = false;   // FullScreen: only the text "1" means full screen
  uint8_t nDisplaySpeed = 0;  // DisplaySpeed: 0 normal, 1 fast picture display
  uint8_t nTextSkip1 = 1;     // TextSkip1: skipping stops at unread text (0 or 1)
  uint8_t nTextSkip2 = 1;     // TextSkip2: skipping ends at a choice (0 or 1)
  uint8_t BaseColor[4] = {64, 64, 240, 160};  // BaseColor: red, green, blue, opacity of the text background
  char16_t szFontName[kFontNameUnits] = u"ＭＳ 明朝";  // FontName
  uint8_t bEnableVoice = 1;   // EnableVoice
  uint8_t bEnableBgm = 1;     // EnableBgm
  uint8_t bEnableSe = 1;      // EnableSe
  uint8_t nMainVolume = 50;   // MainVolume, percent
  uint8_t nBgmVolume = 50;    // BgmVolume
  uint8_t nVoiceVolume = 50;  // VoiceVolume
  uint8_t nSeVolume = 50;     // SeVolume
  int32_t nRefreshRate = 0;   // RefreshRate: full-screen refresh rate in Hz, 0 the default
  int32_t nSoundFreq = 0;     // SoundFreq: 0 44100 Hz, 1 22050 Hz, 2 11025 Hz
  int32_t nSoundPriority = 0; // SoundPriority: above 0, the sound thread runs at the highest priority
  int32_t nStreamSize = 4;    // StreamSize: one streaming segment in eighths of a second
  int32_t nMessageWait = 2;   // MessageWait: message speed index 0 to 3
  int32_t nMessageSkip = 3;   // MessageSkip: automatic advance speed index 0 to 4
  CStringW strOptions;        // Options: more switches for the command line; never written back
  friend bool operator==(const GameOptions&, const GameOptions&) = default;
};

extern GameOptions g_Options;
// SkipFrame: present every n-th frame (1, 2, 4, 8, 16), 0 automatic; the frame function's setting.
extern uint32_t g_nSkipFrame;
// The options file's path.
extern std::u16string g_szIniPath;

// The per-user folder: the user's data folder followed by "tamblewick/tovi_trial", or
// `program_folder` when there is no user data folder. The folders below it are not made here.
std::u16string FindUserFolder(std::u16string_view program_folder);

// g_szIniPath := the user folder followed by "tovi.ini".
void SetIniPath(std::u16string_view user_folder);

// Reads every key from g_szIniPath. A missing file or key, or an empty value, gives the key's
// default. Values are kept inside what their users take, once here: the switches DisplaySpeed and
// TextSkip1/2 are 1 for any number but 0; EnableVoice/Bgm/Se 0 or 1 (negative 0); the volumes 0 to
// 100 and the BaseColor parts 0 to 255 (negative 0); SkipFrame 0 to 60 (negative 1); StreamSize 1
// to 16 (below 1 gives 4); MessageWait 0 to 3 (negative 2) and MessageSkip 0 to 4 (negative 3);
// RefreshRate, SoundFreq and SoundPriority not negative (negative 0). A FontName ends at a zero
// character (one that begins with it counts as missing); longer than its field it is cut, never
// inside a pair of surrogates.
void ReadOptions();

// What the write-back takes from the running game rather than from the record.
struct OptionsWriteBack {
  bool bFullScreen = false;  // the display's last state; false when no display was made
  int32_t nMessageWait = 2;  // the current message speed index
  int32_t nMessageSkip = 3;  // the current automatic advance speed index
};

// Writes every key but Options to g_szIniPath, making the file when missing. A key whose value the
// file already holds keeps its line as it is spelled, so a file whose values are unchanged is not
// written at all (a read-only one is no failure then). False when a key could not be written (the
// others are still tried); `reason`, when given, then gets the system's text for why the first one
// failed.
[[nodiscard]] bool WriteOptions(const OptionsWriteBack& state, std::u16string* reason = nullptr);
// The reason the last write-back kept (empty while every key was written): back to none, as a new
// process finds it; and whether it is so.
void ResetOptionsWriteFailure();
bool OptionsWriteFailureIsFresh();
