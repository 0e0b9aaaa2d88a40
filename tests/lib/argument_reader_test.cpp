/*
 * Tests ArgReader, which hands out the tokens of a UTF-16 command line one per Next call,
 * following quote and backslash rules, and replaces an "@name" token with the tokens read from
 * that file as code page 932 text. The fixture writes such a file under a randomly named temp path
 * and removes it in TearDown. A file that cannot be opened ends the tokens, and MissingFile then
 * reports its name.
 */
#include "lib/argument_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "platform/system/text_codec.h"

namespace {

// Calls Next until it returns null, then calls it once more, so every case also checks that a
// finished reader keeps returning null.
std::vector<std::u16string> AllTokens(const char16_t* line) {
  ArgReader reader(line);
  std::vector<std::u16string> tokens;
  while (const char16_t* token = reader.Next()) tokens.emplace_back(token);
  EXPECT_EQ(reader.Next(), nullptr);  // stays finished
  return tokens;
}

// The cases show these rules: a backslash before a quote gives a literal quote and is kept
// elsewhere, quoted text joins the unquoted text around it into one token, "" gives an empty
// token, an unclosed quote runs to the end, and runs of spaces or tabs make no empty tokens.
TEST(ArgReader, CommandLineTokens) {
  struct Case {
    const char16_t* line;
    std::vector<std::u16string> tokens;
  } cases[] = {
      {u"", {}},
      {u"  \t  ", {}},
      {u"game.exe -W -S", {u"game.exe", u"-W", u"-S"}},
      {u"\"C:\\Program Files\\tovi.exe\" -d", {u"C:\\Program Files\\tovi.exe", u"-d"}},
      {u"a\\\"b \\x", {u"a\"b", u"\\x"}},
      {u"pre\"mid dle\"post next", {u"premid dlepost", u"next"}},
      {u"\"\" x", {u"", u"x"}},
      {u"\"unclosed quote", {u"unclosed quote"}},
      {u"tab\tseparated\t\tend\t", {u"tab", u"separated", u"end"}},
      {u"trailing\\", {u"trailing\\"}},
  };
  for (const Case& c : cases) EXPECT_EQ(AllTokens(c.line), c.tokens) << Platform::Utf16ToUtf8(c.line);
}

TEST(ArgReader, TokensOfAnyLength) {
  std::u16string long_token(1000, u'p');
  EXPECT_EQ(AllTokens((long_token + u" x").c_str()), (std::vector<std::u16string>{long_token, u"x"}));
}

class ArgumentFile : public testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps runs that happen at the same time from sharing one file.
    path_ = std::filesystem::temp_directory_path() / ("tovi_args_" + std::to_string(std::random_device()()));
  }
  void TearDown() override { std::filesystem::remove(path_); }
  std::u16string Write(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary) << bytes;
    return Platform::Utf8ToUtf16(path_.string());
  }
  std::filesystem::path path_;
};

TEST_F(ArgumentFile, ItsTokensReplaceTheAtToken) {
  // The file's tokens take the place of the @ token between "first" and "last"; both \r\n and \n
  // end lines, and an @ token read from the file is kept as plain text, not opened.
  std::u16string name = Write("-W -S\r\n  -D2\t\"two words\"\r\n@not-opened\n");
  std::u16string line = u"first @" + name + u" last";
  EXPECT_EQ(AllTokens(line.c_str()),
            (std::vector<std::u16string>{u"first", u"-W", u"-S", u"-D2", u"two words", u"@not-opened", u"last"}));
}

TEST_F(ArgumentFile, QuotesEndAtTheLineEndAndTextIsCodePage932) {
  // A quote opened on one line closes at that line's end, and the bytes after "next " are read as
  // code page 932, as the expected token shows.
  std::u16string name = Write("\"open quote\r\nnext \x93\xFA\x96\x7B");
  std::u16string line = u"@" + name;
  EXPECT_EQ(AllTokens(line.c_str()), (std::vector<std::u16string>{u"open quote", u"next", u"日本"}));
}

// An argument file that cannot be opened, a bare "@" (no name) among them, ends the tokens and is
// reported, by the same name that followed the "@".
TEST(ArgReader, AMissingArgumentFileEndsTheTokensAndIsNamed) {
  // The last three cases name an empty file: a bare @, a quoted "@", and @ followed by an empty
  // quoted name.
  const struct {
    const char16_t* line;
    std::u16string missing;
  } cases[] = {
      {u"x @/nonexistent/tovi_args -W", u"/nonexistent/tovi_args"},
      {u"x @ -W", u""},
      {u"x \"@\" -W", u""},
      {u"x @\"\" -W", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Platform::Utf16ToUtf8(c.line));
    ArgReader reader(c.line);
    EXPECT_EQ(std::u16string(reader.Next()), u"x");
    // MissingFile stays unset until Next reaches the file that cannot be opened.
    EXPECT_FALSE(reader.MissingFile());
    EXPECT_EQ(reader.Next(), nullptr);
    EXPECT_EQ(reader.Next(), nullptr);  // the tokens after it are not given
    ASSERT_TRUE(reader.MissingFile());
    EXPECT_EQ(*reader.MissingFile(), c.missing);
  }
}

}  // namespace
