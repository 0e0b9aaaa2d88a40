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

}  // namespace
