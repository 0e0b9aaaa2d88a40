/*
 * Resolves game paths on a case-sensitive file system, converting each path through NativePath
 * before every stat or folder listing. FindPathIgnoringCase walks the relative path one component
 * at a time. It tries the exact name with stat first and lists the folder only when that misses,
 * so a path spelled as it is on disk costs one stat per component.
 */
#include "platform/system/path_lookup.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/system/file.h"
#include "platform/system/text_codec.h"

namespace Platform {
namespace {

// Only A to Z are folded; every other character, including letters beyond ASCII, must match
// exactly.
char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c; }

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

bool Stat(std::u16string_view path, struct stat* st) {
  return ::stat(NativePath(std::u16string(path).c_str()).c_str(), st) == 0;
}

// The entry of `folder` whose name equals `name` without regard to case; empty when none.
std::u16string FindEntryIgnoringCase(const std::u16string& folder, std::u16string_view name) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(NativePath(folder.c_str()).c_str()), ::closedir);
  if (!dir) return {};
  while (const dirent* entry = ::readdir(dir.get())) {
    std::u16string entry_name = Utf8ToUtf16(entry->d_name);
    // The first match in readdir order wins, and that order is unspecified, so with two entries
    // differing only in case either may be returned.
    if (EqualsIgnoringCase(entry_name, name)) return entry_name;
  }
  return {};
}

}  // namespace

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

std::u16string AbsolutePath(std::u16string_view path) {
  std::u16string result(path);
  for (char16_t& c : result) {
    if (c == u'\\') c = u'/';
  }
  // An absolute path is returned without resolving "." or ".."; when getcwd fails, a relative path
  // comes back unchanged.
  if (!result.empty() && result[0] == u'/') return result;
  std::unique_ptr<char, void (*)(void*)> cwd(::getcwd(nullptr, 0), ::free);
  if (!cwd) return result;
  std::u16string absolute = Utf8ToUtf16(cwd.get());
  if (absolute.empty() || absolute.back() != u'/') absolute += u'/';
  return absolute + result;
}

bool PathExists(std::u16string_view path) {
  struct stat st;
  return Stat(path, &st);
}

bool IsFolder(std::u16string_view path) {
  struct stat st;
  return Stat(path, &st) && S_ISDIR(st.st_mode);
}

std::u16string FindPathIgnoringCase(std::u16string_view folder, std::u16string_view relative) {
  std::u16string found(folder);
  size_t pos = 0;
  // The <= lets the final component, which has no separator after it, be handled; for "a\b", pos 0
  // gives "a", pos 2 gives "b", and pos 4 ends the loop.
  while (pos <= relative.size()) {
    size_t end = pos;
    while (end < relative.size() && !IsSeparator(relative[end])) ++end;
    std::u16string_view component = relative.substr(pos, end - pos);
    pos = end + 1;
    if (component.empty() || component == u".") continue;
    if (component == u"..") return {};
    if (!found.empty() && found.back() != u'/') found += u'/';
    if (PathExists(found + std::u16string(component))) {
      found += component;
      continue;
    }
    std::u16string entry = FindEntryIgnoringCase(found, component);
    if (entry.empty()) return {};
    found += entry;
  }
  // This check also covers an empty relative path, whose result is `folder` itself.
  return PathExists(found) ? found : std::u16string();
}

}  // namespace Platform
