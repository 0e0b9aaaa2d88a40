#include "platform/display/presenter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/headless/framebuffer_presenter.h"

namespace {

using Platform::Headless::FramebufferPresenter;

// A 32-bit top-down bitmap whose pixel at (x, y) holds y * 1000 + x.
struct Bitmap {
  Bitmap(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = static_cast<uint32_t>(y * 1000 + x);
    }
  }
  Platform::BitmapDC dc() {
    return {reinterpret_cast<uint8_t*>(pixels.data()), width * 4, width, height, 32};
  }
  int32_t width, height;
  std::vector<uint32_t> pixels;
};

TEST(FramebufferPresenter, LogsBandsOfOneRectangleAsOne) {
  FramebufferPresenter presenter;
  Bitmap bitmap(800, 600);
  presenter.BeginPresent();
  presenter.CopyRect({10, 0, 500, 40}, bitmap.dc());
  presenter.CopyRect({10, 40, 500, 80}, bitmap.dc());   // continues it straight down
  presenter.CopyRect({10, 80, 500, 90}, bitmap.dc());   // and again
  presenter.CopyRect({10, 95, 500, 100}, bitmap.dc());  // a gap above: a rectangle of its own
  presenter.CopyRect({20, 100, 500, 120}, bitmap.dc()); // another left edge
  presenter.EndPresent();
  presenter.BeginPresent();
  presenter.CopyRect({20, 120, 500, 130}, bitmap.dc());  // the next frame starts its own list
  presenter.EndPresent();

  ASSERT_EQ(presenter.FrameLog().size(), 2u);
  EXPECT_EQ(presenter.FrameLog()[0],
            std::vector<win::RECT>({{10, 0, 500, 90}, {10, 95, 500, 100}, {20, 100, 500, 120}}));
  EXPECT_EQ(presenter.FrameLog()[1], std::vector<win::RECT>({{20, 120, 500, 130}}));
  EXPECT_EQ(presenter.Pixel(10, 85), 85010u);
}

TEST(FramebufferPresenter, CopiesRectanglesAndLogsThemPerFrame) {
  FramebufferPresenter presenter;
  Bitmap bitmap(800, 600);
  presenter.BeginPresent();
  EXPECT_TRUE(presenter.CopyRect({10, 20, 12, 22}, bitmap.dc()));
  EXPECT_TRUE(presenter.CopyRect({790, 590, 900, 700}, bitmap.dc()));  // cut to the framebuffer
  presenter.EndPresent();
  presenter.BeginPresent();
  presenter.EndPresent();

  ASSERT_EQ(presenter.FrameLog().size(), 2u);
  EXPECT_EQ(presenter.FrameLog()[0], std::vector<win::RECT>({{10, 20, 12, 22}, {790, 590, 800, 600}}));
  EXPECT_TRUE(presenter.FrameLog()[1].empty());
  EXPECT_EQ(presenter.Pixel(11, 21), 21011u);
  EXPECT_EQ(presenter.Pixel(799, 599), 599799u);
  EXPECT_EQ(presenter.Pixel(12, 21), 0u) << "outside the rectangle";
}

// Rows copied in pieces (whole cache lines streamed, the ends plainly) come out whole: every pixel
// of the rectangle, none beside it, for starts and widths around the line boundaries.
TEST(FramebufferPresenter, RowsOfEveryStartAndWidthArriveWhole) {
  Bitmap bitmap(800, 600);
  const win::RECT cases[] = {{0, 0, 800, 3},   {1, 5, 799, 7},    {3, 9, 19, 10},  {12, 11, 28, 12},
                             {13, 13, 46, 15}, {100, 20, 101, 21}, {5, 30, 9, 31}, {31, 40, 800, 42}};
  for (const win::RECT& rect : cases) {
    FramebufferPresenter presenter;
    ASSERT_TRUE(presenter.CopyRect(rect, bitmap.dc()));
    for (int32_t y = rect.top - 1; y <= rect.bottom; ++y) {
      for (int32_t x = rect.left - 1; x <= rect.right; ++x) {
        if (x < 0 || y < 0 || x >= 800 || y >= 600) continue;
        const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
        ASSERT_EQ(presenter.Pixel(x, y), inside ? static_cast<uint32_t>(y * 1000 + x) : 0u)
            << "(" << x << ", " << y << ") of " << rect.left << ", " << rect.top << ", " << rect.right << ", "
            << rect.bottom;
      }
    }
  }
}

