// Text encodings the engine meets: UTF-16 (its own), UTF-8 (Linux file names, standard error)
// and Shift-JIS as code page 932 (scripts, archives, save records).
#pragma once

#include <string>
#include <string_view>

namespace Platform {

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
