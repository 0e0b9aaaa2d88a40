// The dirty-rectangle machinery against a full redraw: after every presented frame of a randomised
// scene, the framebuffer must equal the whole tree drawn from scratch.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

#include "dxdraw/raster/blt.h"
#include "dxdraw/surface/scene_fixture.h"
#include "dxdraw/text/glyph.h"
#include "dxdraw/surface/surface_fixtures.h"

namespace {

using namespace DxDrawTest;
using DxDraw::DxSprite;

// list_mode and frame_skip go to the screen surface, and seed goes to the test's random generator.
struct SceneConfig {
  int32_t list_mode;
  int32_t frame_skip;
  uint32_t seed;
  win::BOOL faster;  // the faster kernels instead of the plain ones
};

// gtest calls this to print a parameter in failure messages.
void PrintTo(const SceneConfig& config, std::ostream* out) {
  *out << "list mode " << config.list_mode << ", frame skip " << config.frame_skip << ", seed " << config.seed
       << (config.faster ? ", faster kernels" : ", plain kernels");
}

// The faster kernels round blends a little differently from the plain one that draws a blit's odd
// last column, and a dirty rectangle can cut a blit where a full redraw does not: under them a
// presented pixel may differ from the full redraw by this much per channel. The plain kernels
// must give the very same pixels.
constexpr int kFasterRounding = 3;

// Compares the four bytes one by one, alpha included. With tolerance 0 the pixels must be equal;
// at kFasterRounding, 0x10 against 0x13 still passes.
bool PixelsAgree(uint32_t presented, uint32_t redrawn, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int difference = static_cast<int>((presented >> shift) & 0xFF) - static_cast<int>((redrawn >> shift) & 0xFF);
    if (difference > tolerance || difference < -tolerance) return false;
  }
  return true;
}

// A 32-bit picture with transparent, half-transparent and opaque pixels.
SurfacePtr MakeTranslucent(int32_t width, int32_t height, uint32_t tint) {
  SurfacePtr surface = MakeSurface(32, width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // A pixel is opaque when (x + y) is a multiple of 7. Otherwise it is half transparent when x
      // × 3 + y is a multiple of 5, and transparent in all other cases. For example, (0, 0) is
      // opaque and (1, 2) is half transparent.
      const uint32_t alpha = (x + y) % 7 == 0 ? 0xFF : (x * 3 + y) % 5 == 0 ? 0x80 : 0;
      SetPixel32(*surface, x, y, (alpha << 24) | ((tint + uint32_t(x * 7 + y * 13)) & 0xFFFFFF));
    }
  }
  return surface;
}

SurfacePtr MakeSixteenBit(int32_t width, int32_t height) {
  SurfacePtr surface = MakeSurface(16, width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Bit 15 is set on every fourth diagonal, and the low 15 bits carry the colour pattern.
      SetPixel16(*surface, x, y, static_cast<uint16_t>(((x + y) % 4 == 0 ? 0x8000 : 0) | ((x * 37 + y * 11) & 0x7FFF)));
    }
  }
  return surface;
}

class SceneInvariant : public SceneTest, public ::testing::WithParamInterface<SceneConfig> {
 protected:
  // The result is low plus the generator's value modulo the width of the range, so Random(0, 9)
  // gives 0 to 9.
  int32_t Random(int32_t low, int32_t high) {  // inclusive
    return low + static_cast<int32_t>(rng() % static_cast<uint32_t>(high - low + 1));
  }

  // Collects the children of both groups except the backdrop sprite and the layer. The cast
  // expects every other child to be a DxSprite.
  std::vector<DxSprite*> Sprites() const {
    std::vector<DxSprite*> sprites;
    for (DxDraw::DxDrawGroup* group : groups) {
      for (ssView* child = group->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (child != background && child != layer) sprites.push_back(dynamic_cast<DxSprite*>(child));
      }
    }
    return sprites;
  }

  void AddSprite() {
    // Random(0, 5) picks one of these six flag sets.
    static const uint32_t kFlags[] = {BLTOP_COPY, BLTOP_COPY | BLT_TRANSPARENT, BLTOP_BLEND | BLT_TRANSPARENT,
                                      BLTOP_BLEND, BLTOP_ADD | BLT_TRANSPARENT, BLTOP_BLEND | BLT_NOSHORTCUT};
    DxDraw::DxSurface* source = sources[static_cast<size_t>(Random(0, static_cast<int32_t>(sources.size()) - 1))].get();
    auto* sprite = new DxSprite(source, nullptr, kFlags[Random(0, 5)]);
    sprite->BltParam().nLevel = static_cast<int16_t>(Random(0, 256));
    // Positions range from −60 to 820 and from −60 to 620, so sprites may lie partly or wholly off
    // the 800 × 600 screen.
    sprite->SetPositionInt(Random(-60, 820), Random(-60, 620));
    // A sprite in group 1 lands on screen at the group's position plus its own.
    groups[static_cast<size_t>(Random(0, 1))]->AddChild(sprite);
  }

