#include "lib/utf8_look_alike.h"

#include <algorithm>

#include "lib/debug_print.h"
#include "platform/system/text_codec.h"

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool BeyondAscii(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; });
}

// Well-formed UTF-8 comes back unchanged from UTF-16; every byte of a malformed, overlong or
// surrogate sequence comes back as U+FFFD.
bool IsWellFormedUtf8(std::string_view bytes) {
  return Platform::Utf16ToUtf8(Platform::Utf8ToUtf16(bytes)) == bytes;
}

}  // namespace

bool LooksLikeUtf8(std::string_view bytes) {
  return bytes.starts_with(kUtf8ByteOrderMark) || (BeyondAscii(bytes) && IsWellFormedUtf8(bytes));
}

void ReportUtf8LookAlike(const char16_t* file, std::string_view bytes) {
  if (LooksLikeUtf8(bytes)) DebugPrint(u"%s: looks like UTF-8; read as Shift-JIS\n", file ? file : u"");
}
