// The parser's events and results, one table row per input.
#include <gtest/gtest.h>

#include "lib/xml/xml_parser.h"
#include "param_name.h"
#include "xml_test_util.h"

using namespace XmlTest;

namespace {

// One table row: the bytes are read as Shift-JIS, `flags` goes to XmlParser::Parse unchanged,
// `result` is the code Parse must return, and `events` is the whole log in ParseEvents' notation.
// Because the log is compared whole, a row also fixes which events were delivered before a syntax
// error.
struct ParseCase {
  const char* name;
  std::string input;
  uint32_t flags;
  int result;
  std::u16string events;
};

// Named so that each row reads as trimmed or kept text; kKeep is no flag at all.
constexpr uint32_t kTrim = kXmlTrimText;
constexpr uint32_t kKeep = 0;

// Read the rows literally: "blank before > of an end tag" logs "S <a>" and then fails, so the
// start element was already delivered when the error was found. Undeclared entities and character
// references both come out as "?". In the DOCTYPE rows, `lt` is not redefined, so "&lt;" still
// gives "<".
const ParseCase kCases[] = {
    // Text and references.
    {"reference inside text", "<a>x &lt; y</a>", kTrim, kXmlParsed, u"S <a> T[x < y] </a>"},
    {"five built-in entities", "<a>&lt;&gt;&amp;&quot;&apos;</a>", kTrim, kXmlParsed, u"S <a> T[<>&\"'] </a>"},
    {"undeclared entity and character reference", "<a>&nope;|&#65;</a>", kTrim, kXmlParsed, u"S <a> T[?|?] </a>"},
    {"trimmed lines joined by one LF", "<a>\n  one  \n\t two \n</a>", kTrim, kXmlParsed, u"S <a> T[one\ntwo] </a>"},
    {"untrimmed lines keep blanks and LFs, blank lines dropped", "<a>\n  one  \n\n\t two \n</a>", kKeep,
     kXmlParsed, u"S <a> T[  one  \n\t two \n] </a>"},
    {"untrimmed line before < has no LF", "<a> x </a>", kKeep, kXmlParsed, u"S <a> T[ x ] </a>"},
    {"blank-only text gives no event", "<a>  \n \t </a>", kTrim, kXmlParsed, u"S <a> </a>"},
    {"CR LF reads as LF", "<a>one\r\ntwo</a>", kTrim, kXmlParsed, u"S <a> T[one\ntwo] </a>"},
    {"CR CR LF reads as CR LF", "<a>x\r\r\ny</a>", kTrim, kXmlParsed, u"S <a> T[x\r\ny] </a>"},
    {"a lone CR stays in trimmed text", "<a>x\r</a>", kTrim, kXmlParsed, u"S <a> T[x\r] </a>"},
    {"text before the first element is dropped", "hello<a>x</a>", kTrim, kXmlParsed, u"S <a> T[x] </a>"},
    {"text after the last element is dropped", "<a/>tail", kTrim, kXmlParsed, u"S <a> </a>"},
    {"text around a child element", "<a>x<b/>y</a>", kTrim, kXmlParsed, u"S <a> T[x] <b> </b> T[y] </a>"},
    // Tags and attributes.
    {"duplicate attributes kept in order", "<a k=\"1\" k='2'/>", kTrim, kXmlParsed, u"S <a k=1 k=2> </a>"},
    {"blank after < of a start tag", "< a></a>", kTrim, kXmlParsed, u"S <a> </a>"},
    {"blank before > of an end tag", "<a></a >", kTrim, kXmlSyntaxError, u"S <a>"},
    {"end tag names are not matched", "<a><b></c></a>", kTrim, kXmlParsed, u"S <a> <b> </c> </a>"},
    {"attribute value ends at a line end", "<a b=\"x\ny\" c=\"d\"/>", kTrim, kXmlSyntaxError, u"S"},
    {"attribute value ended by LF, next attribute read", "<a b=\"x\n\" c=\"d\"/>", kTrim, kXmlParsed,
     u"S <a b=x c=d> </a>"},
    {"tab ends an attribute value", "<a b=\"x\ty\"/>", kTrim, kXmlSyntaxError, u"S"},
    {"references inside attribute values", "<a t=\"&quot;&apos;&amp;&zz;\"/>", kTrim, kXmlParsed,
     u"S <a t=\"'&?> </a>"},
    {"other quote inside a value", "<a t='say \"hi\"'/>", kTrim, kXmlParsed, u"S <a t=say \"hi\"> </a>"},
    {"stray character in a tag is skipped", "<a ! b=\"1\"/>", kTrim, kXmlParsed, u"S <a b=1> </a>"},
    {"blanks around =", "<a b = \"1\"/>", kTrim, kXmlParsed, u"S <a b=1> </a>"},
    {"attribute without =", "<a b/>", kTrim, kXmlSyntaxError, u"S"},
    {"attribute without quote", "<a b=1/>", kTrim, kXmlSyntaxError, u"S"},
    {"slash of an empty-element tag not followed by >", "<a/ >", kTrim, kXmlSyntaxError, u"S"},
    {"- ends a name", "<a-b/>", kTrim, kXmlSyntaxError, u"S"},
    {"names with digits, _, : and wide characters", "<x:y_1 \x82\xa0=\"v\"/>", kTrim, kXmlParsed,
     u"S <x:y_1 \u3042=v> </x:y_1>"},
    {"lone CR between name and attribute", "<a\rb=\"1\"/>", kTrim, kXmlParsed, u"S <a b=1> </a>"},
    {"empty tag <>", "<>", kTrim, kXmlSyntaxError, u"S"},
    {"empty end tag name", "<a></ >", kTrim, kXmlSyntaxError, u"S <a>"},
    // Document structure.
    {"unclosed element", "<a>", kTrim, kXmlSyntaxError, u"S <a>"},
    {"stray end tag", "</a>", kTrim, kXmlSyntaxError, u"S </a>"},
    {"empty input", "", kTrim, kXmlParsed, u"S"},
    {"a NUL byte ends the input, also inside a value", std::string("<a b=\"x\0\" c=\"d\"/>", 17), kTrim,
     kXmlSyntaxError, u"S"},
    {"end of input inside a start tag", "<a b=\"1\"", kTrim, kXmlSyntaxError, u"S"},
    {"end of input inside a reference", "<a>&lt", kTrim, kXmlSyntaxError, u"S <a>"},
    {"end of input after <", "<a/><", kTrim, kXmlSyntaxError, u"S <a> </a>"},
    // Instructions, comments, CDATA.
    {"processing instruction", "<?xml version=\"1.0\"?><a/>", kTrim, kXmlParsed,
     u"S I[<?xml version=\"1.0\"?>] <a> </a>"},
    {"only a comment", "<!-- c -->", kTrim, kXmlParsed, u"S I[<!-- c -->]"},
    {"comment with dashes", "<a><!-- a-b --- c --></a>", kTrim, kXmlParsed, u"S <a> I[<!-- a-b --- c -->] </a>"},
    {"shortest comment", "<!----><a/>", kTrim, kXmlParsed, u"S I[<!---->] <a> </a>"},
    {"comment needs two dashes", "<!-x --><a/>", kTrim, kXmlSyntaxError, u"S"},
    {"unclosed comment", "<!-- x ->", kTrim, kXmlSyntaxError, u"S"},
    {"unclosed instruction", "<?x", kTrim, kXmlSyntaxError, u"S"},
    {"CDATA keeps markup, resolves references", "<a><![CDATA[x<y&amp;]z]]]>t</a>", kTrim, kXmlParsed,
     u"S <a> T[x<y&]z]] T[t] </a>"},
    {"CDATA keeps blanks", "<a><![CDATA[ \n ]]></a>", kTrim, kXmlParsed, u"S <a> T[ \n ] </a>"},
    {"CDATA with another keyword", "<a><![CDATUM[x]]></a>", kTrim, kXmlSyntaxError, u"S <a>"},
    {"unclosed CDATA", "<a><![CDATA[x]]", kTrim, kXmlSyntaxError, u"S <a>"},
    // DOCTYPE and entities.
    {"declared entity, built-in not redefined",
     "<!DOCTYPE r [\n <!ENTITY who \"Tomo\">\n <!ENTITY lt 'LT'>\n <!-- note -->\n]>\n<r>&who; &lt;</r>", kTrim,
     kXmlParsed, u"S <r> T[Tomo <] </r>"},
    {"first entity definition wins", "<!DOCTYPE r [<!ENTITY e \"1\"><!ENTITY e \"2\">]><r>&e;</r>", kTrim,
     kXmlParsed, u"S <r> T[1] </r>"},
    {"entity value with a reference", "<!DOCTYPE r [<!ENTITY e \"a&amp;b\">]><r t=\"&e;\"/>", kTrim, kXmlParsed,
     u"S <r t=a&b> </r>"},
    {"DOCTYPE without internal subset", "<!DOCTYPE r><r/>", kTrim, kXmlSyntaxError, u"S"},
    {"other declaration", "<!ELEMENT r ANY><r/>", kTrim, kXmlSyntaxError, u"S"},
    {"DOCTYPE without a name", "<!DOCTYPE [ ]><r/>", kTrim, kXmlSyntaxError, u"S"},
    {"entity without a quote", "<!DOCTYPE r [<!ENTITY e 1>]><r/>", kTrim, kXmlSyntaxError, u"S"},
    {"other declaration in the subset", "<!DOCTYPE r [<!ATTLIST r>]><r/>", kTrim, kXmlSyntaxError, u"S"},
    {"text in the subset", "<!DOCTYPE r [ x ]><r/>", kTrim, kXmlSyntaxError, u"S"},
    {"subset end not followed by >", "<!DOCTYPE r [ ] x><r/>", kTrim, kXmlSyntaxError, u"S"},
    {"unclosed subset", "<!DOCTYPE r [", kTrim, kXmlSyntaxError, u"S"},
};

// gtest uses this overload when it prints a failing parameter, so a failure shows the label, the
// escaped input, trimmed or kept, and both expectations, rather than the struct's raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.name << ": " << testing::PrintToString(c.input) << (c.flags & kXmlTrimText ? ", trimmed" : ", kept")
      << " -> result " << c.result << ", events " << testing::PrintToString(c.events);
}

