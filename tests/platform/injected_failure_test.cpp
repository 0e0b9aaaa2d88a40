/*
 * Checks injected failures. FailNext queues an HRESULT for a failure point a given number of
 * times, and TakeInjectedFailure uses up one queued result per call, returning S_OK once none is
 * left. FailsHere checks a point, and ClearInjectedFailures forgets every point. Bitmap allocation
 * takes from the same queue from any thread.
 */
#include "platform/system/injected_failure.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/window/bitmap.h"

namespace {

using Platform::FailurePoint;
using Platform::TakeInjectedFailure;

TEST(InjectedFailureTest, EachFailureIsUsedOnceInTheOrderInjected) {
  constexpr win::HRESULT kFirst = static_cast<win::HRESULT>(0x88760091u);
  constexpr win::HRESULT kSecond = static_cast<win::HRESULT>(0x8876017Cu);
  // kFirst twice, then kSecond queued behind it for the same point.
  Platform::FailNext(FailurePoint::DisplaySetDisplayMode, kFirst, 2);
  Platform::FailNext(FailurePoint::DisplaySetDisplayMode, kSecond);
  EXPECT_EQ(TakeInjectedFailure(FailurePoint::DisplayCreateDevice), win::S_OK) << "another point keeps working";
  EXPECT_EQ(TakeInjectedFailure(FailurePoint::DisplaySetDisplayMode), kFirst);
  EXPECT_EQ(TakeInjectedFailure(FailurePoint::DisplaySetDisplayMode), kFirst);
  EXPECT_EQ(TakeInjectedFailure(FailurePoint::DisplaySetDisplayMode), kSecond);
  EXPECT_EQ(TakeInjectedFailure(FailurePoint::DisplaySetDisplayMode), win::S_OK);
}

TEST(InjectedFailureTest, NoTimesInjectsNothingAndClearingForgetsEverything) {
  // A count of 0 queues nothing.
  Platform::FailNext(FailurePoint::AudioLock, win::E_FAIL, 0);
  EXPECT_FALSE(Platform::FailsHere(FailurePoint::AudioLock));
  Platform::FailNext(FailurePoint::AudioLock);
  Platform::FailNext(FailurePoint::InstanceLock);
  Platform::ClearInjectedFailures();
  EXPECT_FALSE(Platform::FailsHere(FailurePoint::AudioLock));
  EXPECT_FALSE(Platform::FailsHere(FailurePoint::InstanceLock));
}

// Bitmaps are made on the loading threads too: every injected failure is taken exactly once.
TEST(InjectedFailureTest, ThreadsTakeEachFailureOnce) {
  // Four threads make 400 attempts against 200 queued failures, so every failure is reached, and
  // the sum shows none was taken twice or lost.
  constexpr int kFailures = 200;
  Platform::FailNext(FailurePoint::BitmapAllocation, win::E_FAIL, kFailures);
  std::vector<int> failed(4, 0);
  std::vector<std::thread> threads;
  for (int& count : failed) {
    threads.emplace_back([&count] {
      for (int i = 0; i < 100; ++i) {
        void* bits = Platform::AllocateBitmapBits(8);
        if (bits) {
          Platform::FreeBitmapBits(bits);
        } else {
          ++count;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failed[0] + failed[1] + failed[2] + failed[3], kFailures);
}

}  // namespace
