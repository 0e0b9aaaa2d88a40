// The start-up's parts: the per-user folder, the program's arguments read back, the font list's
// filter, and the start-up failures that end the program with the options written back.
#include "script/app/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <stdexcept>

#include "dxdraw/view/matrix.h"
#include "lib/argument_reader.h"
#include "platform/audio/audio_device.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/message_box.h"
#include "platform/display/display_device.h"
#include "platform/headless/message_box_script.h"
#include "platform/input/input_device.h"
#include "platform/scoped_env.h"
#include "platform/test_backend.h"
#include "platform/system/injected_failure.h"
#include "platform/system/text_codec.h"
#include "platform/window/bitmap.h"
#include "platform/window/menu.h"
#include "script/app/global_state.h"
#include "script/app/menus.h"
#include "script/app/win_app.h"
#include "script/base/frame.h"
#include "script/base/options.h"
#include "script/base/program_state.h"
#include "sound/sound_channels.h"
#include "support/headless_reset.h"
#include "support/test_main.h"
#include "temp_folder.h"
#include "unwritable.h"

namespace {

TEST(CheckDataFolder, MakesEveryMissingFolder) {
  TestSupport::TempFolder folder;
  EXPECT_TRUE(CheckDataFolder(folder.Wide("a/b//c") + u"/"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "a/b/c"));
  EXPECT_TRUE(CheckDataFolder(folder.Wide("a/b/c/")));  // all there already
}

TEST(CheckDataFolder, AFileInTheWayIsShown) {
  TestSupport::TempFolder folder;
  folder.WriteFile("a/file", {1});
  EXPECT_FALSE(CheckDataFolder(folder.Wide("a/file/b/")));
  const auto boxes = Platform::Headless::MessageBoxTranscript();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"エラー");
  EXPECT_EQ(boxes[0].text, u"Error: 無効なディレクトリ名です。(" + folder.Wide("a/file") + u")");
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
    TestSupport::ResetProgramState();  // what the start left, as WinMain's shutdown does
  }
  // Between the cases of one test: the platform as the next start finds it in a new process.
  static void ResetPlatform() { TestSupport::ResetHeadlessPlatform(); }
  void WriteIni(const std::string& lines) const {
    std::filesystem::create_directories(user_.Path() / "tamblewick/tovi_trial");
    std::ofstream(user_.Path() / "tamblewick/tovi_trial/tovi.ini", std::ios::binary) << "[tovi]\r\n" << lines;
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

// The message speeds that were read are written back as they were: the display failed before
// the run could apply or change them. Each case differs from the other's indexes and from the
// defaults, so whatever the speeds held before the run, one of them would show it written.
TEST_F(StartUpFailureTest, DisplayFailureIsShownAndTheOptionsAreWritten) {
  const struct {
    const char* wait;
    const char* skip;
  } cases[] = {{"0", "1"}, {"3", "4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("MessageWait=") + c.wait + " MessageSkip=" + c.skip);
    ResetPlatform();
    WriteIni(std::string("MessageWait=") + c.wait + "\r\nMessageSkip=" + c.skip + "\r\n");
    Platform::FailNext(Platform::FailurePoint::DisplayCreateDevice, win::E_FAIL);
    EXPECT_EQ(Run(u"tovi -D"), kExitFailure);
    const auto boxes = Platform::Headless::MessageBoxTranscript();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, u"ディスプレイの初期化に失敗しました。");
    EXPECT_EQ(boxes.back().caption, u"エラー");
    EXPECT_TRUE(IniHas("FullScreen=0"));
    EXPECT_TRUE(IniHas((std::string("MessageWait=") + c.wait + "\r").c_str())) << Ini();
    EXPECT_TRUE(IniHas((std::string("MessageSkip=") + c.skip + "\r").c_str())) << Ini();
  }
}

// The options file is written only when the write-back changes it: in a folder that cannot be
// written, a start that changes nothing shows no box. A file the player made read-only is never
// replaced: a change then shows the box that names it, and the file keeps its bytes.
TEST_F(StartUpFailureTest, TheOptionsFileIsWrittenOnlyWhenItChangesAndNeverWhenReadOnly) {
  const std::filesystem::path folder = user_.Path() / "tamblewick/tovi_trial";
  const std::filesystem::path ini = folder / "tovi.ini";
  // The texts of the boxes of a start whose display fails.
  auto texts = [this] {
    ResetPlatform();
    Platform::FailNext(Platform::FailurePoint::DisplayCreateDevice, win::E_FAIL);
    EXPECT_EQ(Run(u"tovi"), kExitFailure);
    std::vector<std::u16string> texts;
    for (const auto& box : Platform::Headless::MessageBoxTranscript()) texts.push_back(box.text);
    return texts;
  };
  const std::u16string kSettingsBox = u"Error: 設定を保存できませんでした。(" + Platform::Utf8ToUtf16(ini.string()) + u")";

  // A read-only file in a folder that can be written; FullScreen=1 is written back as 0.
  WriteIni("FullScreen=1\r\nMessageWait=0\r\n");
  const auto read_only = std::filesystem::perms::owner_read | std::filesystem::perms::group_read;
  std::filesystem::permissions(ini, read_only);
  const std::string before = Ini();
  const std::vector<std::u16string> boxes = texts();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), kSettingsBox + u"\nPermission denied");
  EXPECT_EQ(Ini(), before);
  EXPECT_EQ(std::filesystem::status(ini).permissions(), read_only);

  // Written once where it can be, then the same start in a folder that cannot be written: the
  // same boxes, none for the settings.
  std::filesystem::permissions(ini, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  const std::vector<std::u16string> writable = texts();
  ASSERT_FALSE(writable.empty());
  EXPECT_EQ(writable.back(), u"ディスプレイの初期化に失敗しました。");
  const std::string written = Ini();
  TestSupport::UnwritableFolder locked(folder);
  if (!locked.Made()) GTEST_SKIP() << "no way to make a folder unwritable here";
  EXPECT_EQ(texts(), writable);
  EXPECT_EQ(Ini(), written);
}

