// The screen effects on the story's scene: the blend levels of each fade frame by frame, the frame
// that shows the result, pictures shown at once, and a fade cut short by a request.
#include "script/present/screen_effects.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dxdraw/raster/blt.h"
#include "dxdraw/surface/sprite.h"
#include "lib/error.h"
#include "platform/system/injected_failure.h"
#include "platform/window/bitmap.h"
#include "script/base/frame.h"
#include "script/base/options.h"
#include "script/base/story_state.h"
#include "script/present/scene.h"
#include "script/story/game_fixture.h"
#include "textscript/script_exception.h"

namespace {

using GameTest::GameFixture;

// The sprites of the picture layer other than the picture sprite.
std::vector<DxDraw::DxSprite*> FadeSprites() {
  std::vector<DxDraw::DxSprite*> sprites;
  for (ssView* child = g_Scene.layers[kPictureLayer]->GetFirstChild(); child; child = child->GetNextSibling()) {
    if (child != g_Scene.picture) sprites.push_back(dynamic_cast<DxDraw::DxSprite*>(child));
  }
  return sprites;
}

// What one frame showed: the fade sprite's level (-1 without one) and the picture sprite's blit.
struct FrameLook {
  int32_t fade_level = -1;
  uint32_t picture_flags = 0;
  int32_t picture_level = 0;
};

std::vector<int32_t> Levels(int32_t first, int32_t step, int32_t last) {
  std::vector<int32_t> levels;
  for (int32_t level = first; step > 0 ? level < last : level > last; level += step) levels.push_back(level);
  levels.push_back(last);
  return levels;
}

class ScreenEffectsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    if (HasFatalFailure()) return;
    BuildScene();
    EachFrame([this] {
      FrameLook look;
      const std::vector<DxDraw::DxSprite*> fades = FadeSprites();
      EXPECT_LE(fades.size(), 1u);
      if (!fades.empty()) look.fade_level = fades.front()->BltParam().nLevel;
      look.picture_flags = g_Scene.picture->BltParam().dwFlags;
      look.picture_level = g_Scene.picture->BltParam().nLevel;
      frames.push_back(look);
    });
  }
  void TearDown() override {
    TearDownScene();
    GameFixture::TearDown();
  }

  // Composes a red picture on the compose surface and marks it pending.
  static void ComposeRed() {
    g_Scene.compose->FillRect(nullptr, 0xFF0000, 255);
    g_dwPictureState |= kPicturePending;
  }

  std::vector<FrameLook> frames;
};

TEST_F(ScreenEffectsTest, FadesStepTheirLevelsFrameByFrame) {
  struct Case {
    const char* what;
    uint32_t state;                  // picture state before
    std::function<void()> effect;
    std::vector<int32_t> fade;       // the fade sprite's levels, frame by frame
    std::vector<int32_t> picture;    // or the picture sprite's blend levels
    uint32_t colour;                 // what the picture shows at the end
  };
  const Case cases[] = {
      {"a picture over a picture", kPicturePending, [] { ShowComposedPicture(); }, Levels(0, 16, 255), {}, 0xFF0000},
      {"a picture over a plain colour", kPicturePending | kPicturePlainColour, [] { ShowComposedPicture(); },
       Levels(0, 2, 255), {}, 0xFF0000},
      {"to black", 0, [] { FadeToBlack(); }, {}, Levels(255, -2, 0), 0x000000},
      {"to white", 0, [] { FadeToWhite(); }, Levels(0, 2, 255), {}, 0xFFFFFF},
  };
  EXPECT_EQ(cases[0].fade.size(), 17u);
  EXPECT_EQ(cases[1].fade.size(), 129u);
  EXPECT_EQ(cases[2].picture.size(), 129u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_Scene.picture_surface->FillRect(nullptr, 0x00FF00, 255);
    g_Scene.compose->FillRect(nullptr, 0xFF0000, 255);
    g_dwPictureState = c.state;
    frames.clear();
    c.effect();
    const size_t steps = c.fade.empty() ? c.picture.size() : c.fade.size();
    ASSERT_EQ(frames.size(), steps + 1);  // then one frame that shows the result
    for (size_t i = 0; i < steps; ++i) {
      if (!c.fade.empty()) {
        EXPECT_EQ(frames[i].fade_level, c.fade[i]) << "frame " << i;
      } else {
        EXPECT_EQ(frames[i].fade_level, -1);
        EXPECT_EQ(frames[i].picture_flags, BLTOP_BLEND);
        EXPECT_EQ(frames[i].picture_level, c.picture[i]) << "frame " << i;
      }
    }
    EXPECT_EQ(frames.back().fade_level, -1);
    EXPECT_EQ(frames.back().picture_flags, 0u);  // a plain copy again
    EXPECT_EQ(PixelAt(g_Scene.picture_surface, 400, 300), c.colour);
    EXPECT_TRUE(FadeSprites().empty());
    const bool to_colour = c.colour != 0xFF0000;
    EXPECT_EQ(g_dwPictureState, to_colour ? c.state | kPicturePlainColour : 0u);
  }
}

