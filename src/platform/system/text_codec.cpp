/*
 * Converts text between UTF-16, UTF-8 and code page 932. The UTF-8 directions are coded by hand
 * over code points, using the surrogate helpers. The code page 932 directions go through iconv,
 * with one thread-local converter per direction. Input is fed to it in runs, and each pass
 * restarts past any byte or character iconv refuses, so no input makes a conversion fail. iconv's
 * UTF-16LE output arrives as bytes and is put back together into units, low byte first.
 */
#include "platform/system/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace Platform {
namespace {

// One converter per direction and thread; iconv descriptors are not thread-safe.
class Converter {
 public:
  // iconv_open returns (iconv_t)-1 for an unknown pair of encodings; the constructor throws then,
  // so a constructed Converter holds an open descriptor.
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much as it can. Returns the bytes of input consumed; stops at an invalid or
  // incomplete sequence (errno tells which) or at the end.
  size_t Convert(const char* in, size_t in_len, std::string& out, int& error) {
    // Resets the shift state, so a call that stopped at an error leaves nothing behind for the
    // next call.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    size_t left = in_len;
    error = 0;
    char buffer[1024];
    while (left > 0) {
      char* dst = buffer;
      size_t room = sizeof(buffer);
      size_t r = iconv(cd_, &src, &left, &dst, &room);
      out.append(buffer, static_cast<size_t>(dst - buffer));
      if (r == static_cast<size_t>(-1)) {
        // E2BIG only means the 1024-byte buffer filled up. What was written is already appended,
        // so the loop goes on with the input that is left.
        if (errno == E2BIG) continue;
        error = errno;
        break;
      }
    }
    // The consumed count lets the caller find the byte that stopped the conversion at in plus the
    // result.
    return in_len - left;
  }

 private:
  iconv_t cd_;
};

Converter& FromCp932() {
  // Each thread gets its own descriptor, opened on that thread's first call.
  thread_local Converter converter("UTF-16LE", "CP932");
  return converter;
}

Converter& ToCp932() {
  thread_local Converter converter("CP932", "UTF-16LE");
  return converter;
}

std::u16string FromUtf16LeBytes(const std::string& bytes) {
  // An odd trailing byte is dropped by the halving.
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return text;
}

bool IsCp932LeadByte(char byte) {
  auto b = static_cast<unsigned char>(byte);
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool IsCp932TrailByte(char byte) {
  auto b = static_cast<unsigned char>(byte);
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

constexpr char16_t kDefaultWideChar = 0x30FB;  // what Windows puts for an unmappable CP932 byte

}  // namespace

char32_t ReadCodePoint(std::u16string_view text, size_t* pos) {
  const char16_t unit = text[(*pos)++];
  // A high surrogate at the end of the text, or before a unit that is not a low surrogate, comes
  // back alone with only one unit consumed.
  if (IsHighSurrogate(unit) && *pos < text.size() && IsLowSurrogate(text[*pos])) {
    return JoinSurrogates(unit, text[(*pos)++]);
  }
  return unit;
}

int WriteCodePoint(char32_t code_point, char16_t* out) {
  if (code_point < 0x10000) {
    out[0] = static_cast<char16_t>(code_point);
    return 1;
  }
  // For U+1F600, 0x1F600 - 0x10000 = 0xF600. The high unit is 0xD800 + 0x3D = 0xD83D and the low
  // unit is 0xDC00 + 0x200 = 0xDE00.
  out[0] = static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10));
  out[1] = static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
  return 2;
}

std::u16string Cp932ToUtf16(std::string_view bytes) {
  std::u16string result;
  result.reserve(bytes.size());
  std::string utf16le;
  size_t pos = 0;
  while (pos < bytes.size()) {
    int error = 0;
    utf16le.clear();
    // Each pass converts up to the first byte iconv refuses. The code below steps past that byte
    // or pair, and the loop starts again on the rest.
    size_t used = FromCp932().Convert(bytes.data() + pos, bytes.size() - pos, utf16le, error);
    result += FromUtf16LeBytes(utf16le);
    pos += used;
    if (pos < bytes.size() && error != 0) {
      // A well-formed pair without a character is one default character, as on Windows; any other
      // invalid byte (a lead byte without a proper trail, an undefined single byte) is one for itself.
      bool pair = pos + 1 < bytes.size() && IsCp932LeadByte(bytes[pos]) && IsCp932TrailByte(bytes[pos + 1]);
      result.push_back(kDefaultWideChar);
      // For the bytes 81 20, 0x20 is no trail byte. Only 81 becomes U+30FB, and the space is
      // converted on the next pass.
      pos += pair ? 2 : 1;
    }
  }
  return result;
}