// The screen's back surface that cannot be made is a display failure: its box and exit code 1,
// with everything made before it shut down, instead of a game that runs on a black screen.
TEST_F(StartUpFailureTest, AScreenSurfaceThatCannotBeMadeIsShownAsADisplayFailure) {
  Platform::FailNext(Platform::FailurePoint::BitmapAllocation);
  EXPECT_EQ(Run(u"tovi"), kExitFailure);
  Platform::ClearInjectedFailures();
  const auto boxes = Platform::Headless::MessageBoxTranscript();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"ディスプレイの初期化に失敗しました。");
  EXPECT_EQ(boxes[0].caption, u"エラー");
  EXPECT_EQ(g_pDisplay, nullptr);
  EXPECT_EQ(g_pScreen, nullptr);
  EXPECT_EQ(g_pRootGroup, nullptr);
}

// Whichever step of the display, sound, input and screen start fails, everything made before it
// is taken down again: no display, root group, screen or sound device is left behind.
TEST_F(StartUpFailureTest, EachFailingStepTakesDownWhatWasMadeBeforeIt) {
  const struct {
    const char* step;
    void (*fail)();
    void (*after)();
  } kCases[] = {
      {"sound", [] { Platform::FailNext(Platform::FailurePoint::AudioCooperativeLevel, win::E_FAIL); }, [] {}},
      {"input", [] { Platform::FailNext(Platform::FailurePoint::InputCreateSystem, win::E_FAIL); }, [] {}},
      {"screen surface", [] { Platform::FailNext(Platform::FailurePoint::BitmapAllocation); },
       [] { Platform::ClearInjectedFailures(); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.step);
    c.fail();
    EXPECT_EQ(Run(u"tovi"), kExitFailure);
    c.after();
    EXPECT_EQ(g_pDisplay, nullptr);
    EXPECT_EQ(g_pRootGroup, nullptr);
    EXPECT_EQ(g_pScreen, nullptr);
    EXPECT_EQ(GetDirectSound(), nullptr);
    EXPECT_FALSE(IsSoundEnabled());
    ResetPlatform();
  }
}

TEST_F(StartUpFailureTest, SoundAndInputFailuresEndWithTheOptionsWritten) {
  Platform::FailNext(Platform::FailurePoint::AudioCooperativeLevel, win::E_FAIL);
  EXPECT_EQ(Run(u"tovi"), kExitFailure);
  EXPECT_TRUE(IniHas("SkipFrame=1"));
  std::filesystem::remove(user_.Path() / "tamblewick/tovi_trial/tovi.ini");
  Platform::FailNext(Platform::FailurePoint::InputCreateSystem, win::E_FAIL);
  EXPECT_EQ(Run(u"tovi"), kExitFailure);
  EXPECT_TRUE(IniHas("SkipFrame=1"));
}

TEST_F(StartUpFailureTest, TheMenuLosesItsDebugEntryWithoutADebugLevel) {
  Platform::FailNext(Platform::FailurePoint::DisplayCreateDevice, win::E_FAIL);
  EXPECT_EQ(Run(u"tovi"), kExitFailure);
  EXPECT_FALSE(Platform::MenuHasCommand(g_hMenu, 40013));
  Platform::FailNext(Platform::FailurePoint::DisplayCreateDevice, win::E_FAIL);
  EXPECT_EQ(Run(u"tovi -D2"), kExitFailure);
  EXPECT_TRUE(Platform::MenuHasCommand(g_hMenu, 40013));
}

// Each way the DirectX start-up can fail after FullScreen=1 was read: its box, exit code 1, and
// FullScreen written back as the display last was, "0" when none was made or it fell back to a
// window. A display runtime older than version 7 is refused before any display is made.
TEST_F(StartUpFailureTest, FailuresWriteBackTheDisplaysLastStateAsFullScreen) {
  using Platform::RuntimeComponent;
  const char16_t* const kDisplayFailed = u"ディスプレイの初期化に失敗しました。";
  const char16_t* const kOldRuntime =
      u"このゲームをプレイするには DirectX7か、それ以上のバーションをインストールする必要があります。";
  const struct {
    const char* name;
    void (*inject)();
    const char16_t* box;
  } cases[] = {
      {"display set-up fails", [] { Platform::FailNext(Platform::FailurePoint::DisplayCreateDevice, win::E_FAIL); },
       kDisplayFailed},
      {"runtime older than version 7",
       [] { Platform::MissRuntimeComponent(RuntimeComponent::DisplayInterface7); }, kOldRuntime},
      {"runtime of version 7 is taken",
       [] {
         Platform::MissRuntimeComponent(RuntimeComponent::Direct3D8Library);
         Platform::FailNext(Platform::FailurePoint::DisplayCreateDevice, win::E_FAIL);
       },
       kDisplayFailed},
      {"window after no full-screen mode, then sound fails",
       [] {
         Platform::SetDisplayModes({});
         Platform::FailNext(Platform::FailurePoint::AudioCooperativeLevel, win::E_FAIL);
       },
       nullptr},
      {"window after no full-screen mode, then input fails",
       [] {
         Platform::SetDisplayModes({});
         Platform::FailNext(Platform::FailurePoint::InputCreateSystem, win::E_FAIL);
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetPlatform();
    WriteIni("FullScreen=1\r\n");
    c.inject();
    EXPECT_EQ(Run(u"tovi"), kExitFailure);
    const auto boxes = Platform::Headless::MessageBoxTranscript();
    if (c.box) {
      ASSERT_FALSE(boxes.empty());
      EXPECT_EQ(boxes.back().text, c.box);
      EXPECT_EQ(boxes.back().caption, u"エラー");
    } else {
      ASSERT_FALSE(boxes.empty());
      EXPECT_EQ(boxes[0].text, u"ウィンドウモードに変更します(4)。");  // the fall-back to a window
    }
    EXPECT_TRUE(IniHas("FullScreen=0")) << Ini();
  }
}

// An exception that is not the error object, thrown while the game runs (here out of the box of the
// missing data), ends the program as an error object does: the display and the rest shut down,
// the options are written, and the "Exception Error" box shows it; exit code 1.
TEST_F(StartUpFailureTest, OtherExceptionsEndInTheErrorBoxWithTheOptionsWritten) {
  TestSupport::TempFolder runtime;
  TestSupport::ScopedEnv runtime_folder("XDG_RUNTIME_DIR", runtime.Path().c_str());
  const struct {
    const char* name;
    void (*raise)();
    const char16_t* message;
  } cases[] = {
      {"bad_alloc", [] { throw std::bad_alloc(); }, u"Message: std::bad_alloc"},
      {"runtime_error", [] { throw std::runtime_error("ディスクがいっぱいです"); }, u"Message: ディスクがいっぱいです"},
      {"not an exception class", [] { throw 7; }, u"Message: unknown exception"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetPlatform();
    std::filesystem::remove(user_.Path() / "tamblewick/tovi_trial/tovi.ini");
    std::vector<Platform::Headless::MessageBoxRecord> boxes;
    int result = 0;
    {
      const TestSupport::TestBackend raising({.message_boxes = [&boxes, raise = c.raise](
                                                   win::HWND, const std::u16string& text,
                                                   const std::u16string& caption, uint32_t) {
        if (text.starts_with(u"データがありません。")) raise();
        boxes.push_back({caption, text});
        return static_cast<int>(Platform::IDOK);
      }});
      result = WinMain(nullptr, nullptr, u"tovi", win::SW_SHOW);
    }
    EXPECT_EQ(result, kExitFailure);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, kExceptionCaption);
    EXPECT_TRUE(boxes[0].text.starts_with(u"Type: 0\r\n")) << Platform::Utf16ToUtf8(boxes[0].text);
    EXPECT_TRUE(boxes[0].text.ends_with(c.message)) << Platform::Utf16ToUtf8(boxes[0].text);
    EXPECT_EQ(g_pDisplay, nullptr);  // shut down before the box
    EXPECT_TRUE(IniHas("MessageWait=2"));
  }
}

// The program-wide state is reset at the start and at the shutdown: an exit code that an earlier
// start in the process asked for is not this run's, and the run leaves nothing of its own behind
// (folders, options, menu, hooks) for the next one.
TEST_F(StartUpFailureTest, TheStartAndTheShutdownLeaveTheProgramWideStateFresh) {
  TestSupport::TempFolder runtime;
  TestSupport::ScopedEnv runtime_folder("XDG_RUNTIME_DIR", runtime.Path().c_str());
  RequestExitCode(3);
  Platform::FailNext(Platform::FailurePoint::DisplayCreateDevice);
  EXPECT_EQ(WinMain(nullptr, nullptr, u"tovi -D", win::SW_SHOW), kExitFailure);
  EXPECT_EQ(ChangedGlobalState(), std::vector<std::string>{});
}

// The matrix stack is the program's to free only when it made it: one made before the start (by a
// host that draws, as the drawing tests do) is left as it was, usable, and one the start made is
// gone after the shutdown.
TEST_F(StartUpFailureTest, ShutdownFreesOnlyTheMatrixStackItMade) {
  TestSupport::TempFolder runtime;
  TestSupport::ScopedEnv runtime_folder("XDG_RUNTIME_DIR", runtime.Path().c_str());
  const int kept = GetMatrixStackCapacity();
  for (const int capacity : {0, 2}) {
    SCOPED_TRACE(capacity);
    if (capacity > 0) {
      AllocMatrixStack(capacity);
    } else {
      FreeMatrixStack();
    }
    ResetPlatform();
    Platform::FailNext(Platform::FailurePoint::DisplayCreateDevice);
    EXPECT_EQ(WinMain(nullptr, nullptr, u"tovi", win::SW_SHOW), kExitFailure);
    EXPECT_EQ(GetMatrixStackCapacity(), capacity);
    float matrix[kMatrixSize];
    for (int i = 0; i < capacity; ++i) EXPECT_NO_THROW(PushMatrix(g_IdentityMatrix));
    for (int i = 0; i < capacity; ++i) EXPECT_NO_THROW(PopMatrix(matrix));
    EXPECT_EQ(GetMatrixStackDepth(), 0);
  }
  AllocMatrixStack(kept);
}

}  // namespace
