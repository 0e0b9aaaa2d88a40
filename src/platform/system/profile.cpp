#include "platform/system/profile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/system/file.h"
#include "platform/system/text_codec.h"

namespace Platform {
namespace {

constexpr std::string_view kUtf16Mark = "\xFF\xFE";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

enum class Encoding { Cp932, Utf8, Utf16 };

bool BeyondAscii(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
}

// Bytes whose characters beyond ASCII are all three-byte UTF-8 sequences (U+0800 to U+FFFF, no
// surrogate halves): what a Japanese player's file holds in UTF-8. Code page 932 text can be valid
// UTF-8 too (two half-width katakana read as one two-byte sequence), so nothing else counts.
bool LooksLikeUtf8(std::string_view bytes) {
  if (!BeyondAscii(bytes)) return false;
  auto byte = [bytes](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  auto continues = [](uint8_t b, uint8_t low, uint8_t high) { return b >= low && b <= high; };
  for (size_t i = 0; i < bytes.size();) {
    const uint8_t lead = byte(i);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    if (lead < 0xE0 || lead > 0xEF || bytes.size() - i < 3) return false;
    const uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
    const uint8_t high = lead == 0xED ? 0x9F : 0xBF;  // no surrogate halves
    if (!continues(byte(i + 1), low, high) || !continues(byte(i + 2), 0x80, 0xBF)) return false;
    i += 3;
  }
  return true;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f'; }

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char16_t FoldCase(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           return FoldCase(x) == FoldCase(y);
         });
}

// One line of the file as it is stored (with its line end) and as text (without it).
struct ProfileLine {
  std::string raw;
  std::u16string text;
};

enum class LineKind { Other, Section, Key };

struct ParsedLine {
  LineKind kind = LineKind::Other;
  std::u16string_view name;
  std::u16string_view value;
};

ParsedLine ParseLine(std::u16string_view text) {
  ParsedLine parsed;
  text = Trim(text);
  if (text.empty() || text.front() == u';') return parsed;
  if (text.front() == u'[') {
    std::u16string_view inner = text.substr(1);
    size_t close = inner.find(u']');
    parsed.kind = LineKind::Section;
    parsed.name = Trim(inner.substr(0, close));
    return parsed;
  }
  size_t equals = text.find(u'=');
  parsed.kind = LineKind::Key;
  parsed.name = Trim(text.substr(0, equals));
  if (equals != std::u16string_view::npos) parsed.value = Trim(text.substr(equals + 1));
  return parsed;
}

// How a file's bytes are read: their encoding, and whether the UTF-8 mark leads them.
struct FileForm {
  Encoding encoding = Encoding::Utf16;  // a new (missing or empty) file is written as UTF-16LE
  bool utf8Mark = false;

