/*
 * Checks the bitmap memory calls: allocated bits come back zeroed, a zero size yields null, and an
 * injected failure makes exactly the given number of following allocations fail. A bitmap device
 * context keeps the top row, pitch and height it is given, and refuses null bits or an injected
 * failure.
 */
#include "platform/window/bitmap.h"

#include <gtest/gtest.h>

#include "platform/system/injected_failure.h"

namespace {

TEST(BitmapMemory, ZeroedBitsAndInjectedFailures) {
  auto* bits = static_cast<uint8_t*>(Platform::AllocateBitmapBits(64));
  ASSERT_NE(bits, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(bits[i], 0) << i;
  Platform::FreeBitmapBits(bits);
  EXPECT_EQ(Platform::AllocateBitmapBits(0), nullptr);

  Platform::FailNext(Platform::FailurePoint::BitmapAllocation, win::E_FAIL, 2);
  EXPECT_EQ(Platform::AllocateBitmapBits(16), nullptr);
  EXPECT_EQ(Platform::AllocateBitmapBits(16), nullptr);
  bits = static_cast<uint8_t*>(Platform::AllocateBitmapBits(16));
  EXPECT_NE(bits, nullptr) << "only the given number of calls fail";
  Platform::FreeBitmapBits(bits);
}

TEST(BitmapMemory, DeviceContextsDescribeTheBitmap) {
  uint8_t pixels[32] = {};
  // A bottom-up layout: two rows of 16 bytes (4 pixels at 32 bits), the top row at byte 16 and a
  // pitch of -16 stepping back to byte 0.
  Platform::BitmapDC* dc = Platform::CreateBitmapDC(pixels + 16, -16, 4, 2, 32);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->top_row, pixels + 16);
  EXPECT_EQ(dc->pitch, -16);
  EXPECT_EQ(dc->height, 2);
  Platform::DeleteBitmapDC(dc);
  EXPECT_EQ(Platform::CreateBitmapDC(nullptr, 16, 4, 2, 32), nullptr);
  Platform::FailNext(Platform::FailurePoint::BitmapDC);
  EXPECT_EQ(Platform::CreateBitmapDC(pixels, 16, 4, 2, 32), nullptr);
}

}  // namespace
