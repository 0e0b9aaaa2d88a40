// ArgReader splits a wide command line into tokens: blanks (space, tab) separate tokens, double
// quotes keep blanks inside one, a backslash before a double quote gives a literal double quote,
// and a token "@name" is replaced by the tokens of the text file `name` (code page 932, line feeds
// also separating; a quoted part ends at its line's end). Tokens have any length.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class ArgReader {
 public:
  // The line belongs to the caller and must outlive the reader.
  explicit ArgReader(const char16_t* command_line);

  // The next token, valid until the next call; null when finished. An argument file that cannot be
  // read (a bare "@" names none) ends the tokens: Next gives null from then on and MissingFile
  // names the file.
  const char16_t* Next();

  // The name after the "@" of the argument file that could not be read (empty for a bare "@");
  // none while every one was read.
  const std::optional<std::u16string>& MissingFile() const { return m_missingFile; }

  // The next token of the command line itself; null when none is left.
  const char16_t* NextFromLine();

 private:
  enum class State { Finished, Line, File };

  std::u16string m_token;
  std::u16string_view m_line;
  size_t m_nLinePos = 0;
  State m_state;
  std::u16string m_fileText;  // the argument file being read, line ends as line feeds
  size_t m_nFilePos = 0;
  std::optional<std::u16string> m_missingFile;
};

// Reads the next token of `text` from `pos` into `token`; false when only blanks are left. With
// `in_file`, line feeds separate tokens as blanks do and end an unclosed quoted part.
bool ReadArgToken(std::u16string_view text, size_t& pos, bool in_file, std::u16string& token);
