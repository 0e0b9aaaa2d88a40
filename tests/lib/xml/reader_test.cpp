// The Shift-JIS character source.
#include <gtest/gtest.h>

#include <string>

#include "lib/xml/xml_reader.h"
#include "param_name.h"

namespace {

// Every unit the reader gives before its first 0, and whether it keeps giving 0 after that.
std::u16string ReadAll(const std::string& bytes) {
  // NextChar gives 0 at the end of the input, so the loop also stops at a NUL byte in the middle.
  CMemoryReaderSJIS reader(bytes.data(), bytes.size());
  std::u16string units;
  for (char16_t c = reader.NextChar(); c != 0; c = reader.NextChar()) units.push_back(c);
  // The end must hold: one more call past it still gives 0 and never reads further.
  EXPECT_EQ(reader.NextChar(), 0);
  return units;
}

struct ReaderCase {
  const char* name;
  std::string bytes;
  std::u16string units;
};

// U+30FB is what the reader gives for a byte or pair with no character. A lead byte always takes
// the next byte as its trail, so "\x82<" swallows the "<".
const ReaderCase kCases[] = {
    {"ASCII", "<a b='1'>", u"<a b='1'>"},
    {"double-byte characters", "\x82\xa0\x8a\xbf", u"あ漢"},
    {"half-width katakana is one byte", "\xb1x", u"\uff71x"},
    {"CP932 backslash and tilde stay ASCII", "\\~", u"\\~"},
    {"a lead byte as the last byte ends the input", "ab\x82", u"ab"},
    {"a NUL byte ends the input", std::string("a\0<b>", 5), u"a"},
    {"a pair without a character gives the default character", "\x85\x40z", u"\u30fbz"},
    {"a lead byte takes the next byte even when it cannot trail", "\x82<a", u"\u30fba"},
    {"a single byte without a character gives the default character", "\xa0z", u"\u30fbz"},
};

void PrintTo(const ReaderCase& c, std::ostream* os) {
  *os << c.name << ": " << testing::PrintToString(c.bytes) << " -> " << testing::PrintToString(c.units);
}

class Reader : public testing::TestWithParam<ReaderCase> {};

TEST_P(Reader, GivesTheUnits) { EXPECT_EQ(ReadAll(GetParam().bytes), GetParam().units); }

INSTANTIATE_TEST_SUITE_P(Table, Reader, testing::ValuesIn(kCases), TestSupport::NameFrom());

// A null pointer with a nonzero size must read as empty input, ending at the first call.
TEST(ReaderBounds, EmptyAndNullInputsEndAtOnce) {
  CMemoryReaderSJIS empty("", 0);
  EXPECT_EQ(empty.NextChar(), 0);
  CMemoryReaderSJIS null(nullptr, 10);
  EXPECT_EQ(null.NextChar(), 0);
}

}  // namespace
