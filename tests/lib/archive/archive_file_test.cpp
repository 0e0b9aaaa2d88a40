// Members as byte ranges: seeking, reading, cloning, interface answers, whole-member reads, views.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "archive_test_util.h"
#include "lib/archive/member_readers.h"

using namespace ArchiveTest;

namespace {

// Each test gets a new version-6 archive whose four members are written with Store. "ten" is
// opened before the test runs. Members are destroyed in reverse order, so ten_ is released first,
// then the archive, and temp_ last.
class ArchiveFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // "ten" lies after another member, so its base is not 0.
    Saf::Node tree = Folder(u"", {File(u"before", Pattern(3000)), File(u"ten", Bytes("0123456789")),
                                  File(u"five", Bytes("abcde")), File(u"packed", Pattern(5000))});
    std::u16string path = temp_.WriteFile("files.saf", BuildArchive(tree, {6, Saf::Encoding::Store, false}));
    archive_.reset(OpenSafArchive(path.c_str()));
    ASSERT_NE(archive_.get(), nullptr);
    ten_.reset(archive_->OpenFile(u"ten"));
    ASSERT_NE(ten_.get(), nullptr);
  }

  TempFolder temp_;
  ArchivePtr archive_;
  counted_ptr<IArchiveFile> ten_;
};

TEST_F(ArchiveFileTest, OpensAtPositionZeroWhateverItsPlace) {
  EXPECT_EQ(ten_->Tell(), 0);
  EXPECT_EQ(ten_->GetSize(), 10u);
  // GetFilePointer is the member's offset within the archive file, not within the member. It is
  // expected to be on a 2048-byte boundary and past "before".
  EXPECT_EQ(ten_->GetFilePointer() % 2048, 0u);
  EXPECT_GT(ten_->GetFilePointer(), 0u);
}

// Origins 0, 1 and 2 are start, current and end. Valid positions are 0 to size-1, and "end" means
// the last byte. Example: from 3, an offset of -9 from the end gives 9 - 9 = 0. A refusal returns
// -1.
TEST_F(ArchiveFileTest, SeekKeepsItsEdgesAndRefusalsLeaveThePosition) {
  struct Case {
    int64_t start, offset;
    int origin;
    int64_t result;
  } cases[] = {
      {3, 0, 2, 9},    // from the end, offset 0 is the last byte
      {3, -9, 2, 0},   //
      {3, 1, 2, -1},   // past the last byte
      {3, 10, 0, -1},  // a position equal to the size is refused
      {3, 9, 0, 9},    //
      {3, -1, 0, -1},  // negative targets
      {3, -4, 1, -1},  //
      {3, 2, 1, 5},    //
      {9, 1, 1, -1},   //
      {3, 0, 3, -1},   // unknown origin
      {3, INT64_MAX, 1, -1},  // targets beyond 64 bits
      {3, INT64_MAX, 2, -1},  //
      {3, INT64_MIN, 2, -1},  //
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ten_->Seek(c.start, 0), c.start);
    EXPECT_EQ(ten_->Seek(c.offset, c.origin), c.result) << c.offset << " from " << c.origin;
    // A refused seek must leave the position where it was before the seek.
    EXPECT_EQ(ten_->Tell(), c.result < 0 ? c.start : c.result);
  }
}

// Read gives no more than what is left: from position 4 of 10, a request for 100 bytes gives 6.
TEST_F(ArchiveFileTest, ReadStopsAtTheMembersEnd) {
  char buffer[100];
  ASSERT_EQ(ten_->Seek(4, 0), 4);
  EXPECT_EQ(ten_->Read(buffer, 100), 6u);
  EXPECT_EQ(std::string(buffer, 6), "456789");
  EXPECT_EQ(ten_->Tell(), 10);
  EXPECT_EQ(ten_->Read(buffer, 100), 0u);  // at the end: nothing, never the next member
  // Position 10 is outside 0 to 9, so even a zero move from there fails.
  EXPECT_EQ(ten_->Seek(0, 1), -1);         // position 10 of 10 bytes is refused
  ASSERT_EQ(ten_->Seek(9, 0), 9);
  EXPECT_EQ(ten_->Read(buffer, 100), 1u);
  ASSERT_EQ(ten_->Seek(0, 0), 0);
  EXPECT_EQ(ten_->Read(buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), "012");
}

TEST_F(ArchiveFileTest, ClonesHaveTheirOwnPosition) {
  ASSERT_EQ(ten_->Seek(6, 0), 6);
  counted_ptr<IArchiveFile> clone(ten_->Clone());
  ASSERT_NE(clone.get(), nullptr);
  // A clone starts at the original's position, and reading through the clone leaves the original
  // at 6.
  EXPECT_EQ(clone->Tell(), 6);
  char buffer[10];
  clone->Read(buffer, 1);
  EXPECT_EQ(ten_->Tell(), 6);
  // At the member's end this file's own Seek(0, 1) is refused, so the clone starts at 0.
  ten_->Read(buffer, 10);
  counted_ptr<IArchiveFile> at_end(ten_->Clone());
  EXPECT_EQ(at_end->Tell(), 0);
}

