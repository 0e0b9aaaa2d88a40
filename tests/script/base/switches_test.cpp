/*
 * Tests ParseOptions, which turns a command line into the program's global switches and can report
 * the program folder and an unreadable argument file. Each parse first clears the switches it
 * owns, then applies the tokens in order, so a later switch overrides an earlier one. FullScreen
 * is different: it is only cleared, by -W, never set, so the helper presets it from the options
 * record before each parse. JoinCommandLine appends the options file's Options text to the real
 * line, so ReadOptions must run before the joined line is parsed. Argument files named after "@"
 * are read as more switches, and the return value is the name of the first one that cannot be
 * read.
 */
#include "script/base/switches.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/system/text_codec.h"
#include "script/base/options.h"
#include "temp_folder.h"
#include "support/test_main.h"

namespace {

// Parsing sets the program's switches and options: each test ends with them as a new process has them.
class SwitchesTest : public testing::Test {
 protected:
  void TearDown() override { TestSupport::ResetProgramState(); }
};

struct SwitchState {
  bool selectDriver, forceArchives, noMmx, noSound, fullScreen;
  int32_t debugLevel;
  bool operator==(const SwitchState&) const = default;
};

// Returns a snapshot of all six globals after one parse, so one comparison checks every switch at
// once.
SwitchState Parse(const std::u16string& line, bool full_screen = true) {
  // Parsing never turns full screen on, so the preset is the value that survives when -W is
  // absent.
  g_Options.bFullScreen = full_screen;
  ParseOptions(line.c_str(), nullptr);
  return {g_bSelectDriver, g_bForceArchives, g_bNoMmx, g_bNoSound, g_Options.bFullScreen, g_nDebugLevel};
}

TEST_F(SwitchesTest, EachSwitchAndItsSpellings) {
  struct Case {
    std::u16string line;
    SwitchState expected;
  };
  // fullScreen is true here only because Parse presets it by default.
  const SwitchState none{false, false, false, false, true, 0};
  auto with = [&](auto change) {
    SwitchState s = none;
    change(s);
    return s;
  };
  // Only the spellings shown reach level 2. -D3 and -Dx2 fall back to level 1, and bare or unknown
  // dash tokens change nothing.
  const Case cases[] = {
      {u"game", none},
      {u"game --SELDRIVER", with([](SwitchState& s) { s.selectDriver = true; })},
      {u"game --selDriver", with([](SwitchState& s) { s.selectDriver = true; })},
      {u"game --SELDRIVERS -SELDRIVER", with([](SwitchState& s) { s.noSound = true; })},  // "-S..." is -S
      {u"game -a", with([](SwitchState& s) { s.forceArchives = true; })},
      {u"game -D", with([](SwitchState& s) { s.debugLevel = 1; })},
      {u"game -d2", with([](SwitchState& s) { s.debugLevel = 2; })},
      {u"game -D3", with([](SwitchState& s) { s.debugLevel = 1; })},
      {u"game -Dx2", with([](SwitchState& s) { s.debugLevel = 1; })},
      {u"game -D2 -D", with([](SwitchState& s) { s.debugLevel = 1; })},  // the later one wins
      {u"game -M", with([](SwitchState& s) { s.noMmx = true; })},
      {u"game -sound", with([](SwitchState& s) { s.noSound = true; })},
      {u"game -w", with([](SwitchState& s) { s.fullScreen = false; })},
      {u"game \"-W\"", with([](SwitchState& s) { s.fullScreen = false; })},
      {u"game - -X -2 --", none},
      {u"game W D", none},  // tokens without a dash are not switches
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.line), c.expected) << std::string(c.line.begin(), c.line.end());
}

TEST_F(SwitchesTest, SwitchesAreResetBeforeParsing) {
  Parse(u"game -A -D2 -M -S --SELDRIVER");
  // No switch survives from the previous parse. Full screen stays false only because it was preset
  // false.
  EXPECT_EQ(Parse(u"game", false), (SwitchState{false, false, false, false, false, 0}));
}

TEST_F(SwitchesTest, ProgramFolderFromTheFirstPath) {
  struct Case {
    std::u16string line;
    std::u16string folder;
  };
  // The folder comes from the first token that is not a switch, switches before it included. The
  // folder keeps its trailing separator, either '/' or '\\', a drive prefix alone counts as a
  // folder, and a bare name gives an empty folder.
  const Case cases[] = {
      {u"\"/opt/my games/tovi\" -W /other/path", u"/opt/my games/"},
      {u"-D /usr/bin/tovi", u"/usr/bin/"},
      {u"C:\\Games\\tovi.exe", u"C:\\Games\\"},
      {u"C:tovi.exe", u"C:"},
      {u"tovi", u""},
  };
  for (const Case& c : cases) {
    std::u16string folder = u"unchanged";
    ParseOptions(c.line.c_str(), &folder);
    EXPECT_EQ(folder, c.folder);
  }
  std::u16string folder = u"unchanged";
  ParseOptions(u"-W -D", &folder);
  // With no path token at all, the folder string is left untouched.
  EXPECT_EQ(folder, u"unchanged");
}

