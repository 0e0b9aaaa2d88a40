/*
 * A printf-style formatter over char16_t format strings. AppendFormatV walks the format, copies
 * literal runs, and turns each directive into a Spec of flags, width, precision and size. Integers
 * and doubles are rebuilt as a narrow specification for snprintf and widened to UTF-16. Text and
 * characters are padded here, with narrow ones converted from code page 932 first. The
 * fixed-buffer forms format the whole text into a string and then cut it into the buffer with
 * CopyToField, which keeps the terminator and never splits a surrogate pair.
 */
#include "lib/wide_format.h"

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "lib/wide.h"
#include "platform/system/text_codec.h"

namespace {

// The length prefix read before the conversion; Default and Long32 both take an int-sized
// argument.
enum class Size { Default, Char, Short, Long32, Long64, PointerSized, IntMax };

// A width or precision of -1 means none was given.
struct Spec {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = -1;
  int precision = -1;
  Size size = Size::Default;
};

// A width or precision written as digits; absurd values are held at a sane bound.
int ParseCount(const char16_t*& p, int none) {
  // Returns `none` when there are no digits; the first digit replaces a negative start with 0.
  // "12" goes 1, then 1 * 10 + 2 = 12, and the value stops growing at 100000.
  int value = none;
  while (*p >= u'0' && *p <= u'9') {
    if (value < 0) value = 0;
    value = std::min(value * 10 + (*p - u'0'), 100000);
    ++p;
  }
  return value;
}

void Pad(std::u16string& out, size_t length, const Spec& spec, char16_t fill) {
  // Fills only the shortfall: width 5 and length 2 add 3 units; no width or a longer text adds
  // nothing.
  if (spec.width > 0 && length < static_cast<size_t>(spec.width)) {
    out.append(static_cast<size_t>(spec.width) - length, fill);
  }
}

// Text and characters: as on Windows, the '0' flag pads them with zeros on the left.
void AppendPadded(std::u16string& out, std::u16string_view text, const Spec& spec) {
  // Zero fill applies on the left only; left-justified output is always padded with blanks on the
  // right.
  if (!spec.left) Pad(out, text.size(), spec, spec.zero ? u'0' : u' ');
  out.append(text);
  if (spec.left) Pad(out, text.size(), spec, u' ');
}

void AppendAscii(std::u16string& out, const char* text, int length) {
  // Casting through unsigned char keeps each byte in 0 to 255 instead of sign-extending it.
  for (int i = 0; i < length; ++i) out.push_back(static_cast<unsigned char>(text[i]));
}

// Integers and floating point go through snprintf with an equivalent narrow specification.
std::string NarrowSpec(const Spec& spec, const char* length, char conversion) {
  // For example left, width 8, precision 2, length "ll" and 'd' give "%-8.2lld".
  std::string s = "%";
  if (spec.left) s += '-';
  if (spec.plus) s += '+';
  if (spec.space) s += ' ';
  if (spec.alt) s += '#';
  if (spec.zero) s += '0';
  if (spec.width >= 0) s += std::to_string(spec.width);
  if (spec.precision >= 0) {
    s += '.';
    s += std::to_string(spec.precision);
  }
  s += length;
  s += conversion;
  return s;
}

template <typename T>
void AppendNumber(std::u16string& out, const Spec& spec, const char* length, char conversion, T value) {
  std::string fmt = NarrowSpec(spec, length, conversion);
  char small[128];
  // snprintf returns the full length even when it did not fit, so a result of 128 or more is
  // formatted a second time into a buffer of exactly n + 1 bytes.
  int n = std::snprintf(small, sizeof(small), fmt.c_str(), value);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof(small)) {
    AppendAscii(out, small, n);
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), fmt.c_str(), value);
  AppendAscii(out, big.data(), n);
}

