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
// The same into *wide, replacing its contents (and keeping its storage for the next text).
void ScriptTextToWide(std::string_view bytes, std::u16string* wide);

}  // namespace TextScript
