// The start-up's parts: the per-user folder, the program's arguments read back, the font list's
// filter, and the start-up failures that end the program with the options written back.
#include "script/app/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "lib/argument_reader.h"
#include "platform/audio_device.h"
#include "platform/dialog.h"
#include "platform/display_device.h"
#include "platform/input_device.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"
#include "script/app/menus.h"
#include "script/app/win_app.h"
#include "script/base/frame.h"
#include "script/base/options.h"
#include "temp_folder.h"

namespace {

TEST(CheckDataFolder, MakesEveryMissingFolder) {
  TestSupport::TempFolder folder;
  EXPECT_TRUE(CheckDataFolder(folder.Wide("a/b//c") + u"/"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "a/b/c"));
  EXPECT_TRUE(CheckDataFolder(folder.Wide("a/b/c/")));  // all there already
}

TEST(CheckDataFolder, AFileInTheWayIsShown) {
  Platform::Headless::ResetMessageBoxes();
  TestSupport::TempFolder folder;
  folder.WriteFile("a/file", {1});
  EXPECT_FALSE(CheckDataFolder(folder.Wide("a/file/b/")));
  const auto boxes = Platform::Headless::MessageBoxTranscript();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"エラー");
  EXPECT_EQ(boxes[0].text, u"Error: 無効なディレクトリ名です。(" + folder.Wide("a/file") + u")");
  Platform::Headless::ResetMessageBoxes();
}

TEST(QuoteArgument, TheArgumentReaderGivesTheArgumentsBack) {
  const std::vector<std::u16string> arguments = {u"/usr/bin/tovi", u"-W", u"two words", u"a\"b", u"\"", u"", u"-D2",
                                                 u"タブ\tあり"};
  std::u16string line;
  for (const std::u16string& argument : arguments) line += (line.empty() ? u"" : u" ") + QuoteArgument(argument);
  ArgReader reader(line.c_str());
  std::vector<std::u16string> tokens;
  while (const char16_t* token = reader.Next()) tokens.emplace_back(token);
  EXPECT_EQ(tokens, arguments);
}

TEST(EnumFontProc, KeepsEachNamedFaceOnceWithoutTheVerticalForms) {
  std::vector<std::u16string> list;
  for (const char16_t* face : {u"IPAゴシック", u"@IPAゴシック", u"", u"IPA明朝", u"IPAゴシック"}) EXPECT_EQ(EnumFontProc(face, &list), 1);
  EXPECT_EQ(list, (std::vector<std::u16string>{u"IPAゴシック", u"IPA明朝"}));
}

// InitApplication on the headless back end with a per-user folder of its own; each failure of the
// DirectX start-up ends it with 1, and the options are written back all the same.
class StartUpFailureTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetPlatform();
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    saved_folder_ = saved;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    saved_xdg_ = xdg ? xdg : "";
    had_xdg_ = xdg != nullptr;
    setenv("XDG_DATA_HOME", user_.Path().c_str(), 1);
  }
  void TearDown() override {
    if (had_xdg_) {
      setenv("XDG_DATA_HOME", saved_xdg_.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    std::filesystem::current_path(saved_folder_);
    DestroyMainMenu();
    win::UnregisterClassW(kWindowClassName, nullptr);
    g_Options = GameOptions{};
    ResetPlatform();
  }
  static void ResetPlatform() {
    Platform::Headless::ResetWindows();
    Platform::Headless::ResetDisplay();
    Platform::Headless::ResetMessageBoxes();
    Platform::Headless::ResetInput();
    Platform::Headless::ResetAudio();
    Platform::Headless::ResetMenus();
    Platform::Headless::ResetMenuItems();
  }
  int Run(const char16_t* command_line) {
    WinApp app;
    return InitApplication(app, command_line, win::SW_SHOW);
  }
  std::string Ini() const {
    std::ifstream in(user_.Path() / "tamblewick/tovi_trial/tovi.ini", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  bool IniHas(const char* line) const {
    // The file is UTF-16LE: compare its narrow characters.
    std::string narrow;
    const std::string bytes = Ini();
    for (char c : bytes)
      if (c != '\0') narrow += c;
    return narrow.find(line) != std::string::npos;
  }

  TestSupport::TempFolder user_;
  std::filesystem::path saved_folder_;
  std::string saved_xdg_;
  bool had_xdg_ = false;
};

TEST_F(StartUpFailureTest, DisplayFailureIsShownAndTheOptionsAreWritten) {
  Platform::Headless::FailNextDisplayStep(Platform::Headless::DisplayStep::CreateDevice, win::E_FAIL);
  EXPECT_EQ(Run(u"tovi -D"), kExitFailure);
  const auto boxes = Platform::Headless::MessageBoxTranscript();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, u"ディスプレイの初期化に失敗しました。");
  EXPECT_EQ(boxes.back().caption, u"エラー");
  EXPECT_TRUE(IniHas("FullScreen=0"));
  EXPECT_TRUE(IniHas("MessageWait=2"));
}

TEST_F(StartUpFailureTest, SoundAndInputFailuresEndWithTheOptionsWritten) {
  Platform::Headless::FailNextAudioStep(Platform::Headless::AudioStep::CooperativeLevel, win::E_FAIL);
  EXPECT_EQ(Run(u"tovi"), kExitFailure);
  EXPECT_TRUE(IniHas("SkipFrame=1"));
  std::filesystem::remove(user_.Path() / "tamblewick/tovi_trial/tovi.ini");
  Platform::Headless::FailNextInputStep(Platform::Headless::InputStep::CreateSystem, win::E_FAIL);
  EXPECT_EQ(Run(u"tovi"), kExitFailure);
  EXPECT_TRUE(IniHas("SkipFrame=1"));
}

TEST_F(StartUpFailureTest, TheMenuLosesItsDebugEntryWithoutADebugLevel) {
  Platform::Headless::FailNextDisplayStep(Platform::Headless::DisplayStep::CreateDevice, win::E_FAIL);
  EXPECT_EQ(Run(u"tovi"), kExitFailure);
  EXPECT_FALSE(Platform::MenuHasCommand(g_hMenu, 40013));
  Platform::Headless::FailNextDisplayStep(Platform::Headless::DisplayStep::CreateDevice, win::E_FAIL);
  EXPECT_EQ(Run(u"tovi -D2"), kExitFailure);
  EXPECT_TRUE(Platform::MenuHasCommand(g_hMenu, 40013));
}

}  // namespace
