/*
 * Splits a command line into arguments and replaces each @name token with the arguments read from
 * that file. Next switches between the line and the current file's text, each with its own
 * position. Every returned pointer points into one reused token buffer and stays valid only until
 * the next call.
 */
#include "lib/argument_reader.h"

#include <cstdlib>

#include "lib/file_util.h"
#include "lib/utf16.h"

namespace {

// Reads the whole argument file as wide text with CR LF line ends turned into line feeds.
bool LoadArgumentFile(const char16_t* name, std::u16string* text) {
  int64_t size = 0;
  void* bytes = ReadWholeFile(name, nullptr, 0, &size);
  if (!bytes) return false;
  std::u16string wide = AnsiToWideString(std::string_view(static_cast<const char*>(bytes), static_cast<size_t>(size)));
  std::free(bytes);
  text->clear();
  for (size_t i = 0; i < wide.size(); ++i) {
    // A CR is dropped only when an LF follows it; a lone CR stays in the text.
    if (wide[i] == u'\r' && i + 1 < wide.size() && wide[i + 1] == u'\n') continue;
    *text += wide[i];
  }
  return true;
}

}  // namespace

bool ReadArgToken(std::u16string_view text, size_t& pos, bool in_file, std::u16string& token) {
  auto is_blank = [in_file](char16_t c) { return c == u' ' || c == u'\t' || (in_file && c == u'\n'); };
  while (pos < text.size() && is_blank(text[pos])) ++pos;
  if (pos >= text.size()) return false;
  token.clear();
  while (pos < text.size()) {
    char16_t c = text[pos];
    // A space is consumed with the token, while tabs and line feeds are left for the blank skip of
    // the next call.
    if (c == u'\t' || (in_file && c == u'\n')) break;  // ends the token, left for the next call
    if (c == u' ') {
      ++pos;
      break;
    }
    ++pos;
    // A backslash before a quote gives a literal quote, and any other backslash is kept, so
    // say\"hi yields say"hi.
    if (c == u'\\') {
      if (pos < text.size() && text[pos] == u'"') {
        token += u'"';
        ++pos;
      } else {
        token += u'\\';
      }
    } else if (c == u'"') {
      while (pos < text.size() && text[pos] != u'"' && !(in_file && text[pos] == u'\n')) token += text[pos++];
      // Quoted text needs no closing quote, and the token continues after it: a"b c"d yields ab
      // cd.
      if (pos < text.size() && text[pos] == u'"') ++pos;
    } else {
      token += c;
    }
  }
  return true;
}

ArgReader::ArgReader(const char16_t* command_line)
    : m_line(command_line ? command_line : u""), m_state(State::Line) {}

const char16_t* ArgReader::NextFromLine() {
  if (!ReadArgToken(m_line, m_nLinePos, false, m_token)) {
    m_state = State::Finished;
    return nullptr;
  }
  return m_token.c_str();
}

const char16_t* ArgReader::Next() {
  for (;;) {
    switch (m_state) {
      case State::Finished: return nullptr;
      case State::Line: {
        const char16_t* token = NextFromLine();
        // Only tokens from the line are expanded; an @ token inside a file is returned as is.
        if (!token || token[0] != u'@') return token;
        if (!LoadArgumentFile(token + 1, &m_fileText)) {
          m_missingFile = token + 1;
          m_state = State::Finished;
          return nullptr;
        }
        m_nFilePos = 0;
        m_state = State::File;
        break;
      }
      case State::File:
        if (ReadArgToken(m_fileText, m_nFilePos, true, m_token)) return m_token.c_str();
        // Once the file runs out, reading resumes in the line after the @ token.
        m_fileText.clear();
        m_state = State::Line;
        break;
    }
  }
}
