/*
 * Builds the message window's display tree: a filled background sprite and a text layer inset by
 * the margins, and for the story window its buttons with their screen hit rectangles. It also
 * measures which lines of a text would run under those buttons.
 */
#include "script/text/message_window.h"

#include <algorithm>

#include "dxdraw/raster/blt.h"
#include "platform/display/screen_size.h"

namespace TextScript {

DxMessWindow::DxMessWindow(int32_t width, int32_t height, int32_t left, int32_t right, int32_t top, int32_t bottom,
                           int32_t anti_alias) {
  background_ = new DxDraw::DxSurfaceSprite32(width, height);
  background_->BltParam().dwFlags = BLTOP_BLEND;
  background_->BltParam().nLevel = 128;
  const win::RECT whole = background_->GetBoundsRect();
  background_->FillRect(&whole, 0, 255);
  AddChild(background_);

  // Computed in 64 bits, so that margins past the window neither overflow nor give a negative size.
  const auto inner = [](int32_t size, int32_t first, int32_t second) {
    // std::clamp needs its low bound not above its high one, so a negative size uses 0 as the
    // upper bound. Example: width 100 with left 60 and right 60 gives -20, clamped to 0.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{size} - first - second, 0, size < 0 ? 0 : size));
  };
  text_ = new DxMessView2(inner(width, left, right), inner(height, top, bottom));
  // The text layer sits at (left, top) inside the window, and its pen starts at the layer's own
  // origin.
  text_->SetPositionInt(left, top);
  text_->SetPen(0, 0);
  AddChild(text_);
  if (anti_alias) text_->SetFlags(text_->GetFlags() | DxTextContext::kAntiAlias);
}

MessageWindow::MessageWindow(int32_t width, int32_t height, int32_t left, int32_t right, int32_t top, int32_t bottom,
                             DxDraw::DxSurface* parts, const DxDraw::SPRITEINFO (&button_records)[kButtonCount])
    : DxMessWindow(width, height, left, right, top, bottom, 0), text_width_clear_(kButtonX - left) {
  constexpr int32_t kWindowY = 400;
  for (int32_t i = 0; i < kButtonCount; ++i) {
    auto* button = new DxDraw::DxSprite(parts, &button_records[i], BLT_TRANSPARENT | BLTOP_BLEND);
    button->BltParam().nLevel = 128;
    button->SetPositionInt(kButtonX, 40 + 24 * i);
    button->AddChangeFlags(DxDraw::CHG_ALL);
    AddChild(button);
    buttons_[static_cast<size_t>(i)] = button;
    // Rectangles are in screen coordinates. The window's y of 400 is added, but x is kButtonX as
    // it stands, so they match the screen only while the window is at x 0. Example: button 2 has
    // its sprite at (752, 88) and its rect spans y 488 to 512.
    button_rects_[static_cast<size_t>(i)] = {kButtonX, kWindowY + 40 + 24 * i, Platform::kScreenWidth,
                                             kWindowY + 64 + 24 * i};
  }
}

std::vector<LineUnderButtons> MessageWindow::LinesUnderButtons(std::u16string_view text) {
  std::vector<LineUnderButtons> lines;
  DxMessView2* layer = GetTextLayer();
  uint32_t index = 0;
  // Using <= also measures the empty line after a final LF and the single line of an empty text.
  // When find gives npos, end is the size and start moves past it, which ends the loop. Example:
  // "ab\n" measures "ab" (0) and "" (1).
  for (size_t start = 0; start <= text.size(); ++index) {
    const size_t end = std::min(text.find(u'\n', start), text.size());
    const int32_t width = layer->MeasureText(text.substr(start, end - start));
    // Only a line strictly wider than the clear width is reported; one exactly as wide stays off
    // the list.
    if (width > text_width_clear_) lines.push_back({index, width});
    start = end + 1;
  }
  return lines;
}

}  // namespace TextScript
