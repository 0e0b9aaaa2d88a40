// Damaged documents, made by editing a good one: each parses into a tree or gives null, and never
// reads past its bytes (the test build runs under AddressSanitizer and UndefinedBehaviorSanitizer).
// The damage is fixed, so how many copies of each family still give a tree is known.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "lib/xml/xml_document.h"
#include "xml_test_util.h"

using namespace XmlTest;

namespace {

const std::string kGood = Sjis(
    u"<?xml version=\"1.0\"?>\n"
    u"<!DOCTYPE config [ <!ENTITY hero \"山田\"> ]>\n"
    u"<config>\n"
    u"  <system><name first=\"&hero;\" last='太郎'/><!-- note --></system>\n"
    u"  <cgalbum exit=\"1,2,3,4,5,6,7,8\"><page><cg pos=\"1,2\" flag=\"a\">ev01,<![CDATA[ev02]]></cg></page></cgalbum>\n"
    u"</config>\n");
const size_t kRootEnd = kGood.rfind("</config>") + std::string("</config>").size();

// Every node's links and look-ups agree with each other.
void ExpectConsistent(const XmlNode& root) {
  std::vector<const XmlNode*> pending{&root};
  while (!pending.empty()) {
    const XmlNode* node = pending.back();
    pending.pop_back();
    node->GetText();
    for (const XmlAttribute& attribute : node->attributes) EXPECT_NE(node->FindAttribute(attribute.name), nullptr);
    for (const auto& child : node->children) {
      EXPECT_EQ(child->parent, node);
      pending.push_back(child.get());
    }
  }
}

// Parses a damaged copy; true when it gave a tree.
bool ParsesToTree(const std::string& bytes) {
  for (uint32_t flags : {0u, kXmlTrimText}) {
    std::unique_ptr<XmlNode> root = ParseXmlDocument(bytes.data(), bytes.size(), flags);
    if (root) ExpectConsistent(*root);
    if (flags == kXmlTrimText) return root != nullptr;
  }
  return false;
}

// A family of damaged copies of the good document, and how many of them give a tree.
struct Damage {
  const char* name;
  std::function<std::vector<std::string>(const std::string&)> copies;
  size_t trees;
};

std::vector<std::string> Truncations(const std::string& good) {
  std::vector<std::string> copies;
  for (size_t length = 0; length < good.size(); ++length) copies.push_back(good.substr(0, length));
  return copies;
}

std::vector<std::string> ReplacedBytes(const std::string& good) {
  std::vector<std::string> copies;
  static constexpr char kBytes[] = "<>&;\"'/!?-[]=\r\t\x81\xfc\x00 x";
  for (char byte : std::string_view(kBytes, sizeof kBytes - 1)) {
    for (size_t at = 0; at < good.size(); ++at) {
      std::string copy = good;
      copy[at] = byte;
      copies.push_back(copy);
    }
  }
  return copies;
}

std::vector<std::string> DeletedBytes(const std::string& good) {
  std::vector<std::string> copies;
  for (size_t at = 0; at < good.size(); ++at) copies.push_back(good.substr(0, at) + good.substr(at + 1));
  return copies;
}

std::vector<std::string> RandomFlips(const std::string& good) {
  std::mt19937 random(2024);
  std::vector<std::string> copies;
  for (int round = 0; round < 2000; ++round) {
    std::string copy = good;
    for (int flips = 1 + random() % 6; flips > 0; --flips) copy[random() % copy.size()] = static_cast<char>(random());
    copies.push_back(copy);
  }
  return copies;
}

const Damage kDamages[] = {
    {"cut at every length", Truncations, 1},
    {"one byte replaced by a markup, line end, lead or NUL byte", ReplacedBytes, 2039},
    {"one byte deleted", DeletedBytes, 168},
    {"random bytes changed", RandomFlips, 443},
};

TEST(MalformedXml, GoodDocumentParses) { EXPECT_TRUE(ParsesToTree(kGood)); }

TEST(MalformedXml, DamagedCopiesParseOrFailCleanly) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    size_t trees = 0;
    for (const std::string& copy : damage.copies(kGood)) trees += ParsesToTree(copy);
    EXPECT_EQ(trees, damage.trees);
  }
}

// Cut anywhere before the root element is closed, the document is refused.
TEST(MalformedXml, DocumentCutBeforeTheRootEndsIsRefused) {
  std::vector<std::string> cuts = Truncations(kGood);
  for (size_t length = 0; length < cuts.size(); ++length) {
    SCOPED_TRACE(length);
    EXPECT_EQ(ParsesToTree(cuts[length]), length >= kRootEnd);
  }
}

// Hand-made inputs that the damage above reaches only by chance.
struct MalformedCase {
  const char* name;
  std::string bytes;
};

const MalformedCase kMalformed[] = {
    {"lead byte as the last byte of a value", "<a b=\"\x82"},
    {"lead byte swallowing the closing >", "<a b=\"1\"\x82>"},
    {"lone CR at the end", "<a>\r"},
    {"CR before the end of a name", "<a\r"},
    {"entity name running to the end", "<a>&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
    {"unclosed CDATA brackets", "<a><![CDATA[]]]]]]"},
    {"DOCTYPE cut inside an ENTITY", "<!DOCTYPE r [<!ENTITY e \"v"},
    {"subset comment without >", "<!DOCTYPE r [<!-"},
    {"NUL right after <", std::string("<\0a/>", 5)},
};

TEST(MalformedXml, HandMadeInputsAreRefused) {
  for (const MalformedCase& c : kMalformed) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ParsesToTree(c.bytes));
  }
}

// Where a refused document stops being well formed: the offending character, or the end of the
// input (just after its last character) when it ends too early or holds no element. Columns count
// characters, a two-byte Shift-JIS character as one.
struct PositionCase {
  const char* name;
  std::string bytes;
  XmlPosition expected;
};

const PositionCase kPositions[] = {
    {"unquoted value on the first line", "<a b=1/>", {1, 6}},
    {"empty tag", "<>", {1, 2}},
    {"after CR LF line ends", "<a>\r\n<b>\r\n  <c d=x/>", {3, 8}},
    {"after LF line ends", "<a>\n\n<b/ >", {3, 4}},
    {"after a lone CR", "<a>\r<b c=d/>", {2, 6}},
    {"after two-byte characters", Sjis(u"<a t=\"あい\" u=x/>"), {1, 13}},
    {"UTF-8 read as Shift-JIS swallows a quote",
     "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<c><name first=\"\xE3\x81\x82\" last=\"x\"/></c>", {2, 27}},
    {"unknown declaration", "<a><!ELEMENT b></a>", {1, 6}},
    {"CDATA misspelt", "<a><![CDATX[x]]></a>", {1, 11}},
    {"end of file inside an element", "<a><b>", {1, 7}},
    {"end of file after two-byte characters", Sjis(u"<a>あい"), {1, 6}},
    {"end of file after a CR LF", "<a\r\n", {2, 1}},
    {"NUL byte ends the input", std::string("<a>\0</a>", 8), {1, 4}},
    {"empty input", "", {1, 1}},
    {"only a comment", "<!-- c -->\n", {2, 1}},
};

TEST(MalformedXml, RefusedDocumentsGiveWhereTheyStop) {
  for (const PositionCase& c : kPositions) {
    SCOPED_TRACE(c.name);
    XmlPosition at{-1, -1};
    EXPECT_EQ(ParseXmlDocument(c.bytes.data(), c.bytes.size(), kXmlTrimText, &at), nullptr);
    EXPECT_EQ(at.line, c.expected.line);
    EXPECT_EQ(at.column, c.expected.column);
  }
}

}  // namespace