void AppendInteger(std::u16string& out, const Spec& spec, char conversion, va_list& args) {
  bool is_signed = conversion == 'd' || conversion == 'i';
  switch (spec.size) {
    case Size::Long64:
    case Size::IntMax:
      // The 64-bit argument is read at its own size and passed with "ll" so snprintf reads the
      // same width.
      if (is_signed) AppendNumber(out, spec, "ll", conversion, static_cast<long long>(va_arg(args, int64_t)));
      else AppendNumber(out, spec, "ll", conversion, static_cast<unsigned long long>(va_arg(args, uint64_t)));
      return;
    case Size::PointerSized:
      // Pointer-sized arguments are read at their own size and then widened to 64 bits, so one
      // "ll" specification serves both widths.
      if (is_signed) AppendNumber(out, spec, "ll", conversion, static_cast<long long>(va_arg(args, intptr_t)));
      else AppendNumber(out, spec, "ll", conversion, static_cast<unsigned long long>(va_arg(args, uintptr_t)));
      return;
    default: {
      // Smaller integers arrive promoted to int, so an int-sized read is taken and then cut: %hhd
      // with 0xFF gives uint8 255, then int8 -1, printing "-1"; %hu with 70000 prints 4464.
      unsigned int raw = va_arg(args, unsigned int);
      if (spec.size == Size::Short) raw = static_cast<uint16_t>(raw);
      if (spec.size == Size::Char) raw = static_cast<uint8_t>(raw);
      if (is_signed) {
        int value = spec.size == Size::Short  ? static_cast<int16_t>(raw)
                    : spec.size == Size::Char ? static_cast<int8_t>(raw)
                                              : static_cast<int>(raw);
        AppendNumber(out, spec, "", conversion, value);
      } else {
        AppendNumber(out, spec, "", conversion, raw);
      }
    }
  }
}

// With a precision, text is read no further than that many units: it need not be terminated.
template <typename Char>
std::basic_string_view<Char> BoundedText(const Char* text, int precision) {
  // Without a precision the text must be terminated; with one, the scan stops at the terminator or
  // after that many units, whichever comes first.
  if (precision < 0) return std::basic_string_view<Char>(text);
  size_t length = 0;
  while (length < static_cast<size_t>(precision) && text[length] != 0) ++length;
  return std::basic_string_view<Char>(text, length);
}

void AppendWideText(std::u16string& out, const char16_t* text, const Spec& spec) {
  // A null text prints "(null)", and the precision bounds that too: "%.3s" with null gives "(nu".
  AppendPadded(out, BoundedText(text ? text : u"(null)", spec.precision), spec);
}

// The precision of narrow text counts its bytes, as on Windows.
void AppendNarrowText(std::u16string& out, const char* text, const Spec& spec) {
  // The bytes are bounded before conversion, so the precision counts bytes and not characters.
  std::u16string wide = Platform::Cp932ToUtf16(BoundedText(text ? text : "(null)", spec.precision));
  AppendPadded(out, wide, spec);
}

}  // namespace

