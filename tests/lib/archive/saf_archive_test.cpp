// Round trips through the writer and the readers, and the lookup and listing rules.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <map>
#include <random>

#include "archive_test_util.h"
#include "lib/archive/saf_format.h"
#include "lib/error.h"

using namespace ArchiveTest;

namespace {

// A tree with members of the sizes that matter to the readers, Japanese names and folders.
// Version 5 names must start with a single-byte character: `lead` goes before the Japanese ones.
Saf::Node SampleTree(const std::u16string& lead) {
  // below.bin and at.bin sit one byte either side of 0x20000. The empty and one-byte members cover
  // the smallest sizes.
  return Folder(u"", {
      File(u"empty.bin", {}),
      File(u"one.bin", {0x7F}),
      Folder(u"Sub", {
          File(u"below.bin", Pattern(0x1FFFF, 2)),
          File(u"at.bin", Pattern(0x20000, 3)),
          Folder(lead + u"深い", {File(lead + u"日本語.txt", Bytes("\x93\xFA\x96\x7B"))}),
      }),
      File(u"text.txt", Bytes("hello archive")),
  });
}

// This map must list the same files as SampleTree, keyed by slash-joined path. The test compares
// the listing's count with this map's size.
std::map<std::u16string, std::vector<uint8_t>> SampleMembers(const std::u16string& lead) {
  return {
      {u"empty.bin", {}},
      {u"one.bin", {0x7F}},
      {u"Sub/below.bin", Pattern(0x1FFFF, 2)},
      {u"Sub/at.bin", Pattern(0x20000, 3)},
      {u"Sub/" + lead + u"深い/" + lead + u"日本語.txt", Bytes("\x93\xFA\x96\x7B")},
      {u"text.txt", Bytes("hello archive")},
  };
}

// The fields are copied into WriteOptions in this order.
struct RoundTripCase {
  int version;
  Saf::Encoding encoding;
  bool scramble;
};

// For example, {6, Lzss, true} becomes "V6LzssScrambled". Names must be unique and contain only
// letters and digits for GoogleTest.
std::string CaseName(const testing::TestParamInfo<RoundTripCase>& info) {
  const char* encodings[] = {"Store", "Zlib", "Lzss"};
  return "V" + std::to_string(info.param.version) + encodings[static_cast<int>(info.param.encoding)] +
         (info.param.scramble ? "Scrambled" : "Plain");
}

void PrintTo(const RoundTripCase& c, std::ostream* os) {
  static const char* const kEncodings[] = {"stored", "zlib", "LZSS"};
  *os << "version " << c.version << ", " << kEncodings[static_cast<int>(c.encoding)]
      << (c.scramble ? ", scrambled" : ", plain");
}

class SafRoundTrip : public testing::TestWithParam<RoundTripCase> {
 protected:
  // Only version 5 needs the "J" prefix; version 6 names start directly with the Japanese
  // characters.
  std::u16string Lead() const { return GetParam().version == 5 ? u"J" : u""; }
  TempFolder temp_;
};

TEST_P(SafRoundTrip, EveryMemberReadsBackExactly) {
  Saf::WriteOptions options{GetParam().version, GetParam().encoding, GetParam().scramble};
  std::u16string path = temp_.WriteFile("sample.saf", BuildArchive(SampleTree(Lead()), options));
  ArchivePtr archive(OpenSafArchive(path.c_str()));
  ASSERT_NE(archive.get(), nullptr);

  const auto members = SampleMembers(Lead());
  for (const auto& [name, bytes] : members) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    bool ok = false;
    EXPECT_EQ(ReadMember(archive.get(), name.c_str(), &ok), bytes);
    EXPECT_TRUE(ok);
    // Empty members must report not compressed even in a packed archive.
    bool packed = GetParam().encoding != Saf::Encoding::Store && !bytes.empty();
    EXPECT_EQ(archive->IsCompressed(name.c_str()), packed);
  }

