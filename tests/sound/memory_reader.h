// A stream reader over bytes in memory, for damaged and fuzzed streams.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "sound/stream_reader.h"

namespace SoundTest {

// Serves reads and seeks from the byte vector it owns; Open resets the position to 0 and accepts
// any name, and Close changes nothing, so reads go on after it.
class MemoryReader : public CComImpl<IStreamReader> {
 public:
  explicit MemoryReader(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

  win::BOOL Open(const char16_t*) override {
    m_position = 0;
    return 1;
  }
  win::BOOL Close() override { return 1; }
  size_t Read(void* buffer, size_t bytes) override {
    size_t count = std::min(bytes, m_bytes.size() - static_cast<size_t>(m_position));
    if (count) std::memcpy(buffer, m_bytes.data() + m_position, count);
    m_position += static_cast<int64_t>(count);
    return count;
  }
  int64_t Seek(int64_t offset, int origin) override {
    const int64_t size = static_cast<int64_t>(m_bytes.size());
    int64_t base = origin == 0 ? 0 : origin == 1 ? m_position : origin == 2 ? size : -1;
    // Targets outside 0..size are refused with -1 and the position is kept; origins 0, 1 and 2
    // count from the start, the position and the end, so with 10 bytes Seek(-3, 2) gives 7.
    if (base < 0 || offset > size || offset < -size || base + offset < 0 || base + offset > size) return -1;
    return m_position = base + offset;
  }
  int64_t Tell() override { return m_position; }
  uint64_t GetSize() override { return m_bytes.size(); }

 private:
  std::vector<uint8_t> m_bytes;
  int64_t m_position = 0;
};

}  // namespace SoundTest
