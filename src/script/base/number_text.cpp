/*
 * Parses decimal integers from UTF-16 text with saturation. ReadDecimal does the reading and
 * advances a caller's position. WideToInt reads once from the start. ScanIntegers moves one shared
 * position through comma-separated values.
 */
#include "script/base/number_text.h"

#include <algorithm>
#include <limits>

namespace {

bool IsWhiteSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads white space, a sign and digits from `pos`; false when no digit follows. Values past 32 bits
// saturate, as the runtime's conversions do.
bool ReadDecimal(std::u16string_view text, size_t& pos, int32_t& value) {
  while (pos < text.size() && IsWhiteSpace(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) negative = text[pos++] == u'-';
  if (pos >= text.size() || !IsDigit(text[pos])) return false;
  // The limit is 2147483648, so a minus sign can reach INT32_MIN. The running minimum caps the
  // magnitude there, so "99999999999" never overflows int64.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
    magnitude = std::min<int64_t>(magnitude * 10 + (text[pos] - u'0'), kLimit);
  }
  if (negative) {
    // Negating the capped magnitude gives at least -2147483648, which fits int32 exactly.
    value = static_cast<int32_t>(-magnitude);
  } else {
    value = static_cast<int32_t>(std::min<int64_t>(magnitude, kLimit - 1));
  }
  return true;
}

}  // namespace

int32_t WideToInt(std::u16string_view text) {
  size_t pos = 0;
  int32_t value = 0;
  return ReadDecimal(text, pos, value) ? value : 0;
}

int ScanIntegers(std::u16string_view text, int32_t* values, int count) {
  size_t pos = 0;
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      // No white space is skipped before the comma: "1 ,2" stores one value and returns 1.
      if (pos >= text.size() || text[pos] != u',') return i;
      ++pos;
    }
    if (!ReadDecimal(text, pos, values[i])) return i;
  }
  return count;
}