  // Group 0 holds the full-screen backdrop, and group 1, offset to (40, 30), holds the layer and a
  // share of the random sprites. FullRedraw walks the groups in the order they are added here.
  void BuildScene() {
    sources.push_back(MakeTranslucent(64, 48, 0x203040));
    sources.push_back(MakeTranslucent(17, 90, 0x806000));
    sources.push_back(MakePattern32(120, 33, 5));
    sources.push_back(MakeSixteenBit(40, 40));
    backdrop = MakePattern32(800, 600, 9);
    for (int i = 0; i < 2; ++i) {
      groups.push_back(new DxDraw::DxDrawGroup);
      screen->AddChild(groups.back());
    }
    groups[1]->SetPositionInt(40, 30);
    background = new DxSprite(backdrop.get(), nullptr, BLTOP_COPY);
    groups[0]->AddChild(background);
    layer = new DxDraw::DxSurfaceSprite32(200, 100);
    layer->BltParam().dwFlags = BLT_TRANSPARENT;
    groups[1]->AddChild(layer);
    // RandomChange destroys only when there are more than four sprites and adds only when there
    // are fewer than 12, so the count stays between 4 and 12.
    for (int i = 0; i < 12; ++i) AddSprite();
  }

  void RandomChange() {
    std::vector<DxSprite*> sprites = Sprites();
    DxSprite* sprite = sprites.empty() ? nullptr : sprites[static_cast<size_t>(Random(0, int32_t(sprites.size()) - 1))];
    // There are ten equally likely outcomes. Moving a sprite takes two of them, so it is twice as
    // likely as any other change.
    switch (Random(0, 9)) {
      case 0:
      case 1:
        if (sprite) sprite->SetPositionInt(Random(-60, 820), Random(-60, 620));
        break;
      case 2:
        if (sprite) sprite->IsVisible() ? sprite->Hide() : sprite->Show();
        break;
      case 3:
        if (sprite) {
          sprite->BltParam().nLevel = static_cast<int16_t>(Random(0, 256));
          // The level is written directly into BltParam, so the sprite is marked changed by hand.
          sprite->AddChangeFlags(DxDraw::CHG_ALL);
        }
        break;
      case 4:
        if (sprite && sprites.size() > 4) sprite->Destroy();
        break;
      case 5:
        if (sprites.size() < 12) AddSprite();
        break;
      case 6:
        groups[1]->SetPositionInt(Random(0, 80), Random(0, 60));
        break;
      case 7: {
        DxDraw::DxDrawGroup* group = groups[static_cast<size_t>(Random(0, 1))];
        // A group is hidden one time in four and shown otherwise.
        Random(0, 3) == 0 ? group->Hide() : group->Show();
        break;
      }
      case 8: {
        // Starting at −10 lets a block or text begin left of or above the 200 × 100 layer, and the
        // added sizes let it reach past the far edges.
        const int32_t x = Random(-10, 195);
        const int32_t y = Random(-10, 95);
        if (Random(0, 1) == 0) {
          const win::RECT block{x, y, x + Random(1, 30), y + Random(1, 20)};
          layer->FillRect(&block, static_cast<uint32_t>(rng()), Random(0, 255));
        } else {
          WriteText(x, y);
        }
        break;
      }
      default:
        // Outcome 9 moves the layer.
        layer->SetPositionInt(Random(0, 600), Random(0, 500));
        break;
    }
  }

  // A few characters into the layer, with shadow, outline and bold in any combination, monochrome
  // or anti-aliased, the text rectangle possibly reaching past the layer.
  void WriteText(int32_t x, int32_t y) {
    static const uint32_t kFlags[] = {DxTextContext::kShadow | DxTextContext::kOutline,
                                      DxTextContext::kShadow | DxTextContext::kOutline | DxTextContext::kBold,
                                      DxTextContext::kShadow, DxTextContext::kOutline | DxTextContext::kBold,
                                      DxTextContext::kShadow | DxTextContext::kOutlineOnly, 0};
    // Random(0, 7) picks among the eight characters, so the terminating null is never chosen.
    static const char32_t kCharacters[] = U"Agjy_W口永";
    DxTextContext text;
    text.pFont = font.get();
    text.flags = kFlags[Random(0, 5)] | (Random(0, 2) == 0 ? DxTextContext::kAntiAlias : 0);
    // The rectangle is 20 to 120 wide and 16 to 60 high.
    text.rect = {x, y, x + Random(20, 120), y + Random(16, 60)};
    text.text_colour = static_cast<win::COLORREF>(rng() & 0xFFFFFF);
    text.shadow_colour = static_cast<win::COLORREF>(rng() & 0xFFFFFF);
    text.outline_colour = static_cast<win::COLORREF>(rng() & 0xFFFFFF);
    for (int i = Random(1, 6); i > 0; --i) layer->PutChar(&text, kCharacters[Random(0, 7)]);
  }

