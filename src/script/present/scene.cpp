/*
 * Builds and tears down the one global scene. BuildScene first tears down any earlier scene, then
 * hangs a scene group with its layer groups and a top group under the frame's screen surface. It
 * then makes the black picture surface with its sprite in the picture layer, the black compose
 * surface, and last the message window in the top layer. ShowComposeSurface and ShowPlainColour
 * copy the compose surface into the picture sprite's surface, and they do nothing while
 * SceneExists, which looks only at the scene group, is false. TearDownScene releases and destroys
 * in an order that detaches the picture surface before releasing it, then resets g_Scene to its
 * empty value.
 */
#include "script/present/scene.h"

#include "dxdraw/raster/blt.h"
#include "dxdraw/surface/screen_surface.h"
#include "dxdraw/surface/sprite.h"
#include "dxdraw/text/glyph.h"
#include "lib/counted_ptr.h"
#include "lib/error.h"
#include "platform/display/screen_size.h"
#include "script/base/frame.h"
#include "script/base/game_data.h"
#include "script/base/options.h"
#include "script/base/story_state.h"
#include "script/text/message_window.h"
#include "script/text/system_picture_layout.h"
#include "script/text/system_picture_sprite.h"

// All pointers are null between a tear-down and the next build; the scene group alone decides
// whether a scene exists.
Scene g_Scene;

namespace {

constexpr int32_t kWindowWidth = Platform::kScreenWidth;
constexpr int32_t kWindowHeight = 200;
// With the 600-line screen this puts the window's top at 400, so its bottom lies on the screen's
// bottom edge.
constexpr int32_t kWindowY = Platform::kScreenHeight - kWindowHeight;
// Margins of the text layer inside the message window.
constexpr int32_t kTextLeft = 8;
constexpr int32_t kTextRight = 24;
constexpr int32_t kTextTop = 44;
constexpr int32_t kTextBottom = 16;
constexpr int32_t kFontSize = 32;
constexpr int32_t kFontMargin = 3;

// A new 800 x 600 surface filled with an opaque colour, with one reference.
DxDraw::DxSurface32* MakeFilledSurface(uint32_t rgb) {
  counted_ptr<DxDraw::DxSurface32> surface(new DxDraw::DxSurface32);
  if (!surface->Create(Platform::kScreenWidth, Platform::kScreenHeight)) {
    // The surface's reference is dropped before the error is raised, so a failed Create leaves no
    // surface behind.
    surface.reset();
    TOVI_RAISE(u"cannot make a surface of %d x %d", Platform::kScreenWidth, Platform::kScreenHeight);
  }
  surface->FillRect(nullptr, rgb, 255);
  // release hands the one reference to the caller without dropping it.
  return surface.release();
}

TextScript::MessageWindow* MakeMessageWindow() {
  namespace Layout = TextScript::SystemPicture;
  DxDraw::SPRITEINFO buttons[TextScript::MessageWindow::kButtonCount];
  // Button i takes the look at index i of the menu button layout, so both run in the same order.
  for (size_t i = 0; i < std::size(buttons); ++i) {
    buttons[i] = TextScript::SystemPictureSprite(Layout::MenuButton::kLooks[i]);
  }
  auto* window = new TextScript::MessageWindow(kWindowWidth, kWindowHeight, kTextLeft, kTextRight, kTextTop,
                                               kTextBottom, g_GameData.system_picture, buttons);
  window->SetPositionInt(0, kWindowY);
  TextScript::DxMessView2* text = window->GetTextLayer();
  text->SetFont(kFontSize, kFontMargin, g_Options.szFontName);
  text->SetFlags(text->GetFlags() | DxTextContext::kProportional);
  window->Hide();
  // Nothing is saved in a replay: its save button stays hidden from the window's first opening on.
  if (g_bReplay) window->GetButton(Layout::MenuButton::kSave)->Hide();
  // The first game word starts at the base character interval (10 ms at message speed 100), the
  // second at 0.
  window->GameWords()[0] = kBaseGlyphInterval;
  window->GameWords()[1] = 0;
  return window;
}

}  // namespace

