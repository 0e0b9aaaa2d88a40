/*
 * Reads and writes the game's settings as keys of section "tovi" in the profile file at
 * g_szIniPath, which SetIniPath must set before ReadOptions or WriteOptions runs. ReadOptions
 * fills g_Options and g_nSkipFrame through small readers, each of which falls back to its own
 * default text. WriteOptions writes the same keys back, but takes the full-screen flag and the
 * message wait and skip from the caller's state instead of g_Options.
 */
#include "script/app/options.h"

#include "lib/wide.h"
#include "lib/wide_format.h"
#include "platform/profile.h"
#include "script/app/number_text.h"

GameOptions g_Options;
// Holds 1 until ReadOptions replaces it.
uint32_t g_nSkipFrame = 1;
std::u16string g_szIniPath;

namespace {

constexpr const char16_t* kSection = u"tovi";
constexpr uint32_t kValueUnits = 256;

// The key's text; an empty value counts as missing and gives the default text.
std::u16string ReadKey(const char16_t* key, const char16_t* default_text) {
  char16_t buffer[kValueUnits];
  uint32_t length =
      Platform::GetPrivateProfileString(kSection, key, default_text, buffer, kValueUnits, g_szIniPath.c_str());
  return length == 0 ? std::u16string(default_text) : std::u16string(buffer, length);
}

// Decimal, cut to a byte as the record stores it.
uint8_t ReadByte(const char16_t* key, const char16_t* default_text) {
  // The cast wraps modulo 256: "300" gives 44 and "-1" gives 255.
  return static_cast<uint8_t>(WideToInt(ReadKey(key, default_text)));
}

// Decimal, a negative value gives 0.
uint8_t ReadUnsignedByte(const char16_t* key, const char16_t* default_text) {
  int32_t value = WideToInt(ReadKey(key, default_text));
  // Only negatives are clamped; "300" still wraps to 44.
  return value < 0 ? 0 : static_cast<uint8_t>(value);
}

// Decimal, a negative value gives the default.
int32_t ReadCount(const char16_t* key, const char16_t* default_text) {
  int32_t value = WideToInt(ReadKey(key, default_text));
  // For example, SkipFrame "-3" gives 1, the value of its default text.
  return value < 0 ? WideToInt(default_text) : value;
}

// "%d,%d,%d,%d"; a part that does not scan keeps the default's value.
void ReadColor(const char16_t* key, const char16_t* default_text, uint8_t (&color)[4]) {
  int32_t parts[4] = {};
  ScanIntegers(default_text, parts, 4);
  ScanIntegers(ReadKey(key, default_text), parts, 4);
  // Values above 255 wrap: a part of 300 gives 44.
  for (int i = 0; i < 4; ++i) color[i] = static_cast<uint8_t>(parts[i]);
}

bool WriteKey(const char16_t* key, const std::u16string& text) {
  return Platform::WritePrivateProfileString(kSection, key, text.c_str(), g_szIniPath.c_str());
}

// False when the profile write fails, as for WriteFlag.
bool WriteNumber(const char16_t* key, int32_t value) { return WriteKey(key, FormatToString(u"%d", value)); }

bool WriteFlag(const char16_t* key, bool on) { return WriteKey(key, on ? u"1" : u"0"); }

}  // namespace

std::u16string FindUserFolder(std::u16string_view program_folder) {
  std::u16string folder;
  // Falls back to the program folder when no user data folder is available.
  if (!Platform::GetUserDataFolder(folder)) return std::u16string(program_folder);
  return folder + u"/tamblewick/tovi_trial";
}

void SetIniPath(std::u16string_view user_folder) {
  g_szIniPath = user_folder;
  // A separator is added only when the path is non-empty and does not end in one; an empty folder
  // leaves the bare relative name "tovi.ini".
  if (!g_szIniPath.empty() && g_szIniPath.back() != u'/' && g_szIniPath.back() != u'\\') g_szIniPath += u'/';
  g_szIniPath += u"tovi.ini";
}

