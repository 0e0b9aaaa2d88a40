// The game's world for the story tests, headless: the frame fixture with the sound engine, a script
// archive over a temporary folder holding the small story of tests/data/script/story (tests may
// change its files), a sound archive with a tone for every sound the story names, the window-part
// picture, the text reveal installed and "save.dat" in a temporary folder. Every piece of story state
// starts afresh. Page waits are clicked through unless a test says otherwise; a story that runs more
// than kFrameBudget frames is made to quit, so that no test hangs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "script/base/frame_fixture.h"
#include "temp_folder.h"

namespace DxDraw {
class DxSurface;
class DxSurface32;
}  // namespace DxDraw

namespace GameTest {

class GameFixture : public FrameTest::SoundFrameFixture {
 public:
  static constexpr int kFrameBudget = 200000;

 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a script file (UTF-8 here, code page 932 in the archive) or removes one.
  void WriteScript(const std::string& name, const std::string& utf8) const;
  void RemoveScript(const std::string& name) const;

  // Writes "<name>.png" into the script archive: width x height opaque in the colour (0xRRGGBB) at
  // (0, 0) of an 800 x 600 picture whose other pixels are transparent.
  void WritePicture(const std::string& name, uint32_t rgb, int32_t width = 800, int32_t height = 600) const;

  std::filesystem::path SaveFile() const { return saves.Path() / "save.dat"; }

  // Runs `action` once, in the first frame that sees at least `lines` backlog entries.
  void AtBacklogSize(size_t lines, std::function<void()> action);
  // Asks for a menu request in that frame: it is thrown by the frame after it.
  void RequestAtBacklogSize(size_t lines, uint32_t request);
  // Runs `action` in every frame from now on.
  void EachFrame(std::function<void()> action);
  // Forgets the actions that have not run, and any request or confirmed close left.
  void ClearWatches();
  // While on (the default), each page break that waits for a click gets an Enter stroke in the frame
  // after its wait begins, so that stories run through.
  static void ClickThroughPages(bool on);

  // Compiles a story (UTF-8) into a group of the game and runs it from `page` with the scene; the run
  // result. The group is the current group while it runs.
  int32_t RunStory(const std::string& utf8, int32_t page = -1);

  // What every way out of a story run leaves: no scene, nothing under the screen surface, the four
  // channels silent, every ACT node but the fixture's own free and no current group.
  void ExpectNothingLeftBehind() const;

  // Channel 3's play state and the name its record holds.
  static bool VoicePlaying();

  // The surfaces hold the same colours (alpha left out).
  static ::testing::AssertionResult SamePicture(DxDraw::DxSurface* a, DxDraw::DxSurface* b);
  // The colour (0xRRGGBB) at a point of a surface.
  static uint32_t PixelAt(DxDraw::DxSurface* surface, int32_t x, int32_t y);

  TestSupport::TempFolder scripts;
  TestSupport::TempFolder saves;

 private:
  DxDraw::DxSurface32* system_picture_ = nullptr;
  int free_act_nodes_ = 0;
};

}  // namespace GameTest
