#include "platform/system/profile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file_bytes.h"
#include "platform/scoped_env.h"
#include "platform/system/file.h"
#include "platform/system/text_codec.h"
#include "temp_folder.h"
#include "unwritable.h"

namespace {

using namespace Platform;
using namespace std::string_literals;
using TestSupport::Bytes;
using TestSupport::ScopedEnv;
using TestSupport::Utf16Le;

// Files may not grow past `bytes` while it lives, a stand-in for a full disk: a write past it fails
// with EFBIG (the signal it would raise is ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_handler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit m_old{};
  void (*m_handler)(int) = nullptr;
};

// The files in `folder` that a write leaves beside its target while it makes it ("NAME.new..."):
// none once the write is over, whether it worked or failed.
std::vector<std::string> TemporaryFiles(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".new") != std::string::npos) names.push_back(name);
  }
  return names;
}

std::string ReadBytes(const std::u16string& path) {
  std::ifstream in(NativePath(path.c_str()), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::u16string Get(const std::u16string& path, const char16_t* section, const char16_t* key,
                   const char16_t* default_text = u"DEF", uint32_t size = 256) {
  std::vector<char16_t> buffer(size + 1, u'#');
  uint32_t n = GetPrivateProfileString(section, key, default_text, buffer.data(), size, path.c_str());
  if (size > 0) {
    EXPECT_EQ(buffer[n], 0);
  }
  return std::u16string(buffer.data(), n);
}

TEST(ProfileTest, ReadsValuesWithTheCallsRules) {
  TestSupport::TempFolder temp;
  std::u16string path = temp.WriteFile("a.ini", Bytes("lead=outside\r\n"
                                                      "[Main]\r\n"
                                                      "  Plain =  value with blanks  \r\n"
                                                      "Quoted=\"  kept  \"\r\n"
                                                      "Single='x'\r\n"
                                                      "Half=\"open\r\n"
                                                      "Empty=\r\n"
                                                      "NoEquals\r\n"
                                                      "; Comment=no\r\n"
                                                      "Dup=first\r\n"
                                                      "dup=second\r\n"
                                                      "[main]\r\n"
                                                      "Later=hidden\r\n"
                                                      "[ Other \n"
                                                      "Plain=other\n"
                                                      "Last=no line end"));
  struct Case {
    const char16_t* section;
    const char16_t* key;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"Main", u"Plain", u"value with blanks"},
      {u"MAIN", u"plain", u"value with blanks"},  // names without regard to case
      {u"Main", u"Quoted", u"  kept  "},          // a quoted pair goes, what is inside stays
      {u"Main", u"Single", u"x"},
      {u"Main", u"Half", u"\"open"},
      {u"Main", u"Empty", u""},
      {u"Main", u"NoEquals", u""},
      {u"Main", u"; Comment", u"DEF"},
      {u"Main", u"Dup", u"first"},
      {u"Main", u"Later", u"DEF"},  // only the first section of a name counts
      {u"Main", u"lead", u"DEF"},   // keys before any section belong to none
      {u"Other", u"Plain", u"other"},
      {u"Other", u"Last", u"no line end"},
      {u"Missing", u"Plain", u"DEF"},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(path, c.section, c.key), c.expected) << Utf16ToUtf8(c.key);
}

TEST(ProfileTest, DefaultsAndCutting) {
  TestSupport::TempFolder temp;
  std::u16string path = temp.WriteFile("a.ini", Bytes("[s]\nk=abcdef\n"));
  std::u16string missing = temp.Wide("missing.ini");
  EXPECT_EQ(Get(missing, u"s", u"k", u"dflt  \t"), u"dflt");  // trailing blanks of a default go
  EXPECT_EQ(Get(missing, u"s", u"k", nullptr), u"");
  EXPECT_EQ(Get(path, u"s", u"k", u"", 4), u"abc");
  EXPECT_EQ(Get(path, u"s", u"k", u"", 1), u"");
  char16_t untouched = u'#';
  EXPECT_EQ(GetPrivateProfileString(u"s", u"k", u"", &untouched, 0, path.c_str()), 0u);
  EXPECT_EQ(untouched, u'#');
}

TEST(ProfileTest, NullNamesListSectionsAndKeys) {
  TestSupport::TempFolder temp;
  std::u16string path = temp.WriteFile("a.ini", Bytes("[one]\na=1\nbb=2\n[two]\n"));
  EXPECT_EQ(Get(path, nullptr, nullptr), std::u16string(u"one\0two\0", 8));
  EXPECT_EQ(Get(path, u"ONE", nullptr), std::u16string(u"a\0bb\0", 5));
  EXPECT_EQ(Get(path, u"two", nullptr), u"");
  // A list that does not fit is cut and ends with two terminators.
  char16_t buffer[5];
  EXPECT_EQ(GetPrivateProfileString(u"one", nullptr, nullptr, buffer, 5, path.c_str()), 3u);
  EXPECT_EQ(std::u16string(buffer, 5), std::u16string(u"a\0b\0\0", 5));
}

TEST(ProfileTest, ReadsCodePage932AndUtf16Files) {
  TestSupport::TempFolder temp;
  std::u16string sjis = temp.WriteFile("s.ini", Bytes("[tovi]\r\nFontName=\x82\x6c\x82\x72 \x96\xbe\x92\xa9\r\n"));
  EXPECT_EQ(Get(sjis, u"tovi", u"FontName"), u"ＭＳ 明朝");
  std::u16string wide = temp.WriteFile("w.ini", Bytes("\xFF\xFE" + Utf16Le(u"[tovi]\r\nFontName=明朝\r\n")));
  EXPECT_EQ(Get(wide, u"tovi", u"FontName"), u"明朝");
  ASSERT_TRUE(WritePrivateProfileString(u"tovi", u"FontName", u"ゴシック", wide.c_str()));
  EXPECT_EQ(Get(wide, u"tovi", u"FontName"), u"ゴシック");
  EXPECT_TRUE(ReadBytes(wide).starts_with("\xFF\xFE"));
}

// Without a mark a file is UTF-8 only when every character beyond ASCII is a three-byte sequence,
// as Japanese text is: code page 932 text, half-width katakana above all, can be valid UTF-8 too.
TEST(ProfileTest, FilesWithoutAMarkAreUtf8OnlyForThreeByteSequences) {
  auto file = [](const std::string& value) { return "[s]\r\nk=" + value + "\r\n"; };
  const struct {
    const char* name;
    std::string bytes;
    std::u16string expected;
  } cases[] = {
      {"code page 932, half-width katakana valid as UTF-8", file("\xC3\xBD"), u"ﾃｽ"},
      {"code page 932, half-width katakana", file("\xB1\xB2\xB3"), u"ｱｲｳ"},
      {"code page 932, kanji", file("\x96\xBE\x92\xA9"), u"明朝"},
      {"code page 932, mixed", file("\x82\x6C\x82\x72 \xC3\xBD\xC4 \x96\xBE"), u"ＭＳ ﾃｽﾄ 明"},
      {"code page 932, katakana and kanji valid as UTF-8", file("\xC3\xBD\xE3\xA1\xB1"), u"ﾃｽ罍ｱ"},
      {"UTF-8, kanji", file("明朝"), u"明朝"},
      {"UTF-8, half-width katakana", file("ﾃｽ"), u"ﾃｽ"},
      {"UTF-8, kanji and half-width katakana", file("ﾃｽ 明朝"), u"ﾃｽ 明朝"},
      {"UTF-8 mark, two- and four-byte sequences", "\xEF\xBB\xBF" + file("Café \U0001F600"), u"Café \U0001F600"},
      {"UTF-8 mark, half-width katakana", "\xEF\xBB\xBF" + file("ﾃｽ"), u"ﾃｽ"},
      {"UTF-16 mark", "\xFF\xFE" + Utf16Le(u"[s]\r\nk=ﾃｽ 明朝\r\n"), u"ﾃｽ 明朝"},
  };
  TestSupport::TempFolder temp;
  for (const auto& c : cases) {
    std::u16string path = temp.WriteFile("a.ini", Bytes(c.bytes));
    EXPECT_EQ(Get(path, u"s", u"k"), c.expected) << c.name;
  }
}

// A new file is UTF-16LE with its byte-order mark, so that every name survives; an empty file counts as new.
TEST(ProfileTest, NewFilesAreWrittenAsUtf16) {
  TestSupport::TempFolder temp;
  for (const char* name : {"new.ini", "empty.ini"}) {
    std::u16string path = std::string(name) == "new.ini" ? temp.Wide(name) : temp.WriteFile(name, {});
    ASSERT_TRUE(WritePrivateProfileString(u"tovi", u"FullScreen", u"0", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString(u"tovi", u"FontName", u"맑은 고딕", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString(u"tovi", u"FullScreen", u"1", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString(u"next", u"k", u"v", path.c_str()));
    EXPECT_EQ(ReadBytes(path), "\xFF\xFE" + Utf16Le(u"[tovi]\r\nFullScreen=1\r\nFontName=맑은 고딕\r\n[next]\r\nk=v\r\n"))
        << name;
    EXPECT_EQ(Get(path, u"tovi", u"FontName"), u"맑은 고딕") << name;
  }
}

// Files saved by a Linux editor are UTF-8, with or without a mark: read as such and kept so.
TEST(ProfileTest, Utf8FilesAreDetectedAndKept) {
  TestSupport::TempFolder temp;
  const std::string body = "[tovi]\nFontName=맑은 고딕\nOther=明朝\n";
  for (const std::string& mark : {""s, "\xEF\xBB\xBF"s}) {
    std::u16string path = temp.WriteFile("u.ini", Bytes(mark + body));
    EXPECT_EQ(Get(path, u"tovi", u"FontName"), u"맑은 고딕");
    EXPECT_EQ(Get(path, u"tovi", u"Other"), u"明朝");
    ASSERT_TRUE(WritePrivateProfileString(u"tovi", u"FontName", u"ＭＳ 明朝", path.c_str()));
    EXPECT_EQ(ReadBytes(path), mark + "[tovi]\nFontName=ＭＳ 明朝\r\nOther=明朝\n");
  }
}

// A code page 932 file stays so while every value has a form in it; one that has none turns the
// file into UTF-16LE with every other line as it read.
TEST(ProfileTest, CodePage932FileBecomesUtf16ForANameWithoutACodePage932Form) {
  TestSupport::TempFolder temp;
  std::u16string path = temp.WriteFile("s.ini", Bytes("; mine\r\n[tovi]\r\nFontName=\x82\x6c\x82\x72\nLast=x"));
  ASSERT_TRUE(WritePrivateProfileString(u"tovi", u"Added", u"明朝", path.c_str()));
  EXPECT_EQ(ReadBytes(path), "; mine\r\n[tovi]\r\nFontName=\x82\x6c\x82\x72\nLast=x\r\nAdded=\x96\xbe\x92\xa9\r\n");
  ASSERT_TRUE(WritePrivateProfileString(u"tovi", u"FontName", u"맑은 고딕", path.c_str()));
  EXPECT_EQ(ReadBytes(path),
            "\xFF\xFE" + Utf16Le(u"; mine\r\n[tovi]\r\nFontName=맑은 고딕\r\nLast=x\r\nAdded=明朝\r\n"));
  EXPECT_EQ(Get(path, u"tovi", u"FontName"), u"맑은 고딕");
}

TEST(ProfileTest, WritingKeepsTheRestOfTheFile) {
  TestSupport::TempFolder temp;
  // A comment, an undecodable byte pair, blank lines between sections and no final line end.
  std::string original = "; mine\n[a]\nx=1\n\xff\xff junk\n\n[b]\ny = old value \n\n[c]\nz=3";
  std::u16string path = temp.WriteFile("a.ini", Bytes(original));
  ASSERT_TRUE(WritePrivateProfileString(u"B", u"Y", u"new", path.c_str()));
  ASSERT_TRUE(WritePrivateProfileString(u"a", u"added", u"2", path.c_str()));
  ASSERT_TRUE(WritePrivateProfileString(u"c", u"w", u"4", path.c_str()));
  EXPECT_EQ(ReadBytes(path), "; mine\n[a]\nx=1\n\xff\xff junk\nadded=2\r\n\n[b]\nY=new\r\n\n[c]\nz=3\r\nw=4\r\n");
  // Removing a key, then a section; removing what is not there changes nothing.
  ASSERT_TRUE(WritePrivateProfileString(u"a", u"x", nullptr, path.c_str()));
  ASSERT_TRUE(WritePrivateProfileString(u"b", nullptr, nullptr, path.c_str()));
  ASSERT_TRUE(WritePrivateProfileString(u"none", u"x", nullptr, path.c_str()));
  EXPECT_EQ(ReadBytes(path), "; mine\n[a]\n\xff\xff junk\nadded=2\r\n\n[c]\nz=3\r\nw=4\r\n");
}

TEST(ProfileTest, WritingFailuresAreReported) {
  TestSupport::TempFolder temp;
  std::u16string path = temp.Wide("a.ini");
  EXPECT_FALSE(WritePrivateProfileString(nullptr, u"k", u"v", path.c_str()));
  EXPECT_FALSE(WritePrivateProfileString(u"s", u"k", u"v", temp.Wide("no/such/folder/a.ini").c_str()));
  // A folder where the file should be: neither read nor replaced.
  std::filesystem::create_directories(temp.Path() / "dir.ini");
  EXPECT_FALSE(WritePrivateProfileString(u"s", u"k", u"v", temp.Wide("dir.ini").c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "dir.ini"));
  EXPECT_EQ(TemporaryFiles(temp.Path()), std::vector<std::string>{});

  // The reason is the system's text for what went wrong; a file where a folder should be stands in
  // for a folder that cannot be written (the superuser writes read-only ones).
  std::ofstream(temp.Path() / "plain") << "x";
  const struct {
    const char* path;
    const char16_t* reason;
  } cases[] = {
      {"no/such/folder/a.ini", u"No such file or directory"},
      {"dir.ini", u"Is a directory"},
      {"plain/a.ini", u"Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::u16string reason;
    EXPECT_FALSE(WritePrivateProfileString(u"s", u"k", u"v", temp.Wide(c.path).c_str(), &reason));
    EXPECT_EQ(reason, c.reason);
  }
}

// Whatever a value holds, it reads back as it was written, in each encoding a file may have, with
// the file's other lines, and writing it again changes no byte.
TEST(ProfileTest, WrittenValuesReadBackAsWritten) {
  const std::u16string values[] = {
      u"plain",
      u"ＭＳ 明朝",
      u"IPAゴシック ",  // a trailing blank
      u" lead",
      u"\tboth\t",
      u"   ",
      u"",
      u"\"quoted\"",
      u"'single'",
      u"\"\"",
      u"\"",
      u"'",
      u"\"open",
      u"close'",
      u"\" mixed '",
      u"a=b=c",
      u";not a comment",
      u"[not a section]",
      u"\U0001F600 ",
      u"ﾃｽ",    // code page 932 C3 BD, valid UTF-8
      u"罍ｱ",   // code page 932 E3 A1 B1, valid three-byte UTF-8
      u"Café",  // a two-byte UTF-8 sequence
  };
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"new", ""},
      {"code page 932", "[s]\r\nother=\x93\xFA\r\n"},
      {"ASCII", "[s]\r\nother=x\r\n"},
      {"UTF-8", "\xEF\xBB\xBF[s]\r\n"},
      {"UTF-8 without a mark", "[s]\r\nother=明朝\r\n"},
      {"UTF-16", "\xFF\xFE" + Utf16Le(u"[s]\r\n")},
  };
  TestSupport::TempFolder temp;
  for (const auto& file : files) {
    for (const std::u16string& value : values) {
      SCOPED_TRACE(std::string(file.name) + ": [" + Utf16ToUtf8(value) + "]");
      std::u16string path = temp.WriteFile("v.ini", Bytes(file.bytes));
      const std::u16string other = Get(path, u"s", u"other");
      ASSERT_TRUE(WritePrivateProfileString(u"s", u"k", value.c_str(), path.c_str()));
      EXPECT_EQ(Get(path, u"s", u"k"), value);
      EXPECT_EQ(Get(path, u"s", u"other"), other);
      const std::string written = ReadBytes(path);
      ASSERT_TRUE(WritePrivateProfileString(u"s", u"k", Get(path, u"s", u"k").c_str(), path.c_str()));
      EXPECT_EQ(ReadBytes(path), written);
    }
  }
}

// A write that changes nothing leaves the file alone, so a folder that cannot be written is no
// fault then; a change there fails. A file made read-only is never replaced, even in a folder that
// can be written: the write fails with the system's text for it and the file keeps its bytes.
TEST(ProfileTest, UnchangedFilesAreNotWrittenAndReadOnlyOnesNeverReplaced) {
  TestSupport::TempFolder temp;
  const std::string bytes = "[s]\r\nk=v\r\nname=\"a \"\r\n";
  std::u16string path = temp.WriteFile("a.ini", Bytes(bytes));
  const auto read_only = std::filesystem::perms::owner_read | std::filesystem::perms::group_read;
  std::filesystem::permissions(temp.Path() / "a.ini", read_only);
  EXPECT_TRUE(WritePrivateProfileString(u"s", u"k", u"v", path.c_str()));
  const struct {
    const char* name;
    const char16_t* key;
    const char16_t* value;
  } changes[] = {{"changed", u"k", u"w"}, {"added", u"new", u"1"}, {"removed", u"k", nullptr}};
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    std::u16string reason;
    EXPECT_FALSE(WritePrivateProfileString(u"s", c.key, c.value, path.c_str(), &reason));
    EXPECT_EQ(reason, u"Permission denied");
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_EQ(std::filesystem::status(temp.Path() / "a.ini").permissions(), read_only);
    EXPECT_EQ(TemporaryFiles(temp.Path()), std::vector<std::string>{});
  }
  {
    const std::u16string locked_path = temp.WriteFile("locked/a.ini", Bytes(bytes));
    TestSupport::UnwritableFolder locked(temp.Path() / "locked");
    if (!locked.Made()) GTEST_SKIP() << "no way to make a folder unwritable here";
    std::u16string reason;
    EXPECT_TRUE(WritePrivateProfileString(u"s", u"k", u"v", locked_path.c_str(), &reason));
    EXPECT_TRUE(WritePrivateProfileString(u"S", u"name", u"a ", locked_path.c_str(), &reason));
    EXPECT_EQ(reason, u"");
    EXPECT_FALSE(WritePrivateProfileString(u"s", u"k", u"w", locked_path.c_str(), &reason));
    EXPECT_NE(reason, u"");
    EXPECT_EQ(ReadBytes(locked_path), bytes);
  }
}

// A write of the value a key already reads as changes nothing, whatever the spelling and encoding,
// so a read-only file takes it; a file with other values is refused.
TEST(ProfileTest, ValuesAreComparedAsTheyReadNotAsTheyAreSpelled) {
  const struct {
    const char* name;
    std::string bytes;
    const char16_t* key;
    const char16_t* value;
  } cases[] = {
      {"LF, no line end at the end", "[s]\nk=v\nz=1", u"z", u"1"},
      {"blanks and tabs", "[s]\r\n\t k \t=  v \r\n", u"k", u"v"},
      {"name case", "[S]\r\nKEY=v\r\n", u"Key", u"v"},
      {"quotes around blanks", "[s]\r\nk=\" v \"\r\n", u"k", u" v "},
      {"single quotes", "[s]\r\nk='v'\r\n", u"k", u"v"},
      {"first of two keys", "[s]\r\nk=v\r\nk=other\r\n", u"k", u"v"},
      {"UTF-8 without a mark", "[s]\nk=明朝\n", u"k", u"明朝"},
      {"UTF-16, LF and a stray byte", "\xFF\xFE" + Utf16Le(u"[s]\nk = 明朝\n") + "\x01", u"k", u"明朝"},
  };
  TestSupport::TempFolder temp;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string path = temp.WriteFile("a.ini", Bytes(c.bytes));
    std::filesystem::permissions(temp.Path() / "a.ini", std::filesystem::perms::owner_read);
    std::u16string reason;
    EXPECT_TRUE(WritePrivateProfileString(u"s", c.key, c.value, path.c_str(), &reason));
    EXPECT_EQ(reason, u"");
    EXPECT_FALSE(WritePrivateProfileString(u"s", c.key, u"changed", path.c_str(), &reason));
    EXPECT_EQ(ReadBytes(path), c.bytes);
    std::filesystem::remove(temp.Path() / "a.ini");
  }
}

// A file reached through symbolic links is written where they lead and the links stay; a file with
// a second name (a hard link) stays one file under both. The file keeps its permissions; a write
// that fails half way keeps the old settings, and a file that is read-only is refused, through a
// link too.
TEST(ProfileTest, LinksAreWrittenThroughAndKept) {
  namespace fs = std::filesystem;
  enum class Kind { None, Absolute, Relative, Chain, Hard };
  const struct {
    const char* name;
    Kind kind;
    bool target_exists;
  } cases[] = {
      {"plain file", Kind::None, true},
      {"absolute symbolic link", Kind::Absolute, true},
      {"relative symbolic link", Kind::Relative, true},
      {"link to a link", Kind::Chain, true},
      {"link to a missing file", Kind::Relative, false},
      {"hard link", Kind::Hard, true},
  };
  const fs::perms kept = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::TempFolder temp;
    fs::create_directories(temp.Path() / "game");
    fs::create_directories(temp.Path() / "real");
    const fs::path link = temp.Path() / "game/tovi.ini";
    const fs::path target = c.kind == Kind::None ? link : temp.Path() / "real/a.ini";
    if (c.target_exists) {
      temp.WriteFile(fs::relative(target, temp.Path()).string(), Bytes("[s]\nk=old\n"));
      fs::permissions(target, kept);
    }
    switch (c.kind) {
      case Kind::None: break;
      case Kind::Absolute: fs::create_symlink(target, link); break;
      case Kind::Relative: fs::create_symlink("../real/a.ini", link); break;
      case Kind::Chain:
        fs::create_symlink("../real/a.ini", temp.Path() / "game/middle.ini");
        fs::create_symlink("middle.ini", link);
        break;
      case Kind::Hard: fs::create_hard_link(target, link); break;
    }
    const std::u16string path = Utf8ToUtf16(link.string());
    for (const char16_t* value : {u"new", u"a longer value than before", u"x"}) {
      ASSERT_TRUE(WritePrivateProfileString(u"s", u"k", value, path.c_str()));
      EXPECT_EQ(Get(Utf8ToUtf16(target.string()), u"s", u"k"), value);
    }
    const bool symbolic = c.kind != Kind::None && c.kind != Kind::Hard;
    EXPECT_EQ(fs::is_symlink(fs::symlink_status(link)), symbolic);
    if (c.kind == Kind::Hard) {
      EXPECT_TRUE(fs::equivalent(link, target));
      EXPECT_EQ(fs::hard_link_count(target), 2u);
    }
    if (c.target_exists) {
      EXPECT_EQ(fs::status(target).permissions(), kept);
    }
    EXPECT_EQ(TemporaryFiles(link.parent_path()), std::vector<std::string>{});
    EXPECT_EQ(TemporaryFiles(target.parent_path()), std::vector<std::string>{});

    const std::string settings = ReadBytes(path);
    {
      FileSizeLimit limit(64);
      std::u16string reason;
      EXPECT_FALSE(WritePrivateProfileString(u"s", u"k", std::u16string(100, u'x').c_str(), path.c_str(), &reason));
      EXPECT_EQ(reason, u"File too large");
    }
    EXPECT_EQ(ReadBytes(Utf8ToUtf16(target.string())), settings);
    EXPECT_EQ(fs::is_symlink(fs::symlink_status(link)), symbolic);
    if (c.kind == Kind::Hard) {
      EXPECT_TRUE(fs::equivalent(link, target));
    }
    EXPECT_EQ(TemporaryFiles(target.parent_path()), std::vector<std::string>{});

    // Read-only: refused, and nothing changes on either side of a link.
    fs::permissions(target, fs::perms::owner_read);
    const std::string bytes = ReadBytes(path);
    std::u16string reason;
    EXPECT_FALSE(WritePrivateProfileString(u"s", u"k", u"refused", path.c_str(), &reason));
    EXPECT_EQ(reason, u"Permission denied");
    EXPECT_EQ(ReadBytes(Utf8ToUtf16(target.string())), bytes);
    EXPECT_EQ(fs::is_symlink(fs::symlink_status(link)), symbolic);
  }
}

