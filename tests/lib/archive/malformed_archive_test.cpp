// Damaged archives, made by editing good ones: each opens or fails cleanly (the test build runs
// under AddressSanitizer and UndefinedBehaviorSanitizer).
#include <gtest/gtest.h>

#include <functional>

#include "archive_test_util.h"
#include "lib/archive/saf_format.h"
#include "param_name.h"

using namespace ArchiveTest;

namespace {

// The good archive: entry 0 the root (children 1 and 2), 1 the folder "d" (child 3), 2 the file
// "y", 3 the file "d/x".
Saf::Node GoodTree() {
  // The damage edits below address entries by these indices, so changing the order of the children
  // here changes which entry each edit hits. "y" holds 3000 bytes so that its data can be packed
  // and then cut short.
  return Folder(u"", {Folder(u"d", {File(u"x", Bytes("inside d"))}), File(u"y", Pattern(3000))});
}

// Offsets inside a version 6 archive.
constexpr size_t kTable6 = Saf::kHeaderSize6;
// Entries are fixed-size and start right after the header, so entry 2, for example, sits at
// kHeaderSize6 + 2 * kEntrySize6.
size_t Entry6(int index) { return kTable6 + Saf::kEntrySize6 * index; }
// These are byte offsets within a version 6 entry, as the edits below use them. kName is a
// name-pool offset. kFirst is a file's sector or a folder's first child index. kSize is a file's
// stored size. kThird is a folder's child count or a file's unpacked size.
constexpr size_t kName = 0, kFirst = 4, kSize = 8, kThird = 12;
// The name pool follows the table, and the table's length comes from the 16-bit entry count at
// header byte 2.
size_t Pool6(const std::vector<uint8_t>& archive) { return kTable6 + Saf::kEntrySize6 * Saf::LoadU16(&archive[2]); }
// The pool's byte length is stored at header bytes 4 to 7.
uint32_t PoolSize6(const std::vector<uint8_t>& archive) { return Saf::LoadU32(&archive[4]); }

// `at` + 4 must lie inside `archive`. Edits that shrink the file therefore never call this
// afterwards.
void Set32(std::vector<uint8_t>& archive, size_t at, uint32_t value) { Saf::StoreU32(&archive[at], value); }
// The data stays where it is; only the recorded length shrinks, so a packed member ends partway
// through its stream. For example, a stored size of 1200 becomes 600.
void HalveStoredSize(std::vector<uint8_t>& archive, int entry) {
  Set32(archive, Entry6(entry) + kSize, Saf::LoadU32(&archive[Entry6(entry) + kSize]) / 2);
}

// What a damaged archive must do: fail to load, or open with some members readable (their bytes
// may differ) and others refused.
struct Outcome {
  // When this is false, the member lists are ignored, both by the test and by PrintTo.
  bool loads;
  std::vector<const char16_t*> readable;
  std::vector<const char16_t*> refused;
};
const Outcome kLoadFails{false, {}, {}};
// The table loads but the root's child range is unusable, so neither file can be reached.
const Outcome kMembersRefused{true, {}, {u"y", u"d/x"}};
const Outcome kYRefused{true, {u"d/x"}, {u"y"}};
const Outcome kReadable{true, {u"y", u"d/x"}, {}};

struct Damage {
  const char* name;
  Saf::WriteOptions options;
  std::function<void(std::vector<uint8_t>&)> edit;
  Outcome outcome;
};

const Saf::WriteOptions kPlain6{6, Saf::Encoding::Store, false};
const Saf::WriteOptions kZlib6{6, Saf::Encoding::Zlib, false};
const Saf::WriteOptions kLzss6{6, Saf::Encoding::Lzss, false};
const Saf::WriteOptions kPlain5{5, Saf::Encoding::Store, false};

// Each edit works on a freshly built good archive and computes its offsets from that archive's own
// header. Damage to the header, table or names must stop the load. Damage confined to one member's
// fields must refuse only that member. A packed member cut short must still read.
const Damage kDamages[] = {
    {"empty file", kPlain6, [](auto& a) { a.clear(); }, kLoadFails},
    {"one byte", kPlain6, [](auto& a) { a.resize(1); }, kLoadFails},
    {"short version 6 header", kPlain6, [](auto& a) { a.resize(7); }, kLoadFails},
    {"short version 5 header", kPlain5, [](auto& a) { a.resize(3); }, kLoadFails},
    {"short table", kPlain6, [](auto& a) { a.resize(Entry6(3) + 5); }, kLoadFails},
    {"short version 5 table", kPlain5, [](auto& a) { a.resize(4 + 32 * 3 + 31); }, kLoadFails},
    {"short name pool", kPlain6, [](auto& a) { a.resize(Pool6(a) + PoolSize6(a) - 1); }, kLoadFails},
    {"entry count 0", kPlain6, [](auto& a) { Saf::StoreU16(&a[2], 0); }, kLoadFails},
    {"version 5 entry count 0", kPlain5, [](auto& a) { Saf::StoreU16(&a[2], 0); }, kLoadFails},
    {"name pool larger than the file", kPlain6, [](auto& a) { Set32(a, 4, 0xFFFFFFFF); }, kLoadFails},
    {"name offset at the pool's end", kPlain6, [](auto& a) { Set32(a, Entry6(2) + kName, PoolSize6(a)); },
     kLoadFails},
    {"name offset past the pool", kPlain6, [](auto& a) { Set32(a, Entry6(2) + kName, 0x7FFFFFFF); },
     kLoadFails},
    {"last name without NUL", kPlain6, [](auto& a) { a[Pool6(a) + PoolSize6(a) - 1] = 'z'; }, kLoadFails},
    {"folder containing itself", kPlain6, [](auto& a) { Set32(a, Entry6(1) + kFirst, 1); }, kLoadFails},
    {"folder containing the root", kPlain6, [](auto& a) { Set32(a, Entry6(1) + kFirst, 0); }, kLoadFails},
    {"folder containing its parent", kPlain6,
     [](auto& a) {
       // With first child 0 and count 3, folder d lists entries 0 to 2: the root, itself and y.
       // This cycle runs through its parent.
       Set32(a, Entry6(1) + kFirst, 0);
       Set32(a, Entry6(1) + kThird, 3);
     },
     kLoadFails},
    {"entry in two folders", kPlain6, [](auto& a) { Set32(a, Entry6(1) + kFirst, 2); }, kLoadFails},
    {"folders sharing their children", kPlain6,
     [](auto& a) {
       // Setting the top bit of y's name offset makes this edit treat y as a folder. The next two
       // writes give it d's only child, entry 3, so x ends up with two parents.
       Set32(a, Entry6(2) + kName, Saf::LoadU32(&a[Entry6(2) + kName]) | 0x80000000u);
       Set32(a, Entry6(2) + kFirst, 3);
       Set32(a, Entry6(2) + kThird, 1);
     },
     kLoadFails},
    {"root children past the table", kPlain6, [](auto& a) { Set32(a, Entry6(0) + kThird, 100); },
     kMembersRefused},
    {"root range wrapping 32 bits", kPlain6,
     [](auto& a) {
       // The end index 0xFFFFFFFF + 2 wraps to 1 in 32 bits. The table must still load, yet
       // neither file may be reachable.
       Set32(a, Entry6(0) + kFirst, 0xFFFFFFFF);
       Set32(a, Entry6(0) + kThird, 2);
     },
     kMembersRefused},
    {"member larger than the file", kPlain6, [](auto& a) { Set32(a, Entry6(2) + kSize, 0x7FFFFFFF); },
     kYRefused},
    {"member sector past the file", kPlain6, [](auto& a) { Set32(a, Entry6(2) + kFirst, 0xFFFFFFFF); },
     kYRefused},
    {"zlib member of garbage", kPlain6, [](auto& a) { Set32(a, Entry6(2) + kThird, 3000); }, kYRefused},
    {"unpacked size no packing can reach", kZlib6, [](auto& a) { Set32(a, Entry6(2) + kThird, 0xFFFFFFFF); },
     kYRefused},
    {"LZSS unpacked size no packing can reach", kLzss6, [](auto& a) { Set32(a, Entry6(2) + kThird, 0x10000000); },
     kYRefused},
    {"zlib member cut short", kZlib6, [](auto& a) { HalveStoredSize(a, 2); }, kReadable},
    {"LZSS member cut short", kLzss6, [](auto& a) { HalveStoredSize(a, 2); }, kReadable},
    {"LZSS member longer than its data", kLzss6, [](auto& a) { Set32(a, Entry6(2) + kThird, 3100); },
     kReadable},
    {"names sharing one pool offset", kPlain6, [](auto& a) { Set32(a, Entry6(3) + kName, Saf::LoadU32(&a[Entry6(2)])); },
     Outcome{true, {u"y", u"d/y"}, {u"d/x"}}},
    {"version 5 folder containing itself", kPlain5, [](auto& a) { Set32(a, 4 + 32 + 20, 1); }, kLoadFails},
    {"unknown version", kPlain6, [](auto& a) { a[1] = 0; }, kLoadFails},
};

// GoogleTest finds this overload by argument lookup and uses it to describe a failing parameter.
// The names are indexed by the Encoding value, so their order must stay Store, Zlib, LZSS.
void PrintTo(const Damage& damage, std::ostream* os) {
  static const char* const kEncodings[] = {"stored", "zlib", "LZSS"};
  *os << damage.name << " (version " << damage.options.version << ", "
      << kEncodings[static_cast<int>(damage.options.encoding)] << (damage.options.scramble ? ", scrambled" : "")
      << "): " << (damage.outcome.loads ? "loads" : "fails to load");
  if (!damage.outcome.loads) return;
  // Each pair holds a pointer, so the member lists are walked without being copied.
  for (const auto& [label, paths] : {std::pair{", readable", &damage.outcome.readable},
                                     std::pair{", refused", &damage.outcome.refused}}) {
    *os << label;
    // Printing through GoogleTest shows UTF-16 paths legibly.
    for (const char16_t* path : *paths) *os << ' ' << testing::PrintToString(std::u16string(path));
  }
}

class MalformedArchive : public testing::TestWithParam<Damage> {
 protected:
  TempFolder temp_;
};

TEST_P(MalformedArchive, OpensOrFailsCleanly) {
  const Damage& damage = GetParam();
  // The archive is built and then damaged in memory; only the damaged bytes reach the disk.
  std::vector<uint8_t> archive = BuildArchive(GoodTree(), damage.options);
  damage.edit(archive);
  std::u16string path = temp_.WriteFile("damaged.saf", archive);
  ArchivePtr opened(OpenSafArchive(path.c_str()));
  if (!damage.outcome.loads) {
    EXPECT_EQ(opened.get(), nullptr);
    return;
  }
  // ASSERT stops the test here, because every line below dereferences the archive.
  ASSERT_NE(opened.get(), nullptr);
  for (const char16_t* path : damage.outcome.readable) {
    bool ok;
    ReadMember(opened.get(), path, &ok);
    EXPECT_TRUE(ok) << std::string(path, path + std::char_traits<char16_t>::length(path));
  }
  for (const char16_t* path : damage.outcome.refused) {
    bool ok;
    ReadMember(opened.get(), path, &ok);
    EXPECT_FALSE(ok) << std::string(path, path + std::char_traits<char16_t>::length(path));
  }

  // Every listed member can be asked for without harm; nothing is listed twice.
  std::list<ARCHIVEENTRYINFO> listed = opened->Enumerate();
  // The good tree holds exactly two files, so a third listed entry could only be a repeat.
  EXPECT_LE(listed.size(), 2u);
  // Each listed path goes through every access route (reading, mapping and opening as a nested
  // archive). The results are ignored; the check is that the sanitizers stay silent.
  for (const ARCHIVEENTRYINFO& entry : listed) {
    bool ok;
    ReadMember(opened.get(), entry.path, &ok);
    counted_ptr<IMappingFile> mapping(opened->OpenMapping(entry.path));
    if (mapping.get()) mapping->Map(0, 0);
    ArchivePtr nested(opened->OpenArchive(entry.path));
  }
}

INSTANTIATE_TEST_SUITE_P(Damages, MalformedArchive, testing::ValuesIn(kDamages), TestSupport::NameFrom());

TEST(MalformedArchiveContent, ShortPackedDataIsZeroFilledNeverUninitialised) {
  TempFolder temp;
  // This is the same content GoodTree gives "y", so it serves as the reference for comparing the
  // decoded bytes.
  std::vector<uint8_t> data = Pattern(3000);
  std::vector<uint8_t> archive = BuildArchive(GoodTree(), kLzss6);
  HalveStoredSize(archive, 2);
  ArchivePtr opened(OpenSafArchive(temp.WriteFile("short.saf", archive).c_str()));
  ASSERT_NE(opened.get(), nullptr);
  bool ok;
  std::vector<uint8_t> y = ReadMember(opened.get(), u"y", &ok);
  ASSERT_TRUE(ok);
  // The declared unpacked size is kept even though the packed data ran out.
  ASSERT_EQ(y.size(), 3000u);
  size_t produced = 0;
  while (produced < y.size() && y[produced] == data[produced]) ++produced;
  // More than 100 matching bytes shows that real decoding happened. Fewer than 3000 shows that the
  // cut took effect.
  EXPECT_GT(produced, 100u);
  EXPECT_LT(produced, 3000u);
  // Everything past the decoded prefix must be zero, not leftover memory.
  for (size_t i = produced; i < y.size(); ++i) ASSERT_EQ(y[i], 0) << i;
}

// Names at distinct pool offsets that overlap: allowed while they fit in the pool, refused when
// they would take more than it holds (a few thousand offsets into one long name would otherwise
// convert it thousands of times).
TEST(MalformedArchiveNames, OverlappingNamesMustFitInThePool) {
  TempFolder temp;
  const std::u16string long_name(300, u'n');
  std::vector<uint8_t> good = BuildArchive(Folder(u"", {File(long_name, Bytes("long")), File(u"b", Bytes("b"))}));
  // Entry 1 is the long name and entry 2 is "b"; the cases below move only b's offset.
  const uint32_t long_offset = Saf::LoadU32(&good[Entry6(1) + kName]);
  struct Case {
    uint32_t b_offset;
    bool loads;
  } cases[] = {
      {long_offset + 300, true},  // the long name's NUL: an empty name, still inside the pool
      {long_offset + 1, false},   // 299 more bytes than the pool holds
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> archive = good;
    Set32(archive, Entry6(2) + kName, c.b_offset);
    ArchivePtr opened(OpenSafArchive(temp.WriteFile("names.saf", archive).c_str()));
    EXPECT_EQ(opened.get() != nullptr, c.loads) << c.b_offset;
    if (opened.get()) {
      // The long name must keep resolving after b's offset is moved into it.
      EXPECT_TRUE(opened->Exists(long_name.c_str()));
    }
  }
}

}  // namespace
