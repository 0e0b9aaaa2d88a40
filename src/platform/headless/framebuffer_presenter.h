// The headless run's presentation target: a framebuffer of the screen's size and a log of the
// rectangles presented in each frame, for shots and tests.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display/presenter.h"
#include "platform/display/screen_size.h"

namespace Platform::Headless {

class FramebufferPresenter : public PresentTarget {
 public:
  FramebufferPresenter();

  void BeginPresent() override;
  void EndPresent() override;
  bool CopyRect(const win::RECT& rect, const BitmapDC& source) override;

  // Pixels in rows from the top, kScreenWidth per row, as the back surface stores them.
  const std::vector<uint32_t>& Pixels() const { return pixels_; }
  uint32_t Pixel(int32_t x, int32_t y) const { return pixels_[static_cast<size_t>(y * kScreenWidth + x)]; }
  // One entry per presentation, listing the rectangles copied in it (after cutting to the target); a
  // rectangle that continues the one before it straight down is logged as part of it.
  const std::vector<std::vector<win::RECT>>& FrameLog() const { return frames_; }
  void ClearLog() { frames_.clear(); }

 private:
  std::vector<uint32_t> pixels_;
  std::vector<std::vector<win::RECT>> frames_;
  bool in_frame_ = false;
};

}  // namespace Platform::Headless
