// The message window: a display group holding a half-transparent background and a text layer, and the
// game's MessageWindow, which adds five small buttons along its right edge. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dxdraw/view/display_view.h"
#include "dxdraw/surface/sprite.h"
#include "script/text/message_view.h"

namespace TextScript {

class DxMessWindow : public DxDraw::DxDrawGroup {
 public:
  // How the window opens and closes.
  enum EffectKind : int32_t { kEffectNone = 0, kEffectFade = 1, kEffectWipeHorizontal = 2, kEffectWipeVertical = 3 };

  // A window of the size whose background, blended at level 128 over opaque black, darkens what lies
  // behind it by half, with a text layer inside the margins at (left, top), anti-aliased on request.
  // Margins wider than the window leave an empty text layer.
  DxMessWindow(int32_t width, int32_t height, int32_t left, int32_t right, int32_t top, int32_t bottom,
               int32_t anti_alias);

  DxDraw::DxSurfaceSprite32* GetBackground() const { return background_; }
  DxMessView2* GetTextLayer() const { return text_; }
  int32_t GetEffectKind() const { return effect_kind_; }
  void SetEffectKind(int32_t kind) { effect_kind_ = kind; }
  // Four words for the game's own use: 0, 1, 0, 0 after construction.
  std::array<uint32_t, 4>& GameWords() { return game_words_; }

 protected:
  ~DxMessWindow() override = default;

 private:
  DxDraw::DxSurfaceSprite32* background_ = nullptr;
  DxMessView2* text_ = nullptr;
  int32_t effect_kind_ = kEffectNone;
  std::array<uint32_t, 4> game_words_{0, 1, 0, 0};
};

// A text line that reaches under the message window's buttons: its index among the lines of the
// text (from 0) and its width in pixels.
struct LineUnderButtons {
  uint32_t line;
  int32_t width;
  friend bool operator==(const LineUnderButtons&, const LineUnderButtons&) = default;
};

// The story's message window, placed at y = 400 on the 800 x 600 screen, with five buttons.
class MessageWindow : public DxMessWindow {
 public:
  static constexpr int32_t kButtonCount = 5;
  // Where the buttons stand, from the window's left edge.
  static constexpr int32_t kButtonX = 752;

  // The buttons show the five records of `button_records` over the window-part picture `parts` (the
  // game's "SYSTEM" picture and its sprite table), at (752, 40 + 24 i) inside the window.
  MessageWindow(int32_t width, int32_t height, int32_t left, int32_t right, int32_t top, int32_t bottom,
                DxDraw::DxSurface* parts, const DxDraw::SPRITEINFO (&button_records)[kButtonCount]);

  DxDraw::DxSprite* GetButton(int32_t index) const { return buttons_[static_cast<size_t>(index)]; }
  // The button's screen rectangle, for the game's hover and click tests.
  const win::RECT& GetButtonRect(int32_t index) const { return button_rects_[static_cast<size_t>(index)]; }

  // How wide a line of text may be and stay clear of the buttons: from the text layer's left edge
  // to the buttons' (744 with the story's margin of 8).
  int32_t TextWidthClearOfButtons() const { return text_width_clear_; }
  // The lines of the text (separated by LF) that are wider than that, measured in the text layer's
  // font and flags, in order.
  std::vector<LineUnderButtons> LinesUnderButtons(std::u16string_view text);

 protected:
  ~MessageWindow() override = default;

 private:
  std::array<DxDraw::DxSprite*, kButtonCount> buttons_{};
  std::array<win::RECT, kButtonCount> button_rects_{};
  int32_t text_width_clear_ = 0;
};

}  // namespace TextScript
