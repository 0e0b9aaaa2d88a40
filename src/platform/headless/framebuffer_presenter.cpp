#include "platform/headless/framebuffer_presenter.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace Platform::Headless {
namespace {

// Copies a row of `count` pixels into the framebuffer. The whole cache lines of the framebuffer row
// are written with streaming stores: nothing reads the framebuffer while a frame is drawn, so its
// rows need not pass through the caches, which keep the back buffer and the pictures instead. The
// parts of lines at the two ends are copied plainly (a streamed part of a line is slow).
void CopyRowStreaming(uint32_t* out, const uint8_t* in, size_t count) {
  constexpr size_t kLinePixels = 16;  // 64 bytes
  size_t x = 0;
  for (; x < count && reinterpret_cast<uintptr_t>(out + x) % 64 != 0; ++x) std::memcpy(out + x, in + x * 4, 4);
  for (; x + kLinePixels <= count; x += kLinePixels) {
    for (size_t part = 0; part < kLinePixels; part += 4) {
      const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + (x + part) * 4));
      _mm_stream_si128(reinterpret_cast<__m128i*>(out + x + part), pixels);
    }
  }
  if (x < count) std::memcpy(out + x, in + x * 4, (count - x) * 4);
}

// Adds rect to a frame's list; a rectangle that continues the last one straight down (as the bands of
// one presented rectangle do) joins it.
void LogRect(std::vector<win::RECT>& frame, const win::RECT& rect) {
  if (!frame.empty()) {
    win::RECT& last = frame.back();
    if (last.left == rect.left && last.right == rect.right && last.bottom == rect.top) {
      last.bottom = rect.bottom;
      return;
    }
  }
  frame.push_back(rect);
}

}  // namespace

FramebufferPresenter::FramebufferPresenter() : pixels_(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0) {}

void FramebufferPresenter::BeginPresent() {
  frames_.emplace_back();
  in_frame_ = true;
}

void FramebufferPresenter::EndPresent() { in_frame_ = false; }

bool FramebufferPresenter::CopyRect(const win::RECT& rect, const BitmapDC& source) {
  if (source.bit_count != 32) return false;
  // Cut to the target and to the source bitmap alike.
  const int32_t left = std::max({rect.left, 0});
  const int32_t top = std::max({rect.top, 0});
  const int32_t right = std::min({rect.right, kScreenWidth, source.width});
  const int32_t bottom = std::min({rect.bottom, kScreenHeight, source.height});
  if (left >= right || top >= bottom) return true;
  if (!in_frame_) frames_.emplace_back();  // a copy outside a bracket is a frame of its own
  LogRect(frames_.back(), {left, top, right, bottom});
  const auto count = static_cast<size_t>(right - left);
  for (int32_t y = top; y < bottom; ++y) {
    const uint8_t* row = source.top_row + static_cast<ptrdiff_t>(y) * source.pitch + left * 4;
    CopyRowStreaming(&pixels_[static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(left)], row, count);
  }
  _mm_sfence();  // the streamed rows are in place before anyone reads the framebuffer
  return true;
}

}  // namespace Platform::Headless
