// One printf-style formatter for wide text, with the Windows meanings of the conversions:
//   %s %ls %ws  wide text (const char16_t*)      %hs %S  narrow text (const char*, code page 932)
//   %c          wide character (int)              %hc %C  narrow character
//   %d %i %u %o %x %X  32-bit integers; sizes hh h l (32-bit) ll I64 (64-bit) I z t (pointer-sized) j
//   %p          pointer as upper-case hex, 16 digits   %e %f %g %a  doubles   %%  a percent sign
// with the flags - + space # 0, widths and precisions (also given as *). Null text prints "(null)".
// As on Windows, '0' pads text and characters with zeros too, and a precision bounds how much of a
// text is read (units of wide text, bytes of narrow text), so such text need not be terminated.
// Arguments are C varargs: pass wide strings as pointers (CStringW::GetString()), never objects.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// Appends the formatted text to `out`.
void AppendFormatV(std::u16string& out, const char16_t* format, va_list args);
std::u16string FormatToString(const char16_t* format, ...);

// Formats into a fixed buffer of `capacity` units, cut to fit (always terminated when capacity > 0).
// Returns the units written, terminator excluded.
int FormatWideV(char16_t* buffer, size_t capacity, const char16_t* format, va_list args);
int FormatWide(char16_t* buffer, size_t capacity, const char16_t* format, ...);

template <size_t N>
int FormatWide(char16_t (&buffer)[N], const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatWideV(buffer, N, format, args);
  va_end(args);
  return n;
}