  std::list<ARCHIVEENTRYINFO> listed = archive->Enumerate();
  ASSERT_EQ(listed.size(), members.size());
  for (const ARCHIVEENTRYINFO& entry : listed) {
    counted_ptr<IArchiveFile> file(archive->OpenFile(entry.path));
    ASSERT_NE(file.get(), nullptr);
    EXPECT_EQ(file->GetSize(), entry.size);
    // Each member's start in the file must be the same as the offset given in the listing.
    EXPECT_EQ(file->GetFilePointer(), entry.offset);  // a top-level archive starts at 0
    EXPECT_EQ(entry.offset % Saf::kSectorSize, 0u);
  }
}

// Version 5 is tested only with Store and Zlib here. Version 6 covers every encoding, with
// scrambling alongside Store and Lzss.
INSTANTIATE_TEST_SUITE_P(AllFormats, SafRoundTrip,
                         testing::Values(RoundTripCase{5, Saf::Encoding::Store, false},
                                         RoundTripCase{5, Saf::Encoding::Zlib, true},
                                         RoundTripCase{6, Saf::Encoding::Store, false},
                                         RoundTripCase{6, Saf::Encoding::Store, true},
                                         RoundTripCase{6, Saf::Encoding::Zlib, false},
                                         RoundTripCase{6, Saf::Encoding::Lzss, false},
                                         RoundTripCase{6, Saf::Encoding::Lzss, true}),
                         CaseName);

class SafArchiveTest : public testing::Test {
 protected:
  // Each call writes to a new file, a0.saf, a1.saf and so on, so archives opened earlier in the
  // same test keep their own files. Callers wrap the result in ArchivePtr.
  IArchive* Open(const Saf::Node& tree, const Saf::WriteOptions& options = {}) {
    return OpenSafArchive(temp_.WriteFile("a" + std::to_string(count_++) + ".saf", BuildArchive(tree, options)).c_str());
  }

  TempFolder temp_;
  int count_ = 0;
};

TEST_F(SafArchiveTest, LookupIgnoresCaseAndAcceptsBackslashes) {
  ArchivePtr archive(Open(Folder(u"", {Folder(u"Script", {Folder(u"Data", {File(u"Start.TXT", Bytes("x"))})})})));
  ASSERT_NE(archive.get(), nullptr);
  for (const char16_t* path : {u"Script/Data/Start.TXT", u"script\\data\\start.txt", u"SCRIPT/data\\START.txt",
                               u"C:script/data/start.txt"}) {
    EXPECT_TRUE(archive->Exists(path)) << std::u16string(path).size();
  }
  EXPECT_TRUE(archive->Exists(u"script/data"));  // a folder's own name is found too
  // A leading slash, a partial or skipped folder, a trailing slash and "." are all rejected, and
  // every access route gives nothing.
  for (const char16_t* path : {u"/script/data/start.txt", u"script/start.txt", u"data/start.txt", u"start.txt",
                               u"script/data/start.txt/", u"script/./data/start.txt"}) {
    EXPECT_FALSE(archive->Exists(path));
    EXPECT_EQ(archive->OpenFile(path), nullptr);
    EXPECT_EQ(archive->OpenCompressed(path), nullptr);
    EXPECT_FALSE(archive->IsCompressed(path));
  }
}

