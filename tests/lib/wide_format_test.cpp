/*
 * Tests the printf-style wide formatter and the copy-on-write wide string built on it.
 * FormatToString and FormatWide take a char16_t format whose conversions follow Windows meanings,
 * with narrow text read as code page 932. The CStringW tests check that copies share one counted
 * buffer until one of them is written, on one thread or several. They also cover the editing,
 * formatting and raw-buffer calls.
 */
#include "lib/wide_format.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "lib/cstringw.h"

namespace {

// Each case is formatted when the array is built, so the loop only compares. %hd and %hu cut the
// value to 16 bits: 70000 - 65536 = 4464. %p gives sixteen hex digits.
TEST(WideFormat, ConversionsWithWindowsMeanings) {
  struct Case {
    std::u16string got;
    std::u16string want;
  };
  const Case cases[] = {
      {FormatToString(u"%s|%hs|%S|%ls", u"wide", "narrow", "upper-S narrow", u"ls wide"),
       u"wide|narrow|upper-S narrow|ls wide"},
      {FormatToString(u"%hs", "\x8b\xf3"), u"空"},  // narrow text is code page 932
      {FormatToString(u"%c%hc%C", u'あ', 'b', 'c'), u"あbc"},
      {FormatToString(u"%d %i %u %x %X %o", -5, 7, 4000000000u, 255, 255, 8), u"-5 7 4000000000 ff FF 10"},
      {FormatToString(u"%ld %lx", static_cast<int32_t>(-1), static_cast<uint32_t>(0xABCDEF01u)), u"-1 abcdef01"},
      {FormatToString(u"%I64d %lld", static_cast<int64_t>(-9000000000), static_cast<long long>(1) << 40),
       u"-9000000000 1099511627776"},
      {FormatToString(u"%hd %hu", 70000, 70000), u"4464 4464"},
      {FormatToString(u"%p", reinterpret_cast<void*>(0x12FF7C)), u"000000000012FF7C"},
      {FormatToString(u"100%%"), u"100%"},
      {FormatToString(u"[%5d|%-5d|%05d|%+d|% d]", 42, 42, 42, 42, 42), u"[   42|42   |00042|+42| 42]"},
      {FormatToString(u"[%8s|%-8s|%.3s]", u"abc", u"abc", u"abcdef"), u"[     abc|abc     |abc]"},
      {FormatToString(u"[%*d|%-*d|%.*s]", 4, 7, 3, 7, 2, u"xyz"), u"[   7|7  |xy]"},
      {FormatToString(u"%#x %#o", 255, 8), u"0xff 010"},
      {FormatToString(u"%.2f %e", 3.14159, 1.5), u"3.14 1.500000e+00"},
      {FormatToString(u"%s|%hs", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr)),
       u"(null)|(null)"},
      {FormatToString(u"end%"), u"end%"},     // an unfinished directive stays text
      {FormatToString(u"%k%d", 3), u"%k3"},   // an unknown one too, without taking an argument
      // Windows pads text and characters with zeros under the '0' flag, but not pointers.
      {FormatToString(u"[%05s|%-05s|%03c|%05hs|%020p]", u"ab", u"ab", u'x', "n", reinterpret_cast<void*>(0x12FF7C)),
       u"[000ab|ab   |00x|0000n|    000000000012FF7C]"},
      {FormatToString(u"[%.2hs|%.3hs]", "\x8b\xf3\x90\x46", "abcdef"), u"[空|abc]"},  // narrow precision counts bytes
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(WideFormat, FixedBufferIsCutToTheField) {
  char16_t buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  // The eight-unit buffer holds seven characters and a terminator, so "abcdef-12345" is cut to
  // "abcdef-". The result is the 7 units written, not the length the whole text would need.
  int n = FormatWide(buffer, u"%s-%d", u"abcdef", 12345);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(std::u16string(buffer), u"abcdef-");

  // A cut never leaves half of a surrogate pair.
  char16_t small[4];
  // "ab", the two-unit pair and a terminator would need five units. Only one unit is left after
  // "ab", so the pair is dropped whole.
  FormatWide(small, u"ab%s", u"\U0001F600");
  EXPECT_EQ(std::u16string(small), u"ab");

  char16_t none[1] = {u'x'};
  // A one-unit buffer has room only for the terminator, which replaces the 'x', and the count is
  // 0.
  EXPECT_EQ(FormatWide(none, u"abc"), 0);
  EXPECT_EQ(none[0], 0);
}

TEST(WideFormat, PrecisionBoundsTheTextRead) {
  // Text cut by a precision need not be terminated: nothing past the precision is read.
  std::unique_ptr<char16_t[]> wide(new char16_t[3]{u'a', u'b', u'c'});
  // Both buffers hold exactly three units with no terminator. Any read past the precision would
  // run outside them.
  std::unique_ptr<char[]> narrow(new char[3]{'x', 'y', 'z'});
  EXPECT_EQ(FormatToString(u"%.3s|%.*hs", wide.get(), 3, narrow.get()), u"abc|xyz");
}

TEST(WideFormat, HugeWidthIsBounded) {
  // The width is not honoured in full: the result stays within 100001 units. It still ends with
  // the digit, so the padding goes before it.
  std::u16string s = FormatToString(u"%999999999d", 1);
  EXPECT_LE(s.size(), 100001u);
  EXPECT_EQ(s.back(), u'1');
}

TEST(CStringW, CopiesShareUntilWritten) {
  CStringW empty1, empty2;
  // Default-constructed strings point at one shared empty buffer whose share count reads 0.
  EXPECT_EQ(empty1.GetString(), empty2.GetString());  // one shared empty buffer
  EXPECT_EQ(empty1.ShareCount(), 0);

  CStringW a(u"hello");
  CStringW b = a;
  EXPECT_EQ(a.GetString(), b.GetString());
  // The copy raised the count to 2. SetAt gives b its own buffer, and a's count falls back to 1.
  EXPECT_EQ(a.ShareCount(), 2);
  b.SetAt(0, u'j');
  EXPECT_NE(a.GetString(), b.GetString());
  EXPECT_EQ(a, u"hello");
  EXPECT_EQ(b, u"jello");
  EXPECT_EQ(a.ShareCount(), 1);

  CStringW c = a;
  c += u" world";
  EXPECT_EQ(a, u"hello");
  EXPECT_EQ(c, u"hello world");
}

TEST(CStringW, CopiesAcrossThreadsKeepTheCountExact) {
  // Four threads each make 40000 copies of this string and drop them again. A lost increment or
  // decrement would leave the final count other than 1.
  const CStringW shared(u"shared text");
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        CStringW copy = shared;
        CStringW again(copy);
        if (i % 64 == 0) {
          again.SetAt(0, u'S');  // a write makes a private buffer and leaves the shared one alone
          if (again != u"Shared text" || copy != u"shared text") ++mismatches;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(shared.ShareCount(), 1);  // every copy's count change arrived
  EXPECT_EQ(shared, u"shared text");
}

TEST(CStringW, EditingOperations) {
  // Trim drops the leading spaces and the trailing space, CR and LF.
  CStringW s(u"  Path\\To\\File.TXT \r\n");
  s.Trim();
  EXPECT_EQ(s, u"Path\\To\\File.TXT");
  EXPECT_EQ(s.Find(u'\\'), 4);
  EXPECT_EQ(s.ReverseFind(u'\\'), 7);
  EXPECT_EQ(s.Find(u"File"), 8);
  EXPECT_EQ(s.Find(u'q'), -1);
  EXPECT_EQ(s.Left(4), u"Path");
  EXPECT_EQ(s.Mid(8), u"File.TXT");
  EXPECT_EQ(s.Mid(8, 4), u"File");
  EXPECT_EQ(s.Right(3), u"TXT");
  // A negative count or a start past the end gives an empty string rather than an error.
  EXPECT_EQ(s.Left(-3), u"");
  EXPECT_EQ(s.Mid(100), u"");
  EXPECT_EQ(CStringW(s).MakeLower(), u"path\\to\\file.txt");
  EXPECT_EQ(s.CompareNoCase(u"path\\to\\FILE.txt"), 0);
  // Replace returns how many replacements it made, here the two backslashes.
  EXPECT_EQ(s.Replace(u"\\", u"/"), 2);
  EXPECT_EQ(s, u"Path/To/File.TXT");
  s.Insert(0, u"/");
  // Insert gives "/Path/To/File.TXT". Deleting five units from index 1 removes "Path/".
  s.Delete(1, 5);
  EXPECT_EQ(s, u"/To/File.TXT");
  // An index past the end reads as 0.
  EXPECT_EQ(s.GetAt(100), 0);

  CStringW f;
  f.Format(u"%s=%d", u"x", 3);
  f.AppendFormat(u";%hs", "y");
  EXPECT_EQ(f, u"x=3;y");
  f = f + u'!' + CStringW(u"?");
  EXPECT_EQ(f, u"x=3;y!?");

  CStringW self(u"ab");
  self += self;  // appending itself
  // The source points into the string's own buffer, at "bab". The expected text shows it is read
  // as it was before the append.
  self += self.GetString() + 1;
  EXPECT_EQ(self, u"ababbab");
}

TEST(CStringW, BufferAccess) {
  CStringW s;
  // GetBuffer(10) gives writable room. ReleaseBuffer with no length measures up to the written
  // terminator, so the length becomes 2.
  char16_t* p = s.GetBuffer(10);
  p[0] = u'o';
  p[1] = u'k';
  p[2] = 0;
  s.ReleaseBuffer();
  EXPECT_EQ(s, u"ok");
  EXPECT_EQ(s.GetLength(), 2);

  CStringW shared = s;
  // s shares its buffer with the copy here. The copy keeps "ok", so the write goes to a buffer of
  // s's own.
  s.GetBufferSetLength(1);
  s.ReleaseBuffer(1);
  EXPECT_EQ(s, u"o");
  EXPECT_EQ(shared, u"ok");  // the copy kept its text

  // These are the same code page 932 bytes that %hs turned into 空 and 色 above.
  EXPECT_EQ(CStringW::FromAnsi("\x8b\xf3\x90\x46"), u"空色");
}

}  // namespace
