// The game's world for the benchmarks, headless and on the demo data, set up as the program's start-up
// sets it: a main window, the display, the input devices, the ACT levels with a virtual clock that moves
// on 17 ms a frame, a root group holding the 800 x 600 screen surface that presents into a framebuffer,
// the demo's script archive, configuration and window-part picture, the text reveal installed and
// "save.dat" in a temporary folder. Every frame presents (no frame skipping). One world at a time; main thread only.
#pragma once

#include <filesystem>

#include "dxdraw/window/display.h"
#include "platform/headless/framebuffer_presenter.h"

class DrawGroup;
namespace DxDraw {
class DxScreenSurface32;
}

namespace GameBench {

class GameWorld {
 public:
  GameWorld();
  ~GameWorld();
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;

  // False when the demo data or a part of the world could not be made; the reason is in Failure().
  bool Ready() const { return failure_ == nullptr; }
  const char* Failure() const { return failure_; }

  // True when a message box has been shown since the world was made (a missing picture, an error).
  static bool BoxShown();

  DxDraw::DxScreenSurface32* Screen() const { return screen_; }
  const std::filesystem::path& SaveFolder() const { return save_folder_; }
  // Forgets the framebuffer's record of presented rectangles (it grows with every frame).
  void ClearPresentLog() { presenter_.ClearLog(); }

 private:
  const char* failure_ = nullptr;
  win::HWND window_ = nullptr;
  DxDisplay display_;
  DrawGroup* root_ = nullptr;
  DxDraw::DxScreenSurface32* screen_ = nullptr;
  Platform::Headless::FramebufferPresenter presenter_;
  std::filesystem::path save_folder_;
  uint32_t saved_skip_frame_ = 0;
};

// The demo's page with two figures (the story's "ROUTE_AB2"), built as its nodes build it: the
// scene, background BGA0000 (GRP), the right-hand figure B000101 (CHR) and the left-hand figure
// A000101 (CHL) composed and shown, with their media records; the music record BGM03; page 7 and a
// page snapshot of the story's variables. With `window_text`, the message window is shown holding a
// full page of text (four lines of 23 full-width characters).
void BuildTwoFigurePage(bool window_text);
// The page of a background alone (BGD0000, the station, which has a save thumbnail picture), otherwise as above.
void BuildBackgroundPage();
// Tears the scene down.
void TearDownPage();

}  // namespace GameBench
