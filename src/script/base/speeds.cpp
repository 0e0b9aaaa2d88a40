/*
 * Holds the two current speed values, which start at the options file's default indexes. They are
 * set through a range-checked table lookup and mapped back to indexes by value.
 */
#include "script/base/speeds.h"

#include <cstddef>

uint32_t g_dwConfigChanged = 0;

namespace {

// The values of the options file's default indexes (MessageWait 2, MessageSkip 3).
constexpr uint32_t kFreshMessageSpeed = kMessageSpeeds[2];
constexpr uint32_t kFreshAutoSpeed = kAutoSpeeds[3];
uint32_t g_nMessageSpeed = kFreshMessageSpeed;
uint32_t g_nAutoSpeed = kFreshAutoSpeed;

// The table's value at `index`; an index outside the table keeps `current`.
template <size_t N>
uint32_t FromTable(const uint32_t (&table)[N], int32_t index, uint32_t current) {
  // For example, SetMessageSpeed(4) on the four-entry table keeps the current value, and
  // SetMessageSpeed(1) gives 50.
  if (index < 0) return current;
  const auto at = static_cast<size_t>(index);
  return at < N ? table[at] : current;
}

}  // namespace

void SetMessageSpeed(int32_t index) { g_nMessageSpeed = FromTable(kMessageSpeeds, index, g_nMessageSpeed); }

int32_t GetMessageSpeedIndex() {
  switch (g_nMessageSpeed) {
    case 0:
      return 0;
    case 50:
      return 1;
    case 400:
      return 3;
    // Only table values reach g_nMessageSpeed through FromTable, so this case is 200, index 2.
    default:
      return 2;
  }
}

void SetAutoSpeed(int32_t index) { g_nAutoSpeed = FromTable(kAutoSpeeds, index, g_nAutoSpeed); }

int32_t GetAutoSpeedIndex() {
  switch (g_nAutoSpeed) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 100:
      return 2;
    case 1000:
      return 4;
    // The same holds here for 600, index 3.
    default:
      return 3;
  }
}

uint32_t GetMessageSpeed() { return g_nMessageSpeed; }
uint32_t GetAutoSpeed() { return g_nAutoSpeed; }

uint32_t MessageGlyphDelay(uint32_t base_interval) {
  // Widened to 64 bits so base times 400 cannot overflow. For example, base 30 at speed 50 gives
  // 15, and speed 0 gives 0.
  return static_cast<uint32_t>(uint64_t{base_interval} * g_nMessageSpeed / 100);
}

std::vector<StateEntry> SpeedsState() {
  return {StateVariable("speeds.cpp:g_nMessageSpeed", g_nMessageSpeed, kFreshMessageSpeed),
          StateVariable("speeds.cpp:g_nAutoSpeed", g_nAutoSpeed, kFreshAutoSpeed)};
}
