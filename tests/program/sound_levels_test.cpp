// The program run headless for its master volume: set from MainVolume at the start and left there
// by the sound settings dialog, cancelled or taken unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "program/program_run.h"

namespace {

using ProgramTest::ProgramFolder;

bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// The title, the sound settings cancelled, then taken by OK as they are.
constexpr char kDialogsAtTheTitle[] = R"(
8000 shot title
+300 dialog 115 key 1052 escape
+0 command 40027
+1000 shot cancelled
+300 dialog 115 press 1
+0 command 40027
+1000 shot accepted
+300 close
+0 answer yes
)";

TEST(SoundLevels, MasterVolumeComesFromTheOptionsAtTheStart) {
  struct Case {
    const char* ini;  // the options file's text; empty: none
    const char* master;
  };
  const Case cases[] = {
      {"", "-302"},  // MainVolume 50 by default: 127 of 255
      {"[tovi]\r\nMainVolume=100\r\n", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    ProgramFolder folder;
    if (*c.ini) {
      std::filesystem::create_directories(folder.UserFolder());
      std::ofstream(folder.UserFolder() / "tovi.ini", std::ios::binary) << c.ini;
    }
    const ProgramTest::RunResult run = folder.Run(kDialogsAtTheTitle);
    ASSERT_EQ(run.exit_code, 0) << run.standard_error;
    const std::string sound = folder.ReadOutput("sound.txt");
    for (const char* shot : {"title", "cancelled", "accepted"}) {
      EXPECT_TRUE(HasLine(sound, std::string(shot) + " | master | " + c.master)) << shot << "\n" << sound;
    }
    EXPECT_EQ(folder.ReadOutput("dialogs.txt"),
              "115 open \"サウンド設定\"\n115 key 1052 escape\n115 end -1\n"
              "115 open \"サウンド設定\"\n115 press 1\n115 end 1\n");
  }
}

}  // namespace