TEST_F(SafArchiveTest, EmptyLastMemberOfAnUnpaddedArchiveReadsAsEmpty) {
  // A writer that does not pad the last sector ends the file with the data; the empty member after it
  // starts one sector past the end.
  for (int version : {5, 6}) {
    SCOPED_TRACE(version);
    Saf::WriteOptions options;
    options.version = version;
    options.encoding = version == 5 ? Saf::Encoding::Zlib : Saf::Encoding::Store;
    std::vector<uint8_t> bytes =
        BuildArchive(Folder(u"", {File(u"data.bin", Pattern(3000)), File(u"empty.bin", {})}), options);
    ArchivePtr padded(OpenSafArchive(temp_.WriteFile("padded.saf", bytes).c_str()));
    ASSERT_NE(padded.get(), nullptr);
    // The lambda returns the end of data.bin's bytes, or 0 if data.bin is not listed.
    const uint64_t data_end = [&] {
      for (const ARCHIVEENTRYINFO& info : padded->Enumerate())
        if (std::u16string(info.path) == u"data.bin") return info.offset + info.size;
      return uint64_t{0};
    }();
    ASSERT_GT(data_end, 0u);
    // Cutting the file here leaves nothing after the data, so the empty member's sector lies past
    // the end of the file.
    bytes.resize(data_end);
    ArchivePtr archive(OpenSafArchive(temp_.WriteFile("unpadded.saf", bytes).c_str()));
    ASSERT_NE(archive.get(), nullptr);
    EXPECT_TRUE(archive->Exists(u"empty.bin"));
    bool ok = false;
    EXPECT_TRUE(ReadMember(archive.get(), u"empty.bin", &ok).empty());
    EXPECT_TRUE(ok);
    counted_ptr<IArchiveFile> file(archive->OpenFile(u"empty.bin"));
    ASSERT_NE(file.get(), nullptr);
    EXPECT_EQ(file->GetSize(), 0u);
    // The member before the cut must still read in full.
    EXPECT_EQ(ReadMember(archive.get(), u"data.bin", &ok), Pattern(3000));
  }
}

TEST_F(SafArchiveTest, NamesDifferingOnlyInCaseFindTheFirstInTableOrder) {
  // Lookup ignores case, so both queries match the first entry in the table, whatever case they
  // use.
  ArchivePtr archive(Open(Folder(u"", {File(u"same", Bytes("first")), File(u"SAME", Bytes("second"))})));
  ASSERT_NE(archive.get(), nullptr);
  bool ok;
  EXPECT_EQ(ReadMember(archive.get(), u"Same", &ok), Bytes("first"));
  EXPECT_EQ(ReadMember(archive.get(), u"SAME", &ok), Bytes("first"));
}

TEST_F(SafArchiveTest, EnumerationListsFilesInTableOrderWithFolderPrefixes) {
  ArchivePtr archive(Open(Folder(u"", {File(u"z", Bytes("1")), Folder(u"f", {File(u"in", Bytes("22"))}),
                                       File(u"a", Bytes("333"))})));
  ASSERT_NE(archive.get(), nullptr);
  std::vector<std::pair<std::u16string, uint64_t>> listed;
  for (const ARCHIVEENTRYINFO& entry : archive->Enumerate()) listed.emplace_back(entry.path, entry.size);
  // Breadth-first table: z, f, a, then f's child.
  std::vector<std::pair<std::u16string, uint64_t>> expected = {{u"z", 1}, {u"f/in", 2}, {u"a", 3}};
  EXPECT_EQ(listed, expected);
}

TEST_F(SafArchiveTest, LongPathsAreCutTo259UnitsInTheListing) {
  std::u16string deep(200, u'd');
  // Two 200-unit folders make the leaf's folder path 401 units long, longer than the listing
  // keeps.
  ArchivePtr archive(Open(Folder(u"", {Folder(deep, {Folder(deep, {File(u"leaf", Bytes("x"))})})})));
  ASSERT_NE(archive.get(), nullptr);
  std::list<ARCHIVEENTRYINFO> listed = archive->Enumerate();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(std::u16string(listed.front().path), (deep + u"/" + deep).substr(0, 259));
  EXPECT_TRUE(archive->Exists((deep + u"/" + deep + u"/leaf").c_str()));  // lookups take any length
}