  bool operator==(const FileForm&) const = default;
};

FileForm DetectForm(std::string_view bytes) {
  if (bytes.starts_with(kUtf16Mark)) return {Encoding::Utf16, false};
  if (bytes.starts_with(kUtf8Mark)) return {Encoding::Utf8, true};
  if (LooksLikeUtf8(bytes)) return {Encoding::Utf8, false};
  if (!bytes.empty()) return {Encoding::Cp932, false};
  return {};
}

std::u16string DecodeText(std::string_view bytes, Encoding encoding) {
  switch (encoding) {
    case Encoding::Cp932:
      return Cp932ToUtf16(bytes);
    case Encoding::Utf8:
      return Utf8ToUtf16(bytes);
    case Encoding::Utf16:
      break;
  }
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  }
  return text;
}

std::string EncodeText(std::u16string_view text, Encoding encoding) {
  switch (encoding) {
    case Encoding::Cp932:
      return Utf16ToCp932(text);
    case Encoding::Utf8:
      return Utf16ToUtf8(text);
    case Encoding::Utf16:
      break;
  }
  std::string bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

class ProfileFile {
 public:
  // False when the file exists but cannot be read (Error says why); a missing file reads as an
  // empty one.
  bool Load(const char16_t* path) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::path(NativePath(path)), ec)) {
      m_error = ec;
      return !ec;
    }
    std::string bytes;
    if (!ReadAll(path, bytes)) return false;
    m_loaded = bytes;
    m_form = DetectForm(bytes);
    if (m_form.encoding == Encoding::Utf16) {
      bytes.erase(0, kUtf16Mark.size());
      // A stray last byte is half a code unit and holds no text; written back, it would shift every
      // line after it by one byte.
      if (bytes.size() % 2 != 0) bytes.pop_back();
    } else if (m_form.utf8Mark) {
      bytes.erase(0, kUtf8Mark.size());
    }
    SplitLines(bytes);
    return true;
  }

  // False when the file cannot be written (Error says why). A file whose bytes would stay the same
  // is not written at all.
  bool Save(const char16_t* path) {
    std::string bytes = FileBytes();
    if (!ReadsBackAsWritten(bytes)) {
      // Without a mark the bytes would be taken for the other encoding: a UTF-8 file gets its mark,
      // a code page 932 file (which has none) becomes UTF-16LE.
      if (m_form.encoding == Encoding::Utf8) {
        m_form.utf8Mark = true;
      } else {
        BecomeUtf16();
      }
      bytes = FileBytes();
    }
    if (m_loaded && *m_loaded == bytes) return true;
    return ReplaceFileContents(path, bytes, m_error);
  }

  // Why the last Load or Save failed.
  const std::error_code& Error() const { return m_error; }

  // Index of the first section header of that name; the section's lines run to the next header.
  std::optional<size_t> FindSection(std::u16string_view name) const {
    for (size_t i = 0; i < m_lines.size(); ++i) {
      ParsedLine parsed = ParseLine(m_lines[i].text);
      if (parsed.kind == LineKind::Section && SameName(parsed.name, name)) return i;
    }
    return std::nullopt;
  }

  size_t SectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < m_lines.size() && ParseLine(m_lines[i].text).kind != LineKind::Section) ++i;
    return i;
  }

  std::optional<size_t> FindKey(size_t header, std::u16string_view name) const {
    for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
      ParsedLine parsed = ParseLine(m_lines[i].text);
      if (parsed.kind == LineKind::Key && SameName(parsed.name, name)) return i;
    }
    return std::nullopt;
  }

  const std::vector<ProfileLine>& Lines() const { return m_lines; }

  void Erase(size_t first, size_t end) {
    m_lines.erase(m_lines.begin() + static_cast<ptrdiff_t>(first), m_lines.begin() + static_cast<ptrdiff_t>(end));
  }

  void Replace(size_t index, std::u16string text) {
    KeepEncodable(text);
    m_lines[index] = MakeLine(std::move(text));
  }

  void Insert(size_t index, std::u16string text) {
    KeepEncodable(text);
    if (index > 0) EndLine(index - 1);
    m_lines.insert(m_lines.begin() + static_cast<ptrdiff_t>(index), MakeLine(std::move(text)));
  }

  // After the last line of the section that is not blank, so blank lines before the next section stay.
  size_t InsertionPoint(size_t header) const {
    size_t point = header + 1;
    for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
      if (!Trim(m_lines[i].text).empty()) point = i + 1;
    }
    return point;
  }

 private:
  bool ReadAll(const char16_t* path, std::string& bytes) {
    errno = 0;
    FileHandle file = OpenFileForRead(path);
    if (file == kInvalidFile) {
      // A folder opens, and is refused without a system error.
      std::error_code ignored;
      m_error = std::filesystem::is_directory(std::filesystem::path(NativePath(path)), ignored)
                    ? std::make_error_code(std::errc::is_a_directory)
                    : SystemError();
      return false;
    }
    int64_t size = FileSize(file);
    bool read = size >= 0;
    if (read) {
      bytes.resize(static_cast<size_t>(size));
      read = ReadFile(file, bytes.data(), bytes.size()) == size;
    }
    if (!read) m_error = SystemError();
    CloseFile(file);
    return read;
  }

  std::string FileBytes() const {
    std::string bytes;
    if (m_form.encoding == Encoding::Utf16) bytes += kUtf16Mark;
    if (m_form.utf8Mark) bytes += kUtf8Mark;
    for (const ProfileLine& line : m_lines) bytes += line.raw;
    return bytes;
  }

  // Whether a read takes the bytes in the form they are written in; ASCII alone reads the same in
  // every form without a mark.
  bool ReadsBackAsWritten(std::string_view bytes) const {
    return DetectForm(bytes) == m_form || !BeyondAscii(bytes);
  }

  // The system's last error; an input or output error when it gives none.
  static std::error_code SystemError() {
    return errno != 0 ? std::error_code(errno, std::generic_category()) : std::make_error_code(std::errc::io_error);
  }

  void SplitLines(const std::string& bytes) {
    size_t unit = m_form.encoding == Encoding::Utf16 ? 2 : 1;
    size_t start = 0;
    while (start < bytes.size()) {
      size_t end = start;
      while (end + unit <= bytes.size() && !IsLineFeed(bytes, end)) end += unit;
      size_t next = std::min(bytes.size(), end + unit);
      ProfileLine line;
      line.raw = bytes.substr(start, next - start);
      line.text = Decode(std::string_view(bytes).substr(start, end - start));
      if (!line.text.empty() && line.text.back() == u'\r') line.text.pop_back();
      m_lines.push_back(std::move(line));
      start = next;
    }
  }

  bool IsLineFeed(const std::string& bytes, size_t pos) const {
    return bytes[pos] == '\n' && (m_form.encoding != Encoding::Utf16 || bytes[pos + 1] == '\0');
  }

  std::u16string Decode(std::string_view bytes) const { return DecodeText(bytes, m_form.encoding); }
  std::string Encode(std::u16string_view text) const { return EncodeText(text, m_form.encoding); }

  // A code page 932 file that cannot hold the text becomes UTF-16LE, every line kept as it reads.
  void KeepEncodable(std::u16string_view text) {
    if (m_form.encoding == Encoding::Cp932 && Cp932ToUtf16(Utf16ToCp932(text)) != text) BecomeUtf16();
  }

  // Every line kept as it reads, in UTF-16LE with its mark.
  void BecomeUtf16() {
    for (ProfileLine& line : m_lines) line.raw = EncodeText(Decode(line.raw), Encoding::Utf16);
    m_form = FileForm{};
  }

  ProfileLine MakeLine(std::u16string text) const {
    ProfileLine line;
    line.raw = Encode(text + u"\r\n");
    line.text = std::move(text);
    return line;
  }

  // Gives a line without a line end (the file's last) one.
  void EndLine(size_t index) {
    std::string& raw = m_lines[index].raw;
    std::string line_feed = Encode(u"\n");
    if (!raw.ends_with(line_feed)) raw += Encode(u"\r\n");
  }

  FileForm m_form;
  std::optional<std::string> m_loaded;  // the file's bytes as read; none for a missing file
  std::vector<ProfileLine> m_lines;
  std::error_code m_error;
};

