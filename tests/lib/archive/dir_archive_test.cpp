// Plain folders as archives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "archive_test_util.h"
#include "lib/archive/dir_archive.h"
#include "platform/system/text_codec.h"

using namespace ArchiveTest;

namespace {

// outside.txt sits next to "data", not inside it, so the paths that escape the folder point at a
// real file.
class DirArchiveTest : public testing::Test {
 protected:
  void SetUp() override {
    temp_.WriteFile("data/Script/Start.txt", Bytes("start"));
    temp_.WriteFile("data/日本語/名前.txt", Bytes("jp"));
    temp_.WriteFile("outside.txt", Bytes("secret"));
    archive_.reset(OpenDirArchive(temp_.Wide("data").c_str()));
    ASSERT_NE(archive_.get(), nullptr);
  }

  TempFolder temp_;
  ArchivePtr archive_;
};

// SetRoot makes the root absolute with exactly one trailing "/", whether the folder is given with
// no separator, with "/" or with "\\".
TEST_F(DirArchiveTest, RootIsAbsoluteWithOneSeparatorWithOrWithoutATrailingOne) {
  std::u16string expected = temp_.Wide("data") + u"/";
  for (const std::u16string& folder : {temp_.Wide("data"), temp_.Wide("data") + u"/", temp_.Wide("data") + u"\\"}) {
    CDirArchive archive;
    ASSERT_TRUE(archive.SetRoot(folder.c_str()));
    EXPECT_EQ(archive.Root(), expected);
  }
  // A relative root is resolved against the current directory at the time SetRoot runs. That is
  // why the directory is restored before the check, and canonical makes both sides agree when the
  // temp path goes through links.
  std::error_code ec;
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(temp_.Path());
  CDirArchive relative;
  EXPECT_TRUE(relative.SetRoot(u"data"));
  std::filesystem::current_path(previous);
  EXPECT_EQ(relative.Root(), Platform::Utf8ToUtf16(std::filesystem::canonical(temp_.Path()).string()) + u"/data/");
  EXPECT_EQ(OpenDirArchive(temp_.Wide("missing").c_str()), nullptr);
}

// Lookups ignore case, accept backslashes as separators and handle non-ASCII names.
TEST_F(DirArchiveTest, MembersAreFoundWithoutRegardToCaseAndWithBackslashes) {
  for (const char16_t* path : {u"Script/Start.txt", u"script\\start.TXT", u"SCRIPT/START.TXT", u"日本語/名前.txt"}) {
    EXPECT_TRUE(archive_->Exists(path));
    bool ok;
    EXPECT_FALSE(ReadMember(archive_.get(), path, &ok).empty());
    EXPECT_TRUE(ok);
  }
  EXPECT_TRUE(archive_->Exists(u"script"));  // a folder counts
  // A folder counts as existing but cannot be opened as a file.
  EXPECT_EQ(archive_->OpenFile(u"script"), nullptr);
  EXPECT_FALSE(archive_->Exists(u"script/absent.txt"));
}

// Each kind of escape is refused: "..", even after a real folder, an absolute path, a leading
// backslash and a drive-relative name. Every open method refuses them, not only Exists.
TEST_F(DirArchiveTest, PathsLeavingTheFolderAreRefused) {
  std::u16string absolute = temp_.Wide("outside.txt");
  for (const char16_t* path : {u"../outside.txt", u"Script/../../outside.txt", u"..\\outside.txt", absolute.c_str(),
                               u"\\outside.txt", u"C:outside.txt"}) {
    EXPECT_FALSE(archive_->Exists(path));
    EXPECT_EQ(archive_->OpenFile(path), nullptr);
    EXPECT_EQ(archive_->OpenCompressed(path), nullptr);
    EXPECT_EQ(archive_->OpenArchive(path), nullptr);
  }
}

// A folder archive reports nothing as compressed and lists nothing. OpenCompressed still works,
// giving a stored size equal to the size.
TEST_F(DirArchiveTest, NothingIsPackedOrListed) {
  EXPECT_FALSE(archive_->IsCompressed(u"script/start.txt"));
  EXPECT_FALSE(archive_->IsCompressed(u"absent"));
  EXPECT_TRUE(archive_->Enumerate().empty());
  counted_ptr<ICompressedFile> member(archive_->OpenCompressed(u"script/start.txt"));
  ASSERT_NE(member.get(), nullptr);
  EXPECT_EQ(member->GetSize(), 5u);
  EXPECT_EQ(member->GetStoredSize(), 5u);
}

TEST_F(DirArchiveTest, OpenedMembersStartAtZero) {
  counted_ptr<IArchiveFile> file(archive_->OpenFile(u"script/start.txt"));
  ASSERT_NE(file.get(), nullptr);
  EXPECT_EQ(file->Tell(), 0);
  // The member is a file of its own, so its offset is 0. Seek(0, 2) lands on the last byte: 4 for
  // 5 bytes.
  EXPECT_EQ(file->GetFilePointer(), 0u);
  EXPECT_EQ(file->Seek(0, 2), 4);
  counted_ptr<IMappingFile> mapping(archive_->OpenMapping(u"SCRIPT/start.txt"));
  ASSERT_NE(mapping.get(), nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(mapping->Map(1, 3)), 3), "tar");
}

