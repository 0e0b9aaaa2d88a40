// Text encodings the engine meets: UTF-16 (its own), UTF-8 (Linux file names, standard error)
// and Shift-JIS as code page 932 (scripts, archives, save records).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Platform {

// The halves of a UTF-16 surrogate pair.
constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
// The code point of a high and a low surrogate.
constexpr char32_t JoinSurrogates(char16_t high, char16_t low) {
  return 0x10000 + ((char32_t{high} - 0xD800) << 10) + (char32_t{low} - 0xDC00);
}

// Reads the code point at `*pos` (below text.size()) and moves `*pos` past it: a high surrogate
// joins with a low one that follows inside the text; a lone surrogate is returned as it is.
char32_t ReadCodePoint(std::u16string_view text, size_t* pos);
// Writes the code point as one unit (below U+10000) or a surrogate pair; returns 1 or 2.
int WriteCodePoint(char32_t code_point, char16_t* out);

// Code page 932 to UTF-16. Invalid or truncated bytes never fail: they become U+30FB ("・"), the
// default character of the Windows conversion: one for a lead and trail byte pair that has no
// character, one for each other invalid byte.
std::u16string Cp932ToUtf16(std::string_view bytes);

// UTF-16 to code page 932. Characters without a CP932 form become '?'; lone surrogates too.
std::string Utf16ToCp932(std::u16string_view text);

// UTF-16 to UTF-8 and back; lone surrogates become U+FFFD, invalid UTF-8 bytes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace Platform
