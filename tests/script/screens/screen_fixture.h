// The system screens' world: the game fixture (frames, sound, a script archive over a temporary
// folder, "save.dat") with pictures whose looks all differ. Every pixel of every picture written here
// has a colour of its own, a function of the picture's seed and the pixel's place, so a look on the
// screen is checked by comparing its screen rectangle in the framebuffer with the source rectangle
// it must come from. The shell's hooks record their calls, and a watchdog ends a test that would wait
// for ever with the quit request.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/system/win_types.h"
#include "script/story/game_fixture.h"

namespace ScreenTest {

// Pictures by seed.
enum Seed : int {
  kTitleSeed = 1,
  kBrandSeed = 2,
  kAlbumPage1Seed = 3,
  kAlbumPage2Seed = 4,
  kAlbumThumbSeed = 5,
  kReplayPage1Seed = 6,
  kReplayThumbSeed = 7,
  kCgASeed = 8,
  kCgBSeed = 9,
  kReplayPage2Seed = 10,
};

// The colour (0xRRGGBB) of pixel (x, y) of the picture of `seed`.
uint32_t Look(int seed, int32_t x, int32_t y);

// Where the title menu stands in these tests.
constexpr win::POINT kMenuOrigin{500, 180};
// Where the cursor stands at first: over nothing of any screen here.
constexpr win::POINT kIdleCursor{400, 470};

class ScreenFixture : public GameTest::GameFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A PNG picture of the script archive ("title/title" becomes "title/title.png").
  void WritePicture(const std::string& name, int32_t width, int32_t height, int seed);
  // "config.xml" with the given sections inside its root.
  void WriteConfig(const std::string& sections);

  // Whether the framebuffer's `screen` rectangle shows the picture's rectangle of the same size at
  // `source` (colours compared without the alpha byte, each channel within `tolerance`).
  bool Shows(const win::RECT& screen, int seed, win::POINT source, int tolerance = 0) const;

 public:
  // Runs `action` in the n-th frame from the start of the test, after that frame has drawn.
  void AtFrame(int frame, std::function<void()> action);
  // The cursor moves to `point` in that frame, and the left or right button is pressed there and
  // released in the next one.
  void ClickAt(int frame, win::POINT point, int32_t button = FrameTest::kLeftButton);

  // Calls of the shell's hooks since SetUp, by name ("ShowManual", "ShowLoadDialog", ...).
  static std::vector<std::string>& HookCalls();
  // What the load dialog returns; the menu item texts the shell keeps.
  static int32_t load_dialog_result;
  static std::u16string menu_text_40003;
  static std::vector<std::u16string> menu_texts_set;  // every text given to 40003, in order
  // Run inside a hook's call, once, then forgotten.
  static std::function<void()> on_hook;
};

}  // namespace ScreenTest
