// The scene of a story run: a scene group of 24 layer groups under the screen surface (layer 0 the
// picture, layer 23 the message window, the choices and the ending overlay), a top group after it,
// the picture sprite over its own 800 x 600 surface, the compose surface on which pictures are put
// together before they are shown, and the message window. It exists from the build to the tear-down
// of one story run. Main thread only.
#pragma once

#include <array>
#include <cstdint>

namespace DxDraw {
class DxDrawGroup;
class DxSprite;
class DxSurface32;
}  // namespace DxDraw
namespace TextScript {
class MessageWindow;
}

constexpr int32_t kSceneWidth = 800;
constexpr int32_t kSceneHeight = 600;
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
};
extern Scene g_Scene;

inline bool SceneExists() { return g_Scene.group != nullptr; }

// Makes the scene under the screen surface of the frame targets: black picture and compose surface
// (the picture state a plain colour), the message window hidden at (0, 400) with the FontName option
// at size 32 and the BaseColor option's background. Any scene left from before is torn down first.
void BuildScene();
// Deletes the message window, the surfaces and the groups with whatever they still hold. Runs no
// frame and stops no sound. Nothing without a scene.
void TearDownScene();

// Fills the compose surface with an opaque plain colour (0xRRGGBB) and shows it in the picture sprite
// at once; sets the picture state's plain-colour bit. Runs no frame.
void ShowPlainColour(uint32_t rgb);