TEST_F(ScreenEffectsTest, PicturesShownAtOnce) {
  struct Case {
    const char* what;
    uint32_t state;
    uint8_t display_speed;
    uint32_t skip;
    size_t frames;
  };
  const Case cases[] = {
      {"nothing pending", kPicturePlainColour, 0, kSkipOff, 0},
      {"DisplaySpeed 1", kPicturePending | kPicturePlainColour, 1, kSkipOff, 1},
      {"skip from the menu", kPicturePending, 0, kSkipFromMenu, 1},
      {"skip held", kPicturePending, 0, kSkipHeld, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_Scene.picture_surface->FillRect(nullptr, 0x00FF00, 255);
    g_Scene.compose->FillRect(nullptr, 0xFF0000, 255);
    g_dwPictureState = c.state;
    g_Options.nDisplaySpeed = c.display_speed;
    g_nSkipMode = c.skip;
    frames.clear();
    ShowComposedPicture();
    EXPECT_EQ(frames.size(), c.frames);
    if (c.frames == 0) {
      EXPECT_EQ(PixelAt(g_Scene.picture_surface, 0, 0), 0x00FF00u);
      EXPECT_EQ(g_dwPictureState, c.state);
      continue;
    }
    EXPECT_EQ(frames.front().fade_level, -1);
    EXPECT_TRUE(SamePicture(g_Scene.picture_surface, g_Scene.compose));
    EXPECT_EQ(g_dwPictureState, 0u);
  }
  g_Options.nDisplaySpeed = 0;
  g_nSkipMode = kSkipOff;
}

TEST_F(ScreenEffectsTest, InterruptedFadeLeavesThePictureAndNoFadeSprite) {
  const std::vector<std::pair<const char*, std::function<void()>>> effects = {
      {"picture", [] { ShowComposedPicture(); }},
      {"white", [] { FadeToWhite(); }},
  };
  for (const auto& [what, effect] : effects) {
    SCOPED_TRACE(what);
    g_Scene.picture_surface->FillRect(nullptr, 0x00FF00, 255);
    g_Scene.compose->FillRect(nullptr, 0xFF0000, 255);
    g_dwPictureState = kPicturePending | kPicturePlainColour;
    int frame = 0;
    EachFrame([&frame] {
      if (++frame == 3) g_nRequest = kRequestLoadSlot;
    });
    ExpectScriptRequest(kScriptExceptionLoadSlot, effect);
    ClearWatches();
    EXPECT_TRUE(FadeSprites().empty());
    EXPECT_EQ(g_Scene.picture->BltParam().dwFlags, 0u);
    if (std::string(what) == "picture") {
      EXPECT_TRUE(SamePicture(g_Scene.picture_surface, g_Scene.compose));
      EXPECT_EQ(g_dwPictureState, kPicturePending | kPicturePlainColour);  // the bits kept
    }
  }
}

// A scene surface whose pixels cannot be had is an error that ends the run in the error box, not a
// black screen: the scene is not left half built, and a full-screen sheet is not made.
TEST_F(ScreenEffectsTest, ASceneSurfaceThatCannotBeMadeIsAnError) {
  const std::vector<std::pair<const char*, std::function<void()>>> makers = {
      {"the scene", [] { BuildScene(); }},
      {"a full-screen sheet", [] { ScopedSprite sheet(MakeFullScreenSprite(0xFFFFFF)); }},
  };
  for (const auto& [what, make] : makers) {
    SCOPED_TRACE(what);
    Platform::FailNext(Platform::FailurePoint::BitmapAllocation);
    bool thrown = false;
    try {
      make();
    } catch (const ErrorObject& error) {
      thrown = true;
      EXPECT_FALSE(error.IsQuit());
      EXPECT_EQ(std::u16string(error.Message), u"cannot make a surface of 800 x 600");
    }
    Platform::ClearInjectedFailures();
    EXPECT_TRUE(thrown);
  }
  EXPECT_FALSE(SceneExists());
  BuildScene();  // and a later build makes it whole
  ASSERT_TRUE(SceneExists());
  EXPECT_EQ(g_Scene.compose->GetWidth(), 800);
}

}  // namespace
