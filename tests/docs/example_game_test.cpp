// The example game of docs/authoring.md, packed into its three archives by the build and played
// headless from an event script down each line of its choice: every page is shot and checked by the
// colours it must show (the background, the figure, the choice frame, the text in the window, the
// ending picture), the music by the sound channels at each shot, and the run by its exit code.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "param_name.h"
#include "program/program_run.h"

namespace {

using ProgramTest::ProgramFolder;
using ProgramTest::ReadPicture;

// Colours of the example's drawings (PNG members: shown as drawn, within a level of blending).
constexpr uint32_t kTitleBackground = 0xF3E9D2;
constexpr uint32_t kSky = 0x7EC8F0;
constexpr uint32_t kCoat = 0xD0506E;  // the figure's body, at x 440 from config.xml's chr table
constexpr uint32_t kEndingPicture = 0x1B2A4A;
constexpr uint32_t kBlack = 0x000000;

// Points of the screen: the sky above the hill, the figure's coat, a place inside the choice menu's
// second row frame (left of its text).
struct Point {
  int x;
  int y;
};
constexpr Point kSkyPoint{100, 60};
constexpr Point kCoatPoint{600, 330};
constexpr Point kChoiceFramePoint{120, 205};

bool Near(uint32_t a, uint32_t b, int tolerance = 2) {
  for (int shift : {0, 8, 16}) {
    const int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (difference > tolerance || difference < -tolerance) return false;
  }
  return true;
}

uint32_t At(const std::vector<uint32_t>& shot, Point point) { return shot[size_t(point.y) * 800 + size_t(point.x)]; }

// White glyph pixels in the message window's text area, left of its buttons (the window itself is a blue
// wash).
int TextPixels(const std::vector<uint32_t>& shot) {
  int count = 0;
  for (int y = 444; y < 584; ++y) {
    for (int x = 8; x < 740; ++x) {
      if (Near(shot[size_t(y) * 800 + size_t(x)], 0xFFFFFF, 0x20)) ++count;
    }
  }
  return count;
}

// One way through the story: which line of the menu is clicked and what follows from it.
struct Route {
  const char* name;
  int choice_y;             // the menu's first line is at y 148 to 188, the second 42 below
  bool figure_on_branch;    // WALK shows the figure again; STAY shows the background alone
  bool ending_picture;      // END shows "ed01"; END1 goes to the title without pictures
  bool music_on_last_page;  // STAY stops the music with ".WAV 00"
};

constexpr Route kRoutes[] = {
    {"walk", 168, true, true, true},
    {"stay", 210, false, false, false},
};

// The fastest message speed, the title's "はじめから", then a click on each page 2 s after the one
// before (the virtual clock makes every run alike), a shot before each click.
std::string Events(const Route& route) {
  std::ostringstream events;
  events << "7000 command 40020\n"
            "8000 shot title\n"
            "8200 click 644 300\n"
            "12000 shot page1\n"
            "12100 click 400 168\n"
            "14000 shot page2\n"
            "14100 click 400 168\n"
            "16000 shot choice\n"
            "16100 click 400 " << route.choice_y << "\n"
         << "18000 shot branch\n"
            "18100 click 400 168\n"
            "20000 shot last\n"
            "20100 click 400 168\n"
            "26000 shot ending\n"
            "26100 click 400 168\n"
            "34000 shot title_again\n"
            "34100 close\n"
            "34100 answer yes\n";
  return events.str();
}

// The music channel's line of sound.txt at a shot.
std::string MusicAt(const std::string& sound, const std::string& shot) {
  const std::string prefix = shot + " | 0 | ";
  const size_t at = sound.find(prefix);
  if (at == std::string::npos) return "";
  return sound.substr(at + prefix.size(), sound.find('\n', at) - at - prefix.size());
}

void PrintTo(const Route& route, std::ostream* os) {
  *os << route.name << ": choice at y " << route.choice_y << (route.figure_on_branch ? ", figure" : ", no figure")
      << " on the branch" << (route.ending_picture ? ", ending picture" : ", no ending picture")
      << (route.music_on_last_page ? ", music" : ", no music") << " on the last page";
}

class ExampleGame : public testing::TestWithParam<Route> {};

TEST_P(ExampleGame, PlaysEveryPageToTheEndAndBackToTheTitle) {
  const Route& route = GetParam();
  ProgramFolder folder;
  const ProgramTest::RunResult run = folder.Run(Events(route));
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_NE(folder.ReadOutput("run.txt").find("exit 0\n"), std::string::npos);
  // No box for a missing picture or a script error: only the closing question.
  EXPECT_EQ(folder.ReadOutput("messageboxes.txt"), "終了 | 終了してもよろしいですか？ | yes\n");

  const auto shot = [&](const char* name) {
    std::vector<uint32_t> pixels = ReadPicture(folder.Output() / (std::string(name) + ".png"));
    EXPECT_EQ(pixels.size(), 800u * 600u) << name;
    if (pixels.size() != 800u * 600u) pixels.assign(800 * 600, 0);
    return pixels;
  };
  const auto title = shot("title");
  EXPECT_TRUE(Near(At(title, kSkyPoint), kTitleBackground));

  // The background with the first page's narration; then the figure with its line.
  const auto page1 = shot("page1");
  EXPECT_TRUE(Near(At(page1, kSkyPoint), kSky));
  EXPECT_TRUE(Near(At(page1, kCoatPoint), kSky));
  EXPECT_GT(TextPixels(page1), 300);
  const auto page2 = shot("page2");
  EXPECT_TRUE(Near(At(page2, kCoatPoint), kCoat));
  EXPECT_GT(TextPixels(page2), 300);

  // The menu over the scene; the window's text is gone.
  const auto choice = shot("choice");
  EXPECT_FALSE(Near(At(choice, kChoiceFramePoint), kSky, 16));
  EXPECT_TRUE(Near(At(page2, kChoiceFramePoint), kSky));
  EXPECT_EQ(TextPixels(choice), 0);

  const auto branch = shot("branch");
  EXPECT_TRUE(Near(At(branch, kCoatPoint), route.figure_on_branch ? kCoat : kSky));
  EXPECT_GT(TextPixels(branch), 300);

  // The judge table sends each branch to its own last page, with the background alone.
  const auto last = shot("last");
  EXPECT_TRUE(Near(At(last, kCoatPoint), kSky));
  EXPECT_GT(TextPixels(last), 300);

  const auto ending = shot("ending");
  EXPECT_TRUE(Near(At(ending, kSkyPoint), route.ending_picture ? kEndingPicture : kTitleBackground));
  EXPECT_TRUE(Near(At(shot("title_again"), kSkyPoint), kTitleBackground));
  EXPECT_FALSE(Near(At(ending, kSkyPoint), kBlack));

  const std::string sound = folder.ReadOutput("sound.txt");
  EXPECT_EQ(MusicAt(sound, "title"), "playing | THEME");
  EXPECT_EQ(MusicAt(sound, "page1"), "playing | THEME");
  EXPECT_EQ(MusicAt(sound, "branch"), "playing | THEME");
  EXPECT_EQ(MusicAt(sound, "last").starts_with("playing"), route.music_on_last_page) << MusicAt(sound, "last");
}

INSTANTIATE_TEST_SUITE_P(Routes, ExampleGame, testing::ValuesIn(kRoutes),
                         TestSupport::NameFrom());

}  // namespace
