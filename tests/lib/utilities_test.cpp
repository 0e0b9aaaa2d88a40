#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "lib/file_util.h"
#include "lib/misc_util.h"
#include "lib/utf16.h"
#include "platform/system/text_codec.h"
#include "support/test_main.h"

namespace {

// The test main's reset puts the seed back to the start's before each test.
TEST(SafeRand, SeedOneGives41AndSequenceIsTheLinearCongruence) {
  EXPECT_EQ(SafeRand(), 41);
  EXPECT_EQ(SafeRand(), 18467);
  EXPECT_EQ(SafeRand(), 6334);
  SafeSeed(1);
  EXPECT_EQ(SafeRand(), 41);
  TestSupport::ResetProgramState();
}

// A process that never seeds starts as seed 1 does. The generator is process-wide, so the check
// runs in a program started afresh for it ("threadsafe" death tests run the test binary again).
TEST(SafeRandDeathTest, AProcessThatNeverSeedsStartsFromSeedOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(SafeRand() == 41 && SafeRand() == 18467 ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(SafeRand, ConcurrentCallsShareOneSequenceWithoutLosingSteps) {
  constexpr int kThreads = 4, kEach = 5000;
  std::vector<std::vector<int>> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&results, t] {
      for (int i = 0; i < kEach; ++i) results[t].push_back(SafeRand());
    });
  }
  for (auto& th : threads) th.join();
  // Between them the threads got exactly the first results of the sequence, each once.
  std::vector<int> got, want;
  for (const auto& r : results) got.insert(got.end(), r.begin(), r.end());
  uint32_t seed = 1;
  for (int i = 0; i < kThreads * kEach; ++i) {
    seed = seed * 214013u + 2531011u;
    want.push_back(static_cast<int>((seed >> 16) & 0x7FFF));
  }
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
  TestSupport::ResetProgramState();
}

TEST(Utf16, EncodeCodePoints) {
  struct Case {
    uint32_t cp;
    int units;
    char16_t first, second;
  };
  const Case cases[] = {
      {0x41, 1, 0x41, 0}, {0xFFFF, 1, 0xFFFF, 0}, {0x10000, 2, 0xD800, 0xDC00}, {0x10FFFF, 2, 0xDBFF, 0xDFFF},
  };
  for (const auto& c : cases) {
    char16_t out[2] = {};
    ASSERT_EQ(EncodeUtf16(out, c.cp), c.units) << c.cp;
    EXPECT_EQ(out[0], c.first);
    if (c.units == 2) {
      EXPECT_EQ(out[1], c.second);
    }
  }
}

TEST(Utf16, DecodeJoinsOnlyRealPairsInsideTheLimit) {
  struct Case {
    std::u16string text;
    int limit;
    uint32_t cp;
    int advance;  // -1: null result
  };
  const Case cases[] = {
      {u"A", -1, 0x41, 1},
      {u"\U00010000", -1, 0x10000, 2},
      {u"\U0010FFFF", 2, 0x10FFFF, 2},
      {std::u16string(u"\xD800", 1), -1, 0xD800, 1},    // lone high surrogate before the terminator
      {std::u16string(u"\xD800" u"A", 2), -1, 0xD800, 1},  // high surrogate before a non-low unit
      {u"\U00010000", 1, 0xD800, 1},                     // a pair cut by the limit
      {std::u16string(u"\xDC00", 1), -1, 0xDC00, 1},     // lone low surrogate
      {u"A", 0, 0, -1},
      {u"", -1, 0, -1},  // at the terminator with no limit: a walk stops there
      {std::u16string(u"\0A", 2), 2, 0, 1},  // with a limit, a zero unit is a code point
  };
  for (const auto& c : cases) {
    uint32_t cp = 0;
    const char16_t* next = DecodeUtf16(c.text.c_str(), c.limit, &cp);
    if (c.advance < 0) {
      EXPECT_EQ(next, nullptr);
      continue;
    }
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next - c.text.c_str(), c.advance);
    EXPECT_EQ(cp, c.cp);
  }
}

TEST(Utf16, TextCellWidth) {
  EXPECT_EQ(GetTextCellWidth(u"A"), 1);
  EXPECT_EQ(GetTextCellWidth(u"\uFF71"), 1);  // half-width katakana
  EXPECT_EQ(GetTextCellWidth(u"Ａ"), 2);       // full-width letter
  EXPECT_EQ(GetTextCellWidth(u"é空\U00010000"), 1 + 2 + 2);
  EXPECT_EQ(GetTextCellWidth(nullptr), 0);
  // A lone high surrogate at the end counts as one code point and stops at the terminator.
  std::u16string lone(u"a\xD800", 2);
  EXPECT_EQ(GetTextCellWidth(lone.c_str()), 3);
}

TEST(Utf16, AnsiToWideIsCutToTheDestination) {
  char16_t out[4] = {u'#', u'#', u'#', u'#'};
  EXPECT_EQ(AnsiToWide(out, 2, "abcdef", 6), 2);  // a given length: no terminator
  EXPECT_EQ(out[2], u'#');
  EXPECT_EQ(AnsiToWide(out, 4, "ab\x82", 3), 3);  // a truncated lead byte is one default character
  EXPECT_EQ(out[2], u'\u30FB');
  EXPECT_EQ(out[3], u'#');
}

