// The scene of a story run: a scene group of 24 layer groups under the screen surface (layer 0 the
// picture, layer 23 the message window, the choices and the ending overlay), a top group after it,
// the picture sprite over its own 800 x 600 surface, the compose surface on which pictures are put
// together before they are shown, and the message window. It exists from the build to the tear-down
// of one story run. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "dxdraw/surface/sprite.h"

struct GameOptions;
namespace TextScript {
class MessageWindow;
}

constexpr int32_t kSceneLayerCount = 24;
constexpr int32_t kPictureLayer = 0;
constexpr int32_t kTopLayer = 23;

// The message window's base character interval in milliseconds (at message speed 100).
constexpr uint32_t kBaseGlyphInterval = 10;

struct Scene {
  DxDraw::DxDrawGroup* group = nullptr;
  std::array<DxDraw::DxDrawGroup*, kSceneLayerCount> layers{};
  DxDraw::DxDrawGroup* top = nullptr;
  DxDraw::DxSurface32* picture_surface = nullptr;  // the picture sprite's source
  DxDraw::DxSprite* picture = nullptr;
  DxDraw::DxSurface32* compose = nullptr;
  TextScript::MessageWindow* message_window = nullptr;
  friend bool operator==(const Scene&, const Scene&) = default;
};
extern Scene g_Scene;

inline bool SceneExists() { return g_Scene.group != nullptr; }

// Makes the scene under the screen surface of the frame targets: black picture and compose surface
// (the picture state a plain colour), the message window hidden at (0, 400) with the FontName option
// at size 32 and the BaseColor option's background, its save button hidden while the replay flag is
// set. Any scene left from before is torn down first.
void BuildScene();
// Deletes the message window, the surfaces and the groups with whatever they still hold. Runs no
// frame and stops no sound. Nothing without a scene.
void TearDownScene();

// Copies the compose surface into the picture sprite's surface and shows it with a plain copy,
// flagged for repainting. Runs no frame; nothing without a scene.
void ShowComposeSurface();
// Fills the compose surface with an opaque plain colour (0xRRGGBB) and shows it in the picture sprite
// at once; sets the picture state's plain-colour bit. Runs no frame.
void ShowPlainColour(uint32_t rgb);

// A sprite that lives for a scope: it is destroyed on every way out of it (a thrown request or the
// quit request included), so that no fade, flash or cursor is left on the screen.
class ScopedSprite {
 public:
  ScopedSprite() = default;
  // Takes over the sprite (already in the tree, or not).
  explicit ScopedSprite(DxDraw::DxSprite* sprite) : sprite_(sprite) {}
  ~ScopedSprite() { Reset(); }
  ScopedSprite(const ScopedSprite&) = delete;
  ScopedSprite& operator=(const ScopedSprite&) = delete;
  ScopedSprite(ScopedSprite&& other) noexcept : sprite_(other.sprite_) { other.sprite_ = nullptr; }
  ScopedSprite& operator=(ScopedSprite&& other) noexcept {
    if (this != &other) {
      Reset();
      sprite_ = other.sprite_;
      other.sprite_ = nullptr;
    }
    return *this;
  }

  DxDraw::DxSprite* Get() const { return sprite_; }
  DxDraw::DxSprite* operator->() const { return sprite_; }
  // Destroys the sprite now.
  void Reset();

 private:
  DxDraw::DxSprite* sprite_ = nullptr;
};

// Has the sprite blended at the level (0 invisible to 255 opaque) and repainted.
void SetSpriteBlend(DxDraw::DxSprite* sprite, int32_t level);

// A new sprite over its own 800 x 600 32-bit surface filled opaque with the colour (0xRRGGBB), at
// (0, 0); the sprite owns the surface. Not yet in the tree.
DxDraw::DxSprite* MakeFullScreenSprite(uint32_t rgb);

// Repaints the scene's message window background (when there is one) from the BaseColor option: the
// window part of the "SYSTEM" picture tinted with its red, green and blue over opaque black, blended
// over the scene at its fourth byte's level.
void ApplyMessageWindowColor(const GameOptions& options);
