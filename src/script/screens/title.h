// The screens outside the story: the brand picture shown once at start, the title screen with its six
// buttons, and its two sub-menus (config and extras). Each builds its sprites under the screen
// surface, runs its own frames and removes what it built on every way out. The buttons are cut from
// the picture "title/title" (its top 800 x 600 is the title background) and stand in a column from
// the title menu origin of "config.xml". Main thread only.
#pragma once

#include <cstdint>

namespace DxDraw {
class DxSprite;
class DxSurface;
}  // namespace DxDraw

// The title's results.
constexpr int32_t kTitleAgain = -1;   // show the title again
constexpr int32_t kTitleQuit = 0;     // end the program
constexpr int32_t kTitleNewGame = 1;  // a new game; g_bPrologueSkip says whether after the prologue
// n >= 2: load the slot with list index n - 2.

// The brand picture "brand" fades in, waits up to 5000 ms for an advance press and fades out; a left
// press ends a fade at once.
void ShowBrandLogo();

// The title screen; its result as above. A menu request that arrives while it is up ends it: back to
// the title and step back give kTitleAgain, a load g_nLoadSlot + 2. A request that arrives while it
// fades out is dropped; the quit request passes.
int32_t ShowTitle();

// The config sub-menu over the title picture: system settings, sound settings, the protagonist's
// name and back.
void ShowConfigMenu(DxDraw::DxSurface* title_picture);
// The extras sub-menu: the CG album, the scene replay and back. The title background is hidden while
// the album or the replay is up, and the title music plays again after them. Returns -1.
int32_t ShowExtrasMenu(DxDraw::DxSurface* title_picture, DxDraw::DxSprite* background);

// Fills the hooks of the game run and of the shell with these screens and the message boxes.
void InstallTitleScreens();
