/*
 * Tests the reading of config.xml: loading it from an archive, filling a CommonRecord and the
 * global g_SystemConfig from its system section, looking up figure places, and reading backlog
 * faces and gallery layouts. ConfigArchive puts raw bytes into a temporary folder as the only file
 * of a directory archive, and Parse builds a tree straight from a string without the archive or
 * its encoding check. RaisedMessage turns any ErrorObject a reader raises into its message, so
 * tables of cases can compare an expected message, empty meaning no error. Other cases capture
 * standard error to check the debug lines written for values that do not scan or files that look
 * like UTF-8.
 */
#include "script/base/game_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/error.h"
#include "temp_folder.h"
#include "support/test_main.h"

namespace {

// The reading of the configuration sets the program's configuration: each test ends with it as a new
// process has it.
class GameConfigTest : public testing::Test {
 protected:
  // TearDown runs after every test, even one stopped by a failed ASSERT, so a g_SystemConfig
  // written by ReadConfigXml never leaks into the next test.
  void TearDown() override { TestSupport::ResetProgramState(); }
};

// Each byte is widened to one char16_t, which gives the right path only while TOVI_TEST_DATA_DIR
// is plain ASCII.
std::u16string FixtureFolder() {
  std::string folder = TOVI_TEST_DATA_DIR "/script";
  return std::u16string(folder.begin(), folder.end());
}

// An archive over a folder holding one "config.xml" with the given bytes.
class ConfigArchive {
 public:
  // The bytes are written unchanged, so a case can put Shift-JIS, UTF-8, a byte order mark or a
  // NUL into the file and the loader sees exactly them.
  explicit ConfigArchive(const std::string& xml) {
    m_temp.WriteFile("config.xml", std::vector<uint8_t>(xml.begin(), xml.end()));
    m_archive = OpenDirArchive(m_temp.Wide().c_str());
  }
  // The body runs before the members are destroyed, so the archive is released while its folder
  // still exists.
  ~ConfigArchive() { m_archive->Release(); }
  IArchive* Get() const { return m_archive; }