// A member answers IArchive with its owning archive and answers IArchiveFile, but not
// ICompressedFile. Compressed members and mappings answer only IArchiveFile, and the archive
// answers IUnknown but not IArchiveFile. Each S_OK hands out a reference, which the test releases.
TEST_F(ArchiveFileTest, QueryInterfaceAnswersOutwardOnly) {
  void* out = nullptr;
  ASSERT_EQ(ten_->QueryInterface(IID_IArchive, &out), win::S_OK);
  EXPECT_EQ(out, static_cast<IUnknown*>(archive_.get()));
  static_cast<IArchive*>(out)->Release();
  ASSERT_EQ(ten_->QueryInterface(IID_IArchiveFile, &out), win::S_OK);
  static_cast<IArchiveFile*>(out)->Release();
  EXPECT_EQ(ten_->QueryInterface(IID_ICompressedFile, &out), win::E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);

  counted_ptr<ICompressedFile> packed(archive_->OpenCompressed(u"packed"));
  EXPECT_EQ(packed->QueryInterface(IID_IArchive, &out), win::E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(packed->QueryInterface(IID_IArchiveFile, &out), win::S_OK);
  static_cast<IArchiveFile*>(out)->Release();
  counted_ptr<IMappingFile> mapping(archive_->OpenMapping(u"ten"));
  ASSERT_EQ(mapping->QueryInterface(IID_IArchiveFile, &out), win::S_OK);
  static_cast<IArchiveFile*>(out)->Release();

  ASSERT_EQ(archive_->QueryInterface(IID_IUnknown, &out), win::S_OK);
  static_cast<IArchive*>(out)->Release();
  EXPECT_EQ(archive_->QueryInterface(IID_IArchiveFile, &out), win::E_NOINTERFACE);
}

// The holder's reference and the one from GetSelf are both dropped, which leaves a count of 1.
// That reference is held by the open member, so reading through it still works.
TEST_F(ArchiveFileTest, MembersKeepTheirArchiveAlive) {
  IArchive* archive = archive_->GetSelf();
  archive_.reset();
  EXPECT_EQ(archive->Release(), 1u);  // the open member's reference is the last
  char buffer[10];
  EXPECT_EQ(ten_->Read(buffer, 10), 10u);
}

// With no buffer given, one is allocated to be freed with std::free. It ends in a terminator that
// `size` does not count (5). A given buffer needs size+1 bytes, and the name lookup ignores case.
TEST_F(ArchiveFileTest, ReadArchiveTextAddsATerminator) {
  uint64_t size = 0;
  char* text = static_cast<char*>(ReadArchiveText(archive_.get(), u"five", nullptr, &size));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(size, 5u);
  EXPECT_STREQ(text, "abcde");
  std::free(text);

  char given[6];
  std::memset(given, 'x', sizeof given);
  EXPECT_EQ(ReadArchiveText(archive_.get(), u"FIVE", given, &size), given);
  EXPECT_STREQ(given, "abcde");
  EXPECT_EQ(ReadArchiveText(archive_.get(), u"absent", nullptr, &size), nullptr);
  EXPECT_EQ(ReadArchiveMember(archive_.get(), u"absent", nullptr, &size), nullptr);
}

// For a name with no separator, `output` changes only on a match and takes the spelling that was
// passed, not the stored one. Null is accepted for `output`.
TEST_F(ArchiveFileTest, ArchiveHasFileCopiesTheNameByItsForm) {
  CStringW output(u"untouched");
  EXPECT_FALSE(ArchiveHasFile(archive_.get(), u"absent", &output));
  EXPECT_EQ(output.View(), u"untouched");
  EXPECT_TRUE(ArchiveHasFile(archive_.get(), u"Five", &output));
  EXPECT_EQ(output.View(), u"Five");
  EXPECT_FALSE(ArchiveHasFile(archive_.get(), u"dir/absent", &output));
  EXPECT_EQ(output.View(), u"dir/absent");  // a name with a separator is copied first
  EXPECT_TRUE(ArchiveHasFile(archive_.get(), u"ten", nullptr));
}

// Map(0, 0) maps the whole member. Any other range must lie inside it: 7 + 4 = 11 is more than 10,
// offset 10 is refused even with length 0, and UINT64_MAX + 1 would wrap.
TEST_F(ArchiveFileTest, MapShowsTheMemberAndRefusesRangesOutsideIt) {
  counted_ptr<IMappingFile> mapping(archive_->OpenMapping(u"ten"));
  ASSERT_NE(mapping.get(), nullptr);
  EXPECT_EQ(mapping->GetSize(), 10u);
  const char* all = static_cast<const char*>(mapping->Map(0, 0));
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(std::string(all, 10), "0123456789");
  const char* part = static_cast<const char*>(mapping->Map(7, 3));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(std::string(part, 3), "789");
  EXPECT_EQ(mapping->Map(7, 4), nullptr);
  EXPECT_EQ(mapping->Map(10, 0), nullptr);
  EXPECT_EQ(mapping->Map(UINT64_MAX, 1), nullptr);
  counted_ptr<IMappingFile> clone(mapping->Clone());
  ASSERT_NE(clone.get(), nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(clone->Map(2, 2)), 2), "23");
}

TEST(MappingAlignment, ViewsStartAtTheGranularityBelowTheByte) {
  // A member at 70000, offset 5000, granularity 65536: the view starts at 65536, 9464 before it.
  uint64_t absolute = 70000 + 5000;
  uint64_t start = AlignedMappingStart(absolute, 65536);
  EXPECT_EQ(start, 65536u);
  EXPECT_EQ(absolute - start, 9464u);
  // A value that already lies on the granularity stays where it is.
  EXPECT_EQ(AlignedMappingStart(4096, 4096), 4096u);
}

}  // namespace
