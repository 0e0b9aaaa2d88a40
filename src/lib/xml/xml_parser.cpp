/*
 * A small XML parser that reports what it reads through callbacks. Parse builds a parser and runs
 * it: Run alternates ReadContent, which gathers text up to the next '<', with ReadTag, which
 * dispatches on the character after it. Syntax errors and callbacks that ask to stop are thrown as
 * exceptions and turned into a result code in Parse. Every character goes through GetChar, which
 * folds CR LF into LF, keeps a push-back stack and records the source position. m_depth tracks
 * open '<' and elements to check that the input ends balanced. Entities start with the five
 * predefined ones, DOCTYPE declarations add more, and expansion draws on a shared budget.
 */
#include "lib/xml/xml_parser.h"

#include <string_view>

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// ASCII letters and digits, "_", ":" and every code from 256 up; "-" and "." end a name.
bool IsNameChar(char16_t c) {
  // A '-' or '.' ends a name: "a-b" reads as the name "a".
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u':' || c >= 256;
}

// Leading and trailing space, tab and LF go; a CR stays.
std::u16string_view TrimXmlBlanks(std::u16string_view text) {
  // A CR is not trimmed and stays in the text.
  auto trimmed = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; };
  size_t first = 0, last = text.size();
  while (first < last && trimmed(text[first])) ++first;
  while (last > first && trimmed(text[last - 1])) --last;
  return text.substr(first, last - first);
}

bool HasOnlyBlanksOrLineFeeds(std::u16string_view text) {
  // A CR is not in the set, so a line holding a lone CR counts as content.
  return text.find_first_not_of(u" \t\n") == std::u16string_view::npos;
}

}  // namespace

int XmlParser::Parse(XML::IReader& reader, const XmlParseCallbacks& callbacks, void* context, uint32_t flags,
                     XmlPosition* stop_position) {
  XmlParser parser(reader, callbacks, context, flags);
  int result = kXmlParsed;
  try {
    parser.Run();
  } catch (const SyntaxError&) {
    result = kXmlSyntaxError;
  } catch (const Stopped&) {
    result = kXmlStopped;
  }
  // The position is reported whatever the result: the character that failed, the end, or where a
  // callback stopped the parse.
  if (stop_position) *stop_position = parser.m_lastPosition;
  return result;
}

XmlParser::XmlParser(XML::IReader& reader, const XmlParseCallbacks& callbacks, void* context, uint32_t flags)
    : m_reader(reader),
      m_callbacks(callbacks),
      m_context(context),
      m_trim((flags & kXmlTrimText) != 0),
      m_entities{{u"lt", u"<"}, {u"gt", u">"}, {u"amp", u"&"}, {u"quot", u"\""}, {u"apos", u"'"}} {
  m_pushedBack.reserve(10);
}

template <typename Callback, typename... Args>
void XmlParser::Notify(Callback callback, const Args&... args) {
  // A missing callback is skipped; one returning false throws Stopped, which unwinds to Parse as
  // kXmlStopped.
  if (callback && !callback(*this, m_context, args...)) throw Stopped{};
}

void XmlParser::Run() {
  // ReadContent returns false only at the end of the input, and only when every element is closed.
  Notify(m_callbacks.startDocument);
  while (ReadContent()) ReadTag();
}

bool XmlParser::ReadContent() {
  // pending gathers the finished lines of the current text; line holds the line being read.
  std::u16string pending, line;
  for (;;) {
    char16_t c = GetChar();
    switch (c) {
      case 0:
        // What text is still pending is dropped.
        if (m_depth != 0) throw SyntaxError{};
        return false;
      case u'&':
        AppendEntityValue(line);
        break;
      case u'\n':
        AddLine(pending, line, true);
        break;
      case u'<':
        AddLine(pending, line, false);
        // Text is reported only once some element has started, so text before the first element is
        // dropped. pending is local to this call, so it starts empty at every tag.
        if (m_elementStarted && !pending.empty()) Notify(m_callbacks.text, CStringW(pending));
        ++m_depth;
        return true;
      default:
        line.push_back(c);
        break;
    }
  }
}