  // The tree drawn from scratch, from the views' own positions and parameters.
  SurfacePtr FullRedraw() const {
    // The surface is cleared first, so pixels that no sprite covers compare against the presented
    // background.
    SurfacePtr surface = MakeSurface(32, 800, 600);
    surface->FillRect(nullptr, 0, 0);
    for (DxDraw::DxDrawGroup* group : groups) {
      // A hidden group skips all of its children, as the screen's own drawing must.
      if (!group->IsVisible()) continue;
      for (ssView* child = group->GetFirstChild(); child; child = child->GetNextSibling()) {
        auto* sprite = dynamic_cast<DxSprite*>(child);
        if (!sprite->IsVisible() || !sprite->GetSource()) continue;
        DxDraw::SPRITEINFO info;
        sprite->GetSpriteInfo(&info);
        // Screen position is the group's position plus the sprite's, truncated to whole pixels.
        // The anchor is then subtracted, and info.rect picks the part of the source to draw.
        const int32_t x = static_cast<int32_t>(group->GetPosition()[0] + sprite->GetPosition()[0]);
        const int32_t y = static_cast<int32_t>(group->GetPosition()[1] + sprite->GetPosition()[1]);
        surface->Blt(x - info.anchor_x, y - info.anchor_y, sprite->GetSource(), &info.rect, nullptr,
                     &sprite->BltParam());
      }
    }
    return surface;
  }

  ::testing::AssertionResult FramebufferMatchesRedraw() const {
    SurfacePtr expected = FullRedraw();
    const int tolerance = GetParam().faster ? kFasterRounding : 0;
    for (int32_t y = 0; y < 600; ++y) {
      // Framebuffer rows are 800 consecutive pixels, so a whole row of 800 × 4 bytes is compared
      // first. Only a row that differs is checked pixel by pixel against the tolerance.
      if (std::memcmp(expected->GetPixelAddress(0, y), &presenter.Pixels()[static_cast<size_t>(y) * 800], 800 * 4) == 0) {
        continue;
      }
      for (int32_t x = 0; x < 800; ++x) {
        if (!PixelsAgree(presenter.Pixel(x, y), Pixel32(*expected, x, y), tolerance)) {
          // Reports the first pixel outside the tolerance, in hex.
          return ::testing::AssertionFailure() << "first difference at " << x << "," << y << ": presented " << std::hex
                                               << presenter.Pixel(x, y) << ", redrawn " << Pixel32(*expected, x, y);
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  // Seeding from the configuration makes each instantiation replay the same scene and the same
  // changes.
  std::mt19937 rng{GetParam().seed};
  std::vector<SurfacePtr> sources;
  SurfacePtr backdrop;
  std::vector<DxDraw::DxDrawGroup*> groups;
  DxSprite* background = nullptr;
  DxDraw::DxSurfaceSprite32* layer = nullptr;
  // Fonts are given back with Release rather than deleted.
  struct FontReleaser {
    void operator()(DxFont* font) const { font->Release(); }
  };
  std::unique_ptr<DxFont, FontReleaser> font{DxFont::Create(u"ＭＳ 明朝", 16)};
};

TEST_P(SceneInvariant, PresentedFramesEqualAFullRedraw) {
  // Selects the plain or faster kernels for the whole test.
  MmxSwitch kernels(GetParam().faster);
  screen->SetListMode(GetParam().list_mode);
  screen->SetFrameSkip(GetParam().frame_skip);
  BuildScene();
  // A full presentation first means that later frames, which present only their rectangles, build
  // on a complete framebuffer.
  screen->Present(&presenter, 1, nullptr, 1);
  int presented = 0;
  for (int frame = 0; frame < 60; ++frame) {
    const int changes = Random(1, 4);
    for (int i = 0; i < changes; ++i) RandomChange();
    const size_t before = presenter.FrameLog().size();
    Frame();
    // A skipped frame adds nothing to the log, so only frames that were presented are compared.
    if (presenter.FrameLog().size() == before) continue;
    ++presented;
    ASSERT_TRUE(FramebufferMatchesRedraw()) << "frame " << frame;
  }
  // With a skip of k, at least one frame in k + 1 must be presented; with a skip of 3, that is at
  // least 15 of the 60.
  EXPECT_GE(presented, 60 / (GetParam().frame_skip + 1));
}

// Each list mode is paired with several skips, every case has its own seed, and the last three use
// the faster kernels.
INSTANTIATE_TEST_SUITE_P(DirtyModes, SceneInvariant,
                         ::testing::Values(SceneConfig{0, 0, 1, 0}, SceneConfig{1, 0, 2, 0}, SceneConfig{0, 2, 3, 0},
                                           SceneConfig{1, 1, 4, 0}, SceneConfig{1, 3, 5, 0}, SceneConfig{0, 0, 6, 1},
                                           SceneConfig{1, 0, 7, 1}, SceneConfig{1, 2, 8, 1}),
                         [](const ::testing::TestParamInfo<SceneConfig>& info) {
                           // gtest needs distinct names, and the mode, skip and kernel choice
                           // already differ between all eight cases.
                           return "mode" + std::to_string(info.param.list_mode) + "_skip" +
                                  std::to_string(info.param.frame_skip) + (info.param.faster ? "_faster" : "_plain");
                         });

}  // namespace
