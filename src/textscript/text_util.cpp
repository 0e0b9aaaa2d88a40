#include "textscript/text_util.h"

#include <algorithm>

namespace TextScript {

std::u16string UpperCased(std::u16string_view text) {
  std::u16string upper(text);
  for (char16_t& ch : upper) ch = ToUpperAscii(ch);
  return upper;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return ToUpperAscii(x) == ToUpperAscii(y); });
}

}  // namespace TextScript