TEST_F(SafArchiveTest, NestedArchivesOpenInPlaceWithTheirOwnOffsets) {
  Saf::Node inner_tree = Folder(u"", {File(u"pad", Pattern(5000)), File(u"inner.txt", Bytes("nested"))});
  for (int inner_version : {5, 6}) {
    // The inner archive is zlib-packed and scrambled, while the outer one is LZSS-packed and
    // scrambled. This checks that mixing formats does not leak between the levels.
    std::vector<uint8_t> inner = BuildArchive(inner_tree, {inner_version, Saf::Encoding::Zlib, true});
    ArchivePtr outer(Open(Folder(u"", {File(u"first", Pattern(3000)), Folder(u"d", {File(u"Inner.saf", inner)})}),
                          {6, Saf::Encoding::Lzss, true}));
    ASSERT_NE(outer.get(), nullptr);
    EXPECT_FALSE(outer->IsCompressed(u"d/inner.saf"));  // archives stay stored
    // The path differs in case from the stored "d/Inner.saf" and uses a backslash, so the usual
    // lookup rules apply here too.
    ArchivePtr nested(outer->OpenArchive(u"D\\INNER.SAF"));
    ASSERT_NE(nested.get(), nullptr) << inner_version;
    bool ok;
    EXPECT_EQ(ReadMember(nested.get(), u"inner.txt", &ok), Bytes("nested"));

    counted_ptr<IArchiveFile> container(outer->OpenFile(u"d/inner.saf"));
    counted_ptr<IArchiveFile> member(nested->OpenFile(u"inner.txt"));
    std::list<ARCHIVEENTRYINFO> listed = nested->Enumerate();
    ASSERT_EQ(listed.size(), 2u);
    // listed.back() is inner.txt, which comes after "pad" in the table. Its position in the outer
    // file is the container's start plus its own offset.
    EXPECT_EQ(member->GetFilePointer(), container->GetFilePointer() + listed.back().offset);
    // Tell counts from the member's own start, not from the start of the outer file.
    EXPECT_EQ(member->Tell(), 0);
  }
}

TEST_F(SafArchiveTest, OpenArchiveOfAMemberThatIsNoArchiveGivesNull) {
  ArchivePtr archive(Open(Folder(u"", {File(u"plain.txt", Bytes("just text")), File(u"tiny", Bytes("a"))})));
  ASSERT_NE(archive.get(), nullptr);
  AssertionCounter assertions;
  EXPECT_EQ(archive->OpenArchive(u"plain.txt"), nullptr);
  // "tiny" holds one byte, too short to be any archive.
  EXPECT_EQ(archive->OpenArchive(u"tiny"), nullptr);
  EXPECT_EQ(archive->OpenArchive(u"absent"), nullptr);
  // The count must stay at zero: bad content, a short member or an absent name each give null
  // without raising an assertion.
  EXPECT_EQ(assertions.Count(), 0);  // an unreadable member, not an unsupported archive file
}

TEST_F(SafArchiveTest, CreateFunctionsReadOnlyTheirOwnVersion) {
  Saf::Node tree = Folder(u"", {File(u"a", Bytes("x"))});
  std::u16string v5 = temp_.WriteFile("v5.saf", BuildArchive(tree, {5, Saf::Encoding::Store, false}));
  std::u16string v6 = temp_.WriteFile("v6.saf", BuildArchive(tree, {6, Saf::Encoding::Store, false}));
  ArchivePtr a5(CreateArchive5(v5.c_str())), a6(CreateArchive6(v6.c_str()));
  EXPECT_NE(a5.get(), nullptr);
  EXPECT_NE(a6.get(), nullptr);
  // Each create function refuses the other version's file, while OpenSafArchive accepts both.
  EXPECT_EQ(CreateArchive5(v6.c_str()), nullptr);
  EXPECT_EQ(CreateArchive6(v5.c_str()), nullptr);
  EXPECT_EQ(OpenSafArchive(temp_.Wide("missing.saf").c_str()), nullptr);
}

// A file whose version byte is neither 5 nor 6 is simply not an archive: null, with no internal
// assertion for the player or a tool's user to see.
TEST_F(SafArchiveTest, UnknownVersionGivesNullWithoutAnAssertion) {
  std::vector<uint8_t> archive = BuildArchive(Folder(u"", {File(u"a", Bytes("x"))}));
  AssertionCounter assertions;
  for (int version : {0, 4, 7, 0xFF}) {
    // Byte 1 is the version. The same file name is reused, because each open returns null and
    // holds nothing.
    archive[1] = static_cast<uint8_t>(version);
    EXPECT_EQ(OpenSafArchive(temp_.WriteFile("other.saf", archive).c_str()), nullptr) << version;
  }
  // This checks that a non-archive text file is also refused quietly.
  EXPECT_EQ(OpenSafArchive(temp_.WriteFile("text.saf", Bytes("<config/>\n")).c_str()), nullptr);
  EXPECT_EQ(assertions.Count(), 0);
}

