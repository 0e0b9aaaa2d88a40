/*
 * Sets up a headless game for the story tests and drives it frame by frame. SetUp copies the test
 * story into a temporary script archive, writes one tone for every sound name, makes a white
 * window-part picture and attaches BacklogWatchTask. That task runs each frame: it counts frames
 * against the budget, clicks through page waits and runs the registered watches once the backlog
 * is long enough. The watches, the click switch and the frame count are file-level state shared by
 * the task and the fixture's methods, and SetUp and TearDown reset them. ExpectNothingLeftBehind
 * checks the free ACT count against the one taken at the end of SetUp.
 */
#include "script/story/game_fixture.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "dxdraw/picture/picture_fixtures.h"
#include "dxdraw/surface/surface.h"
#include "lib/act.h"
#include "lib/archive/archive.h"
#include "platform/system/text_codec.h"
#include "platform/window/menu_state.h"
#include "script/base/frame.h"
#include "script/base/game_data.h"
#include "script/base/options.h"
#include "script/base/speeds.h"
#include "script/base/story_state.h"
#include "script/present/scene.h"
#include "script/present/sound_presenters.h"
#include "script/save/save_database.h"
#include "script/save/save_slots.h"
#include "script/story/backlog.h"
#include "script/story/game_run.h"
#include "script/story/page_break.h"
#include "script/story/story_hooks.h"
#include "script/text/message_view.h"
#include "script/text/text_reveal.h"
#include "textscript/interpreter.h"
#include "textscript/variables.h"