// When trimming, each line is trimmed on its own and the non-empty ones are joined with LF: "  a
// \n  b<" gives "a\nb". Otherwise a line keeps its LF and is dropped only when it holds nothing
// but blanks.
void XmlParser::AddLine(std::u16string& pending, std::u16string& line, bool at_line_end) const {
  if (m_trim) {
    std::u16string_view trimmed = TrimXmlBlanks(line);
    if (!trimmed.empty()) {
      if (!pending.empty()) pending.push_back(u'\n');
      pending += trimmed;
    }
  } else {
    if (at_line_end) line.push_back(u'\n');
    if (!HasOnlyBlanksOrLineFeeds(line)) pending += line;
  }
  line.clear();
}

void XmlParser::ReadTag() {
  // Hitting the end right after '<' is an error, because a tag was left unfinished.
  char16_t c = GetChar();
  switch (c) {
    case 0:
      throw SyntaxError{};
    case u'?':
      ReadInstruction();
      break;
    case u'!':
      ReadDeclaration();
      break;
    case u'/':
      ReadEndTag();
      break;
    default:
      UngetChar(c);
      ReadStartTag();
      break;
  }
}

void XmlParser::ReadStartTag() {
  SkipBlanks();
  std::u16string name = ReadName();
  if (name.empty()) throw SyntaxError{};
  // The flag stays set for the rest of the parse, so text after later tags is reported too.
  m_elementStarted = true;
  XmlAttributeList attributes;
  for (;;) {
    SkipBlanks();
    char16_t c = GetChar();
    if (c == 0) throw SyntaxError{};
    if (c == u'>') {
      // The element stays open.
      Notify(m_callbacks.startElement, CStringW(name), attributes);
      return;
    }
    // A self-closing tag reports both the start and the end, and gives back only the one depth its
    // '<' took.
    if (c == u'/') {
      Expect(u'>');
      CStringW element(name);
      Notify(m_callbacks.startElement, element, attributes);
      Notify(m_callbacks.endElement, element);
      --m_depth;
      return;
    }
    if (!IsNameChar(c)) continue;  // a stray character inside the tag is skipped
    UngetChar(c);
    std::u16string attribute = ReadName();
    SkipBlanks();
    Expect(u'=');
    SkipBlanks();
    char16_t quote = GetChar();
    // An attribute needs a value in quotes; a bare value or a missing '=' is an error.
    if (quote != u'"' && quote != u'\'') throw SyntaxError{};
    // Duplicate attribute names are all kept, in the order they appear.
    attributes.push_back({CStringW(attribute), CStringW(ReadQuotedValue(quote))});
  }
}

void XmlParser::ReadEndTag() {
  SkipBlanks();
  std::u16string name = ReadName();
  if (name.empty()) throw SyntaxError{};
  Expect(u'>');  // no blank before it
  Notify(m_callbacks.endElement, CStringW(name));
  m_depth -= 2;  // its own "<" and the element it closes
}

void XmlParser::ReadInstruction() {
  // The text runs from "<?" through the first '>', reported as it was read.
  std::u16string text = u"<?";
  for (char16_t c = 0; c != u'>';) {
    c = GetChar();
    if (c == 0) throw SyntaxError{};
    text.push_back(c);
  }
  Notify(m_callbacks.instruction, CStringW(text));
  --m_depth;
}

void XmlParser::ReadDeclaration() {
  char16_t c = GetChar();
  if (c == u'-') {
    ReadComment();
  } else if (c == u'[') {
    ReadCdata();
  } else {
    // Only a DOCTYPE with an internal subset is understood; any other declaration is an error.
    UngetChar(c);
    ExpectKeyword(u"DOCTYPE");
    SkipBlanks();
    if (ReadName().empty()) throw SyntaxError{};
    SkipBlanks();
    Expect(u'[');
    ReadInternalSubset();
  }
  // Comments, CDATA sections and DOCTYPE all give back the depth their '<' took.
  --m_depth;
}

