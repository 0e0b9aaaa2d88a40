/*
 * Turns the joined command line into the five switch globals and the program's folder.
 * ParseOptions clears those globals, then takes each token from ArgReader in order. A token that
 * starts with "-" goes to ApplySwitch without its dash, so a later switch of the same kind
 * overwrites an earlier one. The first token without a dash is cut to its folder by FolderOfPath.
 * Letters are compared in ASCII upper case only.
 */
#include "script/base/switches.h"

#include "lib/argument_reader.h"
#include "script/base/options.h"

bool g_bSelectDriver = false;
bool g_bForceArchives = false;
int32_t g_nDebugLevel = 0;
bool g_bNoMmx = false;
bool g_bNoSound = false;

namespace {

// Only ASCII a to z are raised; every other unit passes unchanged, so EqualsNoCase expects its
// second argument to be upper case already.
char16_t ToUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c; }

bool EqualsNoCase(std::u16string_view text, std::u16string_view upper) {
  if (text.size() != upper.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (ToUpper(text[i]) != upper[i]) return false;
  }
  return true;
}

// The token without its leading "-".
void ApplySwitch(std::u16string_view body) {
  // A second dash marks the long form: "--seldriver" arrives here as "-seldriver", and SELDRIVER
  // in any case is the only long name acted on.
  if (body.starts_with(u'-')) {
    if (EqualsNoCase(body.substr(1), u"SELDRIVER")) g_bSelectDriver = true;
    return;
  }
  // A bare "-" gives an empty body, which switches on the null unit and is ignored. For example
  // "-d2x" gives 'D' with body[1] == '2', so debug level 2.
  switch (ToUpper(body.empty() ? u'\0' : body[0])) {
    case u'A':
      g_bForceArchives = true;
      break;
    case u'D':
      g_nDebugLevel = (body.size() > 1 && body[1] == u'2') ? 2 : 1;
      break;
    case u'M':
      g_bNoMmx = true;
      break;
    case u'S':
      g_bNoSound = true;
      break;
    case u'W':
      // This writes the loaded options directly, and ParseOptions does not reset it with the other
      // switches.
      g_Options.bFullScreen = false;
      break;
    default:
      break;
  }
}

std::u16string FolderOfPath(std::u16string_view path) {
  // For example "C:\Game\tovi.exe" gives "C:\Game\", "C:tovi.exe" gives "C:", and "tovi.exe" gives
  // an empty folder.
  size_t separator = path.find_last_of(u"/\\");
  if (separator != std::u16string_view::npos) return std::u16string(path.substr(0, separator + 1));
  // A bare name: only a drive prefix is left.
  return (path.size() >= 2 && path[1] == u':') ? std::u16string(path.substr(0, 2)) : std::u16string();
}

}  // namespace

std::u16string JoinCommandLine(std::u16string_view command_line, std::u16string_view options) {
  std::u16string joined(command_line);
  if (!options.empty()) {
    joined += u' ';
    joined += options;
  }
  return joined;
}

std::optional<std::u16string> ParseOptions(const char16_t* command_line, std::u16string* program_folder) {
  g_bSelectDriver = false;
  g_bForceArchives = false;
  g_nDebugLevel = 0;
  g_bNoMmx = false;
  g_bNoSound = false;
  bool path_seen = false;
  ArgReader reader(command_line);
  while (const char16_t* token = reader.Next()) {
    std::u16string_view text(token);
    if (text.starts_with(u'-')) {
      ApplySwitch(text.substr(1));
    } else if (!path_seen) {
      path_seen = true;
      if (program_folder) *program_folder = FolderOfPath(text);
    }
  }
  return reader.MissingFile();
}
