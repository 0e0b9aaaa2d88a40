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
  // The units of the character at bytes[at], which is one byte or a lead byte and its trail; kWhole
  // when it is not exactly one unit of its own.
  uint32_t Lookup(std::string_view bytes, size_t at, size_t* length) {
    const auto first = static_cast<uint8_t>(bytes[at]);
    if (!IsLeadByte(first)) {
      *length = 1;
      // Single bytes outside ASCII and the half-width katakana (0xA1-0xDF) may be read differently
      // next to other bytes: leave them to the converter.
      if (first >= 0x80 && !(first >= 0xA1 && first <= 0xDF)) return kWhole;
      return Entry(singles_[first], bytes.substr(at, 1));
    }
    *length = 2;
    if (at + 1 >= bytes.size()) return kWhole;
    const size_t lead = first <= 0x9F ? first - 0x81 : first - 0xE0 + 31;
    return Entry(pairs_[lead * 256 + static_cast<uint8_t>(bytes[at + 1])], bytes.substr(at, 2));
  }

 private:
  static uint32_t Entry(uint32_t& entry, std::string_view character) {
    if (entry == kUnknown) {
      const std::u16string units = AnsiToWideString(character);
      entry = units.size() == 1 ? kKnown | units[0] : kWhole;
    }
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
  for (size_t at = 0; at < bytes.size();) {
    size_t length = 1;
    const uint32_t entry = table.Lookup(bytes, at, &length);
    if (entry == kWhole) {
      *wide = AnsiToWideString(bytes);
      return;
    }
    *out++ = static_cast<char16_t>(entry & 0xFFFF);
    at += length;
  }
  wide->resize(static_cast<size_t>(out - wide->data()));
}

std::u16string ScriptTextToWide(std::string_view bytes) {
  std::u16string wide;
  ScriptTextToWide(bytes, &wide);
  return wide;
}

}  // namespace TextScript