void XmlParser::ReadComment() {
  // The opening "<!-" has already been read, so this checks for the second '-'.
  Expect(u'-');
  std::u16string text = u"<!--";
  constexpr std::u16string_view kEnd = u"-->";
  // The length check keeps the opening dashes from counting toward the end: without it "<!-->"
  // would already end the comment, so the shortest comment is "<!---->".
  while (text.size() < 4 + kEnd.size() || !std::u16string_view(text).ends_with(kEnd)) {
    char16_t c = GetChar();
    if (c == 0) throw SyntaxError{};
    text.push_back(c);
  }
  // Comments reach the instruction callback, with their delimiters included.
  Notify(m_callbacks.instruction, CStringW(text));
}

void XmlParser::ReadCdata() {
  // A run of ']' is counted, not stored: two of them followed by '>' end the section, and any
  // extra ones stay in the text, so "a]]]>" gives "a]". Entities are expanded inside the section
  // as well.
  ExpectKeyword(u"CDATA");
  Expect(u'[');
  std::u16string text;
  size_t brackets = 0;  // the run of "]" just read
  for (;;) {
    char16_t c = GetChar();
    if (c == 0) throw SyntaxError{};
    if (c == u']') {
      ++brackets;
      continue;
    }
    if (c == u'>' && brackets >= 2) {
      text.append(brackets - 2, u']');
      break;
    }
    // A run of ']' that does not end the section is written back before the character that ended
    // the run.
    text.append(brackets, u']');
    brackets = 0;
    if (c == u'&') {
      AppendEntityValue(text);
    } else {
      text.push_back(c);
    }
  }
  Notify(m_callbacks.text, CStringW(text));
}

// Only entity declarations and comments are accepted here; a comment is skipped up to the first
// '>'.
void XmlParser::ReadInternalSubset() {
  for (;;) {
    SkipBlanks();
    char16_t c = GetChar();
    if (c == u']') {
      SkipBlanks();
      Expect(u'>');
      return;
    }
    if (c != u'<') throw SyntaxError{};
    Expect(u'!');
    c = GetChar();
    if (c == u'-') {
      // A comment, skipped up to the first ">".
      do {
        c = GetChar();
        if (c == 0) throw SyntaxError{};
      } while (c != u'>');
      continue;
    }
    UngetChar(c);
    ExpectKeyword(u"ENTITY");
    SkipBlanks();
    std::u16string name = ReadName();
    if (name.empty()) throw SyntaxError{};
    SkipBlanks();
    char16_t quote = GetChar();
    if (quote != u'"' && quote != u'\'') throw SyntaxError{};
    std::u16string value = ReadQuotedValue(quote);
    SkipBlanks();
    Expect(u'>');
    // try_emplace keeps the first value a name was given, so a later declaration of that name, or
    // of one of the five predefined ones, changes nothing.
    m_entities.try_emplace(std::move(name), std::move(value));
  }
}

char16_t XmlParser::GetChar() {
  Unit unit = TakeChar();
  if (unit.c == u'\r') {
    // A CR LF pair reads as one LF, also when the CR was pushed back: it may stand before an LF
    // still unread.
    Unit next = TakeChar();
    // A CR followed by LF reads as a single LF; a lone CR is returned as it is.
    if (next.c == u'\n') {
      unit.c = u'\n';
    } else {
      m_pushedBack.push_back(next);  // not counted yet, so no line to uncount
    }
  }
  // Every line end counts once, whether it was CR LF, LF or a lone CR.
  if (unit.c == u'\n' || unit.c == u'\r') ++m_line;
  // The position of the character most recently returned, which Parse reports.
  m_lastPosition = unit.at;
  return unit.c;
}