TEST(Utf16, AnsiToWideOfATerminatedSourceIsTerminated) {
  struct Case {
    int capacity;
    int result;
    std::u16string text;  // read up to the terminator written
  };
  const Case cases[] = {
      {4, 3, u"空色"},  // the terminator is converted and counted
      {3, 3, u"空色"},
      {2, 2, u"空"},    // cut, and still terminated
      {1, 1, u""},
  };
  for (const auto& c : cases) {
    char16_t out[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(AnsiToWide(out, c.capacity, "\x8b\xf3\x90\x46", -1), c.result) << c.capacity;
    EXPECT_EQ(std::u16string(out, std::find(out, out + 4, u'\0')), c.text) << c.capacity;
    EXPECT_EQ(out[c.result - 1], 0) << c.capacity;
  }
  EXPECT_EQ(AnsiToWide(nullptr, 0, "abc", -1), 0);  // no room: nothing written
}

TEST(SwapMemory, SwapsWholeWordsAndTheTail) {
  for (size_t n : {0u, 1u, 3u, 4u, 7u, 13u}) {
    std::vector<unsigned char> a(n), b(n);
    for (size_t i = 0; i < n; ++i) a[i] = static_cast<unsigned char>(i), b[i] = static_cast<unsigned char>(100 + i);
    auto a0 = a, b0 = b;
    SwapMemory(a.data(), b.data(), n);
    EXPECT_EQ(a, b0);
    EXPECT_EQ(b, a0);
  }
}

TEST(FindRectAtPoint, EdgesAndOrder) {
  const win::RECT rects[] = {{0, 0, 10, 10}, {5, 5, 20, 20}};
  struct Case {
    int x, y, count, want;
  };
  const Case cases[] = {
      {0, 0, 2, 0}, {9, 9, 2, 0},     {10, 5, 2, 1},  // the right edge of the first is outside it
      {19, 19, 2, 1}, {20, 19, 2, -1}, {19, 20, 2, -1}, {7, 7, 2, 0},  // first match wins
      {7, 7, 0, -1}, {7, 7, -1, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(FindRectAtPoint(rects, c.count, c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST(ReplacePathParts, ReplacesTheGivenParts) {
  struct Case {
    const char16_t* path;
    const char16_t *drive, *folder, *name, *ext;
    std::u16string want;
  };
  const Case cases[] = {
      {u"C:\\game\\data\\system.saf", nullptr, nullptr, nullptr, u".bak", u"C:\\game\\data\\system.bak"},
      {u"C:\\game\\data\\system.saf", nullptr, nullptr, u"script", nullptr, u"C:\\game\\data\\script.saf"},
      {u"C:\\game\\data\\system.saf", nullptr, nullptr, u"", u"", u"C:\\game\\data\\"},
      {u"/home/u/tovi.exe", nullptr, nullptr, nullptr, u"ini", u"/home/u/tovi.ini"},
      {u"tovi.exe", nullptr, u"data", nullptr, nullptr, u"data\\tovi.exe"},
      {u"a.b.c", nullptr, nullptr, nullptr, u".d", u"a.b.d"},
      {u"noext", nullptr, nullptr, nullptr, u".txt", u"noext.txt"},
  };
  for (const auto& c : cases) {
    char16_t out[512];
    ReplacePathParts(out, 512, c.path, c.drive, c.folder, c.name, c.ext);
    EXPECT_EQ(std::u16string(out), c.want) << std::u16string(c.path).size();
  }
}

TEST(ReplacePathParts, OverlongPartsAreCutAndTheOutputNeverOverflows) {
  std::u16string name(600, u'n');
  char16_t out[300];
  ReplacePathParts(out, 300, (u"/d/" + name + u".ext").c_str(), nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(std::u16string(out), u"/d/" + std::u16string(255, u'n') + u".ext");
  char16_t tiny[5];
  ReplacePathParts(tiny, 5, u"/dir/file.txt", nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(std::u16string(tiny), u"/dir");
}

class FileFixture : public testing::Test {
 protected:
  void SetUp() override {
    std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = (std::filesystem::temp_directory_path() / ("tovi_file_util_" + test + std::to_string(std::random_device{}())))
               .string();
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::u16string Path(const char* name) { return Platform::Utf8ToUtf16(dir_ + "/" + name); }
  std::string dir_;
};

TEST_F(FileFixture, WriteThenReadWholeFile) {
  std::u16string path = Path("whole.bin");
  FileHandle f = CreateFileForWrite(path.c_str());
  ASSERT_NE(f, kInvalidFile);
  const char data[] = "0123456789";
  ASSERT_EQ(Platform::WriteFile(f, data, 10), 10);
  EXPECT_EQ(SeekFile64(f, 0, 1), 10);
  EXPECT_EQ(SeekFile64(f, -3, 2), 7);
  EXPECT_EQ(SeekFile64(f, 5000000000LL, 0), 5000000000LL);  // 64-bit positions
  EXPECT_EQ(SeekFile64(f, -1, 0), -1);
  Platform::CloseFile(f);

  int64_t size = -1;
  void* block = ReadWholeFile(path.c_str(), nullptr, 0, &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(std::memcmp(block, data, 10), 0);
  std::free(block);

  char exact[10];
  EXPECT_EQ(ReadWholeFile(path.c_str(), exact, sizeof(exact), &size), exact);
  char small[9];
  EXPECT_EQ(ReadWholeFile(path.c_str(), small, sizeof(small), &size), nullptr);  // too small: refused
}

TEST_F(FileFixture, ReadWholeFileFailures) {
  int64_t size = 77;
  EXPECT_EQ(ReadWholeFile(Path("missing").c_str(), nullptr, 0, &size), nullptr);
  EXPECT_EQ(size, 77);
  EXPECT_EQ(ReadWholeFile(Platform::Utf8ToUtf16(dir_).c_str(), nullptr, 0, &size), nullptr);  // a folder

  std::u16string empty = Path("empty");
  Platform::CloseFile(CreateFileForWrite(empty.c_str()));
  void* block = ReadWholeFile(empty.c_str(), nullptr, 0, &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, 0);
  std::free(block);
}

}  // namespace