// Sizes, seeks and mapping offsets must stay 64-bit. Seek(-3, 2) counts from the last byte
// (size-1), which gives size-4, the start of "tail".
TEST_F(DirArchiveTest, FilesOf4GiBAndMoreKeepTheirWholeSize) {
  // A sparse file: 4 GiB of nothing, then "tail".
  const uint64_t size = (uint64_t{1} << 32) + 4;
  {
    std::ofstream out(temp_.Path() / "data/big.bin", std::ios::binary);
    out.seekp(static_cast<std::streamoff>(size - 4));
    out << "tail";
  }
  counted_ptr<IArchiveFile> file(archive_->OpenFile(u"big.bin"));
  ASSERT_NE(file.get(), nullptr);
  EXPECT_EQ(file->GetSize(), size);
  EXPECT_EQ(file->Seek(-3, 2), static_cast<int64_t>(size - 4));
  char tail[10];
  EXPECT_EQ(file->Read(tail, sizeof tail), 4u);
  EXPECT_EQ(std::string(tail, 4), "tail");
  counted_ptr<IMappingFile> mapping(archive_->OpenMapping(u"big.bin"));
  ASSERT_NE(mapping.get(), nullptr);
  const char* view = static_cast<const char*>(mapping->Map(size - 4, 4));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::string(view, 4), "tail");
  counted_ptr<ICompressedFile> whole(archive_->OpenCompressed(u"big.bin"));
  ASSERT_NE(whole.get(), nullptr);
  EXPECT_EQ(whole->GetSize(), size);
}

// The nested archive is written at each version and found by a name in a different case. A member
// that is not an archive gives null without raising an assertion.
TEST_F(DirArchiveTest, MemberArchivesOpenByTheirOwnVersion) {
  Saf::Node tree = Folder(u"", {File(u"in.txt", Bytes("nested"))});
  for (int version : {5, 6}) {
    temp_.WriteFile("data/Pack.saf", BuildArchive(tree, {version, Saf::Encoding::Zlib, true}));
    ArchivePtr nested(archive_->OpenArchive(u"pack.SAF"));
    ASSERT_NE(nested.get(), nullptr) << version;
    bool ok;
    EXPECT_EQ(ReadMember(nested.get(), u"IN.txt", &ok), Bytes("nested"));
  }
  AssertionCounter assertions;
  EXPECT_EQ(archive_->OpenArchive(u"script/start.txt"), nullptr);
  EXPECT_EQ(assertions.Count(), 0);
}

}  // namespace