XmlParser::Unit XmlParser::TakeChar() {
  // Pushed-back units come out last in, first out, before any new input is read.
  if (m_pushedBack.empty()) return ReadFromSource();
  Unit unit = m_pushedBack.back();
  m_pushedBack.pop_back();
  return unit;
}

XmlParser::Unit XmlParser::ReadFromSource() {
  const Unit unit{m_reader.NextChar(), m_sourcePosition};
  // The end is not counted against the limit and does not move the position, so it reports just
  // after the last character.
  if (unit.c == 0) return unit;  // the end stays just after the last character
  // Any input longer than kXmlMaxInputUnits units fails as a syntax error.
  if (++m_unitsRead > kXmlMaxInputUnits) throw SyntaxError{};
  // Each unit carries the position held before it is counted. A CR moves to a new line and an LF
  // after a CR moves nothing, so CR LF advances one line, not two.
  if (unit.c == u'\r' || (unit.c == u'\n' && !m_sourceAfterCr)) {
    ++m_sourcePosition.line;
    m_sourcePosition.column = 1;
  } else if (unit.c != u'\n') {
    ++m_sourcePosition.column;
  }
  m_sourceAfterCr = unit.c == u'\r';
  return unit;
}

void XmlParser::UngetChar(char16_t c) {
  // Undoes the line count GetChar made, and gives the unit the position of the character last
  // returned, which is this one when it was just read.
  if (c == u'\n' || c == u'\r') --m_line;
  m_pushedBack.push_back({c, m_lastPosition});
}

void XmlParser::SkipBlanks() {
  char16_t c;
  do {
    c = GetChar();
  } while (IsBlank(c));
  // The first character that is not blank is pushed back for the next read.
  UngetChar(c);
}

void XmlParser::Expect(char16_t expected) {
  if (GetChar() != expected) throw SyntaxError{};
}

// The keyword must end at a character that cannot belong to a name: "DOCTYPE[" passes and
// "DOCTYPEX" fails.
void XmlParser::ExpectKeyword(std::u16string_view keyword) {
  for (char16_t k : keyword) Expect(k);
  const char16_t c = GetChar();
  if (IsNameChar(c)) throw SyntaxError{};
  UngetChar(c);
}

// The name may come back empty; callers that need a name check for that.
std::u16string XmlParser::ReadName() {
  std::u16string name;
  for (;;) {
    char16_t c = GetChar();
    if (!IsNameChar(c)) {
      UngetChar(c);
      return name;
    }
    name.push_back(c);
  }
}

std::u16string XmlParser::ReadQuotedValue(char16_t quote) {
  std::u16string value;
  for (;;) {
    char16_t c = GetChar();
    // A line end, a tab or the end of the input ends the value early; it is not pushed back.
    if (c == quote || c == u'\n' || c == u'\r' || c == u'\t' || c == 0) return value;
    if (c == u'&') {
      AppendEntityValue(value);
    } else {
      value.push_back(c);
    }
  }
}

// The name runs to the next ';', whatever it holds, so blanks or '<' inside it are taken as part
// of the name.
void XmlParser::AppendEntityValue(std::u16string& out) {
  std::u16string name;
  for (char16_t c = GetChar(); c != u';'; c = GetChar()) {
    if (c == 0) throw SyntaxError{};
    name.push_back(c);
  }
  // Undeclared names and character references ("&#...;") give "?".
  auto found = m_entities.find(name);
  std::u16string_view value = found != m_entities.end() ? std::u16string_view(found->second) : u"?";
  // Every expansion spends from m_expansionLeft, a budget shared by the whole parse, and an
  // expansion larger than what is left fails. Entity values were already expanded when they were
  // declared, so no value is expanded twice.
  if (value.size() > m_expansionLeft) throw SyntaxError{};
  m_expansionLeft -= value.size();
  out += value;
}