uint32_t CopyValue(std::u16string_view value, char16_t* buffer, uint32_t size) {
  if (size == 0 || buffer == nullptr) return 0;
  size_t count = std::min<size_t>(value.size(), size - 1);
  std::copy_n(value.begin(), count, buffer);
  buffer[count] = 0;
  return static_cast<uint32_t>(count);
}

// Names each followed by a terminator, then one more; cut lists end with two terminators.
uint32_t CopyNameList(const std::vector<std::u16string_view>& names, char16_t* buffer, uint32_t size) {
  if (size == 0 || buffer == nullptr) return 0;
  std::u16string list;
  for (std::u16string_view name : names) {
    list.append(name);
    list.push_back(0);
  }
  if (list.size() + 1 <= size) {
    std::copy(list.begin(), list.end(), buffer);
    buffer[list.size()] = 0;
    return static_cast<uint32_t>(list.size());
  }
  if (size < 2) {
    buffer[0] = 0;
    return 0;
  }
  std::copy_n(list.begin(), size - 2, buffer);
  buffer[size - 2] = 0;
  buffer[size - 1] = 0;
  return size - 2;
}

std::u16string_view Unquote(std::u16string_view value) {
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// The value a key's line gives a read.
std::u16string_view ReadValue(std::u16string_view line) { return Unquote(ParseLine(line).value); }

// The value as a line holds it so that it reads back as it is: one that a read would change (blanks
// at either end, or a pair of enclosing quotes of its own) goes in double quotes, which the read
// takes off again.
std::u16string StoredValue(std::u16string_view value) {
  if (Unquote(Trim(value)) == value) return std::u16string(value);
  return u"\"" + std::u16string(value) + u"\"";
}

}  // namespace