// Two programs writing one options file at once (two instances with one data folder): each write
// works, and a reader finds the file whole all the while, never empty and never half written.
TEST(ProfileTest, WritersAtTheSameTimeEachPutAWholeFileInPlace) {
  constexpr int kWrites = 150;
  TestSupport::TempFolder temp;
  // The last line stays last whatever the writers add: a file that ends with it is whole.
  const std::string first = "[one]\r\n[two]\r\n", last = "[end]\r\nlast=1\r\n";
  const std::u16string path = temp.WriteFile("tovi.ini", Bytes(first + last));
  std::vector<pid_t> writers;
  for (const char16_t* section : {u"one", u"two"}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failed = 0;
      for (int n = 0; n < kWrites; ++n) {
        const std::u16string key = u"k" + Utf8ToUtf16(std::to_string(n % 7));
        const std::u16string value = Utf8ToUtf16(std::to_string(n));
        failed += WritePrivateProfileString(section, key.c_str(), value.c_str(), path.c_str()) ? 0 : 1;
      }
      _exit(failed == 0 ? 0 : 1);
    }
    writers.push_back(pid);
  }
  int reads = 0, empty = 0, torn = 0, running = 2;
  std::vector<int> statuses;
  while (running > 0) {
    const std::string bytes = ReadBytes(path);
    ++reads;
    if (bytes.empty()) {
      ++empty;
    } else if (!bytes.starts_with("[one]\r\n") || !bytes.ends_with(last)) {
      ++torn;
    }
    for (pid_t& pid : writers) {
      int status = 0;
      if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
        statuses.push_back(status);
        pid = 0;
        --running;
      }
    }
  }
  EXPECT_EQ(empty, 0) << "of " << reads << " reads";
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  for (int status : statuses) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer's write failed";
  }
  EXPECT_EQ(TemporaryFiles(temp.Path()), std::vector<std::string>{});
  EXPECT_EQ(Get(path, u"end", u"last"), u"1");
}