 private:
  // Declared before m_archive, so the folder and its file exist by the time the constructor opens
  // the archive over them.
  TestSupport::TempFolder m_temp;
  IArchive* m_archive;
};

// Trimmed text, as the loader is expected to use; callers dereference the result directly, so
// every string passed here has to be well formed.
std::unique_ptr<XmlNode> Parse(const std::string& xml) { return ParseXmlDocument(xml.data(), xml.size(), kXmlTrimText); }

// The message of the error object a call raises; empty when it raises none.
template <typename Call>
std::u16string RaisedMessage(Call call) {
  // Only ErrorObject is caught; any other exception leaves the helper and fails the test through
  // gtest's own handling.
  try {
    call();
  } catch (const ErrorObject& error) {
    return error.Message;
  }
  return u"";
}

TEST_F(GameConfigTest, SystemSectionFromTheArchive) {
  IArchive* archive = OpenDirArchive(FixtureFolder().c_str());
  ASSERT_NE(archive, nullptr);
  CommonRecord common;
  // Starting from a default SystemConfig and one stray 'Z' row; the size of four checked below
  // shows the reader clears the list before filling it rather than appending.
  g_SystemConfig = SystemConfig();
  g_SystemConfig.rightFigures.push_back({u'Z', 9});  // emptied before the section is read
  ReadConfigXml(archive, common);
  archive->Release();

  // CommonRecord holds the names in character arrays, so building a u16string reads up to the
  // first NUL the reader wrote.
  EXPECT_EQ(std::u16string(common.first_name), u"春日");
  EXPECT_EQ(std::u16string(common.second_name), u"悠真");
  EXPECT_EQ(g_SystemConfig.ptTitleMenu, (win::POINT{520, 200}));
  EXPECT_EQ(g_SystemConfig.nEndingCount, 3);
  EXPECT_EQ(g_SystemConfig.strTitleBgm, u"bgm02");  // the later title element; "Title" is not "title"
  EXPECT_EQ(g_SystemConfig.strAlbumBgm, u"bgm07");
  ASSERT_EQ(g_SystemConfig.rightFigures.size(), 4u);
  EXPECT_EQ(g_SystemConfig.rightFigures[0].key, u'A');
  EXPECT_EQ(g_SystemConfig.rightFigures[1].key, u'B');
  EXPECT_EQ(g_SystemConfig.rightFigures[2].key, u'*');
  ASSERT_EQ(g_SystemConfig.leftFigures.size(), 1u);
  EXPECT_EQ(g_SystemConfig.leftFigures[0].x, -40);
}

TEST_F(GameConfigTest, FigureLookUp) {
  // The cases fix the lookup rules: the wanted letter is matched upper-cased ('a' finds 'A'), rows
  // are tried in order and the first match wins, a '*' row matches any letter and so hides the
  // rows after it, and with no match and no '*' the result is 0, as it is for an empty table.
  const std::vector<FigurePosition> table = {{u'A', 420}, {u'B', 380}, {u'*', 400}, {u'C', 1}};
  EXPECT_EQ(FindFigureX(table, u'a'), 420);
  EXPECT_EQ(FindFigureX(table, u'A'), 420);
  EXPECT_EQ(FindFigureX(table, u'b'), 380);
  EXPECT_EQ(FindFigureX(table, u'c'), 400);  // the "*" row comes first
  EXPECT_EQ(FindFigureX(table, u'z'), 400);
  const std::vector<FigurePosition> star_first = {{u'*', 7}, {u'A', 420}};
  EXPECT_EQ(FindFigureX(star_first, u'a'), 7);
  EXPECT_EQ(FindFigureX({{u'K', -40}}, u'x'), 0);
  EXPECT_EQ(FindFigureX({}, u'a'), 0);
}

// Each value writes only the numbers that scan; the rest of its target keeps what was there before
// the call.
TEST_F(GameConfigTest, UnscannedValuesKeepTheirTargets) {
  CommonRecord common;
  SystemConfig config;
  config.ptTitleMenu = {5, 6};
  config.nEndingCount = 2;
  ReadSystemSection(*Parse("<c><system><name first='' last=''/><title menu='7'/><ending credit='none'/>"
                           "<chr/><chl/></system></c>"),
                    common, config);
  // "7" scans one of the two numbers: x becomes 7 while y keeps the 6 set above; "none" scans
  // nothing, so the count stays 2.
  EXPECT_EQ(config.ptTitleMenu, (win::POINT{7, 6}));
  EXPECT_EQ(config.nEndingCount, 2);
  ReadSystemSection(*Parse("<c><system><name first='' last=''/><title menu=' -3, 4'/><ending credit='0'/>"
                           "<chr/><chl/></system></c>"),
                    common, config);
  // Blanks before a number are allowed, before "-3" and after the comma; compare the button list
  // "1 ,2,…" below, where a blank before the comma is refused.
  EXPECT_EQ(config.ptTitleMenu, (win::POINT{-3, 4}));
  EXPECT_EQ(config.nEndingCount, 0);
}

// A value whose numbers do not all scan raises no error: the debug output names the element, the
// attribute and the value, whichever section it stands in; a value that scans says nothing.
TEST_F(GameConfigTest, NumbersThatDoNotScanAreNamedInTheDebugOutput) {
  // Each builder takes the value under test into one attribute and keeps the rest of its section
  // complete and valid, so at most one debug line can come out.
  const auto system = [](const std::string& title, const std::string& ending, const std::string& chr) {
    return "<c><system><name first='' last=''/><title menu='" + title + "'/><ending credit='" + ending +
           "'/><chr><pos name='a' x='" + chr + "'/></chr><chl/></system></c>";
  };
  const auto album = [](const std::string& width, const std::string& thumbsize, const std::string& pos) {
    const std::string button = "'1,2,3,4,5,6,7,8'";
    return "<c><cgalbum width='" + width + "' thumbsize='" + thumbsize + "' exit=" + button + " prev=" + button +
           " next=" + button + "><page><cg pos='" + pos + "' flag='A'/></page></cgalbum></c>";
  };
  const auto face = [](const std::string& number) {
    return "<c><system><backlog><face chr='a' number='" + number + "'/></backlog></system></c>";
  };
  enum Reader { kSystem, kAlbum, kFaces };
  struct Case {
    const char* name;
    Reader reader;
    std::string xml;
    std::string debug;
  };
  // Every expected line has the form "config.xml: attribute of element path is 'value': read of
  // wanted" plus this ending; for "40 300" scanning stops at the blank, giving 1 of 2.
  const std::string kept = " numbers read; what was not read keeps its default\n";
  const Case cases[] = {
      {"all scan", kSystem, system("40,300", "3", "440"), ""},
      {"a list cut by a blank", kSystem, system("40 300", "3", "440"),
       "config.xml: menu of system/title is '40 300': 1 of 2" + kept},
      {"a word for a count", kSystem, system("40,300", "three", "440"),
       "config.xml: credit of system/ending is 'three': 0 of 1" + kept},
      {"a figure's place", kSystem, system("40,300", "3", "right"),
       "config.xml: x of system/chr/pos is 'right': 0 of 1" + kept},
      {"gallery values that scan", kAlbum, album("140", "144,109", "96,160"), ""},
      {"an empty width", kAlbum, album("", "144,109", "96,160"), "config.xml: width of cgalbum is '': 0 of 1" + kept},
      {"a thumbsize without its step", kAlbum, album("140", "144", "96,160"),
       "config.xml: thumbsize of cgalbum is '144': 1 of 2" + kept},
      {"an entry's place", kAlbum, album("140", "144,109", "96;160"),
       "config.xml: pos of cgalbum/page/cg is '96;160': 1 of 2" + kept},
      {"a face's row", kFaces, face("x"), "config.xml: number of system/backlog/face is 'x': 0 of 1" + kept},
  };
  // Each case parses its own tree into a fresh CommonRecord and SystemConfig, so no value read by
  // one case is seen by the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<XmlNode> root = Parse(c.xml);
    ASSERT_NE(root, nullptr);
    CommonRecord common;
    SystemConfig config;
    // Capture starts after the parse, so only what the reader writes is compared; each capture is
    // ended by GetCapturedStderr before the next case starts one.
    testing::internal::CaptureStderr();
    switch (c.reader) {
      case kSystem: ReadSystemSection(*root, common, config); break;
      case kAlbum: ReadGalleryLayout(*root, u"cgalbum"); break;
      case kFaces: ReadBacklogFaces(*root); break;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.debug);
  }
}

