// Screen effects of the story's scene: composed pictures faded in over the picture sprite, and fades to
// black and to white. Each fade step is one frame; the fades follow the frame count, not the clock.
// Main thread only.
#pragma once

#include <cstdint>

// Blend levels of the fades.
constexpr int32_t kFadeStepFromPicture = 16;  // 0, 16, ..., 240, then 255: 17 frames
constexpr int32_t kFadeStepFromColour = 2;    // 0, 2, ..., 254, then 255: 129 frames

// Shows a picture composed on the compose surface, when one is pending (picture state bit 1); else
// runs no frame. With the DisplaySpeed option 1 or in skip mode the picture is shown in one frame;
// otherwise a fade sprite over the compose surface fades it in above the picture sprite (by 2 levels a
// frame from a plain colour, by 16 from a picture), then it is copied into the picture sprite and one
// frame runs. The picture state becomes 0. A request thrown during the fade still leaves the picture
// shown and no fade sprite; the picture state then keeps its bits and the request passes on.
void ShowComposedPicture();

// Fades the picture sprite out over the black below it (levels 255, 253, ..., 1, 0, one frame each),
// then shows opaque black in one more frame. Sets the plain-colour bit first.
void FadeToBlack();
// Fades opaque white in over the picture (levels 0, 2, ..., 254, 255, one frame each), then shows it
// in the picture sprite in one more frame. Sets the plain-colour bit first.
void FadeToWhite();