namespace GameTest {
namespace {

// Every name here gets the same 200 tone in SetUp, so any sound the story opens is found.
const char* const kSounds[] = {"bgm/town.ogg", "voice/v001.ogg", "voice/v002.ogg", "voice/v003.ogg",
                               "se/rain.ogg", "se/bell.ogg"};

// A watch fires once the backlog holds `lines` or more entries, so a watch with 0 lines fires in
// the next frame.
struct BacklogWatch {
  size_t lines = 0;
  std::function<void()> action;
  bool done = false;
  bool every_frame = false;
};
// Each watch is held by pointer, so an action that adds watches cannot move the watch that is
// running it.
std::vector<std::unique_ptr<BacklogWatch>> g_watches;
bool g_click_through = true;
// This flag makes a page wait get a single Enter stroke. It is cleared whenever PageCursor returns
// null.
bool g_clicked_this_wait = false;
int g_frames = 0;
std::function<void()> g_click;  // an Enter stroke over the next two frames

intptr_t BacklogWatchTask(ACT*, uint32_t message, intptr_t, intptr_t) {
  if (message != ACTMSG_RUN) return 0;
  // The check is on equality after the increment, so the failure is reported once, in exactly the
  // budget's frame.
  if (++g_frames == GameFixture::kFrameBudget) {
    ADD_FAILURE() << "the story runs on past the frame budget: made to quit";
    g_bQuit = 1;
  }
  if (PageCursor() == nullptr) {
    g_clicked_this_wait = false;
  } else if (g_click_through && !g_clicked_this_wait) {
    // Pressed in the next frame, let go in the one after.
    g_clicked_this_wait = true;
    g_click();
  }
  // By index: an action may add watches.
  for (size_t i = 0; i < g_watches.size(); ++i) {
    BacklogWatch& watch = *g_watches[i];
    // For example, a watch for 3 lines fires in the first frame that sees 3 or more entries, even
    // if two entries arrived together.
    if (!watch.done && g_Backlog.Entries().size() >= watch.lines) {
      // This is set before the action runs. An every-frame watch stays not done and fires again in
      // each frame.
      watch.done = !watch.every_frame;
      watch.action();
    }
  }
  return 0;
}

// The window's menu items (the interpreter's page and variables go with the reset around each test
// and at the frame fixture's end).
void ResetInterpreterState() { Platform::ResetMenuItems(); }

}  // namespace

void GameFixture::SetUp() {
  SoundFrameFixture::SetUp();
  if (HasFatalFailure()) return;
  ResetInterpreterState();
  // The speeds the story tests run at: text at once, the default automatic advance.
  SetMessageSpeed(0);
  SetAutoSpeed(3);
  g_click_through = true;
  g_clicked_this_wait = false;
  g_frames = 0;
  // This frame's task runs before the clock moves on: the next frame is the second from "now".
  g_click = [this] { Stroke(2, FrameTest::kEnter, 3); };
  // The tests edit or remove only this temporary copy, never the files under the test data folder.
  for (const auto& entry : std::filesystem::directory_iterator(TOVI_TEST_DATA_DIR "/script/story")) {
    std::ifstream in(entry.path(), std::ios::binary);
    scripts.WriteFile(entry.path().filename().string(),
                      std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  // The archive is opened only after every story file has been written.
  g_GameData.script = OpenDirArchive(scripts.Wide().c_str());
  ASSERT_NE(g_GameData.script, nullptr);
  const std::vector<uint8_t> tone = Tone(200);
  for (const char* sound : kSounds) WriteSound(sound, tone);

  system_picture_ = new DxDraw::DxSurface32;
  ASSERT_EQ(system_picture_->Create(800, 808), 1);
  system_picture_->FillRect(nullptr, 0xFFFFFF, 255);
  g_GameData.system_picture = system_picture_;
  g_SaveDatabase.SetFolder(saves.Wide());
  InstallTextReveal();
  AttachACT(14, MakeACT(&BacklogWatchTask, 0));
  // Taken after the watch task is attached, so its own node counts as in use for
  // ExpectNothingLeftBehind.
  free_act_nodes_ = CountFreeACT();
}

void GameFixture::TearDown() {
  g_watches.clear();
  g_click = nullptr;
  TearDownScene();  // before the screen surface goes, which holds it
  g_GameData.system_picture = nullptr;
  if (system_picture_) system_picture_->Release();
  system_picture_ = nullptr;
  if (g_GameData.script) g_GameData.script->Release();
  g_GameData.script = nullptr;
  ResetInterpreterState();
  SoundFrameFixture::TearDown();
}

void GameFixture::WriteScript(const std::string& name, const std::string& utf8) const {
  // Script text goes from UTF-8 through UTF-16 to code page 932, the encoding the archive holds.
  const std::string bytes = Platform::Utf16ToCp932(Platform::Utf8ToUtf16(utf8));
  scripts.WriteFile(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void GameFixture::WritePicture(const std::string& name, uint32_t rgb, int32_t width, int32_t height) const {
  std::vector<uint8_t> rows;
  // The picture is always 800 x 600, stored in R, G, B, A byte order. For example, width 100 and
  // height 50 give alpha 255 where x < 100 and y < 50, and 0 everywhere else.
  rows.reserve(size_t{800} * 600 * 4);
  for (int32_t y = 0; y < 600; ++y) {
    for (int32_t x = 0; x < 800; ++x) {
      const bool inside = x < width && y < height;
      rows.insert(rows.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), uint8_t(inside ? 255 : 0)});
    }
  }
  scripts.WriteFile(name + ".png", DxDrawTest::MakePng(DxDrawTest::PngSpec(800, 600, 8, PNG_COLOR_TYPE_RGBA, rows)));
}

::testing::AssertionResult GameFixture::SamePicture(DxDraw::DxSurface* a, DxDraw::DxSurface* b) {
  if (!a || !b) return ::testing::AssertionFailure() << "no surface";
  // The sizes must match before any pixel is read.
  if (a->GetWidth() != b->GetWidth() || a->GetRows() != b->GetRows()) {
    return ::testing::AssertionFailure() << "sizes differ";
  }
  for (int32_t y = 0; y < a->GetRows(); ++y) {
    const uint8_t* row_a = a->GetPixelAddress(0, y);
    const uint8_t* row_b = b->GetPixelAddress(0, y);
    for (int32_t x = 0; x < a->GetWidth(); ++x) {
      uint32_t pixel_a = 0;
      uint32_t pixel_b = 0;
      std::memcpy(&pixel_a, row_a + 4 * x, 4);
      std::memcpy(&pixel_b, row_b + 4 * x, 4);
      // The XOR is masked with 0xFFFFFF, so only the top byte of each 4-byte pixel is ignored.
      if ((pixel_a ^ pixel_b) & 0xFFFFFF) {
        return ::testing::AssertionFailure() << "first difference at " << x << "," << y << ": " << std::hex
                                             << (pixel_a & 0xFFFFFF) << " against " << (pixel_b & 0xFFFFFF);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

uint32_t GameFixture::PixelAt(DxDraw::DxSurface* surface, int32_t x, int32_t y) {
  uint32_t pixel = 0;
  std::memcpy(&pixel, surface->GetPixelAddress(x, y), sizeof pixel);
  return pixel & 0xFFFFFF;
}

void GameFixture::RemoveScript(const std::string& name) const { std::filesystem::remove(scripts.Path() / name); }

void GameFixture::AtBacklogSize(size_t lines, std::function<void()> action) {
  auto watch = std::make_unique<BacklogWatch>();
  watch->lines = lines;
  watch->action = std::move(action);
  g_watches.push_back(std::move(watch));
}

void GameFixture::EachFrame(std::function<void()> action) {
  AtBacklogSize(0, std::move(action));
  // back() is the watch just added, and with 0 lines its condition holds in every frame.
  g_watches.back()->every_frame = true;
}

void GameFixture::ClickThroughPages(bool on) { g_click_through = on; }

void GameFixture::RequestAtBacklogSize(size_t lines, uint32_t request) {
  AtBacklogSize(lines, [request] { g_nRequest = request; });
}

void GameFixture::ClearWatches() {
  g_watches.clear();
  // Clearing the request and quit flags too lets the next run in the same test start without a
  // leftover exit.
  g_nRequest = kRequestNone;
  g_bQuit = 0;
}

int32_t GameFixture::RunStory(const std::string& utf8, int32_t page) {
  const std::string bytes = Platform::Utf16ToCp932(Platform::Utf8ToUtf16(utf8));
  ScriptStateGroup_App group;
  group.Compile(bytes.data(), bytes.size(), "story.txt");
  g_pCurrentGroup = &group;
  // The destructor clears g_pCurrentGroup even when Run throws, so the pointer never outlives the
  // group on the stack.
  struct Clear {
    ~Clear() { g_pCurrentGroup = nullptr; }
  } clear;
  return group.Run(page);
}

void GameFixture::ExpectNothingLeftBehind() const {
  EXPECT_FALSE(SceneExists());
  EXPECT_EQ(screen->GetFirstChild(), nullptr);
  for (int channel = 0; channel < kSoundChannelCount; ++channel) {
    EXPECT_EQ(GetSoundChannelId(channel), -1) << "channel " << channel;
  }
  EXPECT_EQ(CountFreeACT(), free_act_nodes_);
  EXPECT_EQ(g_pCurrentGroup, nullptr);
}

// Play state 1 of the voice channel's sound counts as playing.
bool GameFixture::VoicePlaying() { return GetSoundState(GetSoundChannelId(kVoiceChannel)) == 1; }

}  // namespace GameTest