// A config.xml saved as UTF-8 is read as Shift-JIS as before, and the debug output says so.
TEST_F(GameConfigTest, AFileThatLooksLikeUtf8IsNamedInTheDebugOutput) {
  const std::string names = "<c><system><name first='\xE6\x98\xA5' last='b'/></system></c>";  // 春 in UTF-8
  // The check is made on the file's bytes, and it only warns: the file is still parsed and the
  // tree returned.
  ConfigArchive utf8(names);
  testing::internal::CaptureStderr();
  EXPECT_NE(LoadConfigXml(utf8.Get()), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "config.xml: looks like UTF-8; read as Shift-JIS\n");

  // With a byte order mark the line comes before the parse, whatever the parse makes of the mark.
  ConfigArchive marked("\xEF\xBB\xBF" + names);
  testing::internal::CaptureStderr();
  // The result is thrown away through RaisedMessage, so whether the parse succeeds or raises, only
  // the warning line is checked.
  RaisedMessage([&] { LoadConfigXml(marked.Get()); });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "config.xml: looks like UTF-8; read as Shift-JIS\n");

  ConfigArchive shift_jis("<c><system><name first='\x8Ft\x93\xFA' last='b'/></system></c>");  // 春日
  testing::internal::CaptureStderr();
  // A file that does not look like UTF-8 writes nothing.
  EXPECT_NE(LoadConfigXml(shift_jis.Get()), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(GameConfigTest, NamesLongerThanTheirSlotsAreCut) {
  CommonRecord common;
  SystemConfig config;
  std::string long_name(100, 'n');
  ReadSystemSection(*Parse("<c><system><name first='" + long_name + "' last='" + long_name +
                           "'/><title menu='0,0'/><ending credit='0'/><chr/><chl/></system></c>"),
                    common, config);
  // A hundred characters come back as 63, and the u16string stops at a NUL, so the reader leaves a
  // terminator after the 63rd character.
  EXPECT_EQ(std::u16string(common.first_name), std::u16string(63, u'n'));
  EXPECT_EQ(std::u16string(common.second_name), std::u16string(63, u'n'));
}

// Faces keep file order, the letter is upper-cased ('a' becomes 'A') and '*' is kept as it stands;
// a row that does not scan becomes 0 without an error.
TEST_F(GameConfigTest, BacklogFaces) {
  ConfigArchive archive("<c><system><backlog><face chr='a' number='2'/><face chr='K' number='x'/>"
                        "<face chr='*' number='5'/></backlog></system></c>");
  std::vector<BacklogFace> faces = ReadBacklogFaces(*LoadConfigXml(archive.Get()));
  ASSERT_EQ(faces.size(), 3u);
  EXPECT_EQ(faces[0].letter, u'A');
  EXPECT_EQ(faces[0].row, 2);
  EXPECT_EQ(faces[1].letter, u'K');
  EXPECT_EQ(faces[1].row, 0);  // "x" does not scan
  EXPECT_EQ(faces[2].letter, u'*');
}

TEST_F(GameConfigTest, AlbumLayout) {
  IArchive* archive = OpenDirArchive(FixtureFolder().c_str());
  ASSERT_NE(archive, nullptr);
  std::unique_ptr<XmlNode> root = LoadConfigXml(archive);
  archive->Release();

  // The same tree is read for two sections; ReadGalleryLayout only reads the root, so it can be
  // reused.
  GalleryLayout album = ReadGalleryLayout(*root, u"cgalbum");
  EXPECT_EQ(album.width, 150);
  // The fixture gives no height, so the 105 default stays.
  EXPECT_EQ(album.height, 105);  // the default
  EXPECT_EQ(album.thumbLitX, 300);
  EXPECT_EQ(album.thumbStep, 110);
  EXPECT_EQ(album.exit.x, 700);
  EXPECT_EQ(album.exit.ly, 600);
  EXPECT_EQ(album.next.ny, 680);
  ASSERT_EQ(album.pages.size(), 3u);  // the empty page still counts
  ASSERT_EQ(album.pages[0].entries.size(), 2u);
  EXPECT_TRUE(album.pages[1].entries.empty());
  ASSERT_EQ(album.pages[2].entries.size(), 1u);
  const GalleryEntry& first = album.pages[0].entries[0];
  // Entry numbers run on across pages (0 and 1 on the first, 2 on the third) and the empty middle
  // page adds none.
  EXPECT_EQ(first.number, 0);
  EXPECT_EQ(first.pos, (win::POINT{40, 40}));
  EXPECT_EQ(first.flag, u"ev01");
  EXPECT_EQ(first.codes, u"ev01a,ev01b");
  EXPECT_EQ(album.pages[0].entries[1].number, 1);
  EXPECT_EQ(album.pages[2].entries[0].number, 2);
  EXPECT_TRUE(album.pages[2].entries[0].codes.IsEmpty());
  EXPECT_EQ(album.totalEntries, 3);

  GalleryLayout replay = ReadGalleryLayout(*root, u"sceneplay");
  EXPECT_EQ(replay.width, 140);
  EXPECT_EQ(replay.thumbStep, 0);
  ASSERT_EQ(replay.pages.size(), 1u);
  EXPECT_EQ(replay.pages[0].entries[0].flag, u"SCENE_A");
  EXPECT_EQ(replay.totalEntries, 1);
}

TEST_F(GameConfigTest, EveryChildOfAPageCountsForTheNumbering) {
  const char* buttons = " exit='1,2,3,4,5,6,7,8' prev='1,2,3,4,5,6,7,8' next='1,2,3,4,5,6,7,8'";
  // Every child node of a page counts: on the first page the cg is 0, the note 1 and the text 2,
  // so the next page's cg is 3, and the total is 4 though only two entries exist.
  GalleryLayout layout = ReadGalleryLayout(
      *Parse(std::string("<c><cgalbum") + buttons +
             "><page><cg pos='0,0' flag='a'/><note/>text</page><page><cg pos='0,0' flag='b'/></page></cgalbum></c>"),
      u"cgalbum");
  EXPECT_EQ(layout.pages[1].entries[0].number, 3);
  EXPECT_EQ(layout.totalEntries, 4);
}

// Every number of the file, each set by one field; the defaults lie inside their ranges. One page
// of one entry.
struct ConfigNumbers {
  // Defaults sit inside every range below; exit's third and fourth numbers are 1 because width and
  // height are refused at 0.
  std::string menu = "0,0";
  std::string credit = "0";
  std::string figure_x = "0";
  std::string face = "0";
  std::string width = "140";
  std::string height = "105";
  std::string thumbsize = "0,0";
  std::string exit = "0,0,1,1,0,0,0,0";
  std::string pos = "0,0";
};

// One document reaches every number checked for range, with prev and next fixed valid, so setting
// one field of ConfigNumbers tests exactly that attribute.
std::string ConfigWith(const ConfigNumbers& n) {
  return "<c><system><name first='a' last='b'/><title menu='" + n.menu + "'/><ending credit='" + n.credit +
         "'/><chr><pos name='a' x='" + n.figure_x + "'/></chr><chl/><backlog><face chr='a' number='" + n.face +
         "'/></backlog></system><cgalbum width='" + n.width + "' height='" + n.height + "' thumbsize='" +
         n.thumbsize + "' exit='" + n.exit + "' prev='0,0,1,1,0,0,0,0' next='0,0,1,1,0,0,0,0'><page><cg pos='" +
         n.pos + "' flag='f'/></page></cgalbum></c>";
}

// The message of the error object that reading every section of the file raises; empty when none.
std::u16string ReadEverySection(const std::string& xml) {
  // The readers run in the order system, backlog, gallery and the first error ends the call, so
  // the message is of the one field out of its range.
  std::unique_ptr<XmlNode> root = Parse(xml);
  CommonRecord common;
  SystemConfig config;
  return RaisedMessage([&] {
    ReadSystemSection(*root, common, config);
    ReadBacklogFaces(*root);
    ReadGalleryLayout(*root, u"cgalbum");
  });
}

// Outside data: each number must lie where its screen can use it (on or near the 800 x 600 screen,
// inside a picture of at most 32767 pixels a side); one outside is refused with an error object
// naming it, before any screen computes with it.
TEST_F(GameConfigTest, NumbersOutsideWhatTheirScreensUseAreRefused) {
  // field points to a member of ConfigNumbers, so one table can set any of its strings; the loop
  // below assigns through it.
  struct Case {
    std::string ConfigNumbers::*field;
    const char* value;
    std::u16string message;  // empty: accepted
  };
  // Numbers too large for 32 bits are held at 2147483647 before the range check, as the
  // "99999999999" and "past 32 bits" cases show. For thumbsize the figures fit one step plus the
  // height of 105: 32662 + 105 = 32767 is accepted and 32663 + 105 = 32768 is refused. Exit takes
  // x and y within ±800 and ±600, a width of 1 to 800, a height of 1 to 600, then four numbers
  // from 0 to 32767.
  const Case cases[] = {
      {&ConfigNumbers::menu, "-800,-600", u""},
      {&ConfigNumbers::menu, "800,600", u""},
      {&ConfigNumbers::menu, "801,0", u"config.xml: menu of system/title is 801, outside -800 to 800"},
      {&ConfigNumbers::menu, "0,-601", u"config.xml: menu of system/title is -601, outside -600 to 600"},
      {&ConfigNumbers::menu, "2147483647,0", u"config.xml: menu of system/title is 2147483647, outside -800 to 800"},
      {&ConfigNumbers::credit, "99", u""},
      {&ConfigNumbers::credit, "100", u"config.xml: credit of system/ending is 100, outside 0 to 99"},
      {&ConfigNumbers::credit, "-1", u"config.xml: credit of system/ending is -1, outside 0 to 99"},
      {&ConfigNumbers::figure_x, "-800", u""},
      {&ConfigNumbers::figure_x, "800", u""},
      {&ConfigNumbers::figure_x, "-801", u"config.xml: x of system/chr/pos is -801, outside -800 to 800"},
      {&ConfigNumbers::figure_x, "99999999999", u"config.xml: x of system/chr/pos is 2147483647, outside -800 to 800"},
      {&ConfigNumbers::face, "681", u""},  // its icon ends at 32736
      {&ConfigNumbers::face, "682", u"config.xml: number of system/backlog/face is 682, outside 0 to 681"},
      {&ConfigNumbers::face, "2000000000",
       u"config.xml: number of system/backlog/face is 2000000000, outside 0 to 681"},
      {&ConfigNumbers::face, "-1", u"config.xml: number of system/backlog/face is -1, outside 0 to 681"},
      {&ConfigNumbers::width, "1", u""},
      {&ConfigNumbers::width, "800", u""},
      {&ConfigNumbers::width, "0", u"config.xml: width of cgalbum is 0, outside 1 to 800"},
      {&ConfigNumbers::width, "801", u"config.xml: width of cgalbum is 801, outside 1 to 800"},
      {&ConfigNumbers::height, "600", u""},
      {&ConfigNumbers::height, "601", u"config.xml: height of cgalbum is 601, outside 1 to 600"},
      {&ConfigNumbers::thumbsize, "32767,32662", u""},  // the locked look (row 1) ends at 32767
      {&ConfigNumbers::thumbsize, "32768,0", u"config.xml: thumbsize of cgalbum is 32768, outside 0 to 32767"},
      {&ConfigNumbers::thumbsize, "-1,0", u"config.xml: thumbsize of cgalbum is -1, outside 0 to 32767"},
      {&ConfigNumbers::thumbsize, "0,2000000000",
       u"config.xml: thumbsize of cgalbum is 2000000000, outside 0 to 32767"},
      {&ConfigNumbers::thumbsize, "2147483647,2147483647",
       u"config.xml: thumbsize of cgalbum is 2147483647, outside 0 to 32767"},
      {&ConfigNumbers::thumbsize, "0,32663",
       u"config.xml: thumbsize of cgalbum: the locked look after 1 entries 32663 apart ends at row 32768, past "
       u"32767"},
      {&ConfigNumbers::exit, "-800,-600,1,1,0,0,0,0", u""},
      {&ConfigNumbers::exit, "800,600,800,600,32767,32767,32767,32767", u""},
      {&ConfigNumbers::exit, "801,0,1,1,0,0,0,0", u"config.xml: exit of cgalbum is 801, outside -800 to 800"},
      {&ConfigNumbers::exit, "0,0,0,1,0,0,0,0", u"config.xml: exit of cgalbum is 0, outside 1 to 800"},
      {&ConfigNumbers::exit, "0,0,1,601,0,0,0,0", u"config.xml: exit of cgalbum is 601, outside 1 to 600"},
      {&ConfigNumbers::exit, "0,0,1,1,0,0,0,-1", u"config.xml: exit of cgalbum is -1, outside 0 to 32767"},
      {&ConfigNumbers::exit, "0,0,1,1,2147483647,0,0,0",
       u"config.xml: exit of cgalbum is 2147483647, outside 0 to 32767"},
      {&ConfigNumbers::pos, "-800,600", u""},
      {&ConfigNumbers::pos, "2147483647,0", u"config.xml: pos of cgalbum/page/cg is 2147483647, outside -800 to 800"},
      {&ConfigNumbers::pos, "0,601", u"config.xml: pos of cgalbum/page/cg is 601, outside -600 to 600"},
  };
  // Each case starts from the defaults, so only its own field is out of range; the value is
  // printed when a case fails.
  for (const Case& c : cases) {
    ConfigNumbers numbers;
    numbers.*c.field = c.value;
    EXPECT_EQ(ReadEverySection(ConfigWith(numbers)), c.message) << c.value;
  }
}

// A file that does not parse is named with the line and column where it stops being well formed;
// columns count characters (a two-byte Shift-JIS character is one), a CR LF pair ends one line.
TEST_F(GameConfigTest, NotWellFormedFilesSayWhereTheyStop) {
  struct Case {
    const char* name;
    std::string xml;
    std::u16string message;
  };
  const Case cases[] = {
      {"unquoted value on the first line", "<c><system><name first=a/>",
       u"config.xml(1:24): not a well-formed document"},
      {"after CR LF line ends", "<c>\r\n<system>\r\n<name first='a' last='b'/>\r\n</system>\r\n<//c>",
       u"config.xml(5:3): not a well-formed document"},
      {"after two-byte characters", "<c><system><name first='\x82\xA0\x82\xA2' last=\x82\xA4/>",
       u"config.xml(1:34): not a well-formed document"},
      {"cut at the end of a line", "<c><system>\n", u"config.xml(2:1): not a well-formed document"},
      // Read as Shift-JIS, the last byte of the second name swallows its closing quote, so the value
      // runs to the line end and the next line's end tag stands inside the start tag.
      {"UTF-8 file that declares Shift_JIS",
       "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<c>\n  <system>\n    <name first=\"\xE6\x98\xA5\xE6\x97\xA5\" "
       "last=\"\xE6\x82\xA0\xE7\x9C\x9F\"/>\n  </system>\n</c>\n",
       u"config.xml(5:5): not a well-formed document"},
  };
  // Each case gets its own archive; LoadConfigXml raises the parse error itself, before any
  // section is read.
  for (const Case& c : cases) {
    ConfigArchive archive(c.xml);
    EXPECT_EQ(RaisedMessage([&] { LoadConfigXml(archive.Get()); }), c.message) << c.name;
  }
}

// Outside data: a damaged or incomplete file raises an error object that names what is missing,
// or reads without running past anything; never a crash.
TEST_F(GameConfigTest, MalformedConfigFiles) {
  const std::string system_rest = "<title menu='0,0'/><ending credit='0'/><chr/><chl/>";
  const std::string buttons = " exit='1,2,3,4,5,6,7,8' prev='1,2,3,4,5,6,7,8' next='1,2,3,4,5,6,7,8'";
  struct Case {
    const char* name;
    std::string xml;
    std::u16string message;  // empty: reads without an error
  };
  // The comment is 16 characters, so column 17 is where a root element was wanted; an empty file
  // stops at 1:1. A stray byte after the root does not stop the parse, so that file fails later,
  // at the missing name. Element names are matched exactly, so "System" is not system. The NUL at
  // column 26 ends the document inside the attribute value. With numbers past 32 bits, the menu is
  // checked before the figure x, so its message is the one raised.
  const Case system_cases[] = {
      {"empty file", "", u"config.xml(1:1): not a well-formed document"},
      {"cut inside a tag", "<c><system><name first='a", u"config.xml(1:26): not a well-formed document"},
      {"lone lead byte at the end", "<c><system/></c>\x82", u"config.xml: no element system/name"},
      {"only a comment", "<!-- nothing -->", u"config.xml(1:17): not a well-formed document"},
      {"no system", "<c><System/></c>", u"config.xml: no element system"},
      {"no name", "<c><system>" + system_rest + "</system></c>", u"config.xml: no element system/name"},
      {"no last name", "<c><system><name first='a'/>" + system_rest + "</system></c>",
       u"config.xml: no attribute last of system/name"},
      {"no menu", "<c><system><name first='a' last='b'/><title/></system></c>",
       u"config.xml: no attribute menu of system/title"},
      {"bgm without a mode", "<c><system><name first='a' last='b'/>" + system_rest + "<bgm name='x'/></system></c>",
       u"config.xml: no attribute mode of system/bgm"},
      {"bgm of another mode without a name",
       "<c><system><name first='a' last='b'/>" + system_rest + "<bgm mode='other'/></system></c>", u""},
      {"no chl", "<c><system><name first='a' last='b'/><title menu='0,0'/><ending credit='0'/><chr/></system></c>",
       u"config.xml: no element system/chl"},
      {"pos without x",
       "<c><system><name first='a' last='b'/><title menu='0,0'/><ending credit='0'/><chr><pos name='a'/></chr>"
       "<chl/></system></c>",
       u"config.xml: no attribute x of system/chr/pos"},
      {"pos with an empty name",
       "<c><system><name first='a' last='b'/><title menu='0,0'/><ending credit='0'/>"
       "<chr><pos name='' x='10'/></chr><chl/></system></c>",
       u""},
      {"numbers past 32 bits",
       "<c><system><name first='a' last='b'/><title menu='99999999999,-99999999999'/><ending credit='0'/>"
       "<chr><pos name='' x='-99999999999'/></chr><chl/></system></c>",
       u"config.xml: menu of system/title is 2147483647, outside -800 to 800"},
      {"NUL byte inside", std::string("<c><system><name first='a") + '\0' + "b' last='b'/>",
       u"config.xml(1:26): not a well-formed document"},
  };
  // ReadConfigXml loads the file and reads the system section, so the same table covers parse
  // errors and missing elements or attributes.
  for (const Case& c : system_cases) {
    ConfigArchive archive(c.xml);
    CommonRecord common;
    EXPECT_EQ(RaisedMessage([&] { ReadConfigXml(archive.Get(), common); }), c.message) << c.name;
  }

  // A button list needs exactly eight numbers with nothing between them but commas: seven, an
  // empty item between two commas, or a blank before a comma is refused alike. Sizes that do not
  // scan raise nothing; they keep their defaults.
  const Case gallery_cases[] = {
      {"no section", "<c><sceneplay" + buttons + "/></c>", u"config.xml: no element cgalbum"},
      {"no exit button", "<c><cgalbum prev='1,2,3,4,5,6,7,8' next='1,2,3,4,5,6,7,8'/></c>",
       u"config.xml: no attribute exit of cgalbum"},
      {"short button list", "<c><cgalbum exit='1,2,3,4,5,6,7' prev='1,2,3,4,5,6,7,8' next='1,2,3,4,5,6,7,8'/></c>",
       u"config.xml: attribute exit of cgalbum needs eight numbers"},
      {"button list with a gap", "<c><cgalbum exit='1,,2,3,4,5,6,7,8' prev='1,2,3,4,5,6,7,8' next='1,2,3,4,5,6,7,8'/></c>",
       u"config.xml: attribute exit of cgalbum needs eight numbers"},
      {"button list with a blank before a comma",
       "<c><cgalbum exit='1 ,2,3,4,5,6,7,8' prev='1,2,3,4,5,6,7,8' next='1,2,3,4,5,6,7,8'/></c>",
       u"config.xml: attribute exit of cgalbum needs eight numbers"},
      {"cg without pos", "<c><cgalbum" + buttons + "><page><cg flag='a'/></page></cgalbum></c>",
       u"config.xml: no attribute pos of cgalbum/page/cg"},
      {"cg without flag", "<c><cgalbum" + buttons + "><page><cg pos='1,2'/></page></cgalbum></c>",
       u"config.xml: no attribute flag of cgalbum/page/cg"},
      {"sizes that do not scan", "<c><cgalbum width='wide' height='-' thumbsize=','" + buttons + "/></c>", u""},
  };
  for (const Case& c : gallery_cases) {
    ConfigArchive archive(c.xml);
    EXPECT_EQ(RaisedMessage([&] { ReadGalleryLayout(*LoadConfigXml(archive.Get()), u"cgalbum"); }), c.message)
        << c.name;
  }

  // A system element with no backlog inside is refused by ReadBacklogFaces, though ReadConfigXml
  // is never called.
  ConfigArchive no_backlog("<c><system/></c>");
  EXPECT_EQ(RaisedMessage([&] { ReadBacklogFaces(*LoadConfigXml(no_backlog.Get())); }),
            u"config.xml: no element system/backlog");
  TestSupport::TempFolder empty_folder;
  // An archive over an empty folder has no config.xml, so loading raises the not-found message.
  IArchive* empty = OpenDirArchive(empty_folder.Wide().c_str());
  EXPECT_EQ(RaisedMessage([&] { LoadConfigXml(empty); }), u"config.xml: not found");
  // Named by the start, the archive is named too: one packed from the folder above holds the file
  // one folder down.
  empty_folder.WriteFile("data/config.xml", {'<', 'c', '/', '>'});
  CommonRecord common;
  // The third argument only names the archive in the message; the file under data/ is not at the
  // archive's root, so it is still not found.
  EXPECT_EQ(RaisedMessage([&] { ReadConfigXml(empty, common, u"/game/data/script.saf"); }),
            u"config.xml: not found in /game/data/script.saf");
  // Released before the folder is removed at the end of the test.
  empty->Release();
  // No archive at all gives the same message as an archive without the file.
  EXPECT_EQ(RaisedMessage([&] { LoadConfigXml(nullptr); }), u"config.xml: not found");
}

}  // namespace