// Holds no state; each row of kCases is one parameter.
class Parsing : public testing::TestWithParam<ParseCase> {};

TEST_P(Parsing, EventsAndResult) {
  const ParseCase& c = GetParam();
  // stop_after is left at its default of -1, so no callback stops the parse.
  EventLog log = ParseEvents(c.input, c.flags);
  EXPECT_EQ(log.result, c.result);
  EXPECT_EQ(log.events, c.events);
}

// Each test is named after its row's label, with every non-alphanumeric byte turned into "_". Two
// labels that differ only in punctuation would therefore give the same name.
INSTANTIATE_TEST_SUITE_P(Table, Parsing, testing::ValuesIn(kCases), TestSupport::NameFrom());

// Event 0 is "S". With stop_after 2, "S" and "<a x=1>" return true and "<b>" returns false, yet
// "<b>" is still logged. With 5, the refused event is "</a>", the last one, and the result is
// still kXmlStopped. Only 6 lets all six events through to kXmlParsed.
TEST(ParsingStops, ACallbackReturningFalseEndsTheParseAtOnce) {
  const std::string input = "<a x=\"1\"><b/>text</a>";
  EXPECT_EQ(ParseEvents(input, kTrim, 0).events, u"S");
  EXPECT_EQ(ParseEvents(input, kTrim, 0).result, kXmlStopped);
  EventLog stopped = ParseEvents(input, kTrim, 2);
  EXPECT_EQ(stopped.result, kXmlStopped);
  EXPECT_EQ(stopped.events, u"S <a x=1> <b>");
  EXPECT_EQ(ParseEvents(input, kTrim, 5).events, u"S <a x=1> <b> </b> T[text] </a>");
  EXPECT_EQ(ParseEvents(input, kTrim, 5).result, kXmlStopped);
  EXPECT_EQ(ParseEvents(input, kTrim, 6).result, kXmlParsed);
}

