// XmlParser: the event parser of the engine's XML subset (elements, attributes, text, comments,
// processing instructions, CDATA sections, and a DOCTYPE internal subset with ENTITY declarations).
// It does no validation and no namespace handling: end tags are not matched against the open
// element, and attributes may repeat.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/cstringw.h"
#include "lib/xml/xml_reader.h"

// One attribute of a start tag; a tag's attributes stay in document order, duplicates kept.
struct XmlAttribute {
  CStringW name;
  CStringW value;
};
using XmlAttributeList = std::vector<XmlAttribute>;

class XmlParser;

// The parse events, in this order. Each gets the parser and the caller's context; returning false
// stops the parse. A null entry is skipped.
struct XmlParseCallbacks {
  bool (*startDocument)(XmlParser& parser, void* context);
  bool (*text)(XmlParser& parser, void* context, const CStringW& text);
  bool (*startElement)(XmlParser& parser, void* context, const CStringW& name, const XmlAttributeList& attributes);
  bool (*endElement)(XmlParser& parser, void* context, const CStringW& name);
  // A processing instruction or a comment: its whole text, delimiters included.
  bool (*instruction)(XmlParser& parser, void* context, const CStringW& text);
};

// Parse flag: text lines lose their leading and trailing blanks, blank lines are dropped and the
// remaining lines are joined by one line feed.
constexpr uint32_t kXmlTrimText = 1;

// A place in the input, line and column counted from 1. A column counts the characters the reader
// gives (a two-byte Shift-JIS character is one, so is a tab); a CR LF pair, a lone CR and a lone LF
// each end a line.
struct XmlPosition {
  int line = 1;
  int column = 1;
  bool operator==(const XmlPosition&) const = default;
};

// Results of XmlParser::Parse.
constexpr int kXmlParsed = 0;
constexpr int kXmlStopped = 1;  // a callback returned false
constexpr int kXmlSyntaxError = 2;

// Inputs that would make the parser hold more than this many units in total (characters read plus
// the values that entity references insert) are refused as syntax errors.
constexpr size_t kXmlMaxInputUnits = size_t{1} << 30;
constexpr size_t kXmlMaxEntityExpansion = size_t{1} << 24;

class XmlParser {
 public:
  // Builds a parser, runs it over the reader and returns kXmlParsed, kXmlStopped or kXmlSyntaxError.
  // Errors raised by a callback pass through. `stop_position`, when given, receives the place of
  // the last character the parse looked at: on a syntax error the one at which the input stops being
  // well formed; the end of the input (just after its last character) when it ran to the end.
  static int Parse(XML::IReader& reader, const XmlParseCallbacks& callbacks, void* context, uint32_t flags,
                   XmlPosition* stop_position = nullptr);

  // The line being read, counted from 1; for callbacks.
  int GetLine() const { return m_line; }

 private:
  struct SyntaxError {};
  struct Stopped {};
  // A character with its place in the input.
  struct Unit {
    char16_t c;
    XmlPosition at;
  };

  XmlParser(XML::IReader& reader, const XmlParseCallbacks& callbacks, void* context, uint32_t flags);

  void Run();
  // Content state: gathers text up to "<" (true) or the end of the input (false).
  bool ReadContent();
  void AddLine(std::u16string& pending, std::u16string& line, bool at_line_end) const;
  // Tag state, after "<".
  void ReadTag();
  void ReadStartTag();
  void ReadEndTag();
  void ReadInstruction();
  void ReadDeclaration();
  void ReadComment();
  void ReadCdata();
  void ReadInternalSubset();

  // Characters: a CR LF pair reads as one LF (at the CR's place); pushed-back characters come first.
  char16_t GetChar();
  Unit TakeChar();  // the last pushed-back character, else the source's next
  Unit ReadFromSource();
  void UngetChar(char16_t c);  // `c` is the character GetChar gave last
  void SkipBlanks();
  void Expect(char16_t c);
  // The keyword, followed by a character that cannot continue a name; an error at the first
  // character that differs.
  void ExpectKeyword(std::u16string_view keyword);
  std::u16string ReadName();
  std::u16string ReadQuotedValue(char16_t quote);
  // After "&": reads the reference up to ";" and appends its value.
  void AppendEntityValue(std::u16string& out);

  template <typename Callback, typename... Args>
  void Notify(Callback callback, const Args&... args);

  XML::IReader& m_reader;
  const XmlParseCallbacks& m_callbacks;
  void* m_context;
  bool m_trim;
  int m_line = 1;
  XmlPosition m_sourcePosition;  // where the source's next character stands
  bool m_sourceAfterCr = false;  // an LF after a CR ends no further line
  XmlPosition m_lastPosition;    // of the character GetChar gave last
  std::vector<Unit> m_pushedBack;
  size_t m_unitsRead = 0;
  size_t m_expansionLeft = kXmlMaxEntityExpansion;
  // Declared entities; the first definition of a name wins, so the five built-ins stay.
  std::unordered_map<std::u16string, std::u16string> m_entities;
  int m_depth = 0;
  bool m_elementStarted = false;
};
