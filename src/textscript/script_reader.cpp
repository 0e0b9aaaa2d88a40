#include "textscript/script_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "lib/error.h"

namespace TextScript {

void ScriptReader::BeginText(const char* text, size_t length) {
  base_ = text;
  if (text == nullptr) length = 0;
  size_t start = length > 0 && text[0] == 0 ? kTextHeaderBytes : 0;
  if (start > length) start = length;
  read_ = text + start;
  end_ = text + length;  // a zero byte before it is met as the text is read
  std::memset(push_back_, 0xFF, sizeof(push_back_));
  push_back_count_ = 0;
  line_ = 1;
}

void ScriptReader::SkipWhite() {
  uint32_t c;
  do c = GetChar();
  while (IsBlank(c) || c == '\n');
  UngetChar(c);
}

void ScriptReader::SkipLine() {
  uint32_t c;
  do c = GetChar();
  while (c != '\n' && c != 0);
  if (c == 0) UngetChar(c);
}

uint32_t ScriptReader::GetCharSkipComment() {
  for (;;) {
    uint32_t c = GetChar();
    if (c != '/') return c;
    uint32_t c2 = GetChar();
    if (c2 != '/') {
      UngetChar(c2);
      return c;
    }
    do c = GetChar();
    while (c != '\n' && c != 0);
    UngetChar(c);
  }
}

void ScriptReader::ReadToLineEnd(std::string* bytes) {
  uint32_t c;
  for (;;) {
    if (push_back_count_ == 0) {
      // Straight from the text up to the next CR, LF or zero: GetChar would hand out these bytes
      // unchanged. All three are below 0x0E, so most bytes are passed after one comparison.
      const char* const start = read_;
      const char* p = start;
      while (p < end_) {
        const auto byte = static_cast<uint8_t>(*p);
        if (byte < 0x0E && (byte == '\r' || byte == '\n' || byte == 0)) break;
        ++p;
      }
      read_ = p;
      if (bytes) bytes->append(start, p);
    }
    c = GetChar();
    if (c == '\n' || c == 0) break;
    if (bytes) bytes->push_back(static_cast<char>(c));
  }
  UngetChar(c);
}

template <typename Unit, typename UnitOfByte>
size_t ScriptReader::ReadRun(Unit* buffer, size_t capacity, UnitOfByte unit_of) {
  size_t stored = 0;
  auto store = [&](uint32_t unit) {
    if (stored + 1 < capacity) buffer[stored++] = static_cast<Unit>(unit);
  };
  // Pushed-back bytes first; one that ends the run goes back.
  bool ended = false;
  while (push_back_count_ > 0 && !ended) {
    const uint32_t c = GetChar();
    if (const uint32_t unit = unit_of(c)) {
      store(unit);
    } else {
      UngetChar(c);
      ended = true;
    }
  }
  // Then straight over the text: the run's bytes are neither CR nor LF, so GetChar would hand them
  // out unchanged, and the byte that ends the run is left where it is, to be read next.
  if (!ended) {
    const char* p = read_;
    const char* const end = end_;
    for (; p < end; ++p) {
      const uint32_t unit = unit_of(static_cast<uint8_t>(*p));
      if (unit == 0) break;
      store(unit);
    }
    read_ = p;
  }
  if (capacity > 0) buffer[stored] = 0;
  return stored;
}

namespace {

// The unit stored for each byte of a run, 0 for the bytes that end it: one table load a byte.
using RunUnits = std::array<uint8_t, 256>;

template <typename UnitOfByte>
constexpr RunUnits MakeRunUnits(UnitOfByte unit_of) {
  RunUnits units{};
  for (uint32_t c = 0; c < units.size(); ++c) units[c] = static_cast<uint8_t>(unit_of(c));
  return units;
}

constexpr RunUnits kDigitUnits = MakeRunUnits([](uint32_t c) { return IsDigit(c) ? c : 0; });
constexpr RunUnits kNameUnits = MakeRunUnits([](uint32_t c) { return IsNameChar(c) ? c : 0; });
constexpr RunUnits kUpperNameUnits = MakeRunUnits([](uint32_t c) -> uint32_t {
  if (!IsNameChar(c)) return 0;
  return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
});

struct UnitOf {
  const RunUnits& units;
  uint32_t operator()(uint32_t c) const { return c < units.size() ? units[c] : 0; }
};

}  // namespace

size_t ScriptReader::ReadDigits(char* buffer, size_t capacity) {
  return ReadRun(buffer, capacity, UnitOf{kDigitUnits});
}

size_t ScriptReader::ReadName(char* buffer, size_t capacity) {
  return ReadRun(buffer, capacity, UnitOf{kNameUnits});
}

// The wide runs are cut where the narrow ones are.
size_t ScriptReader::ReadNumberToken(char16_t* destination, size_t capacity) {
  return ReadRun(destination, std::min(capacity, kRunBufferBytes), UnitOf{kDigitUnits});
}

size_t ScriptReader::ReadNameToken(char16_t* destination, size_t capacity) {
  return ReadRun(destination, std::min(capacity, kRunBufferBytes), UnitOf{kNameUnits});
}

size_t ScriptReader::ReadUpperNameToken(char16_t* destination, size_t capacity) {
  return ReadRun(destination, std::min(capacity, kRunBufferBytes), UnitOf{kUpperNameUnits});
}

}  // namespace TextScript