TEST(ParsingCallbacks, NullEntriesAreSkippedAndTheLineIsCounted) {
  struct Lines {
    std::vector<int> at_start;
  } lines;
  XmlParseCallbacks callbacks{};
  // The lambda captures nothing, so it converts to the table's function pointer; the state reaches
  // it through `context`, which is &lines.
  callbacks.startElement = [](XmlParser& parser, void* context, const CStringW&, const XmlAttributeList&) {
    static_cast<Lines*>(context)->at_start.push_back(parser.GetLine());
    return true;
  };
  const std::string input = "<a>\n<b/>\r\n<c\n/>\r<d/></a>";
  CMemoryReaderSJIS reader(input.data(), input.size());
  EXPECT_EQ(XmlParser::Parse(reader, callbacks, &lines, kTrim), kXmlParsed);
  EXPECT_EQ(lines.at_start, (std::vector<int>{1, 2, 4, 5}));
}

// Entity references may insert only so much text over a parse; past that the input is refused.
TEST(ParsingLimits, EntityExpansionIsBounded) {
  // Each &e; inserts these 4096 characters.
  const std::string value(4096, 'x');
  auto document = [&](size_t references) {
    std::string text = "<!DOCTYPE r [<!ENTITY e \"" + value + "\">]><r>";
    for (size_t i = 0; i < references; ++i) text += "&e;";
    return text + "</r>";
  };
  // This holds only while kXmlMaxEntityExpansion is at least 64 × 4096 = 262,144 characters.
  EXPECT_EQ(ParseEvents(document(64), kTrim).result, kXmlParsed);
  // Integer division rounds down, so too_many × 4096 is always above the limit. For a limit of
  // 1,000,000 this gives 245 references and 1,003,520 characters.
  size_t too_many = kXmlMaxEntityExpansion / value.size() + 1;
  EXPECT_EQ(ParseEvents(document(too_many), kTrim).result, kXmlSyntaxError);
}

}  // namespace