// Hand-made version 5 tables: names padded with blanks, the folder bit, scrambling of short tables.
class Version5Names : public testing::Test {
 protected:
  // A root with one file named by the 20 raw bytes, holding "data" in sector 1.
  std::vector<uint8_t> Archive(const std::string& name_bytes, bool scrambled) {
    // The file holds a 4-byte header and two 32-byte entries, padded with zeros up to sector 1,
    // which holds the 4 bytes "data".
    std::vector<uint8_t> file(Saf::kSectorSize + 4, 0);
    file[0] = scrambled ? Saf::kFlagScrambled : 0;
    file[1] = 5;
    // The entry count is 2: the root and one file.
    Saf::StoreU16(&file[2], 2);
    uint8_t* root = &file[4];
    std::memset(root, ' ', 20);
    // The root's name is all blanks, with the version 5 folder bit set in its first byte.
    root[0] |= Saf::kFolderBit5;
    // The root's first child is entry 1 (at byte 20), and its child count is 1 (at byte 28).
    Saf::StoreU32(root + 20, 1);
    Saf::StoreU32(root + 28, 1);
    uint8_t* entry = root + 32;
    std::string padded = name_bytes;
    padded.resize(20, ' ');
    std::memcpy(entry, padded.data(), 20);
    // The file starts at sector 1 and holds 4 bytes.
    Saf::StoreU32(entry + 20, 1);
    Saf::StoreU32(entry + 24, 4);
    std::memcpy(&file[Saf::kSectorSize], "data", 4);
    // Only the 64 table bytes after the header are scrambled; the header and the data are left
    // alone.
    if (scrambled) Saf::ScrambleTable5(&file[4], 64);
    return file;
  }
  TempFolder temp_;
};

TEST_F(Version5Names, BlanksEndTheNameAndTwentyBytesAreWhole) {
  struct Case {
    std::string bytes;
    const char16_t* found;
    const char16_t* not_found;
  } cases[] = {
      {"abcdefghijklmnopqrst", u"ABCDEFGHIJKLMNOPQRST", u"abcdefghijklmnopqrs"},
      {"ab", u"ab", u"ab "},  // two letters and 18 blanks
      {"a\x82\xA0 tail", u"aあ", u"aあ tail"},
  };
  for (bool scrambled : {false, true}) {
    for (const Case& c : cases) {
      std::u16string path = temp_.WriteFile("v5.saf", Archive(c.bytes, scrambled));
      ArchivePtr archive(OpenSafArchive(path.c_str()));
      ASSERT_NE(archive.get(), nullptr);
      bool ok;
      EXPECT_EQ(ReadMember(archive.get(), c.found, &ok), Bytes("data"));
      EXPECT_FALSE(archive->Exists(c.not_found));
    }
  }
}

TEST(SafScrambling, Version5TableRestartsEvery60Bytes) {
  // Scrambling zeros exposes the key itself: each byte is one more than the one before, and the
  // run restarts at byte 60 and again at 120.
  std::vector<uint8_t> zeros(130, 0);
  Saf::ScrambleTable5(zeros.data(), zeros.size());
  EXPECT_EQ(zeros[0], zeros[60]);
  EXPECT_EQ(zeros[0], zeros[120]);
  EXPECT_EQ(static_cast<uint8_t>(zeros[0] + 1), zeros[1]);
  EXPECT_EQ(static_cast<uint8_t>(zeros[0] + 59), zeros[59]);
}

TEST(SafScrambling, Version6TableRestartsPerEntryAndThePoolFalls) {
  std::vector<uint8_t> table(32, 0), pool(300, 0);
  Saf::ScrambleTable6(table.data(), table.size());
  Saf::ScrambleNamePool6(pool.data(), pool.size());
  // The table key restarts every 16 bytes. The pool key falls by one per byte and never restarts,
  // so it repeats every 256 bytes.
  EXPECT_EQ(table[0], table[16]);
  EXPECT_EQ(static_cast<uint8_t>(table[0] + 15), table[15]);
  EXPECT_EQ(static_cast<uint8_t>(pool[0] - 1), pool[1]);
  EXPECT_EQ(pool[0], pool[256]);  // one run, wrapping modulo 256
}

