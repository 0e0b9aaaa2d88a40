#include "script/base/options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "lib/wide.h"
#include "platform/file_bytes.h"
#include "platform/scoped_env.h"
#include "platform/system/text_codec.h"
#include "temp_folder.h"
#include "support/test_main.h"

namespace {

using TestSupport::Bytes;
using TestSupport::Utf16Le;
using namespace std::string_literals;

class OptionsTest : public testing::Test {
 protected:
  void SetUp() override { SetIniPath(m_temp.Wide()); }
  void TearDown() override { TestSupport::ResetProgramState(); }

  void WriteIni(const std::string& body) {
    std::string bytes = "[tovi]\r\n" + body;
    m_temp.WriteFile("tovi.ini", std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }

  std::string IniBytes() const {
    std::ifstream in(m_temp.Path() / "tovi.ini", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  TestSupport::TempFolder m_temp;
};

// The record with every default.
void ExpectDefaults() {
  const GameOptions& o = g_Options;
  EXPECT_FALSE(o.bFullScreen);
  EXPECT_EQ(o.nDisplaySpeed, 0);
  EXPECT_EQ(o.nTextSkip1, 1);
  EXPECT_EQ(o.nTextSkip2, 1);
  EXPECT_EQ(std::vector<int>(o.BaseColor, o.BaseColor + 4), (std::vector<int>{64, 64, 240, 160}));
  EXPECT_EQ(std::u16string(o.szFontName), u"ＭＳ 明朝");
  EXPECT_EQ(o.bEnableVoice + o.bEnableBgm + o.bEnableSe, 3);
  EXPECT_EQ(o.nMainVolume + o.nBgmVolume + o.nVoiceVolume + o.nSeVolume, 200);
  EXPECT_EQ(g_nSkipFrame, 1u);
  EXPECT_EQ(o.nRefreshRate + o.nSoundFreq + o.nSoundPriority, 0);
  EXPECT_EQ(o.nStreamSize, 4);
  EXPECT_EQ(o.nMessageWait, 2);
  EXPECT_EQ(o.nMessageSkip, 3);
  EXPECT_TRUE(o.strOptions.IsEmpty());
}

TEST_F(OptionsTest, MissingFileAndEmptyValuesGiveTheDefaults) {
  g_nSkipFrame = 9;
  ReadOptions();
  ExpectDefaults();
  WriteIni(
      "FullScreen=\r\nDisplaySpeed=\r\nTextSkip1=\r\nTextSkip2=\r\nBaseColor=\r\nFontName=\r\nEnableVoice=\r\n"
      "EnableBgm=\r\nEnableSe=\r\nMainVolume=\r\nBgmVolume=\r\nVoiceVolume=\r\nSeVolume=\r\nSkipFrame=\r\n"
      "RefreshRate=\r\nSoundFreq=\r\nSoundPriority=\r\nStreamSize=\r\nMessageWait=\r\nMessageSkip=\r\nOptions=\r\n");
  ReadOptions();
  ExpectDefaults();
}

TEST_F(OptionsTest, ValuesAreTakenAsTheTableSays) {
  struct Case {
    std::string line;
    int expected;
    int (*field)();
  };
  auto full = [] { return static_cast<int>(g_Options.bFullScreen); };
  auto speed = [] { return static_cast<int>(g_Options.nDisplaySpeed); };
  auto voice = [] { return static_cast<int>(g_Options.bEnableVoice); };
  auto volume = [] { return static_cast<int>(g_Options.nSeVolume); };
  auto skip = [] { return static_cast<int>(g_nSkipFrame); };
  auto stream = [] { return g_Options.nStreamSize; };
  auto wait = [] { return g_Options.nMessageWait; };
  auto auto_speed = [] { return g_Options.nMessageSkip; };
  auto freq = [] { return g_Options.nSoundFreq; };
  const Case cases[] = {
      {"FullScreen=1", 1, full},
      {"FullScreen= \"1\" ", 1, full},  // the profile call drops blanks and quotes first
      {"FullScreen=01", 0, full},
      {"FullScreen=true", 0, full},
      {"FullScreen=2", 0, full},
      // Switches are on for any value but 0, held as 1; a value past a byte no longer wraps to 0.
      {"DisplaySpeed=5", 1, speed},
      {"DisplaySpeed=-1", 1, speed},
      {"DisplaySpeed=256", 1, speed},
      {"DisplaySpeed=0", 0, speed},
      {"EnableVoice=-1", 0, voice},
      {"EnableVoice=abc", 0, voice},
      {"EnableVoice=256", 1, voice},
      // Every number is kept inside what its users take.
      {"SeVolume=-20", 0, volume},
      {"SeVolume= +70x", 70, volume},
      {"SeVolume=150", 100, volume},
      {"SeVolume=300", 100, volume},
      {"SkipFrame=3", 3, skip},
      {"SkipFrame=0", 0, skip},
      {"SkipFrame=-1", 1, skip},
      {"SkipFrame=60", 60, skip},
      {"SkipFrame=99999999999", 60, skip},
      {"StreamSize=-3", 4, stream},
      {"StreamSize=0", 4, stream},
      {"StreamSize=1", 1, stream},
      {"StreamSize=16", 16, stream},
      {"StreamSize=99999999999", 16, stream},
      {"MessageWait=-1", 2, wait},
      {"MessageWait=3", 3, wait},
      {"MessageWait=4", 3, wait},
      {"MessageSkip=-7", 3, auto_speed},
      {"MessageSkip=4", 4, auto_speed},
      {"MessageSkip=99", 4, auto_speed},
      {"SoundFreq=7", 7, freq},
  };
  for (const Case& c : cases) {
    WriteIni(c.line + "\r\n");
    ReadOptions();
    EXPECT_EQ(c.field(), c.expected) << c.line;
  }
}

TEST_F(OptionsTest, ColourFontAndOptionsText) {
  struct Case {
    std::string line;
    std::vector<int> color;
  };
  const Case colors[] = {
      {"BaseColor=1,2,3,4", {1, 2, 3, 4}},
      {"BaseColor=1, 2,3,260", {1, 2, 3, 255}},  // each part kept inside a byte
      {"BaseColor=-1,2,3,4", {0, 2, 3, 4}},
      {"BaseColor=10,20", {10, 20, 240, 160}},  // parts that do not scan keep the default
      {"BaseColor=x,1,2,3", {64, 64, 240, 160}},
      {"BaseColor=1 ,2,3,4", {1, 64, 240, 160}},
  };
  for (const Case& c : colors) {
    WriteIni(c.line + "\r\n");
    ReadOptions();
    EXPECT_EQ(std::vector<int>(g_Options.BaseColor, g_Options.BaseColor + 4), c.color) << c.line;
  }
  // A name longer than its 31 units is cut.
  WriteIni("FontName=" + std::string(40, 'F') + "\r\nOptions=-W -D\r\n");
  ReadOptions();
  EXPECT_EQ(std::u16string(g_Options.szFontName), std::u16string(31, u'F'));
  EXPECT_EQ(g_Options.strOptions, u"-W -D");
  // A name ends at a zero character; one that begins with it is missing, as the written-back file
  // would say on the next start.
  const std::pair<std::string, std::u16string> names[] = {
      {"FontName=\0IPA\r\n"s, u"ＭＳ 明朝"}, {"FontName= \0\r\n"s, u"ＭＳ 明朝"}, {"FontName=IPA\0x\r\n"s, u"IPA"}};
  for (const auto& [line, name] : names) {
    WriteIni(line);
    ReadOptions();
    EXPECT_EQ(std::u16string(g_Options.szFontName), name) << testing::PrintToString(line);
  }
}

TEST_F(OptionsTest, WriteBackMakesTheFileTheSystemWrites) {
  ReadOptions();
  g_Options.nDisplaySpeed = 5;
  g_Options.nTextSkip2 = 0;
  g_Options.BaseColor[3] = 255;
  g_Options.nSeVolume = 0;
  g_nSkipFrame = 16;
  OptionsWriteBack state;
  state.bFullScreen = true;
  state.nMessageWait = 0;
  state.nMessageSkip = 4;
  ASSERT_TRUE(WriteOptions(state));
  // A new file is UTF-16LE with its byte-order mark.
  EXPECT_EQ(IniBytes(),
            "\xFF\xFE" + Utf16Le(u"[tovi]\r\nFullScreen=1\r\nDisplaySpeed=1\r\nTextSkip1=1\r\nTextSkip2=0\r\n"
                                 u"BaseColor=64,64,240,255\r\nFontName=ＭＳ 明朝\r\nEnableVoice=1\r\nEnableBgm=1\r\n"
                                 u"EnableSe=1\r\nMainVolume=50\r\nBgmVolume=50\r\nVoiceVolume=50\r\nSeVolume=0\r\n"
                                 u"SkipFrame=16\r\nRefreshRate=0\r\nSoundFreq=0\r\nSoundPriority=0\r\nStreamSize=4\r\n"
                                 u"MessageWait=0\r\nMessageSkip=4\r\n"));
  // What was written reads back as it was held.
  GameOptions held = g_Options;
  g_Options = GameOptions();
  ReadOptions();
  EXPECT_EQ(g_Options.nDisplaySpeed, 1);
  EXPECT_EQ(g_Options.BaseColor[3], held.BaseColor[3]);
  EXPECT_EQ(g_nSkipFrame, 16u);
  EXPECT_TRUE(g_Options.bFullScreen);
}

// A file saved as UTF-8 by a Linux editor, with values out of range and a face name that has no
// code page 932 form: sane values in memory, and the name written back as it was.
TEST_F(OptionsTest, Utf8FileWithValuesOutOfRangeAndAKoreanFaceName) {
  m_temp.WriteFile("tovi.ini", Bytes("[tovi]\nMainVolume=300\nStreamSize=0\nFontName=맑은 고딕\n"));
  ReadOptions();
  EXPECT_EQ(g_Options.nMainVolume, 100);
  EXPECT_EQ(g_Options.nStreamSize, 4);
  EXPECT_EQ(std::u16string(g_Options.szFontName), u"맑은 고딕");
  ASSERT_TRUE(WriteOptions(OptionsWriteBack()));
  // The name was not changed, so its line keeps its own line end.
  EXPECT_TRUE(IniBytes().starts_with("[tovi]\nMainVolume=100\r\nStreamSize=4\r\nFontName=맑은 고딕\nFullScreen=0\r\n"))
      << IniBytes();
  g_Options = GameOptions();
  ReadOptions();
  EXPECT_EQ(std::u16string(g_Options.szFontName), u"맑은 고딕");
}

// A face name without a code page 932 form, set by the settings dialog, survives a file of the
// original system too: the file becomes UTF-16LE.
TEST_F(OptionsTest, FaceNameWithoutACodePage932FormSurvivesACodePage932File) {
  WriteIni("FontName=\x82\x6c\x82\x72 \x96\xbe\x92\xa9\r\n");
  ReadOptions();
  CopyToField(g_Options.szFontName, u"나눔명조");
  ASSERT_TRUE(WriteOptions(OptionsWriteBack()));
  EXPECT_TRUE(IniBytes().starts_with("\xFF\xFE")) << IniBytes();
  g_Options = GameOptions();
  ReadOptions();
  EXPECT_EQ(std::u16string(g_Options.szFontName), u"나눔명조");
}

// A face name is written back so that the next start reads the same name, and that start's
// write-back then leaves the file as it is: names read with blanks before a zero character, and
// names the settings dialog chose with blanks or quotes at their ends.
TEST_F(OptionsTest, FaceNamesReadBackAsWrittenAndStayWritten) {
  const struct {
    std::string line;           // in the file at start, or empty
    std::u16string chosen;      // set in memory after the read, or empty
    std::u16string name;        // held after the read, and after the next start's read
  } cases[] = {
      {"FontName=IPA \0x\r\n"s, u"", u"IPA "},
      {"FontName=\x82\x6c\x82\x72 \x96\xbe\x92\xa9\t\0\r\n"s, u"", u"ＭＳ 明朝\t"},
      {"FontName=\"IPA \"\r\n", u"", u"IPA "},
      {"FontName='IPA'\r\n", u"", u"IPA"},
      {"", u" Lead", u" Lead"},
      {"", u"\"Quoted\"", u"\"Quoted\""},
      {"", u"'One'  ", u"'One'  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line) + " " + Platform::Utf16ToUtf8(c.chosen));
    std::filesystem::remove(m_temp.Path() / "tovi.ini");
    if (!c.line.empty()) WriteIni(c.line);
    ReadOptions();
    if (!c.chosen.empty()) CopyToField(g_Options.szFontName, c.chosen);
    EXPECT_EQ(std::u16string(g_Options.szFontName), c.name);
    ASSERT_TRUE(WriteOptions(OptionsWriteBack()));
    const std::string written = IniBytes();
    g_Options = GameOptions();
    ReadOptions();
    EXPECT_EQ(std::u16string(g_Options.szFontName), c.name);
    ASSERT_TRUE(WriteOptions(OptionsWriteBack()));
    EXPECT_EQ(IniBytes(), written);
  }
}

// A file whose values are what the game holds is not written, however it spells them: a read-only
// one gives no failure at quit. A changed value touches its own line only.
TEST_F(OptionsTest, WriteBackTouchesOnlyTheLinesWhoseValuesChange) {
  // Every key with the value the defaults write back; the face name in code page 932.
  const std::pair<std::string, std::string> keys[] = {
      {"FullScreen", "0"},     {"DisplaySpeed", "0"}, {"TextSkip1", "1"},   {"TextSkip2", "1"},
      {"BaseColor", "64,64,240,160"}, {"FontName", "\x82\x6c\x82\x72 \x96\xbe\x92\xa9"},
      {"EnableVoice", "1"},    {"EnableBgm", "1"},    {"EnableSe", "1"},    {"MainVolume", "50"},
      {"BgmVolume", "50"},     {"VoiceVolume", "50"}, {"SeVolume", "50"},   {"SkipFrame", "1"},
      {"RefreshRate", "0"},    {"SoundFreq", "0"},    {"SoundPriority", "0"}, {"StreamSize", "4"},
      {"MessageWait", "2"},    {"MessageSkip", "3"},
  };
  struct Case {
    const char* name;
    std::string (*line)(const std::string& key, const std::string& value);
    const char* end;         // after each line
    bool last_end;           // after the last line too
  };
  auto plain = [](const std::string& k, const std::string& v) { return k + "=" + v; };
  const Case cases[] = {
      {"LF line ends", plain, "\n", true},
      {"no line end at the end", plain, "\r\n", false},
      {"blanks around '='", [](const std::string& k, const std::string& v) { return " " + k + " =\t" + v + " "; },
       "\r\n", true},
      {"keys in lower case",
       [](const std::string& k, const std::string& v) {
         std::string lower = k;
         for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
         return lower + "=" + v;
       },
       "\r\n", true},
      {"quoted values", [](const std::string& k, const std::string& v) { return k + "=\"" + v + "\""; }, "\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = [&](const std::string& changed_line) {
      std::string bytes = "; my settings\r\n[TOVI]\r\nOptions=-D\r\nUnknown=kept\r\n";
      for (const auto& [key, value] : keys) {
        bytes += key == "SeVolume" && !changed_line.empty() ? changed_line : c.line(key, value) + c.end;
      }
      if (!c.last_end) bytes.resize(bytes.size() - std::string(c.end).size());
      return bytes;
    };
    const std::string original = file("");
    m_temp.WriteFile("tovi.ini", Bytes(original));
    const auto path = m_temp.Path() / "tovi.ini";
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    g_Options = GameOptions();
    ReadOptions();
    std::u16string reason = u"unset";
    EXPECT_TRUE(WriteOptions(OptionsWriteBack(), &reason));
    EXPECT_EQ(reason, u"");
    EXPECT_EQ(IniBytes(), original);

    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    g_Options.nSeVolume = 10;
    ASSERT_TRUE(WriteOptions(OptionsWriteBack()));
    EXPECT_EQ(IniBytes(), file("SeVolume=10\r\n"));
  }
}

TEST_F(OptionsTest, OptionsValueStaysInTheFileAsWritten) {
  WriteIni("Options=-W  -D\r\nFullScreen=1\r\n");
  ReadOptions();
  ASSERT_TRUE(WriteOptions(OptionsWriteBack()));
  std::string bytes = IniBytes();
  EXPECT_TRUE(bytes.starts_with("[tovi]\r\nOptions=-W  -D\r\nFullScreen=0\r\n")) << bytes;
}

TEST_F(OptionsTest, WriteFailureIsReportedWithItsReason) {
  SetIniPath(m_temp.Wide("missing/folder"));
  std::u16string reason;
  EXPECT_FALSE(WriteOptions(OptionsWriteBack(), &reason));
  EXPECT_EQ(reason, u"No such file or directory");
  // A later write-back that works gives no reason.
  SetIniPath(m_temp.Wide(""));
  EXPECT_TRUE(WriteOptions(OptionsWriteBack(), &reason));
  EXPECT_EQ(reason, u"");
}

TEST_F(OptionsTest, UserFolderAndIniPath) {
  {
    TestSupport::ScopedEnv xdg("XDG_DATA_HOME", m_temp.Path().string().c_str());
    EXPECT_EQ(FindUserFolder(u"/games/"), Platform::Utf8ToUtf16(m_temp.Path().string()) + u"/tamblewick/tovi_trial");
  }
  {
    TestSupport::ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    TestSupport::ScopedEnv home("HOME", nullptr);
    EXPECT_EQ(FindUserFolder(u"/games/"), u"/games/");
  }
  SetIniPath(u"/a/b");
  EXPECT_EQ(g_szIniPath, u"/a/b/tovi.ini");
  SetIniPath(u"/games/");
  EXPECT_EQ(g_szIniPath, u"/games/tovi.ini");
}

}  // namespace
