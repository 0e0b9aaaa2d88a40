// Small text helpers of the script engine: ASCII case folding and the digit test on UTF-16 text.
#pragma once

#include <string>
#include <string_view>

namespace TextScript {

inline char16_t ToUpperAscii(char16_t ch) { return ch >= u'a' && ch <= u'z' ? ch - (u'a' - u'A') : ch; }

// Whether the text starts with "0" to "9": such an operand is a number, any other names a variable.
inline bool StartsWithDigit(std::u16string_view text) { return !text.empty() && text[0] >= u'0' && text[0] <= u'9'; }

// A copy with the ASCII letters upper-cased; other units are kept.
std::u16string UpperCased(std::u16string_view text);

// Equality with ASCII letters compared without regard to case.
inline bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
  }
  return true;
}

}  // namespace TextScript
