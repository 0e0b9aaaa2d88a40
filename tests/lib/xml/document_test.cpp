// The element tree: its shape, the look-ups, and the configuration file read from an archive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "lib/archive/archive.h"
#include "lib/error.h"
#include "lib/xml/xml_document.h"
#include "platform/system/text_codec.h"
#include "platform/system/win_types.h"
#include "saf_writer.h"
#include "xml_test_util.h"

using namespace XmlTest;

namespace {

// The default flag trims text content. In the configuration test, a CR LF with the indentation
// after it comes back as a single "\n".
std::unique_ptr<XmlNode> Parse(const std::string& bytes, uint32_t flags = kXmlTrimText) {
  return ParseXmlDocument(bytes.data(), bytes.size(), flags);
}

// A null node or an absent attribute gives "<missing>", so a failed look-up shows up in the
// comparison instead of dereferencing null.
std::u16string Value(const XmlNode* node, const char16_t* attribute) {
  const XmlAttribute* found = node ? node->FindAttribute(attribute) : nullptr;
  return found ? std::u16string(found->value.View()) : u"<missing>";
}

// A configuration document in the shape the game reads, with Japanese names.
const std::u16string kConfig =
    u"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
    u"<!-- layout of the system screens -->\r\n"
    u"<config>\r\n"
    u"  <system>\r\n"
    u"    <name first=\"山田\" last=\"太郎\"/>\r\n"
    u"    <title menu=\"560,300\"/>\r\n"
    u"    <ending credit=\"3\"/>\r\n"
    u"    <bgm mode=\"title\" name=\"bgm01\"/>\r\n"
    u"    <bgm mode=\"Title\" name=\"ignored\"/>\r\n"
    u"    <bgm mode=\"title\" name=\"bgm02\"/>\r\n"
    u"    <chr><pos name=\"*\" x=\"400\"/><pos name=\"a\" x=\"500\"/></chr>\r\n"
    u"    <backlog><face chr=\"k\" number=\"2\"/></backlog>\r\n"
    u"  </system>\r\n"
    u"  <cgalbum width=\"140\" height=\"105\" exit=\"1,2,3,4,5,6,7,8\">\r\n"
    u"    <page>\r\n"
    u"      <cg pos=\"10,20\" flag=\"cg_a\">ev01a,\r\n       ev01b</cg>\r\n"
    u"      <cg pos=\"160,20\" flag=\"cg_b\">ev02</cg>\r\n"
    u"    </page>\r\n"
    u"    <page/>\r\n"
    u"  </cgalbum>\r\n"
    u"</config>\r\n";

TEST(XmlDocument, ConfigurationLookups) {
  std::unique_ptr<XmlNode> root = Parse(Sjis(kConfig));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name, u"config");
  EXPECT_EQ(root->parent, nullptr);
  const XmlNode* system = root->FindChild(u"system");
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->parent, root.get());
  EXPECT_EQ(Value(system->FindChild(u"name"), u"first"), u"山田");
  EXPECT_EQ(Value(system->FindChild(u"name"), u"last"), u"太郎");
  EXPECT_EQ(Value(system->FindChild(u"title"), u"menu"), u"560,300");
  EXPECT_EQ(root->FindChild(u"System"), nullptr);  // case matters

  // FindChildren matches on the name alone, in document order. All three bgm elements come back,
  // including the one whose mode is "Title".
  std::vector<XmlNode*> bgm = system->FindChildren(u"bgm");
  ASSERT_EQ(bgm.size(), 3u);
  EXPECT_EQ(Value(bgm[0], u"name"), u"bgm01");
  EXPECT_EQ(Value(bgm[1], u"mode"), u"Title");
  EXPECT_EQ(Value(bgm[2], u"name"), u"bgm02");
  EXPECT_TRUE(system->FindChildren(u"nothing").empty());

  std::vector<XmlNode*> rows = system->FindChild(u"chr")->FindChildren(u"pos");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(Value(rows[0], u"name"), u"*");
  EXPECT_EQ(Value(rows[1], u"x"), u"500");
  EXPECT_EQ(Value(rows[1], u"y"), u"<missing>");

  const XmlNode* album = root->FindChild(u"cgalbum");
  ASSERT_NE(album, nullptr);
  EXPECT_EQ(Value(album, u"exit"), u"1,2,3,4,5,6,7,8");
  std::vector<XmlNode*> pages = album->FindChildren(u"page");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0]->FindChildren(u"cg").size(), 2u);
  EXPECT_TRUE(pages[1]->children.empty());
  EXPECT_EQ(pages[0]->FindChild(u"cg")->GetText(), u"ev01a,\nev01b");
}

TEST(XmlDocument, TextNodesAndGetText) {
  // The root has four children: text "x", element b, text "y" and the CDATA text "z". GetText
  // joins only the direct text children, so "inner" is left out.
  std::unique_ptr<XmlNode> root = Parse("<a>x<b>inner</b>y<![CDATA[z]]></a>");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->children.size(), 4u);
  EXPECT_EQ(root->children[0]->type, kXmlTextNode);
  EXPECT_EQ(root->children[0]->text, u"x");
  EXPECT_EQ(root->children[0]->parent, root.get());
  EXPECT_EQ(root->children[1]->type, kXmlElementNode);
  EXPECT_EQ(root->GetText(), u"xyz");  // the element's own text only
  EXPECT_EQ(root->FindChild(u"b")->GetText(), u"inner");
  EXPECT_EQ(Parse("<a/>")->GetText(), u"");
}