uint32_t GetPrivateProfileString(const char16_t* section, const char16_t* key, const char16_t* default_text,
                                 char16_t* buffer, uint32_t size, const char16_t* path) {
  ProfileFile file;
  bool loaded = file.Load(path);
  const std::vector<ProfileLine>& lines = file.Lines();
  if (section == nullptr) {
    std::vector<std::u16string_view> names;
    for (const ProfileLine& line : lines) {
      ParsedLine parsed = ParseLine(line.text);
      if (parsed.kind == LineKind::Section) names.push_back(parsed.name);
    }
    return CopyNameList(names, buffer, size);
  }
  std::optional<size_t> header = loaded ? file.FindSection(section) : std::nullopt;
  if (key == nullptr) {
    std::vector<std::u16string_view> names;
    if (header) {
      for (size_t i = *header + 1, end = file.SectionEnd(*header); i < end; ++i) {
        ParsedLine parsed = ParseLine(lines[i].text);
        if (parsed.kind == LineKind::Key) names.push_back(parsed.name);
      }
    }
    return CopyNameList(names, buffer, size);
  }
  std::optional<size_t> found = header ? file.FindKey(*header, key) : std::nullopt;
  if (found) return CopyValue(ReadValue(lines[*found].text), buffer, size);
  std::u16string_view fallback = default_text ? std::u16string_view(default_text) : std::u16string_view();
  while (!fallback.empty() && (fallback.back() == u' ' || fallback.back() == u'\t')) fallback.remove_suffix(1);
  return CopyValue(fallback, buffer, size);
}

bool WritePrivateProfileString(const char16_t* section, const char16_t* key, const char16_t* value,
                               const char16_t* path, std::u16string* reason) {
  if (section == nullptr) return false;
  ProfileFile file;
  auto failed = [&file, reason] {
    if (reason) *reason = Utf8ToUtf16(file.Error().message());
    return false;
  };
  if (!file.Load(path)) return failed();
  std::optional<size_t> header = file.FindSection(section);
  if (!header) {
    if (key == nullptr || value == nullptr) return true;  // nothing to remove
    size_t end = file.Lines().size();
    file.Insert(end, u"[" + std::u16string(section) + u"]");
    header = end;
  }
  if (key == nullptr) {
    file.Erase(*header, file.SectionEnd(*header));
    return file.Save(path) || failed();
  }
  std::optional<size_t> found = file.FindKey(*header, key);
  if (value == nullptr) {
    if (!found) return true;
    file.Erase(*found, *found + 1);
    return file.Save(path) || failed();
  }
  // A key that already says the value keeps its line as it is spelled (name case, blanks, quotes,
  // line end), so a file whose values are unchanged is not written.
  if (found && ReadValue(file.Lines()[*found].text) == value) return true;
  std::u16string line = std::u16string(key) + u"=" + StoredValue(value);
  if (found) {
    file.Replace(*found, std::move(line));
  } else {
    file.Insert(file.InsertionPoint(*header), std::move(line));
  }
  return file.Save(path) || failed();
}

bool GetUserDataFolder(std::u16string& folder) {
  std::string base;
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home != nullptr && data_home[0] == '/') {
    base = data_home;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return false;
    base = std::string(home) + "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::error_code ec;
  std::filesystem::create_directories(base, ec);
  if (!std::filesystem::is_directory(base, ec)) return false;
  folder = Utf8ToUtf16(base);
  return true;
}

}  // namespace Platform