TEST(ProfileTest, UserDataFolderFollowsTheEnvironment) {
  TestSupport::TempFolder temp;
  std::u16string folder;
  {
    std::string data = (temp.Path() / "data").string();
    ScopedEnv xdg("XDG_DATA_HOME", (data + "/").c_str());
    ASSERT_TRUE(GetUserDataFolder(folder));
    EXPECT_EQ(folder, Utf8ToUtf16(data));
    EXPECT_TRUE(std::filesystem::is_directory(data));
  }
  {
    ScopedEnv xdg("XDG_DATA_HOME", "relative/is/ignored");
    ScopedEnv home("HOME", temp.Path().string().c_str());
    ASSERT_TRUE(GetUserDataFolder(folder));
    EXPECT_EQ(folder, temp.Wide(".local/share"));
  }
  {
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    EXPECT_FALSE(GetUserDataFolder(folder));
  }
}

// A UTF-16LE file whose byte count is odd: the stray byte goes, so the lines written after it stay
// whole units and read back; a second write of the same values leaves the file as it is.
TEST(ProfileTest, StrayOddByteOfAUtf16FileIsDropped) {
  TestSupport::TempFolder temp;
  struct Case {
    const char* name;
    std::string bytes;
    std::string written;  // after the file's mark
  };
  const Case cases[] = {
      {"mark and one byte", "\xFF\xFE\xFF", Utf16Le(u"[s]\r\nk=new\r\n")},
      {"after the last line", "\xFF\xFE" + Utf16Le(u"[s]\r\nk=v\r\n") + "\n",
       Utf16Le(u"[s]\r\nk=new\r\n")},
      {"after a line without its end", "\xFF\xFE" + Utf16Le(u"; x") + "\xFF",
       Utf16Le(u"; x\r\n[s]\r\nk=new\r\n")},
  };
  for (const Case& c : cases) {
    std::u16string path = temp.WriteFile("odd.ini", Bytes(c.bytes));
    for (int run = 0; run < 2; ++run) {
      ASSERT_TRUE(WritePrivateProfileString(u"s", u"k", u"new", path.c_str())) << c.name;
      EXPECT_EQ(ReadBytes(path), "\xFF\xFE" + c.written) << c.name << " run " << run;
      EXPECT_EQ(Get(path, u"s", u"k"), u"new") << c.name;
    }
  }
}