std::string Utf16ToCp932(std::u16string_view text) {
  std::string result;
  result.reserve(text.size() * 2);
  size_t pos = 0;
  std::string utf16le;
  while (pos < text.size()) {
    // Convert runs that contain no lone surrogates; those become '?'.
    size_t end = pos;
    // The scan takes paired units two at a time so their halves stay together. It stops at the
    // first lone surrogate: a high one without a following low one, or a low one on its own.
    while (end < text.size()) {
      char16_t c = text[end];
      if (IsHighSurrogate(c)) {
        if (end + 1 < text.size() && IsLowSurrogate(text[end + 1])) {
          end += 2;
          continue;
        }
        break;
      }
      if (IsLowSurrogate(c)) break;
      ++end;
    }
    // end equals pos only when the run starts with a lone surrogate, which is written as a single
    // '?' and skipped.
    if (end == pos) {
      result.push_back('?');
      ++pos;
      continue;
    }
    utf16le.clear();
    // The run is laid out as UTF-16LE bytes, low byte first, because that is the form the
    // converter was opened to read.
    for (size_t i = pos; i < end; ++i) {
      utf16le.push_back(static_cast<char>(text[i] & 0xFF));
      utf16le.push_back(static_cast<char>(text[i] >> 8));
    }
    size_t done = 0;
    while (done < utf16le.size()) {
      int error = 0;
      size_t used = ToCp932().Convert(utf16le.data() + done, utf16le.size() - done, result, error);
      done += used;
      if (done < utf16le.size() && error != 0) {
        // Unmappable character: skip it (both units of a pair) and put '?'.
        char16_t c = static_cast<char16_t>(static_cast<unsigned char>(utf16le[done]) |
                                           (static_cast<unsigned char>(utf16le[done + 1]) << 8));
        // The run holds no lone surrogates, so a refused high surrogate starts a pair: four bytes
        // are skipped for one '?'.
        done += IsHighSurrogate(c) ? 4u : 2u;
        result.push_back('?');
      }
    }
    pos = end;
  }
  return result;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t cp = ReadCodePoint(text, &i);
    // ReadCodePoint returns lone surrogates unchanged. They are replaced here because UTF-8 has no
    // form for them.
    if (IsSurrogate(cp)) cp = 0xFFFD;
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      // For U+3042 this writes E3 81 82.
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    uint32_t cp = 0xFFFD;
    size_t extra = 0;
    uint32_t min = 0;
    // The lead byte sets how many continuation bytes follow and the smallest code point that
    // length may carry. A stray continuation byte, or a byte 0xF8 or above, takes the last branch
    // and becomes one U+FFFD of one byte.
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F, extra = 1, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F, extra = 2, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07, extra = 3, min = 0x10000;
    } else {
      extra = 0, cp = 0xFFFD;
    }
    size_t j = 1;
    bool ok = true;
    for (; j <= extra; ++j) {
      if (i + j >= text.size() || (static_cast<unsigned char>(text[i + j]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + j]) & 0x3F);
    }
    // An overlong form (E0 80 80 gives 0, below 0x800), a value beyond U+10FFFF or a surrogate
    // becomes one U+FFFD covering the whole sequence. A sequence cut short covers only the bytes
    // before the one that broke it, so that byte starts the next character.
    if (!ok || (extra > 0 && (cp < min || cp > 0x10FFFF || IsSurrogate(cp)))) {
      cp = 0xFFFD;
      j = ok ? extra + 1 : j;
    }
    i += (extra == 0) ? 1 : j;
    char16_t units[2];
    out.append(units, static_cast<size_t>(WriteCodePoint(cp, units)));
  }
  return out;
}

}  // namespace Platform
