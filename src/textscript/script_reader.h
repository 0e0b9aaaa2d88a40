// The character reader under the script lexer and the table reader: reads Shift-JIS text byte by
// byte, folds CR LF and lone CR into LF, counts lines and lets the caller push bytes back.
//
// The text ends at its first zero byte or after the length given, whichever comes first. The end
// is sticky: once there, every read returns 0 and the reader never moves past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/error.h"

namespace TextScript {

// Bytes skipped at the start of a text whose first byte is zero (such a text carries a header).
constexpr size_t kTextHeaderBytes = 128;
// Narrow buffer of a digit run or a name, terminator included; longer runs are read whole and
// stored cut.
constexpr size_t kRunBufferBytes = 1024;

constexpr bool IsBlank(uint32_t c) { return c == ' ' || c == '\t'; }
constexpr bool IsLetter(uint32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsDigit(uint32_t c) { return c >= '0' && c <= '9'; }
constexpr bool IsNameChar(uint32_t c) { return IsLetter(c) || IsDigit(c) || c == '_' || c == '@'; }
// First byte of a double-byte character of code page 932.
constexpr bool IsLeadByte(uint32_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

class ScriptReader {
 public:
  static constexpr int kPushBackSlots = 4;

  // Starts reading `length` bytes at `text` from line 1 with nothing pushed back; a text whose
  // first byte is zero starts after its header. The text must stay valid while it is read.
  void BeginText(const char* text, size_t length);

  // The next byte: pushed-back bytes first, then the text; LF for CR LF and for a lone CR; 0 at
  // the end. Every LF handed out adds 1 to the line.
  uint32_t GetChar();
  // Pushes one byte back (last in, first out); pushing LF takes 1 from the line. The lexer never
  // needs more than two; a push onto a full stack is dropped and fails an assertion.
  void UngetChar(uint32_t c);
  // The byte that GetChar would hand out next, left to be read; the line does not change.
  uint32_t PeekChar() const;

  void SkipBlanks();  // past spaces and tabs; the next byte stays to be read
  void SkipWhite();   // past spaces, tabs and line ends
  void SkipLine();    // up to and including the next LF (or up to the end)
  // GetChar that skips a "//" comment up to (not including) its LF or the end.
  uint32_t GetCharSkipComment();

  // Appends the bytes up to the next line end or the end of the text to *bytes (unless null); the LF
  // (or the 0) stays to be read. The same as reading with GetChar and pushing the last byte back.
  void ReadToLineEnd(std::string* bytes);

  // Read a run of digits, or of name characters (letters, digits, "_", "@"), into a narrow
  // buffer of `capacity` bytes, terminated; the byte after the run stays to be read. A run longer
  // than the buffer is read whole and stored cut. Return the bytes stored.
  size_t ReadDigits(char* buffer, size_t capacity);
  size_t ReadName(char* buffer, size_t capacity);
  // The same runs as UTF-16 units into a destination of `capacity` units, terminated, and cut like
  // the narrow runs; return the units stored.
  size_t ReadNumberToken(char16_t* destination, size_t capacity);
  size_t ReadNameToken(char16_t* destination, size_t capacity);
  // ReadNameToken with the name's ASCII letters stored upper-cased.
  size_t ReadUpperNameToken(char16_t* destination, size_t capacity);

  int32_t Line() const { return line_; }
  const char* TextBase() const { return base_; }
  const char* ReadPointer() const { return read_; }

 private:
  // Digits and name characters are ASCII, which code page 932 maps to the same units, so a run is
  // stored byte for unit in either kind of buffer. `unit_of` gives the unit stored for a byte of
  // the run, and 0 for a byte that ends it.
  template <typename Unit, typename UnitOfByte>
  size_t ReadRun(Unit* buffer, size_t capacity, UnitOfByte unit_of);

  const char* base_ = nullptr;
  const char* read_ = nullptr;
  const char* end_ = nullptr;  // the end of the length given; a zero byte may end the text sooner
  uint8_t push_back_[kPushBackSlots] = {0xFF, 0xFF, 0xFF, 0xFF};  // a free slot holds 0xFF
  int32_t push_back_count_ = 0;
  int32_t line_ = 1;
};

// The byte readers and the blank skip are inline: the lexer calls them for almost every token.
inline uint32_t ScriptReader::GetChar() {
  uint32_t c;
  if (push_back_count_ > 0) {
    --push_back_count_;
    c = push_back_[push_back_count_];
    push_back_[push_back_count_] = 0xFF;
  } else {
    if (read_ >= end_ || *read_ == 0) return 0;
    c = static_cast<uint8_t>(*read_++);
    if (c == '\r') {
      if (read_ < end_ && *read_ == '\n') ++read_;
      c = '\n';
    }
  }
  if (c == '\n') ++line_;
  return c;
}

inline void ScriptReader::SkipBlanks() {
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

inline uint32_t ScriptReader::PeekChar() const {
  if (push_back_count_ > 0) return push_back_[push_back_count_ - 1];
  if (read_ >= end_ || *read_ == 0) return 0;
  const auto c = static_cast<uint8_t>(*read_);
  return c == '\r' ? '\n' : c;
}

inline void ScriptReader::UngetChar(uint32_t c) {
  TOVI_ASSERT(push_back_count_ < kPushBackSlots);
  if (push_back_count_ >= kPushBackSlots) return;
  push_back_[push_back_count_++] = static_cast<uint8_t>(c);
  if (c == '\n') --line_;
}

}  // namespace TextScript