void BuildScene() {
  // Tearing down first means a second build never leaves two scene groups under the screen.
  TearDownScene();
  DxDraw::DxScreenSurface* screen = GetFrameTargets().screen;
  g_Scene.group = new DxDraw::DxDrawGroup;
  // Without a screen surface the groups are still made, but they hang under nothing.
  if (screen) screen->AddChild(g_Scene.group);
  // Layer groups join the scene group in index order, picture layer first and top layer last.
  for (DxDraw::DxDrawGroup*& layer : g_Scene.layers) {
    layer = new DxDraw::DxDrawGroup;
    g_Scene.group->AddChild(layer);
  }
  g_Scene.top = new DxDraw::DxDrawGroup;
  if (screen) screen->AddChild(g_Scene.top);

  // Only the surfaces and picture sprite are covered: if either surface cannot be made, the groups
  // built so far go too and the error passes on.
  try {
    g_Scene.picture_surface = MakeFilledSurface(0x000000);
    g_Scene.picture = new DxDraw::DxSprite(g_Scene.picture_surface, nullptr, 0);
    g_Scene.layers[kPictureLayer]->AddChild(g_Scene.picture);
    g_Scene.compose = MakeFilledSurface(0x000000);
  } catch (...) {
    TearDownScene();  // no half-built scene is left
    throw;
  }
  // Only the plain-colour bit is set, so the first composed picture fades in at the colour step.
  g_dwPictureState = kPicturePlainColour;

  g_Scene.message_window = MakeMessageWindow();
  g_Scene.layers[kTopLayer]->AddChild(g_Scene.message_window);
  // The window must exist first, as ApplyMessageWindowColor does nothing without one.
  ApplyMessageWindowColor(g_Options);
}

void TearDownScene() {
  if (g_Scene.message_window) g_Scene.message_window->Destroy();
  if (g_Scene.compose) g_Scene.compose->Release();
  // The picture sprite's source is cleared before its surface is released, so the sprite never
  // points at a released surface while it is destroyed.
  if (g_Scene.picture) g_Scene.picture->SetSource(nullptr);
  if (g_Scene.picture_surface) g_Scene.picture_surface->Release();
  if (g_Scene.picture) g_Scene.picture->Destroy();
  if (g_Scene.top) g_Scene.top->Destroy();
  if (g_Scene.group) g_Scene.group->Destroy();  // with the layer groups and what they still hold
  // The default Scene makes SceneExists false and makes the next tear-down a no-op.
  g_Scene = Scene{};
}

void ShowComposeSurface() {
  if (!SceneExists()) return;
  // The whole compose surface is copied; it keeps its contents, so later layers can still be drawn
  // onto it.
  g_Scene.picture_surface->Blt(0, 0, g_Scene.compose, nullptr, nullptr, nullptr);
  // Default blit parameters drop any blend left by FadeToBlack, so the picture shows opaque again.
  g_Scene.picture->BltParam() = BLTPARAM{};
  g_Scene.picture->Show();
  g_Scene.picture->AddChangeFlags(DxDraw::CHG_ALL);
}

void ShowPlainColour(uint32_t rgb) {
  if (!SceneExists()) return;
  g_Scene.compose->FillRect(nullptr, rgb, 255);
  ShowComposeSurface();
  // The bit is added, so other bits such as the pending one stay set.
  g_dwPictureState |= kPicturePlainColour;
}

void ScopedSprite::Reset() {
  if (sprite_) sprite_->Destroy();
  // Nulling after the destroy makes a second Reset, or the destructor after a Reset, do nothing.
  sprite_ = nullptr;
}

void SetSpriteBlend(DxDraw::DxSprite* sprite, int32_t level) {
  sprite->BltParam().dwFlags = BLTOP_BLEND;
  sprite->BltParam().nLevel = static_cast<int16_t>(level);  // levels run from 0 to 255
  sprite->AddChangeFlags(DxDraw::CHG_ALL);
}

DxDraw::DxSprite* MakeFullScreenSprite(uint32_t rgb) {
  // MakeFilledSurface may throw, in which case no sprite is made.
  auto* sprite = new DxDraw::DxSprite(MakeFilledSurface(rgb), nullptr, 0);
  sprite->SetOwnsSource(1);  // takes over the one reference
  return sprite;
}

void ApplyMessageWindowColor(const GameOptions& options) {
  if (g_Scene.message_window == nullptr) return;
  DxDraw::DxSurfaceSprite32* background = g_Scene.message_window->GetBackground();
  // Black first, so without a system picture the window background is plain black.
  background->FillRect(nullptr, 0x000000, 255);
  if (DxDraw::DxSurface* parts = g_GameData.system_picture) {
    namespace Layout = TextScript::SystemPicture;
    const win::RECT source{Layout::kWindowBackground.Left(), Layout::kWindowBackground.Top(),
                           Layout::kWindowBackground.Right(), Layout::kWindowBackground.Bottom()};
    BLTPARAM tint;
    tint.dwFlags = BLT_COLORKEY;
    // The colour packs as 0xFFRRGGBB: BaseColor red 0x20, green 0x40, blue 0x80 gives 0xFF204080.
    tint.dwColor = 0xFF000000u | (uint32_t{options.BaseColor[0]} << 16) | (uint32_t{options.BaseColor[1]} << 8) |
                   options.BaseColor[2];
    background->Blt(0, 0, parts, &source, nullptr, &tint);
  }
  background->BltParam().dwFlags = BLT_TRANSPARENT | BLTOP_BLEND;
  // The fourth BaseColor byte is the blend level: 0 leaves the background invisible, 255 opaque.
  background->BltParam().nLevel = options.BaseColor[3];
  background->AddChangeFlags(DxDraw::CHG_ALL);
}
