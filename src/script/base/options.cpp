#include "script/base/options.h"

#include <algorithm>

#include "lib/wide.h"
#include "lib/wide_format.h"
#include "platform/system/profile.h"
#include "platform/system/text_codec.h"
#include "script/base/number_text.h"

GameOptions g_Options;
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

// The key's text up to its first zero character, as a name field holds it; a name that is empty
// there counts as missing and gives the default text.
std::u16string ReadName(const char16_t* key, const char16_t* default_text) {
  std::u16string text = ReadKey(key, default_text);
  text.resize(std::min(text.find(u'\0'), text.size()));
  return text.empty() ? std::u16string(default_text) : text;
}

// The values a number key may take: below `low` gives `below`, above `high` gives `high`. Values
// are kept inside once here, so no user meets a value that a byte cut or that its tables lack.
struct Range {
  int32_t low;
  int32_t high;
  int32_t below;
};

constexpr Range kAnyCount = {0, INT32_MAX, 0};
constexpr Range kEnable = {0, 1, 0};
constexpr Range kVolume = {0, 100, 0};             // percent
constexpr Range kSkipFrame = {0, 60, 1};           // 0 automatic, else every n-th frame
constexpr Range kStreamSize = {1, 16, 4};          // eighths of a second a segment
constexpr Range kMessageWait = {0, 3, 2};          // the message speed table
constexpr Range kMessageSkip = {0, 4, 3};          // the automatic advance speed table

// Decimal, kept inside the range.
int32_t ReadNumber(const char16_t* key, const char16_t* default_text, Range range) {
  int32_t value = WideToInt(ReadKey(key, default_text));
  if (value < range.low) return range.below;
  return value > range.high ? range.high : value;
}

uint8_t ReadByte(const char16_t* key, const char16_t* default_text, Range range) {
  return static_cast<uint8_t>(ReadNumber(key, default_text, range));
}

// Decimal, on for any value but 0 (a negative one too), held as 1.
uint8_t ReadSwitch(const char16_t* key, const char16_t* default_text) {
  return WideToInt(ReadKey(key, default_text)) != 0 ? 1 : 0;
}

// "%d,%d,%d,%d"; a part that does not scan keeps the default's value; each part kept inside a byte.
void ReadColor(const char16_t* key, const char16_t* default_text, uint8_t (&color)[4]) {
  int32_t parts[4] = {};
  ScanIntegers(default_text, parts, 4);
  ScanIntegers(ReadKey(key, default_text), parts, 4);
  for (int i = 0; i < 4; ++i) color[i] = static_cast<uint8_t>(std::clamp(parts[i], 0, 255));
}

// The text cut to the field; a pair of surrogates that the cut would split goes whole.
template <size_t N>
void CopyName(char16_t (&field)[N], std::u16string_view text) {
  size_t length = CopyToField(field, text);
  if (length > 0 && length < text.size() && Platform::IsHighSurrogate(field[length - 1])) {
    field[length - 1] = 0;
  }
}

// Why the first key of the current write-back could not be written; empty while every one was.
std::u16string g_writeFailure;

bool WriteKey(const char16_t* key, const std::u16string& text) {
  std::u16string reason;
  if (Platform::WritePrivateProfileString(kSection, key, text.c_str(), g_szIniPath.c_str(), &reason)) return true;
  if (g_writeFailure.empty()) g_writeFailure = reason.empty() ? std::u16string(u"?") : reason;
  return false;
}

bool WriteNumber(const char16_t* key, int32_t value) { return WriteKey(key, FormatToString(u"%d", value)); }

bool WriteFlag(const char16_t* key, bool on) { return WriteKey(key, on ? u"1" : u"0"); }

}  // namespace

std::u16string FindUserFolder(std::u16string_view program_folder) {
  std::u16string folder;
  if (!Platform::GetUserDataFolder(folder)) return std::u16string(program_folder);
  return folder + u"/tamblewick/tovi_trial";
}

void SetIniPath(std::u16string_view user_folder) {
  g_szIniPath = user_folder;
  if (!g_szIniPath.empty() && g_szIniPath.back() != u'/' && g_szIniPath.back() != u'\\') g_szIniPath += u'/';
  g_szIniPath += u"tovi.ini";
}

void ReadOptions() {
  GameOptions& o = g_Options;
  o.bFullScreen = ReadKey(u"FullScreen", u"2") == u"1";
  o.nDisplaySpeed = ReadSwitch(u"DisplaySpeed", u"0");
  o.nTextSkip1 = ReadSwitch(u"TextSkip1", u"1");
  o.nTextSkip2 = ReadSwitch(u"TextSkip2", u"1");
  ReadColor(u"BaseColor", u"64,64,240,160", o.BaseColor);
  CopyName(o.szFontName, ReadName(u"FontName", u"ＭＳ 明朝"));
  o.bEnableVoice = ReadByte(u"EnableVoice", u"1", kEnable);
  o.bEnableBgm = ReadByte(u"EnableBgm", u"1", kEnable);
  o.bEnableSe = ReadByte(u"EnableSe", u"1", kEnable);
  o.nMainVolume = ReadByte(u"MainVolume", u"50", kVolume);
  o.nBgmVolume = ReadByte(u"BgmVolume", u"50", kVolume);
  o.nVoiceVolume = ReadByte(u"VoiceVolume", u"50", kVolume);
  o.nSeVolume = ReadByte(u"SeVolume", u"50", kVolume);
  g_nSkipFrame = static_cast<uint32_t>(ReadNumber(u"SkipFrame", u"1", kSkipFrame));
  o.nRefreshRate = ReadNumber(u"RefreshRate", u"0", kAnyCount);
  o.nSoundFreq = ReadNumber(u"SoundFreq", u"0", kAnyCount);
  o.nSoundPriority = ReadNumber(u"SoundPriority", u"0", kAnyCount);
  o.nStreamSize = ReadNumber(u"StreamSize", u"4", kStreamSize);
  o.nMessageWait = ReadNumber(u"MessageWait", u"2", kMessageWait);
  o.nMessageSkip = ReadNumber(u"MessageSkip", u"3", kMessageSkip);
  o.strOptions = CStringW(ReadKey(u"Options", u""));
}

void ResetOptionsWriteFailure() { g_writeFailure.clear(); }

bool OptionsWriteFailureIsFresh() { return g_writeFailure.empty(); }

bool WriteOptions(const OptionsWriteBack& state, std::u16string* reason) {
  ResetOptionsWriteFailure();
  const GameOptions& o = g_Options;
  const uint8_t* c = o.BaseColor;
  bool written = true;
  written &= WriteFlag(u"FullScreen", state.bFullScreen);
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
  written &= WriteNumber(u"MessageWait", state.nMessageWait);
  written &= WriteNumber(u"MessageSkip", state.nMessageSkip);
  if (reason) *reason = g_writeFailure;
  return written;
}
