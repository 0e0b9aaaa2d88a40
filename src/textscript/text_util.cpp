/*
 * Upper-cases only ASCII letters through ToUpperAscii; other units pass unchanged.
 */
#include "textscript/text_util.h"

namespace TextScript {

std::u16string UpperCased(std::u16string_view text) {
  std::u16string upper(text);
  for (char16_t& ch : upper) ch = ToUpperAscii(ch);
  return upper;
}

}  // namespace TextScript
