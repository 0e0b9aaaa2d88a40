// The program run headless on the demo data: a session from the brand picture to the closing
// question, and the inputs it must refuse, each with its box or line, its exit code and the files
// left as they were.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "lib/sqlite/sqlite.h"
#include "program/program_run.h"

namespace {

using ProgramTest::ProgramFolder;
using ProgramTest::ReadPicture;
using ProgramTest::Snapshot;

using ProgramTest::DifferentPixels;
using ProgramTest::IntegrityCheck;

// The brand picture, the title, a new game with some pages, and the closing question: no first,
// then yes.
constexpr char kSession[] =
    "# brand picture, then the title\n"
    "3000 shot brand\n"
    "8000 shot title\n"
    "8200 click 644 315   # はじめから\n"
    "+3000 shot page\n"
    "+500 click 400 300\n"
    "+1500 click 400 300\n"
    "+1500 click 400 300\n"
    "+1000 close\n"
    "+0 answer no\n"
    "+1000 close\n"
    "+0 answer yes\n";

TEST(Program, PlaysTheDemoHeadlessAndQuitsByTheClosingQuestion) {
  ProgramFolder folder;
  const auto data_before = Snapshot(folder.Data());
  const ProgramTest::RunResult run = folder.Run(kSession);
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_NE(folder.ReadOutput("run.txt").find("exit 0\n"), std::string::npos);

  // The shots show the demo's own pictures: the brand picture whole, the title beside its buttons.
  const auto brand = ReadPicture(folder.Output() / "brand.png");
  EXPECT_EQ(DifferentPixels(brand, ReadPicture(folder.Data() / "script/data/brand.bmp"), 0, 0, 800, 600), 0);
  const auto title = ReadPicture(folder.Output() / "title.png");
  EXPECT_EQ(DifferentPixels(title, ReadPicture(folder.Data() / "script/data/title/title.png"), 0, 0, 480, 600), 0);
  EXPECT_TRUE(std::filesystem::exists(folder.Output() / "page.png"));

  // The closing question was asked twice: answered no, then yes.
  const std::string boxes = folder.ReadOutput("messageboxes.txt");
  EXPECT_EQ(boxes, "終了 | 終了してもよろしいですか？ | no\n終了 | 終了してもよろしいですか？ | yes\n");

  EXPECT_EQ(IntegrityCheck(folder.UserFolder() / "save.dat"), "ok");
  const std::string ini = ProgramTest::ReadFileBytes(folder.UserFolder() / "tovi.ini");
  EXPECT_FALSE(ini.empty());
  EXPECT_EQ(Snapshot(folder.Data()), data_before);
}

// A state the program must refuse before or during play.
struct BadInput {
  const char* name;
  void (*prepare)(const ProgramFolder& folder);
  std::vector<std::string> arguments;
  int exit_code;
  const char* box;  // a line of messageboxes.txt contains this; null: no box expected
};

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

const std::string kGarbage(4096, '\x5A');

void RemoveDevelopmentFolders(const ProgramFolder& folder) { std::filesystem::remove_all(folder.Data() / "script"); }

// A save file that SQLite reads: an empty database of one table.
void WriteDatabase(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE t (a INTEGER);", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

const BadInput kBadInputs[] = {
    {"missing system.saf", [](const ProgramFolder& f) { std::filesystem::remove(f.Data() / "system.saf"); }, {}, 1,
     "エラー | データがありません。\\n"},
    {"damaged system.saf", [](const ProgramFolder& f) { WriteBytes(f.Data() / "system.saf", kGarbage); }, {}, 1,
     "エラー | データがありません。\\n"},
    // The box names the archive, then the development folder's start script searched before it.
    {"missing script.saf",
     [](const ProgramFolder& f) {
       RemoveDevelopmentFolders(f);
       std::filesystem::remove(f.Data() / "script.saf");
     },
     {}, 1, "/data/script.saf\\n"},
    {"development folders in the wrong place",
     [](const ProgramFolder& f) {
       std::filesystem::rename(f.Data() / "script", f.Root() / "script");
       std::filesystem::remove(f.Data() / "script.saf");
     },
     {}, 1, "/data/script/data/_start.txt | ok"},
    {"damaged script.saf", [](const ProgramFolder& f) { WriteBytes(f.Data() / "script.saf", kGarbage); }, {"-A"}, 1,
     "/data/script.saf | ok"},
    {"config.xml one folder too deep",
     [](const ProgramFolder& f) {
       std::filesystem::create_directories(f.Data() / "script/data/data");
       std::filesystem::rename(f.Data() / "script/data/config.xml", f.Data() / "script/data/data/config.xml");
     },
     {}, 1, "config.xml: not found in /"},
    {"compile error in _start.txt",
     [](const ProgramFolder& f) { WriteBytes(f.Data() / "script/data/_start.txt", ".GRP\r\n.ZZZ NOTHING\r\n\"\r\n"); },
     {}, 1, "Exception Error | Type: 0"},
    {"title menu off the screen in config.xml",
     [](const ProgramFolder& f) {
       const std::filesystem::path config = f.Data() / "script/data/config.xml";
       std::string bytes = ProgramTest::ReadFileBytes(config);
       const std::string menu = "menu=\"520,248\"";
       const size_t at = bytes.find(menu);
       ASSERT_NE(at, std::string::npos);
       WriteBytes(config, bytes.replace(at, menu.size(), "menu=\"2147483647,232\""));
     },
     {}, 1, "config.xml: menu of system/title is 2147483647, outside -800 to 800"},
    {"damaged save.dat", [](const ProgramFolder& f) { WriteBytes(f.UserFolder() / "save.dat", kGarbage); }, {}, 1,
     "エラー | Error: セーブファイルが壊れています。"},
};

TEST(Program, BadInputsAreRefusedWithTheirBoxAndLeaveTheFiles) {
  for (const BadInput& input : kBadInputs) {
    SCOPED_TRACE(input.name);
    ProgramFolder folder;
    input.prepare(folder);
    const auto data_before = Snapshot(folder.Data());
    const std::filesystem::path save = folder.UserFolder() / "save.dat";
    const bool had_save = std::filesystem::exists(save);
    const std::string save_before = ProgramTest::ReadFileBytes(save);
    const ProgramTest::RunResult run = folder.Run("30000 close\n30000 answer yes\n", input.arguments);
    EXPECT_EQ(run.exit_code, input.exit_code) << run.standard_error;
    const std::string boxes = folder.ReadOutput("messageboxes.txt");
    EXPECT_NE(boxes.find(input.box), std::string::npos) << boxes;
    EXPECT_EQ(Snapshot(folder.Data()), data_before);
    if (had_save) {
      EXPECT_EQ(ProgramTest::ReadFileBytes(save), save_before);
    }
    // The options are written all the same.
    EXPECT_TRUE(std::filesystem::exists(folder.UserFolder() / "tovi.ini"));
  }
}

// The ASCII characters of a UTF-16LE options file.
std::string IniText(const ProgramFolder& folder) {
  std::string narrow;
  for (char c : ProgramTest::ReadFileBytes(folder.UserFolder() / "tovi.ini"))
    if (c != '\0') narrow += c;
  return narrow;
}

// The close at once; the title has appeared by then.
constexpr char kQuitAtTheTitle[] = "9000 close\n9000 answer yes\n";

TEST(Program, DataBesideTheProgramOrInTheDataFolder) {
  // "system.saf" beside the program: its folder is the data folder, "../data/" is not looked at.
  ProgramFolder folder;
  for (const char* name : {"system.saf", "script.saf", "sound.saf"})
    std::filesystem::rename(folder.Data() / name, folder.Root() / "bin" / name);
  std::filesystem::rename(folder.Data() / "script", folder.Root() / "bin" / "script");
  const ProgramTest::RunResult run = folder.Run(kQuitAtTheTitle);
  EXPECT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_TRUE(folder.ReadOutput("messageboxes.txt").starts_with("終了 |"));
}

TEST(Program, DevelopmentFoldersUnlessMinusA) {
  ProgramFolder folder;
  WriteBytes(folder.Data() / "script/data/_start.txt", ".ZZZ\r\n");
  EXPECT_EQ(folder.Run(kQuitAtTheTitle).exit_code, 1);  // the folders' start script does not compile
  EXPECT_EQ(folder.Run(kQuitAtTheTitle, {"-A"}).exit_code, 0);  // the archives' does
}

TEST(Program, FullScreenIsWrittenBackFromTheDisplay) {
  ProgramFolder folder;
  std::filesystem::create_directories(folder.UserFolder());
  std::ofstream(folder.UserFolder() / "tovi.ini", std::ios::binary) << "[tovi]\r\nFullScreen=1\r\n";
  ASSERT_EQ(folder.Run(kQuitAtTheTitle).exit_code, 0);
  EXPECT_NE(IniText(folder).find("FullScreen=1"), std::string::npos);
  ASSERT_EQ(folder.Run(kQuitAtTheTitle, {"-W"}).exit_code, 0);  // windowed for this run
  EXPECT_NE(IniText(folder).find("FullScreen=0"), std::string::npos);
  // Alt+Enter switches; the last state is written.
  ASSERT_EQ(folder.Run("8000 command 40001\n9000 close\n9000 answer yes\n", {"-W"}).exit_code, 0);
  EXPECT_NE(IniText(folder).find("FullScreen=1"), std::string::npos);
}

TEST(Program, SaveFileThatCannotBeWrittenIsFoundBeforePlay) {
  ProgramFolder folder;
  const std::filesystem::path save = folder.UserFolder() / "save.dat";
  WriteDatabase(save);
  // The superuser writes read-only files: the file is made immutable instead.
  const bool superuser = geteuid() == 0;
  if (superuser) {
    if (std::system(("chattr +i '" + save.string() + "' 2>/dev/null").c_str()) != 0) {
      GTEST_SKIP() << "no way to make a file unwritable here";
    }
  } else {
    std::filesystem::permissions(save, std::filesystem::perms::owner_read);
  }
  const std::string before = ProgramTest::ReadFileBytes(save);
  const ProgramTest::RunResult run = folder.Run("30000 close\n30000 answer yes\n");
  if (superuser) {
    EXPECT_EQ(std::system(("chattr -i '" + save.string() + "'").c_str()), 0);
  }
  EXPECT_EQ(run.exit_code, 1) << run.standard_error;
  const std::string boxes = folder.ReadOutput("messageboxes.txt");
  EXPECT_NE(boxes.find("エラー | Error: セーブファイルに書き込めません。(" + save.string() + ")\\n"), std::string::npos)
      << boxes;
  EXPECT_EQ(ProgramTest::ReadFileBytes(save), before);
}

TEST(Program, SaveFileHeldByAnotherProgramIsNamedInUse) {
  ProgramFolder folder;
  const std::filesystem::path save = folder.UserFolder() / "save.dat";
  WriteDatabase(save);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(save.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
  const ProgramTest::RunResult run = folder.Run("30000 close\n30000 answer yes\n");
  sqlite3_exec(holder, "ROLLBACK;", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_EQ(run.exit_code, 1) << run.standard_error;
  const std::string boxes = folder.ReadOutput("messageboxes.txt");
  EXPECT_NE(boxes.find("エラー | Error: セーブファイル「save.dat」がほかのプログラムに使われているため、読み書きできませんでした。(" +
                       save.string() + ")\\n"),
            std::string::npos)
      << boxes;
}

// An argument file that cannot be read ends the start before the window, with its box recorded
// like every other; one named by the options file's Options value names that key and file.
TEST(Program, MissingArgumentFileIsShownWithWhereItIsNamed) {
  ProgramFolder folder;
  const std::string missing = (folder.Root() / "missing.txt").string();
  const std::string ini = (folder.UserFolder() / "tovi.ini").string();
  const struct {
    const char* name;
    std::string options;
    std::vector<std::string> arguments;
    std::string box;
  } cases[] = {
      {"in Options", "-W @" + missing, {},
       "Error | File not found '" + missing + "'\\n" + ini + " の Options=-W @" + missing + " を直してください。 | ok\n"},
      {"on the command line", "-W", {"@" + missing}, "Error | File not found '" + missing + "' | ok\n"},
      // A bare "@" names no file, which cannot be opened either.
      {"bare in Options", "@ -W", {}, "Error | File not found ''\\n" + ini + " の Options=@ -W を直してください。 | ok\n"},
      {"bare on the command line", "", {"@", "-W"}, "Error | File not found '' | ok\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directories(folder.UserFolder());
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << "[tovi]\r\nOptions=" << c.options << "\r\n";
    const ProgramTest::RunResult run = folder.Run("30000 close\n30000 answer yes\n", c.arguments);
    EXPECT_EQ(run.exit_code, 1) << run.standard_error;
    EXPECT_EQ(folder.ReadOutput("messageboxes.txt"), c.box);
    EXPECT_NE(folder.ReadOutput("run.txt").find("exit 1\n"), std::string::npos);
  }
}

// Settings that cannot be saved at the end are shown with the path and the reason; the run ends as
// it would have. A folder where the file should be stands in for a full disk or a read-only folder.
TEST(Program, SettingsThatCannotBeSavedAreShown) {
  ProgramFolder folder;
  const std::filesystem::path ini = folder.UserFolder() / "tovi.ini";
  std::filesystem::create_directories(ini);
  const ProgramTest::RunResult run = folder.Run(kQuitAtTheTitle);
  EXPECT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_EQ(folder.ReadOutput("messageboxes.txt"),
            "終了 | 終了してもよろしいですか？ | yes\n"
            "エラー | Error: 設定を保存できませんでした。(" + ini.string() + ")\\nIs a directory | ok\n");
  EXPECT_TRUE(std::filesystem::is_directory(ini));
}

// A headless second instance ends with a code of its own, which a harness does not take for a
// pass; it writes run.txt and nothing else.
TEST(Program, SecondInstanceEndsAtOnceWithItsOwnCodeWritingOnlyRunTxt) {
  ProgramFolder folder;
  const std::string lock = (folder.Runtime() / "TOVI.lock").string();
  const int descriptor = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(flock(descriptor, LOCK_EX | LOCK_NB), 0);
  const ProgramTest::RunResult run = folder.Run("1000 close\n");
  close(descriptor);
  EXPECT_EQ(run.exit_code, 4);
  EXPECT_EQ(run.standard_error, "tovi: the game is running already\n");
  EXPECT_FALSE(std::filesystem::exists(folder.Root() / "xdg"));
  const auto outputs = Snapshot(folder.Output());
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_TRUE(outputs.at("run.txt").starts_with("exit 4\nframes 0\n")) << outputs.at("run.txt");
}

TEST(Program, TerminationSignalsEndTheGameInOrder) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    ProgramFolder folder;
    // Nothing to do for weeks of virtual time, which no build, however fast, reaches before the
    // signal: the signal ends the run, not the closing question or the time-out.
    const ProgramTest::RunResult run = folder.RunAndSignal("2000000000 close\n", signal, 1500);
    EXPECT_EQ(run.exit_code, 0) << run.standard_error;
    EXPECT_NE(folder.ReadOutput("run.txt").find("exit 0\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder.UserFolder() / "tovi.ini"));
    EXPECT_EQ(folder.ReadOutput("messageboxes.txt"), "");  // no closing question
  }
}

// The desktop back end without a display for the toolkit says so in one line and ends with 1
// before anything is written, instead of the toolkit ending the process.
TEST(Program, DesktopWithoutADisplaySaysSoAndEndsWithOne) {
  using ProgramTest::kUnset;
  const std::map<std::string, std::string> cases[] = {
      {{"TOVI_PLATFORM", kUnset}, {"DISPLAY", kUnset}, {"WAYLAND_DISPLAY", kUnset}, {"QT_QPA_PLATFORM", kUnset}},
      {{"TOVI_PLATFORM", "desktop"}, {"DISPLAY", kUnset}, {"WAYLAND_DISPLAY", kUnset}, {"QT_QPA_PLATFORM", kUnset}},
      // X11 asked for by name, with only a Wayland display about.
      {{"TOVI_PLATFORM", "desktop"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", "wayland-9"}, {"QT_QPA_PLATFORM", "xcb"}},
      // A stale DISPLAY that names no running server, and a Wayland display with no server.
      {{"TOVI_PLATFORM", "desktop"}, {"DISPLAY", ":97"}, {"WAYLAND_DISPLAY", kUnset}, {"QT_QPA_PLATFORM", kUnset}},
      {{"TOVI_PLATFORM", "desktop"}, {"DISPLAY", kUnset}, {"WAYLAND_DISPLAY", "wayland-97"}, {"QT_QPA_PLATFORM", kUnset}},
  };
  for (const auto& environment : cases) {
    SCOPED_TRACE(environment.at("QT_QPA_PLATFORM") == kUnset ? "default platform" : environment.at("QT_QPA_PLATFORM"));
    ProgramFolder folder;
    const ProgramTest::RunResult run = folder.Run("1000 close\n", {}, environment);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.standard_error,
              "tovi: no display to show the game on (set TOVI_PLATFORM=headless to run without one)\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Root() / "xdg"));
  }
}

// An X server of the test's own (Xvfb, where installed) on the first free display, stopped at the
// end of the scope.
class VirtualXServer {
 public:
  VirtualXServer() {
#ifdef TOVI_XVFB
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], 3);  // where the server writes its display
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string texts[] = {TOVI_XVFB, "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "640x480x24"};
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    const bool spawned = posix_spawn(&server_, texts[0].c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    std::string number;
    char digit = 0;
    while (spawned && read(channel[0], &digit, 1) == 1 && digit != '\n') number += digit;
    close(channel[0]);
    if (!spawned) server_ = 0;
    if (!number.empty()) display_ = ":" + number;
#endif
  }
  ~VirtualXServer() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    while (waitpid(server_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  VirtualXServer(const VirtualXServer&) = delete;
  VirtualXServer& operator=(const VirtualXServer&) = delete;

  // ":N", or empty when no server runs.
  const std::string& Display() const { return display_; }

 private:
  pid_t server_ = 0;
  std::string display_;
};

// Wherever else the toolkit's start fails (a running X server named with a screen it has not, a
// platform the toolkit has not), the program says the same line, then the toolkit's own reason,
// and ends with 1, not with the toolkit's abort; before anything is written.
TEST(Program, DesktopWhoseToolkitCannotStartSaysWhyAndEndsWithOne) {
  using ProgramTest::kUnset;
  const VirtualXServer server;
  struct Case {
    std::string display;
    std::string platform;
    std::string reason;  // what the toolkit's words name
  };
  std::vector<Case> cases = {{kUnset, "bogus", "\"bogus\""}};
  if (!server.Display().empty()) {
    cases.push_back({server.Display() + ".5", kUnset, server.Display() + ".5"});
    cases.push_back({server.Display(), "bogus", "\"bogus\""});
  }
  const std::string sentence = "tovi: no display to show the game on (set TOVI_PLATFORM=headless to run without one)\n";
  for (const Case& c : cases) {
    SCOPED_TRACE("DISPLAY " + (c.display == kUnset ? "unset" : c.display) + ", QT_QPA_PLATFORM " +
                 (c.platform == kUnset ? "unset" : c.platform));
    ProgramFolder folder;
    const ProgramTest::RunResult run = folder.Run(
        "1000 close\n", {},
        {{"TOVI_PLATFORM", "desktop"}, {"DISPLAY", c.display}, {"WAYLAND_DISPLAY", kUnset}, {"QT_QPA_PLATFORM", c.platform}});
    EXPECT_EQ(run.exit_code, 1);
    ASSERT_TRUE(run.standard_error.starts_with(sentence)) << run.standard_error;
    const std::string reason = run.standard_error.substr(sentence.size());
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_TRUE(reason.ends_with("\n")) << reason;
    EXPECT_EQ(reason.find("Reinstalling"), std::string::npos) << reason;  // the toolkit's advice is left out
    EXPECT_FALSE(std::filesystem::exists(folder.Root() / "xdg"));
  }
  if (server.Display().empty()) GTEST_SKIP() << "no Xvfb: the starts on a running X server were left out";
}

TEST(Program, BadEventScriptLineEndsWithTwo) {
  ProgramFolder folder;
  const ProgramTest::RunResult run = folder.Run("1000 close\n2000 jump 3\n");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.standard_error.find("events:2:"), std::string::npos) << run.standard_error;
  EXPECT_FALSE(std::filesystem::exists(folder.Root() / "xdg"));
}

TEST(Program, OutputFolderRelativeToTheStartingFolder) {
  // The program makes its own folder the current one; a relative output folder still means the one
  // beside where it was started.
  ProgramFolder folder;
  const std::string relative = std::filesystem::relative(folder.Output(), std::filesystem::current_path()).string();
  ASSERT_FALSE(relative.empty());
  ASSERT_NE(relative[0], '/');
  const ProgramTest::RunResult run = folder.Run("3000 shot early\n+100 close\n+0 answer yes\n", {},
                                                {{"TOVI_OUTPUT", relative}});
  EXPECT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_TRUE(std::filesystem::exists(folder.Output() / "early.png"));
  EXPECT_NE(folder.ReadOutput("run.txt").find("exit 0\n"), std::string::npos);
}

TEST(Program, NothingHappeningForAMinuteEndsWithThree) {
  ProgramFolder folder;
  const ProgramTest::RunResult run = folder.Run("100 move 10 10\n");
  EXPECT_EQ(run.exit_code, 3) << run.standard_error;
  EXPECT_NE(folder.ReadOutput("run.txt").find("exit 3\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(folder.UserFolder() / "tovi.ini"));
}

}  // namespace