// Damaged files never make a read fail or run past the data; the value comes out or the default.
// Whatever the shape, what is written reads back, in a section that was there or one added at the
// end, and writing the same values again changes no byte.
TEST(ProfileTest, MalformedFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string expected;
  };
  const Case cases[] = {
      {"empty", "", u"DEF"},
      {"only a line feed", "\n", u"DEF"},
      {"section without a bracket", "[s\nk=v\n", u"v"},
      {"empty section name", "[]\nk=v\n", u"DEF"},
      {"key without a name", "[s]\n=v\nk=w\n", u"w"},
      {"lead byte at the end", "[s]\nk=\x82", u"・"},
      {"lead byte before the line feed", "[s]\nk=a\x82\nz=1\n", u"a・"},
      {"NUL inside a value", "[s]\nk=a\0b\n"s, std::u16string(u"a\0b", 3)},
      {"CR line ends only", "[s]\rk=v\r", u"DEF"},
      {"UTF-16 mark only", "\xFF\xFE", u"DEF"},
      {"UTF-16 odd byte count", "\xFF\xFE[\0s\0]\0\n\0k\0=\0v\0\n"s, u"v"},
      {"UTF-16 line feed as a low byte", "\xFF\xFE[\0s\0]\0\n\0k\0=\0\n\x30\n\0"s, u"\u300A"},
      {"value longer than the buffer", "[s]\nk=" + std::string(1000, 'x') + "\n", std::u16string(255, u'x')},
      {"binary junk", "\x01\x02[\xff]\xfe==\n[s]\nk=v", u"v"},
      {"UTF-8 mark only", "\xEF\xBB\xBF", u"DEF"},
      {"UTF-8 sequence cut by the end", "[s]\nk=\xE6\x98", u"\u8B4F"},  // not UTF-8: read as code page 932
      {"UTF-8 mark before code page 932", "\xEF\xBB\xBF[s]\nk=\x82\x6c\n", u"\uFFFDl"},
      {"UTF-16 mark and one byte", "\xFF\xFE\xFF", u"DEF"},
      {"UTF-16 odd byte in the middle", "\xFF\xFE[\0s\0]\0\n\0\x01k\0=\0v\0\n\0"s, u"DEF"},
      {"UTF-16 big-endian mark", "\xFE\xFF\0[\0s\0]\0\n\0k\0=\0v\0\n"s, u"DEF"},
      {"one byte without a mark", "\xFF", u"DEF"},
      {"half a UTF-8 mark", "\xEF\xBB[s]\nk=v\n", u"DEF"},
      // Bytes that are no three-byte UTF-8 text: the file is read as code page 932.
      {"UTF-8 surrogate half", "[s]\nk=v\nj=\xED\xA0\x80\n", u"v"},
      {"UTF-8 overlong form", "[s]\nk=v\nj=\xE0\x80\xAF\n", u"v"},
      {"UTF-8 three-byte lead at the end", "[s]\nk=v\n\xE3", u"v"},
      {"UTF-8 four-byte sequence", "[s]\nk=\xF0\x9F\x98\x80\n", u"\uE05E・"},  // a user-defined character
  };
  TestSupport::TempFolder temp;
  for (const Case& c : cases) {
    std::u16string path = temp.WriteFile("m.ini", Bytes(c.bytes));
    EXPECT_EQ(Get(path, u"s", u"k"), c.expected) << c.name;
    std::string written;
    for (int run = 0; run < 2; ++run) {
      EXPECT_TRUE(WritePrivateProfileString(u"s", u"k", u"new", path.c_str())) << c.name;
      EXPECT_TRUE(WritePrivateProfileString(u"added", u"k", u"1", path.c_str())) << c.name;
      EXPECT_EQ(Get(path, u"s", u"k"), u"new") << c.name;
      EXPECT_EQ(Get(path, u"added", u"k"), u"1") << c.name;
      if (run == 0) written = ReadBytes(path);
    }
    EXPECT_EQ(ReadBytes(path), written) << c.name;
  }
}

}  // namespace
