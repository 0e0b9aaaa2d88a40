// The LZSS decoder's rules and the writer's encoder, which must never refer to unwritten ring cells.
#include <gtest/gtest.h>

#include "archive_test_util.h"
#include "lib/archive/lzss.h"
#include "lzss_encoder.h"

namespace {

std::vector<uint8_t> Decode(const std::vector<uint8_t>& input, size_t output_size) {
  std::vector<uint8_t> output(output_size, 0xCC);
  output.resize(LzssDecode(output.data(), output.size(), input.data(), input.size()));
  return output;
}

TEST(LzssDecode, Items) {
  struct Case {
    const char* what;
    std::vector<uint8_t> input;
    size_t room;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"eight literals", {0xFF, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, 100, ArchiveTest::Bytes("ABCDEFGH")},
      {"a match from the zeroed ring", {0x00, 0x00, 0x0F}, 100, std::vector<uint8_t>(18, 0)},
      {"an overlapping match", {0x01, 0x41, 0xEE, 0xF2}, 100, std::vector<uint8_t>(6, 0x41)},
      {"input ends after a flag byte", {0xFF}, 100, {}},
      {"input ends inside a match", {0x01, 'x', 0xEE}, 100, ArchiveTest::Bytes("x")},
      {"output full inside a match", {0x00, 0x00, 0x0F}, 5, std::vector<uint8_t>(5, 0)},
      {"output full before literals", {0xFF, 'a', 'b', 'c'}, 2, ArchiveTest::Bytes("ab")},
      {"no room at all", {0xFF, 'a'}, 0, {}},
      {"empty input", {}, 10, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.input, c.room), c.expected) << c.what;
}

TEST(LzssDecode, EachDecodeStartsFromAZeroedRing) {
  // A first decode fills the ring with 'A's; a second one reading the same cells must see zeros.
  std::vector<uint8_t> fill = {0x01, 'A', 0xEE, 0xFF, 0xEE, 0xFF};
  ASSERT_EQ(Decode(fill, 100).size(), 1u + 18 + 18);
  EXPECT_EQ(Decode({0x00, 0xEE, 0xF2}, 100), std::vector<uint8_t>(5, 0));
}

// Checks that every match of `packed` reads only cells that earlier output wrote.
bool RefersOnlyToWrittenCells(const std::vector<uint8_t>& packed) {
  size_t produced = 0;
  size_t in = 0;
  while (in < packed.size()) {
    uint8_t flags = packed[in++];
    for (int bit = 0; bit < 8 && in < packed.size(); ++bit) {
      if (flags & (1 << bit)) {
        ++in;
        ++produced;
        continue;
      }
      size_t position = packed[in] | ((packed[in + 1] & 0xF0) << 4);
      size_t length = (packed[in + 1] & 0x0F) + Lzss::kMinMatch;
      in += 2;
      size_t written_from_start = (position - Lzss::kRingStart) & (Lzss::kRingSize - 1);
      if (produced < Lzss::kRingSize && written_from_start >= produced) return false;
      produced += length;
    }
  }
  return true;
}

TEST(LzssEncode, RoundTripsAndStaysInsideWrittenCells) {
  const std::vector<std::vector<uint8_t>> inputs = {
      {},
      {0},
      std::vector<uint8_t>(5000, 0),  // zeros: the ring's own zeros must not be used
      ArchiveTest::Pattern(100),
      ArchiveTest::Pattern(70000, 9),
      ArchiveTest::Bytes("abcabcabcabcabcabcabcabcabcabcabcabcabc"),
  };
  for (const std::vector<uint8_t>& input : inputs) {
    std::vector<uint8_t> packed = LzssEncode(input.data(), input.size());
    EXPECT_EQ(Decode(packed, input.size()), input) << input.size();
    EXPECT_TRUE(RefersOnlyToWrittenCells(packed)) << input.size();
  }
  std::vector<uint8_t> zeros(5000, 0);
  EXPECT_LT(LzssEncode(zeros.data(), zeros.size()).size(), 700u);  // runs are packed
}

}  // namespace
