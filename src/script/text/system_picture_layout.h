// Where the parts of the window-part picture "SYSTEM" lie: the message window background, the choice
// frames, the backlog's scroll frame and thumb, the page cursor, the message window's five menu button
// looks and the frames of the animated wait icon. The picture is drawn from these numbers and the game
// cuts its sprites with them, so the two always agree. Header only, no dependencies.
#pragma once

#include <array>
#include <cstdint>

namespace TextScript::SystemPicture {

// A part of the picture: its source rectangle (x, y, width, height) and the anchor that a sprite showing
// it uses (the point of the part that lands on the sprite's position).
struct Part {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t anchor_x = 0;
  int32_t anchor_y = 0;

  constexpr int32_t Left() const { return x; }
  constexpr int32_t Top() const { return y; }
  constexpr int32_t Right() const { return x + width; }
  constexpr int32_t Bottom() const { return y + height; }
};

// The whole picture.
inline constexpr int32_t kWidth = 800;
inline constexpr int32_t kHeight = 808;

// The message window background (800 x 200), tinted with the window colour by a colour-mask blit: white
// where the colour shows, its alpha shaping the window.
inline constexpr Part kWindowBackground{0, 40, 800, 200};

// The choice frames (also the yes/no and timed message boxes): cut from the top of this area at any
// height. Each row is a frame of kChoiceRowHeight pixels followed by a gap, so that a cut after n rows
// (n * kChoiceRowPitch - 2) or after a row and its gap both look whole. Ten rows fit.
inline constexpr int32_t kChoiceRowHeight = 40;
inline constexpr int32_t kChoiceRowPitch = 42;
inline constexpr int32_t kChoiceRowCount = 10;
inline constexpr Part kChoiceFrames{72, 240, 584, kChoiceRowHeight + (kChoiceRowCount - 1) * kChoiceRowPitch};

// The backlog's scroll frame and its thumb.
inline constexpr Part kBacklogScrollFrame{0, 240, 32, 568};
inline constexpr Part kBacklogScrollThumb{32, 240, 24, 32};

// The page cursor that blinks at the end of a page.
inline constexpr Part kPageCursor{752, 408, 24, 24};

// The message window's menu buttons, in the window's order. The game lights a button by blending it
// fully and dims it at half level, so each button has one look.
namespace MenuButton {
enum Index : int32_t { kBacklog = 0, kSkip = 1, kAuto = 2, kSave = 3, kLoad = 4 };
inline constexpr int32_t kCount = 5;
inline constexpr int32_t kWidth = 48;
inline constexpr int32_t kHeight = 24;
// Button i at (48 i, 0) in the band above the window background.
inline constexpr std::array<Part, kCount> kLooks{{
    {0 * kWidth, 0, kWidth, kHeight},
    {1 * kWidth, 0, kWidth, kHeight},
    {2 * kWidth, 0, kWidth, kHeight},
    {3 * kWidth, 0, kWidth, kHeight},
    {4 * kWidth, 0, kWidth, kHeight},
}};
}  // namespace MenuButton

// The wait icon's animation: per effect index, four frames. The icon is placed at the text layer's
// bottom-right corner; the anchor at the frame's own bottom-right corner puts it just inside.
namespace WaitIcon {
inline constexpr int32_t kEffectCount = 1;
inline constexpr int32_t kFrameCount = 4;
inline constexpr int32_t kSize = 24;
inline constexpr int32_t kLeft = 256;  // the frames follow one another in the top band from here
inline constexpr std::array<std::array<Part, kFrameCount>, kEffectCount> kFrames{{{{
    {kLeft + 0 * kSize, 0, kSize, kSize, kSize, kSize},
    {kLeft + 1 * kSize, 0, kSize, kSize, kSize, kSize},
    {kLeft + 2 * kSize, 0, kSize, kSize, kSize, kSize},
    {kLeft + 3 * kSize, 0, kSize, kSize, kSize, kSize},
}}}};
}  // namespace WaitIcon

}  // namespace TextScript::SystemPicture