TEST(XmlDocument, DuplicateAttributesFindTheFirst) {
  // Both attributes are kept in document order. FindAttribute returns the first, and names match
  // with case.
  std::unique_ptr<XmlNode> root = Parse("<a k=\"1\" k=\"2\"/>");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->attributes.size(), 2u);
  EXPECT_EQ(root->FindAttribute(u"k"), &root->attributes[0]);
  EXPECT_EQ(root->FindAttribute(u"K"), nullptr);
}

TEST(XmlDocument, NoElementOrSyntaxErrorGivesNull) {
  EXPECT_EQ(Parse(""), nullptr);
  EXPECT_EQ(Parse("<!-- only a comment -->"), nullptr);
  EXPECT_EQ(Parse("just text"), nullptr);
  // An unclosed root is refused, and so is an end tag with a space before its '>'.
  EXPECT_EQ(Parse("<a><b></b>"), nullptr);
  EXPECT_EQ(Parse("<a></a >"), nullptr);
}

TEST(XmlDocument, EndTagClosesTheOpenElementWhateverItsName) {
  // The end tag's name is not checked: </c> closes b, so d becomes a's second child.
  std::unique_ptr<XmlNode> root = Parse("<a><b></c><d/></a>");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->children.size(), 2u);
  EXPECT_EQ(root->children[0]->name, u"b");
  EXPECT_EQ(root->children[1]->name, u"d");
}

// Of several top-level elements the last is the root; the earlier ones are freed (the leak check
// of the sanitizer build would fail otherwise), also across a stray end tag at the top.
TEST(XmlDocument, LaterTopLevelElementReplacesTheRoot) {
  std::unique_ptr<XmlNode> root = Parse("<a><x/></a><b/>");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name, u"b");
  // The stray end tag and the unclosed element even out the depth: the parse succeeds.
  root = Parse("<a/></stray><c>t");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name, u"c");
  EXPECT_TRUE(root->children.empty());
}

// Nesting far deeper than the stack could unwind recursively, complete or cut short.
TEST(XmlDocument, DeepNestingBuildsAndFreesWithoutRecursion) {
  constexpr int kDepth = 200000;
  std::string open, close;
  for (int i = 0; i < kDepth; ++i) open += "<e>";
  for (int i = 0; i < kDepth; ++i) close += "</e>";
  // The unclosed document is refused, and the partial tree 200000 levels deep is freed. The
  // complete one is then walked down its first children to count its depth.
  EXPECT_EQ(Parse(open), nullptr);
  std::unique_ptr<XmlNode> root = Parse(open + close);
  ASSERT_NE(root, nullptr);
  const XmlNode* node = root.get();
  int depth = 1;
  while (!node->children.empty()) {
    node = node->children[0].get();
    ++depth;
  }
  EXPECT_EQ(depth, kDepth);
}

TEST(XmlDocument, NullNameRaisesEFail) {
  std::unique_ptr<XmlNode> root = Parse("<a b=\"1\"><c/></a>");
  ASSERT_NE(root, nullptr);
  // The unary plus turns each captureless lambda into a function pointer, so the list has a single
  // element type. Each look-up is given a null name and must throw.
  for (auto lookup : {+[](const XmlNode& n) { n.FindChild(nullptr); },
                      +[](const XmlNode& n) { n.FindChildren(nullptr); },
                      +[](const XmlNode& n) { n.FindAttribute(nullptr); }}) {
    try {
      lookup(*root);
      ADD_FAILURE() << "no error object";
    } catch (const ErrorObject& error) {
      // Both sides are cast to uint32_t, so the comparison is between the same 32-bit values.
      EXPECT_EQ(static_cast<uint32_t>(error.Ptr), static_cast<uint32_t>(win::E_FAIL));
      EXPECT_EQ(error.Type, kErrorTypeError);
    }
  }
}

// The way the game reads it: the member "config.xml" of the script archive, read as text.
TEST(XmlDocument, ConfigurationFromAnArchiveMember) {
  std::string bytes = Sjis(kConfig);
  Saf::Node member{u"config.xml", false, std::vector<uint8_t>(bytes.begin(), bytes.end()), {}};
  // The archive root is a folder with an empty name holding the one member.
  Saf::Node root_folder{u"", true, {}, {member}};
  std::string error;
  std::vector<uint8_t> archive_bytes = Saf::BuildArchive(root_folder, {6, Saf::Encoding::Zlib, false}, &error);
  ASSERT_FALSE(archive_bytes.empty()) << error;
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tovi_xml_" + std::to_string(std::random_device()()) + ".saf");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(archive_bytes.data()), static_cast<std::streamsize>(archive_bytes.size()));

  IArchive* archive = OpenSafArchive(Platform::Utf8ToUtf16(path.string()).c_str());
  ASSERT_NE(archive, nullptr);
  uint64_t size = 0;
  // The member is stored as "config.xml" and found as "CONFIG.XML", so the look-up ignores case.
  // The file is released and removed before the text is checked, so an assertion failure leaves no
  // file behind.
  void* text = ReadArchiveText(archive, u"CONFIG.XML", nullptr, &size);
  archive->Release();
  std::filesystem::remove(path);
  ASSERT_NE(text, nullptr);
  std::unique_ptr<XmlNode> root = ParseXmlDocument(text, size, kXmlTrimText);
  // The text block is freed with std::free once the tree has been built from it.
  std::free(text);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Value(root->FindChild(u"system")->FindChild(u"name"), u"last"), u"太郎");
  EXPECT_EQ(Value(root->FindChild(u"system")->FindChild(u"ending"), u"credit"), u"3");
}

}  // namespace