void ReadOptions() {
  GameOptions& o = g_Options;
  // Only the exact text "1" turns full screen on; the default "2" and any other text give off.
  o.bFullScreen = ReadKey(u"FullScreen", u"2") == u"1";
  o.nDisplaySpeed = ReadByte(u"DisplaySpeed", u"0");
  o.nTextSkip1 = ReadByte(u"TextSkip1", u"1");
  o.nTextSkip2 = ReadByte(u"TextSkip2", u"1");
  ReadColor(u"BaseColor", u"64,64,240,160", o.BaseColor);
  CopyToField(o.szFontName, ReadKey(u"FontName", u"ＭＳ 明朝"));
  o.bEnableVoice = ReadUnsignedByte(u"EnableVoice", u"1");
  o.bEnableBgm = ReadUnsignedByte(u"EnableBgm", u"1");
  o.bEnableSe = ReadUnsignedByte(u"EnableSe", u"1");
  o.nMainVolume = ReadUnsignedByte(u"MainVolume", u"50");
  o.nBgmVolume = ReadUnsignedByte(u"BgmVolume", u"50");
  o.nVoiceVolume = ReadUnsignedByte(u"VoiceVolume", u"50");
  o.nSeVolume = ReadUnsignedByte(u"SeVolume", u"50");
  // ReadCount never returns a negative value, so the cast cannot wrap.
  g_nSkipFrame = static_cast<uint32_t>(ReadCount(u"SkipFrame", u"1"));
  o.nRefreshRate = ReadCount(u"RefreshRate", u"0");
  o.nSoundFreq = ReadCount(u"SoundFreq", u"0");
  o.nSoundPriority = ReadCount(u"SoundPriority", u"0");
  o.nStreamSize = ReadCount(u"StreamSize", u"4");
  o.nMessageWait = ReadCount(u"MessageWait", u"2");
  o.nMessageSkip = ReadCount(u"MessageSkip", u"3");
  o.strOptions = CStringW(ReadKey(u"Options", u""));
}

bool WriteOptions(const OptionsWriteBack& state) {
  const GameOptions& o = g_Options;
  const uint8_t* c = o.BaseColor;
  // Because &= does not stop early, every key is still written after a failure, and the result is
  // false if any write failed.
  bool written = true;
  written &= WriteFlag(u"FullScreen", state.bFullScreen);
  // These three bytes are stored as 0 or 1, so a value such as 2 is read back as 1.
  written &= WriteFlag(u"DisplaySpeed", o.nDisplaySpeed != 0);
  written &= WriteFlag(u"TextSkip1", o.nTextSkip1 != 0);
  written &= WriteFlag(u"TextSkip2", o.nTextSkip2 != 0);
  written &= WriteKey(u"BaseColor", FormatToString(u"%d,%d,%d,%d", c[0], c[1], c[2], c[3]));
  written &= WriteKey(u"FontName", FormatToString(u"%s", o.szFontName));
  written &= WriteNumber(u"EnableVoice", o.bEnableVoice);
  written &= WriteNumber(u"EnableBgm", o.bEnableBgm);
  written &= WriteNumber(u"EnableSe", o.bEnableSe);
  written &= WriteNumber(u"MainVolume", o.nMainVolume);
  written &= WriteNumber(u"BgmVolume", o.nBgmVolume);
  written &= WriteNumber(u"VoiceVolume", o.nVoiceVolume);
  written &= WriteNumber(u"SeVolume", o.nSeVolume);
  written &= WriteNumber(u"SkipFrame", static_cast<int32_t>(g_nSkipFrame));
  written &= WriteNumber(u"RefreshRate", o.nRefreshRate);
  written &= WriteNumber(u"SoundFreq", o.nSoundFreq);
  written &= WriteNumber(u"SoundPriority", o.nSoundPriority);
  written &= WriteNumber(u"StreamSize", o.nStreamSize);
  // The message wait and skip come from the caller's state, not from g_Options.
  written &= WriteNumber(u"MessageWait", state.nMessageWait);
  written &= WriteNumber(u"MessageSkip", state.nMessageSkip);
  return written;
}
