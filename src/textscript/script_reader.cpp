#include "textscript/script_reader.h"

#include <algorithm>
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

void ScriptReader::SkipBlanks() {
  if (push_back_count_ == 0) {
    // Straight over the text: blanks are neither CR nor LF, so GetChar would hand them out
    // unchanged, and the byte after them stays to be read either way.
    const char* p = read_;
    while (p < end_ && IsBlank(static_cast<uint8_t>(*p))) ++p;
    read_ = p;
    return;
  }
  uint32_t c;
  do c = GetChar();
  while (IsBlank(c));
  UngetChar(c);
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

template <typename Unit, typename Predicate>
size_t ScriptReader::ReadRun(Unit* buffer, size_t capacity, Predicate in_run) {
  size_t stored = 0;
  auto store = [&](uint32_t c) {
    if (stored + 1 < capacity) buffer[stored++] = static_cast<Unit>(c);
  };
  // Pushed-back bytes first; one that ends the run goes back.
  bool ended = false;
  while (push_back_count_ > 0 && !ended) {
    uint32_t c = GetChar();
    if (in_run(c)) {
      store(c);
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
    while (p < end && in_run(static_cast<uint8_t>(*p))) store(static_cast<uint8_t>(*p++));
    read_ = p;
  }
  if (capacity > 0) buffer[stored] = 0;
  return stored;
}

namespace {

struct DigitByte {
  bool operator()(uint32_t c) const { return IsDigit(c); }
};
struct NameByte {
  bool operator()(uint32_t c) const { return IsNameChar(c); }
};

}  // namespace

size_t ScriptReader::ReadDigits(char* buffer, size_t capacity) { return ReadRun(buffer, capacity, DigitByte()); }

size_t ScriptReader::ReadName(char* buffer, size_t capacity) { return ReadRun(buffer, capacity, NameByte()); }

// The wide runs are cut where the narrow ones are.
size_t ScriptReader::ReadNumberToken(char16_t* destination, size_t capacity) {
  return ReadRun(destination, std::min(capacity, kRunBufferBytes), DigitByte());
}

size_t ScriptReader::ReadNameToken(char16_t* destination, size_t capacity) {
  return ReadRun(destination, std::min(capacity, kRunBufferBytes), NameByte());
}

}  // namespace TextScript
