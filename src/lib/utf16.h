// UTF-16 code points, display cells and code page 932 text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Writes the code point as one unit (below 0x10000) or a surrogate pair; returns 1 or 2.
int EncodeUtf16(char16_t* out, uint32_t code_point);

// Reads one code point from `text`, which holds `limit` units (negative: up to its terminator).
// A high surrogate joins only with a following low surrogate inside the limit; otherwise the lone
// unit is one code point. Returns the position after the code point; null (code point 0) when the
// limit is 0 or the text is at its terminator with no limit, so a walk never passes the terminator.
const char16_t* DecodeUtf16(const char16_t* text, int limit, uint32_t* code_point);

// Cells of one code point: 1 below 256 and for half-width katakana (U+FF61 to U+FF9F), 2 for
// every other (the full-width characters, which a fixed-pitch font draws twice as wide).
inline int CodePointCells(uint32_t code_point) {
  return (code_point < 256 || (code_point >= 0xFF61 && code_point <= 0xFF9F)) ? 1 : 2;
}
// Cells of a zero-terminated text.
int GetTextCellWidth(const char16_t* text);

// Code page 932 bytes to UTF-16 into a fixed destination; returns the units written, cut to fit.
// As with the Windows call: a negative source length converts up to and including the source's
// terminator (so the result is terminated, also when cut, and the count includes it); a given length
// adds no terminator. Unlike the Windows call, a destination length of 0 writes nothing and gives 0.
int AnsiToWide(char16_t* destination, int destination_length, const char* source, int source_length);

// Convenience forms used across the engine.
std::u16string AnsiToWideString(std::string_view bytes);
std::string WideToAnsiString(std::u16string_view text);