TEST_F(SafArchiveTest, Version6FlagBit1ChoosesLzssOverZlib) {
  std::vector<uint8_t> data = Pattern(3000);
  Saf::Node tree = Folder(u"", {File(u"m", data)});
  std::vector<uint8_t> lzss = BuildArchive(tree, {6, Saf::Encoding::Lzss, false});
  // The writer must set the LZSS flag in header byte 0 whenever it packs with LZSS.
  ASSERT_NE(lzss[0] & Saf::kFlagLzss, 0);
  std::u16string path = temp_.WriteFile("lzss.saf", lzss);
  ArchivePtr archive(OpenSafArchive(path.c_str()));
  bool ok;
  EXPECT_EQ(ReadMember(archive.get(), u"m", &ok), data);
  // The same LZSS bytes read as zlib give nothing.
  lzss[0] &= static_cast<uint8_t>(~Saf::kFlagLzss);
  ArchivePtr as_zlib(OpenSafArchive(temp_.WriteFile("zlib.saf", lzss).c_str()));
  ASSERT_NE(as_zlib.get(), nullptr);
  EXPECT_TRUE(ReadMember(as_zlib.get(), u"m", &ok).empty());
  EXPECT_FALSE(ok);
}

// zlib members whose stored size lies around the size at which inflation starts to stream: the
// one-call and the streamed paths give the same bytes, and a stream cut short gives what it
// produced with the rest zero-filled.
TEST_F(SafArchiveTest, ZlibMembersAroundTheStreamingThreshold) {
  std::vector<uint8_t> data(0x30000);
  std::mt19937 random(7);
  for (uint8_t& byte : data) byte = static_cast<uint8_t>(random());
  struct Case {
    size_t unpacked;
    uint32_t stored;  // the deflated bytes, padded or cut to this size
    bool whole;
  } cases[] = {{0x1FF00, 0x1FFFF, true}, {0x1FF00, 0x20000, true}, {0x30000, 0x30100, true},
               {0x30000, 0x28000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Deflate without packing (incompressible data) so that the stored size is known in advance.
    uLongf length = compressBound(c.unpacked);
    std::vector<uint8_t> deflated(length);
    // At level 0, deflate keeps the bytes unpacked, so its output is only a little larger than the
    // input.
    ASSERT_EQ(compress2(deflated.data(), &length, data.data(), c.unpacked, 0), Z_OK);
    // This confirms that each case really pads (whole) or really cuts (not whole).
    ASSERT_TRUE(c.whole ? length <= c.stored : length > c.stored);
    deflated.resize(c.stored);
    // Written as a stored member, then marked packed with its unpacked size.
    std::vector<uint8_t> archive = BuildArchive(Folder(u"", {File(u"z", deflated)}), {6, Saf::Encoding::Store, false});
    // This writes entry 1's unpacked-size field. Entry 1 is "z", and the offset is the header,
    // plus one entry, plus 12.
    Saf::StoreU32(&archive[Saf::kHeaderSize6 + Saf::kEntrySize6 + 12], static_cast<uint32_t>(c.unpacked));
    ArchivePtr opened(OpenSafArchive(temp_.WriteFile("z.saf", archive).c_str()));
    ASSERT_NE(opened.get(), nullptr);
    bool ok;
    std::vector<uint8_t> read = ReadMember(opened.get(), u"z", &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(read.size(), c.unpacked);
    // `same` is the length of the prefix that matches the source.
    size_t same = std::mismatch(read.begin(), read.end(), data.begin()).first - read.begin();
    if (c.whole) {
      EXPECT_EQ(same, c.unpacked);
    } else {
      // Unpacked deflate output follows its input almost byte for byte, so a stream cut at 0x28000
      // must still give nearly that much output before the zero fill.
      EXPECT_GT(same, c.stored - 0x1000u);
      EXPECT_LT(same, c.unpacked);
      EXPECT_TRUE(std::all_of(read.begin() + same, read.end(), [](uint8_t b) { return b == 0; }));
    }
  }
}

}  // namespace
