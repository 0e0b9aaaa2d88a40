// The engine's wide text: UTF-16 in char16_t (Linux wchar_t is 32-bit).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

using WCHAR = char16_t;
using LPWSTR = char16_t*;
using LPCWSTR = const char16_t*;

// Length in units of a zero-terminated wide text; 0 for null.
inline size_t WideLength(const char16_t* text) {
  return text ? std::char_traits<char16_t>::length(text) : 0;
}

// Copies text into a fixed field of `capacity` units (terminator included), cut to fit and never
// splitting a surrogate pair. Returns the units copied.
size_t CopyToField(char16_t* field, size_t capacity, std::u16string_view text);

template <size_t N>
size_t CopyToField(char16_t (&field)[N], std::u16string_view text) {
  return CopyToField(field, N, text);
}
