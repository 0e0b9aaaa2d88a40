/*
 * Compresses bytes greedily into LZSS items: at each position it takes the longest earlier match
 * found through a three-byte hash chain, or else one literal byte, and ItemWriter packs the items
 * behind flag bytes. head and previous hold the positions seen so far for each hash, newest first.
 * Every byte passed is inserted, so a later match may start inside an earlier one. Empty input
 * gives an empty vector.
 */
#include "lzss_encoder.h"

#include <algorithm>

#include "lib/archive/lzss.h"

using namespace Lzss;

namespace {

// A match source must still be in the ring when its last byte is read.
constexpr size_t kMaxDistance = kRingSize - 1;
constexpr size_t kHashBits = 13;
constexpr int kChainLimit = 128;

// A 13-bit hash of three bytes: 1, 2, 3 gives 1024 ^ 64 ^ 3 = 1091.
size_t Hash3(const uint8_t* p) {
  return static_cast<size_t>((p[0] << 10) ^ (p[1] << 5) ^ p[2]) & ((size_t{1} << kHashBits) - 1);
}

// Collects items eight to a flag byte, least significant bit first.
class ItemWriter {
 public:
  void Literal(uint8_t byte) {
    StartItem(true);
    m_out.push_back(byte);
  }
  void Match(size_t source, size_t length) {
    StartItem(false);
    // The ring slot that byte `source` takes when the ring is filled from kRingStart on; its low 8
    // bits go in the first byte, and the next 4 in the high half of the second, beside the length
    // less kMinMatch.
    size_t ring_position = (kRingStart + source) & (kRingSize - 1);
    m_out.push_back(static_cast<uint8_t>(ring_position & 0xFF));
    m_out.push_back(static_cast<uint8_t>(((ring_position >> 4) & 0xF0) | (length - kMinMatch)));
  }
  std::vector<uint8_t> Take() { return std::move(m_out); }

 private:
  // A flag byte is reserved before each run of eight items: literal, match, literal sets it to 5.
  void StartItem(bool literal) {
    if (m_nItems % 8 == 0) {
      m_nFlagPos = m_out.size();
      m_out.push_back(0);
    }
    if (literal) m_out[m_nFlagPos] |= static_cast<uint8_t>(1u << (m_nItems % 8));
    ++m_nItems;
  }

  std::vector<uint8_t> m_out;
  size_t m_nFlagPos = 0;
  size_t m_nItems = 0;
};

}  // namespace

std::vector<uint8_t> LzssEncode(const uint8_t* data, size_t size) {
  std::vector<int64_t> head(size_t{1} << kHashBits, -1);
  std::vector<int64_t> previous(size, -1);
  auto insert = [&](size_t position) {
    if (position + kMinMatch > size) return;
    size_t h = Hash3(data + position);
    previous[position] = head[h];
    head[h] = static_cast<int64_t>(position);
  };

  ItemWriter writer;
  size_t pos = 0;
  while (pos < size) {
    size_t best_length = 0;
    size_t best_source = 0;
    if (pos + kMinMatch <= size) {
      const size_t limit = std::min(kMaxMatch, size - pos);
      int chain = 0;
      // Chains run newest first, so once a candidate is too far away every later one is too;
      // kChainLimit bounds the search.
      for (int64_t candidate = head[Hash3(data + pos)];
           candidate >= 0 && pos - static_cast<size_t>(candidate) <= kMaxDistance && chain < kChainLimit;
           candidate = previous[static_cast<size_t>(candidate)], ++chain) {
        size_t source = static_cast<size_t>(candidate);
        size_t length = 0;
        while (length < limit && data[source + length] == data[pos + length]) ++length;
        // The strict > keeps the nearest source among matches of equal length.
        if (length > best_length) {
          best_length = length;
          best_source = source;
          if (length == limit) break;
        }
      }
    }
    size_t step = 1;
    if (best_length >= kMinMatch) {
      writer.Match(best_source, best_length);
      step = best_length;
    } else {
      writer.Literal(data[pos]);
    }
    for (size_t k = 0; k < step; ++k) insert(pos + k);
    pos += step;
  }
  return writer.Take();
}