void AppendFormatV(std::u16string& out, const char16_t* format, va_list args_in) {
  if (!format) return;
  va_list args;
  // The loop reads its own copy of the argument list, which is released at the end.
  va_copy(args, args_in);
  const char16_t* p = format;
  while (*p) {
    if (*p != u'%') {
      const char16_t* start = p;
      while (*p && *p != u'%') ++p;
      out.append(start, static_cast<size_t>(p - start));
      continue;
    }
    // The '%' position is kept so that an unfinished or unknown directive can be copied back as
    // text.
    const char16_t* directive = p++;
    Spec spec;
    // Flags may come in any order and may repeat.
    for (;; ++p) {
      if (*p == u'-') spec.left = true;
      else if (*p == u'+') spec.plus = true;
      else if (*p == u' ') spec.space = true;
      else if (*p == u'#') spec.alt = true;
      else if (*p == u'0') spec.zero = true;
      else break;
    }
    // A width taken from the arguments is capped at 100000; a negative one left-justifies with its
    // magnitude. INT32_MIN is handled apart, since negating it overflows.
    if (*p == u'*') {
      spec.width = va_arg(args, int);
      if (spec.width > 100000) spec.width = 100000;
      if (spec.width < 0) {
        spec.left = true;
        spec.width = spec.width == INT32_MIN ? 100000 : std::min(-spec.width, 100000);
      }
      ++p;
    } else {
      spec.width = ParseCount(p, -1);
    }
    if (*p == u'.') {
      ++p;
      if (*p == u'*') {
        spec.precision = va_arg(args, int);
        if (spec.precision > 100000) spec.precision = 100000;
        // A negative precision from the arguments counts as none given.
        if (spec.precision < 0) spec.precision = -1;
        ++p;
      } else {
        // A '.' with no digits means precision 0, so "%.f" prints no decimals.
        spec.precision = ParseCount(p, 0);
      }
    }
    // Size prefixes, Windows style: 'l' stays 32-bit, I64/ll are 64-bit, I/z/t pointer-sized.
    bool narrow_text = false;
    bool wide_text = false;
    // 'h' also marks narrow text and 'l' or 'w' marks wide text for %c, %C, %s and %S; a lone 'L'
    // is consumed and changes nothing, so %Lf still reads a double.
    if (p[0] == u'h' && p[1] == u'h') spec.size = Size::Char, p += 2;
    else if (*p == u'h') spec.size = Size::Short, narrow_text = true, ++p;
    else if (p[0] == u'l' && p[1] == u'l') spec.size = Size::Long64, p += 2;
    else if (*p == u'l' || *p == u'w') spec.size = Size::Long32, wide_text = true, ++p;
    else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') spec.size = Size::Long64, p += 3;
    else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') spec.size = Size::Long32, p += 3;
    else if (*p == u'I' || *p == u'z' || *p == u't') spec.size = Size::PointerSized, ++p;
    else if (*p == u'j') spec.size = Size::IntMax, ++p;
    else if (*p == u'L') ++p;

    char16_t conversion = *p;
    // A format ending inside a directive appends everything from its '%' to the end, and
    // formatting stops.
    if (conversion == 0) {
      out.append(directive);  // an unfinished directive is kept as text
      break;
    }
    ++p;
    switch (conversion) {
      case u'%': out.push_back(u'%'); break;
      case u'd': case u'i': case u'u': case u'o': case u'x': case u'X':
        AppendInteger(out, spec, static_cast<char>(conversion), args);
        break;
      case u'e': case u'E': case u'f': case u'F': case u'g': case u'G': case u'a': case u'A':
        // Floating-point arguments arrive promoted to double, so a float needs no size prefix.
        AppendNumber(out, spec, "", static_cast<char>(conversion), va_arg(args, double));
        break;
      case u'p': {
        char digits[32];
        // The pointer is always printed as 16 upper-case hex digits: 0x1A2B gives
        // "0000000000001A2B".
        int n = std::snprintf(digits, sizeof(digits), "%016llX",
                              static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(va_arg(args, void*))));
        std::u16string text;
        AppendAscii(text, digits, n);
        Spec blank_padded = spec;
        blank_padded.zero = false;  // the digits carry their own precision, so '0' does not apply
        AppendPadded(out, text, blank_padded);
        break;
      }
      case u'c': case u'C': {
        int value = va_arg(args, int);
        // %c is wide unless 'h' is given, and %C is narrow unless 'l' or 'w' is given. A narrow
        // character converts its low byte as one code page 932 byte and falls back to '?' when
        // nothing comes out. A wide character keeps the low 16 bits of its value.
        bool narrow = (conversion == u'C' && !wide_text) || narrow_text;
        char16_t ch;
        if (narrow) {
          char byte = static_cast<char>(value);
          std::u16string w = Platform::Cp932ToUtf16(std::string_view(&byte, 1));
          ch = w.empty() ? u'?' : w[0];
        } else {
          ch = static_cast<char16_t>(value);
        }
        AppendPadded(out, std::u16string_view(&ch, 1), spec);
        break;
      }
      case u's': case u'S': {
        // The same narrow or wide choice as for characters: %s is wide unless 'h', and %S is
        // narrow unless 'l' or 'w'.
        bool narrow = (conversion == u'S' && !wide_text) || narrow_text;
        if (narrow) AppendNarrowText(out, va_arg(args, const char*), spec);
        else AppendWideText(out, va_arg(args, const char16_t*), spec);
        break;
      }
      // The pointer argument is still read, so that the arguments after it stay in step.
      case u'n':
        (void)va_arg(args, void*);  // never written to
        break;
      default:
        // Copies from '%' through the unknown conversion character; any '*' arguments already read
        // stay consumed.
        out.append(directive, static_cast<size_t>(p - directive));  // unknown: kept as text
        break;
    }
  }
  va_end(args);
}

std::u16string FormatToString(const char16_t* format, ...) {
  std::u16string out;
  va_list args;
  va_start(args, format);
  AppendFormatV(out, format, args);
  va_end(args);
  return out;
}

// The whole text is formatted first and then cut to fit, so the result counts the units kept, not
// the full formatted length.
int FormatWideV(char16_t* buffer, size_t capacity, const char16_t* format, va_list args) {
  std::u16string out;
  AppendFormatV(out, format, args);
  return static_cast<int>(CopyToField(buffer, capacity, out));
}

int FormatWide(char16_t* buffer, size_t capacity, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatWideV(buffer, capacity, format, args);
  va_end(args);
  return n;
}

// The capacity includes the terminator: with capacity 4, "abcd" keeps 3 units. A null field or
// capacity 0 writes nothing and returns 0.
size_t CopyToField(char16_t* field, size_t capacity, std::u16string_view text) {
  if (field == nullptr || capacity == 0) return 0;
  size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
  // Do not leave half of a surrogate pair at the cut.
  if (n < text.size() && n > 0 && Platform::IsHighSurrogate(text[n - 1])) --n;
  std::char_traits<char16_t>::copy(field, text.data(), n);
  field[n] = 0;
  return n;
}
