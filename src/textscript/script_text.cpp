#include "textscript/script_text.h"

#include <array>
#include <cstdint>
#include <memory>

#include "lib/utf16.h"
#include "textscript/script_reader.h"

namespace TextScript {

namespace {

// Known entries hold kKnown | unit; kUnknown: not converted yet; kWhole: the character needs the
// converter's handling in its context.
constexpr uint32_t kUnknown = 0;
constexpr uint32_t kKnown = 0x10000;
constexpr uint32_t kWhole = 0x20000;

constexpr size_t kLeadBytes = 31 + 29;  // 0x81-0x9F and 0xE0-0xFC

class CharacterTable {
 public:
  CharacterTable() {
    // Single bytes outside ASCII and the half-width katakana (0xA1-0xDF) may be read differently
    // next to other bytes: leave them to the converter.
    for (uint32_t byte = 0x80; byte < 0x100; ++byte) {
      if (!IsLeadByte(byte) && !(byte >= 0xA1 && byte <= 0xDF)) singles_[byte] = kWhole;
    }
  }

  // The unit of the single byte at `p`, or of the lead byte at `p` and its trail; kWhole when the
  // character is not exactly one unit of its own.
  uint32_t Single(const uint8_t* p) {
    uint32_t& entry = singles_[*p];
    return entry != kUnknown ? entry : Learn(entry, p, 1);
  }
  uint32_t Pair(const uint8_t* p) {
    const size_t lead = p[0] <= 0x9F ? p[0] - 0x81u : p[0] - 0xE0u + 31;
    uint32_t& entry = pairs_[lead * 256 + p[1]];
    return entry != kUnknown ? entry : Learn(entry, p, 2);
  }

 private:
  // A character's first use: the converter gives its units.
  [[gnu::noinline]] static uint32_t Learn(uint32_t& entry, const uint8_t* p, size_t length) {
    const std::u16string units = AnsiToWideString({reinterpret_cast<const char*>(p), length});
    entry = units.size() == 1 ? kKnown | units[0] : kWhole;
    return entry;
  }

  std::array<uint32_t, 256> singles_{};
  std::array<uint32_t, kLeadBytes * 256> pairs_{};
};

CharacterTable& ThreadTable() {
  thread_local std::unique_ptr<CharacterTable> table;
  if (!table) table = std::make_unique<CharacterTable>();
  return *table;
}

}  // namespace

void ScriptTextToWide(std::string_view bytes, std::u16string* wide) {
  CharacterTable& table = ThreadTable();
  // Never more units than bytes; the exact count is set at the end.
  wide->resize(bytes.size());
  char16_t* out = wide->data();
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end) {
    uint32_t entry;
    if (!IsLeadByte(*p)) {
      entry = table.Single(p);
      p += 1;
    } else if (end - p >= 2) {
      entry = table.Pair(p);
      p += 2;
    } else {
      entry = kWhole;  // a lead byte without its trail
    }
    if (entry == kWhole) {
      *wide = AnsiToWideString(bytes);
      return;
    }
    *out++ = static_cast<char16_t>(entry & 0xFFFF);
  }
  wide->resize(static_cast<size_t>(out - wide->data()));
}

std::u16string ScriptTextToWide(std::string_view bytes) {
  std::u16string wide;
  ScriptTextToWide(bytes, &wide);
  return wide;
}

}  // namespace TextScript
