// The headless run's records and its seed: the random jump that TOVI_SEED picks, the sound
// channels named while they play, and the exit code and the named file when a shot, a frame or a
// record cannot be written.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "program/program_run.h"

namespace {

using ProgramTest::DifferentPixels;
using ProgramTest::kJpegTolerance;
using ProgramTest::kUnset;
using ProgramTest::ProgramFolder;
using ProgramTest::ReadPicture;

// The story clicked through at the fastest message speed up to the second day, whose weather a
// random jump picks from three; the page stays until the shot.
constexpr char kToTheWeather[] = R"(
7000 command 40020
8200 click 644 316   # はじめから
)";
constexpr int kFirstClickMs = 8700;
constexpr int kLastClickMs = 20700;

std::string WeatherEvents() {
  std::string events = kToTheWeather;
  for (int at = kFirstClickMs; at <= kLastClickMs; at += 500) events += std::to_string(at) + " click 400 168\n";
  events += "+3000 shot weather\n+100 close\n+0 answer yes\n";
  return events;
}

// The screen above the message window.
constexpr int kAboveWindow = 400;

// Seed 1, also the seed of a run without one, gives 41 first: the third label, the windy day. Seed 2
// gives 45, the first label, the sunny day shown in BGA0000 alone; 6 gives 58, the second, rain.
TEST(RunSeed, TheSeedPicksTheRandomJump) {
  const std::string events = WeatherEvents();
  std::map<std::string, std::vector<uint32_t>> shots;
  for (const std::string& seed : {kUnset, std::string("2"), std::string("6")}) {
    SCOPED_TRACE(seed == kUnset ? "unset" : seed);
    ProgramFolder folder;
    const ProgramTest::RunResult run = folder.Run(events, {}, {{"TOVI_SEED", seed}});
    ASSERT_EQ(run.exit_code, 0) << run.standard_error;
    shots[seed] = ReadPicture(folder.Output() / "weather.png");
    if (seed == "2") {
      const auto sunny = ReadPicture(folder.Data() / "script/data/BGA0000.jpg");
      EXPECT_EQ(DifferentPixels(shots[seed], sunny, 0, 0, 800, kAboveWindow, kJpegTolerance), 0);
    }
  }
  // Three different days.
  EXPECT_GT(DifferentPixels(shots[kUnset], shots["2"], 0, 0, 800, kAboveWindow), 100000);
  EXPECT_GT(DifferentPixels(shots[kUnset], shots["6"], 0, 0, 800, kAboveWindow), 100000);
  EXPECT_GT(DifferentPixels(shots["2"], shots["6"], 0, 0, 800, kAboveWindow), 100000);
}

TEST(RunSeed, ASeedThatIsNotANumberIsRefusedBeforeAnythingIsWritten) {
  for (const char* seed : {"x", "-1", "+3", "0x10", "12 ", " 12", "4294967296", "99999999999999999999"}) {
    SCOPED_TRACE(seed);
    ProgramFolder folder;
    const ProgramTest::RunResult run = folder.Run("1000 close\n", {}, {{"TOVI_SEED", seed}});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.standard_error,
              std::string("tovi: TOVI_SEED must be a number from 0 to 4294967295, not \"") + seed + "\"\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Root() / "xdg"));
    EXPECT_FALSE(std::filesystem::exists(folder.Output()));
  }
  // The ends of the range are seeds.
  for (const char* seed : {"0", "4294967295"}) {
    SCOPED_TRACE(seed);
    ProgramFolder folder;
    const ProgramTest::RunResult run = folder.Run("3000 close\n+0 answer yes\n", {}, {{"TOVI_SEED", seed}});
    EXPECT_EQ(run.exit_code, 0) << run.standard_error;
  }
}

// TOVI_FRAME_EVERY is read as strictly as the seed, from 1 (0 would write no frame, as an unset
// variable does).
TEST(RunFrames, AFrameStepThatIsNotANumberFromOneIsRefusedBeforeAnythingIsWritten) {
  for (const char* every : {"ten", "-1", "0", "", "3x", "+5", " 5", "4294967296", "99999999999999999999"}) {
    SCOPED_TRACE(std::string("\"") + every + "\"");
    ProgramFolder folder;
    const ProgramTest::RunResult run = folder.Run("1000 close\n", {}, {{"TOVI_FRAME_EVERY", every}});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.standard_error,
              std::string("tovi: TOVI_FRAME_EVERY must be a number from 1 to 4294967295, not \"") + every + "\"\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Root() / "xdg"));
    EXPECT_FALSE(std::filesystem::exists(folder.Output()));
  }
}

