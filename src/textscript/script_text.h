// Shift-JIS script text to UTF-16 for the lexer: the same units as AnsiToWideString (code page 932
// through the platform's converter, with its handling of invalid bytes), without a converter call per
// token. Each character's units are looked up in a table of this thread that the converter fills on a
// character's first use; a text holding anything whose units are not one unit of its own (an invalid
// byte, a lead byte without its trail, an undefined single byte) goes through the converter whole.
#pragma once

#include <string>
#include <string_view>

namespace TextScript {

std::u16string ScriptTextToWide(std::string_view bytes);

}  // namespace TextScript
