// The message and automatic advance speeds: tables, indexes and the character delay they give.
#include "script/base/speeds.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/test_main.h"

namespace {

class SpeedsTest : public ::testing::Test {
 protected:
  // Resetting program state stops the speed set by one test from carrying into the next.
  void TearDown() override { TestSupport::ResetProgramState(); }
};

TEST_F(SpeedsTest, MessageSpeedsGiveTheCharacterDelay) {
  struct Case {
    int32_t index;
    uint32_t speed;
    uint32_t delay;  // at the message window's base interval of 10 ms
  };
  // The cases fit delay = speed × interval / 100, e.g. 200 × 10 / 100 = 20. Index 0 gives no delay
  // at all.
  for (const Case& c : {Case{0, 0, 0}, Case{1, 50, 5}, Case{2, 200, 20}, Case{3, 400, 40}}) {
    SetMessageSpeed(c.index);
    EXPECT_EQ(GetMessageSpeed(), c.speed) << c.index;
    EXPECT_EQ(GetMessageSpeedIndex(), c.index);
    EXPECT_EQ(MessageGlyphDelay(10), c.delay) << c.index;
  }
}

TEST_F(SpeedsTest, AutoSpeedsAndTheirIndexes) {
  for (int32_t index = 0; index < kAutoSpeedCount; ++index) {
    SetAutoSpeed(index);
    EXPECT_EQ(GetAutoSpeed(), kAutoSpeeds[index]);
    EXPECT_EQ(GetAutoSpeedIndex(), index);
  }
}

TEST_F(SpeedsTest, IndexesOutsideTheTablesKeepTheCurrentSpeed) {
  SetMessageSpeed(3);
  SetAutoSpeed(1);
  // INT32_MIN and INT32_MAX are included to check that the range test does not wrap. Every
  // rejected index leaves both the speed and its index unchanged.
  for (int32_t index : {-1, 4, 9, INT32_MIN}) {
    SetMessageSpeed(index);
    EXPECT_EQ(GetMessageSpeed(), 400u) << index;
  }
  for (int32_t index : {-5, 5, INT32_MAX}) {
    SetAutoSpeed(index);
    EXPECT_EQ(GetAutoSpeed(), 1u) << index;
  }
  EXPECT_EQ(GetMessageSpeedIndex(), 3);
  EXPECT_EQ(GetAutoSpeedIndex(), 1);
}

}  // namespace