TEST(FramebufferPresenter, BottomUpSourcesAndRefusedFormats) {
  FramebufferPresenter presenter;
  Bitmap bitmap(4, 4);
  // The same pixels seen as a bottom-up bitmap: the top row is the last one stored.
  Platform::BitmapDC upside_down{reinterpret_cast<uint8_t*>(&bitmap.pixels[12]), -16, 4, 4, 32};
  EXPECT_TRUE(presenter.CopyRect({0, 0, 4, 4}, upside_down));
  EXPECT_EQ(presenter.Pixel(1, 0), 3001u);
  Platform::BitmapDC sixteen = bitmap.dc();
  sixteen.bit_count = 16;
  EXPECT_FALSE(presenter.CopyRect({0, 0, 4, 4}, sixteen));
  EXPECT_EQ(presenter.FrameLog().size(), 1u) << "a copy outside a bracket is a frame of its own";
}

TEST(PresentTargets, BoundToWindows) {
  FramebufferPresenter presenter;
  auto* window = reinterpret_cast<win::HWND>(uintptr_t{0x10});
  EXPECT_EQ(Platform::FindPresentTarget(window), nullptr);
  Platform::BindPresentTarget(window, &presenter);
  EXPECT_EQ(Platform::FindPresentTarget(window), &presenter);
  Platform::BindPresentTarget(window, nullptr);
  EXPECT_EQ(Platform::FindPresentTarget(window), nullptr);
}

// A pacer on a clock that only moves when it sleeps or when the test says so.
class PacedFrames {
 public:
  using Clock = Platform::FramePacer::Clock;
  PacedFrames()
      : pacer_([this] { return now_; },
               [this](Clock::duration time) {
                 slept_.push_back(std::chrono::duration_cast<std::chrono::microseconds>(time).count());
                 now_ += time;
               }) {}

  // A frame: the pump's wait, then `work_us` of work, presenting or not.
  void Frame(int64_t work_us, bool presents) {
    pacer_.Wait();
    now_ += std::chrono::microseconds(work_us);
    if (presents) pacer_.Presented();
  }
  const std::vector<int64_t>& Slept() const { return slept_; }

 private:
  Clock::time_point now_ = Clock::time_point() + std::chrono::hours(1);
  std::vector<int64_t> slept_;
  Platform::FramePacer pacer_;
};

TEST(FramePacer, PresentingFramesStartOnePeriodApart) {
  PacedFrames frames;
  frames.Frame(2000, true);  // does not wait; the rhythm starts at its presentation
  frames.Frame(3000, true);  // one period after that
  frames.Frame(1000, true);  // one period after the last frame's start: the 3 ms of work are in it
  frames.Frame(1000, true);
  EXPECT_EQ(frames.Slept(), (std::vector<int64_t>{16667, 16667 - 3000, 16667 - 1000}));
}

TEST(FramePacer, OnlyFramesAfterAPresentationWaitAndLateOnesStartAtOnce) {
  PacedFrames frames;
  frames.Frame(0, false);  // nothing presented yet: no wait
  frames.Frame(1000, true);
  frames.Frame(1000, false);  // waits: the one before presented
  frames.Frame(1000, false);  // no wait: nothing was presented
  frames.Frame(30000, true);
  frames.Frame(1000, true);   // its turn has passed: it starts at once, and a new rhythm with it
  frames.Frame(1000, true);
  EXPECT_EQ(frames.Slept(), (std::vector<int64_t>{16667, 16667 - 1000}));
}

}  // namespace