TEST_F(SwitchesTest, OptionsValueJoinsTheCommandLine) {
  EXPECT_EQ(JoinCommandLine(u"game -S", u""), u"game -S");
  EXPECT_EQ(JoinCommandLine(u"game -S", u"-W -D"), u"game -S -W -D");
  // The Options text comes after the real line, so its -D overrides -D2 and its -W clears full
  // screen.
  EXPECT_EQ(Parse(JoinCommandLine(u"game -D2", u"-W -D")), (SwitchState{false, false, false, false, false, 1}));
  // A joined line far past 128 units is parsed whole.
  std::u16string padding;
  // Forty "-Xpad " tokens are 240 units, which pushes -M well past 128. The unknown -Xpad tokens
  // themselves set nothing.
  for (int i = 0; i < 40; ++i) padding += u"-Xpad ";
  EXPECT_EQ(Parse(JoinCommandLine(u"/path/to/game", padding + u"-M")), (SwitchState{false, false, true, false, true, 0}));
}

TEST_F(SwitchesTest, OptionsFromTheFileActOnEveryStart) {
  TestSupport::TempFolder temp;
  std::string ini = "[tovi]\r\nFullScreen=1\r\nOptions=-W -D\r\n";
  temp.WriteFile("tovi.ini", std::vector<uint8_t>(ini.begin(), ini.end()));
  SetIniPath(Platform::Utf8ToUtf16(temp.Path().string()));
  for (int start = 0; start < 2; ++start) {
    ReadOptions();
    ASSERT_TRUE(g_Options.bFullScreen);
    // The parse runs after ReadOptions, which is why -W from the file's Options overrides the
    // file's own FullScreen=1.
    ParseOptions(JoinCommandLine(u"/games/tovi", g_Options.strOptions.View()).c_str(), nullptr);
    EXPECT_FALSE(g_Options.bFullScreen);  // -W wins over FullScreen=1
    EXPECT_EQ(g_nDebugLevel, 1);
    OptionsWriteBack state;
    state.bFullScreen = true;
    // Writing full screen back as true puts FullScreen=1 in the file again, so the second start
    // repeats the same conflict. The Options text survives the write-back, as checked after the
    // loop.
    ASSERT_TRUE(WriteOptions(state));
  }
  ReadOptions();
  EXPECT_EQ(g_Options.strOptions, u"-W -D");
}

TEST_F(SwitchesTest, ArgumentFileGivesItsSwitches) {
  TestSupport::TempFolder temp;
  std::string text = "-D2\n-w -M\n";
  std::u16string path = temp.WriteFile("switches.txt", std::vector<uint8_t>(text.begin(), text.end()));
  // The file's lines are split into switches like the rest of the line, and the -S after the "@"
  // token still applies.
  EXPECT_EQ(Parse(u"game @" + path + u" -S"), (SwitchState{false, false, true, true, false, 2}));
  // A file that reads successfully gives nullopt.
  EXPECT_EQ(ParseOptions((u"game @" + path).c_str(), nullptr), std::nullopt);
}

// An argument file that cannot be read, a bare "@" included, is reported by the name after the "@";
// what came before it stays parsed.
TEST_F(SwitchesTest, AnArgumentFileThatCannotBeReadIsReported) {
  TestSupport::TempFolder temp;
  const struct {
    std::u16string line;
    std::u16string missing;
  } cases[] = {
      {u"game -D @" + temp.Wide("none.txt") + u" -S", temp.Wide("none.txt")},
      {u"game -D @ -S", u""},
      {JoinCommandLine(u"game -D", u"@ -S"), u""},
      {u"game -D @" + temp.Wide("") + u" -S", temp.Wide("")},  // a folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Platform::Utf16ToUtf8(c.line));
    // A bare "@" gives an empty name, and a folder counts as unreadable.
    EXPECT_EQ(ParseOptions(c.line.c_str(), nullptr), std::optional<std::u16string>(c.missing));
    // The -D before the unreadable file is still applied.
    EXPECT_EQ(g_nDebugLevel, 1);
  }
}

}  // namespace
