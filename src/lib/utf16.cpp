/*
 * Thin wrappers over the platform text codec: single code points to and from UTF-16, the display
 * cells of a text summed code point by code point, and code page 932 bytes to UTF-16 and back.
 */
#include "lib/utf16.h"

#include <algorithm>
#include <cstring>

#include "platform/system/text_codec.h"

int EncodeUtf16(char16_t* out, uint32_t code_point) { return Platform::WriteCodePoint(code_point, out); }

const char16_t* DecodeUtf16(const char16_t* text, int limit, uint32_t* code_point) {
  // Null comes back at the end of the text, so a walk with a negative limit stops at the
  // terminator instead of reading past it.
  if (text == nullptr || limit == 0 || (limit < 0 && text[0] == 0)) {
    if (code_point) *code_point = 0;
    return nullptr;
  }
  // Two units are readable unless the limit says one: without a limit the first unit is no terminator,
  // so the second is at worst the terminator, which joins with nothing.
  const std::u16string_view unit_or_pair(text, limit == 1 ? 1 : 2);
  size_t read = 0;
  const uint32_t value = Platform::ReadCodePoint(unit_or_pair, &read);
  // The codec reports 1 or 2 units used: a plain unit or lone surrogate advances by one, a joined
  // pair by two.
  const char16_t* next = text + read;
  if (code_point) *code_point = value;
  return next;
}

int GetTextCellWidth(const char16_t* text) {
  if (text == nullptr) return 0;
  int cells = 0;
  const char16_t* p = text;
  while (*p) {
    uint32_t cp = 0;
    p = DecodeUtf16(p, -1, &cp);
    cells += CodePointCells(cp);
  }
  return cells;
}

int AnsiToWide(char16_t* destination, int destination_length, const char* source, int source_length) {
  if (destination == nullptr || destination_length <= 0 || source == nullptr) return 0;
  bool terminated = source_length < 0;
  size_t length = terminated ? std::strlen(source) : static_cast<size_t>(source_length);
  std::u16string wide = Platform::Cp932ToUtf16(std::string_view(source, length));
  // The terminator is counted in the output: "ab" into a destination of 2 gives a, b, 0, is cut to
  // 2, and the terminator overwrites b, returning 2.
  if (terminated) wide.push_back(0);
  size_t n = std::min(wide.size(), static_cast<size_t>(destination_length));
  std::memcpy(destination, wide.data(), n * sizeof(char16_t));
  if (terminated && n < wide.size()) destination[n - 1] = 0;  // cut, and still terminated
  return static_cast<int>(n);
}

std::u16string AnsiToWideString(std::string_view bytes) { return Platform::Cp932ToUtf16(bytes); }

std::string WideToAnsiString(std::u16string_view text) { return Platform::Utf16ToCp932(text); }