TEST(RunFrames, EveryFifthPresentedFrameIsWritten) {
  ProgramFolder folder;
  const ProgramTest::RunResult run = folder.Run("1000 close\n+0 answer yes\n", {}, {{"TOVI_FRAME_EVERY", "5"}});
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  int frames = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Output())) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("frame-")) continue;
    ++frames;
    EXPECT_EQ(std::stoi(name.substr(6, 6)) % 5, 0) << name;
  }
  // As many as run.txt's presented frames hold fifths.
  const std::string record = folder.ReadOutput("run.txt");
  const size_t presented = record.find("\npresented ");
  ASSERT_NE(presented, std::string::npos) << record;
  EXPECT_EQ(frames, std::stoi(record.substr(presented + 11)) / 5);
  EXPECT_GT(frames, 1);
  EXPECT_TRUE(std::filesystem::exists(folder.Output() / "frame-000005.png"));
}

bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// The prologue's looping waves on the first effect channel, Mina's voice on the voice channel
// while it plays and after it has ended.
TEST(RunRecords, SoundNamesWhatEachChannelPlaysWhileItPlays) {
  ProgramFolder folder;
  const ProgramTest::RunResult run = folder.Run(
      "8200 click 644 315\n+6000 click 400 300\n+3000 click 400 300\n+500 shot voice\n+10000 shot voice_ended\n"
      "+300 close\n+0 answer yes\n");
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  const std::string sound = folder.ReadOutput("sound.txt");
  for (const char* line : {"voice | 0 | playing | BGM03", "voice | 1 | playing | SE_WAVE", "voice | 2 | stopped",
                           "voice | 3 | playing | A001", "voice_ended | 1 | playing | SE_WAVE",
                           "voice_ended | 3 | stopped"}) {
    EXPECT_TRUE(HasLine(sound, line)) << line << "\n" << sound;
  }
}

// Each file of the output folder in turn cannot take its bytes: a full device where it should be,
// or a folder in its place. The run names it and ends with 1 instead of leaving it empty.
TEST(RunRecords, AFileThatCannotBeWrittenIsNamedAndEndsTheRunWithOne) {
  struct Case {
    const char* file;
    bool folder_in_the_way;  // else the full device
  };
  const Case cases[] = {
      {"early.png", false},   {"frame-000002.png", false}, {"messageboxes.txt", false}, {"menu.txt", false},
      {"sound.txt", false},   {"debug.txt", false},        {"run.txt", false},          {"sound.txt", true},
      {"early.png", true},
      {"dialogs.txt", true},  // empty in this run, which a full device takes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.folder_in_the_way ? " (a folder)" : " (full)"));
    ProgramFolder folder;
    const std::filesystem::path path = folder.Output() / c.file;
    std::filesystem::create_directories(folder.Output());
    if (c.folder_in_the_way) {
      std::filesystem::create_directories(path);
    } else {
      std::filesystem::create_symlink("/dev/full", path);
    }
    const ProgramTest::RunResult run =
        folder.Run("3000 shot early\n+0 close\n+0 answer yes\n", {}, {{"TOVI_FRAME_EVERY", "2"}});
    EXPECT_EQ(run.exit_code, 1) << run.standard_error;
    EXPECT_NE(run.standard_error.find("tovi: " + path.string() + " could not be written\n"), std::string::npos)
        << run.standard_error;
    if (std::string(c.file) != "run.txt") {
      EXPECT_TRUE(folder.ReadOutput("run.txt").starts_with("exit 1\n")) << folder.ReadOutput("run.txt");
    }
  }
  // Without a failure the same run ends with 0.
  ProgramFolder folder;
  const ProgramTest::RunResult run =
      folder.Run("3000 shot early\n+0 close\n+0 answer yes\n", {}, {{"TOVI_FRAME_EVERY", "2"}});
  EXPECT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_TRUE(std::filesystem::exists(folder.Output() / "frame-000002.png"));
}

}  // namespace
