/*
 * Checks the single-instance lock, plus the fixed-pitch Japanese font list and the termination
 * signals. The lock file is <class>.lock under XDG_RUNTIME_DIR, or <class>-<uid>.lock under TMPDIR
 * when that is unset. AcquireInstanceLock answers Held when another open file description holds
 * flock on it, Acquired when the lock is ours, and Failed with a message on errors. The fixture
 * gives each process its own temporary folder and releases the lock before removing it.
 */
#include "platform/system/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/fonts/font.h"
#include "platform/fonts/font_list.h"
#include "platform/scoped_env.h"
#include "platform/system/injected_failure.h"
#include "platform/system/signals.h"
#include "platform/system/text_codec.h"

#include <csignal>

namespace {

using namespace Platform;

class InstanceLockTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at once from sharing a folder.
    folder_ = std::filesystem::temp_directory_path() / ("tovi-lock-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    ReleaseInstanceLock();
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path folder_;
};

TEST_F(InstanceLockTest, TheLockFileIsNamedAfterTheClassUnderTheRuntimeFolder) {
  {
    TestSupport::ScopedEnv runtime("XDG_RUNTIME_DIR", folder_.c_str());
    EXPECT_EQ(InstanceLockPath("TOVI"), (folder_ / "TOVI.lock").string());
  }
  // With the runtime folder unset, TMPDIR is used and the name gains the user id.
  TestSupport::ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  TestSupport::ScopedEnv temporary("TMPDIR", folder_.c_str());
  EXPECT_EQ(InstanceLockPath("TOVI"), (folder_ / ("TOVI-" + std::to_string(getuid()) + ".lock")).string());
}

TEST_F(InstanceLockTest, ASecondHolderIsToldAndTheLockComesBackOnRelease) {
  TestSupport::ScopedEnv runtime("XDG_RUNTIME_DIR", folder_.c_str());
  // Another process's lock is an open file description of its own holding flock.
  const int other = open(InstanceLockPath("TOVI").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(AcquireInstanceLock("TOVI"), InstanceLockResult::Held);
  close(other);
  EXPECT_EQ(AcquireInstanceLock("TOVI"), InstanceLockResult::Acquired);
  EXPECT_EQ(AcquireInstanceLock("TOVI"), InstanceLockResult::Acquired);  // held already by us
  const int again = open(InstanceLockPath("TOVI").c_str(), O_RDWR);
  // Our lock blocks a separate open file description until it is released.
  EXPECT_NE(flock(again, LOCK_EX | LOCK_NB), 0);
  ReleaseInstanceLock();
  EXPECT_EQ(flock(again, LOCK_EX | LOCK_NB), 0);
  close(again);
}

TEST_F(InstanceLockTest, FailuresAreReportedNotTakenForASecondInstance) {
  TestSupport::ScopedEnv runtime("XDG_RUNTIME_DIR", (folder_ / "missing").c_str());
  std::string error;
  // The folder does not exist, so opening the lock file fails and the message names the path.
  EXPECT_EQ(AcquireInstanceLock("TOVI", &error), InstanceLockResult::Failed);
  EXPECT_NE(error.find("missing/TOVI.lock"), std::string::npos) << error;
  TestSupport::ScopedEnv present("XDG_RUNTIME_DIR", folder_.c_str());
  Platform::FailNext(Platform::FailurePoint::InstanceLock);
  EXPECT_EQ(AcquireInstanceLock("TOVI", &error), InstanceLockResult::Failed);
  // The injected failure was used up by the call before.
  EXPECT_EQ(AcquireInstanceLock("TOVI", &error), InstanceLockResult::Acquired);
}

TEST(FontListTest, FixedPitchJapaneseFacesResolveToThemselves) {
  const auto names = ListFixedPitchJapaneseFonts();
  ASSERT_FALSE(names.empty());  // the IPA fonts are installed by the setup script
  for (const std::u16string& name : names) {
    // Each name leaves room for a terminator in the 32-unit face field, so the zeroed LOGFONTW
    // stays terminated after the copy.
    ASSERT_LT(name.size(), 32u);
    win::LOGFONTW logfont{};
    logfont.lfHeight = 16;
    std::copy(name.begin(), name.end(), logfont.lfFaceName);
    Font* font = CreateFontIndirect(logfont);
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(GetFontFamily(font).empty());
    DeleteFont(font);
  }
  // Proportional faces are not offered.
  for (const std::u16string& name : names) {
    EXPECT_EQ(name.find(u"IPAP"), std::u16string::npos);
    EXPECT_EQ(name.find(u"IPA P"), std::u16string::npos);
  }
}

TEST(FontListTest, TheSystemsFixedPitchNamesResolveToFixedPitchFaces) {
  const auto names = ListFixedPitchJapaneseFonts();
  for (const std::u16string face : {u"ＭＳ ゴシック", u"ＭＳ 明朝"}) {
    win::LOGFONTW logfont{};
    logfont.lfHeight = 16;
    std::copy(face.begin(), face.end(), logfont.lfFaceName);
    Font* font = CreateFontIndirect(logfont);
    ASSERT_NE(font, nullptr);
    // Its face is one of the listed fixed-pitch ones: the same family under another name.
    bool listed = false;
    for (const std::u16string& name : names) {
      win::LOGFONTW listed_font{};
      listed_font.lfHeight = 16;
      std::copy(name.begin(), name.end(), listed_font.lfFaceName);
      Font* other = CreateFontIndirect(listed_font);
      // A match is any listed face whose font resolves to the same family as the system name's.
      listed = listed || GetFontFamily(other) == GetFontFamily(font);
      DeleteFont(other);
    }
    EXPECT_TRUE(listed) << GetFontFamily(font);
    DeleteFont(font);
  }
}

TEST(FontListTest, TheListNameOfTheFaceANameIsDrawnWith) {
  const auto names = ListFixedPitchJapaneseFonts();
  ASSERT_FALSE(names.empty());
  auto family_of = [](const std::u16string& face) {
    win::LOGFONTW logfont{};
    logfont.lfHeight = 16;
    std::copy(face.begin(), face.end(), logfont.lfFaceName);
    Font* font = CreateFontIndirect(logfont);
    const std::string family = GetFontFamily(font);
    DeleteFont(font);
    return family;
  };
  // Each listed face under its own name; the system's names, not installed here, under the name of
  // the listed face that draws them.
  for (const std::u16string& name : names) EXPECT_EQ(ListNameOfDrawnFace(name.c_str()), name);
  for (const std::u16string face : {u"ＭＳ ゴシック", u"ＭＳ 明朝"}) {
    const std::u16string listed = ListNameOfDrawnFace(face.c_str());
    // The system name maps to a listed face drawn in the same family.
    EXPECT_NE(std::find(names.begin(), names.end(), listed), names.end()) << Utf16ToUtf8(listed);
    EXPECT_EQ(family_of(listed), family_of(face));
  }
  // The two system names map to different listed faces.
  EXPECT_NE(ListNameOfDrawnFace(u"ＭＳ ゴシック"), ListNameOfDrawnFace(u"ＭＳ 明朝"));
}

TEST(SignalsTest, SigtermSetsTheRequestUntilItIsTaken) {
  InstallTerminationHandlers();
  // Clears any request left over, so the checks below see only this raise.
  TakeTerminationRequest();
  ASSERT_EQ(raise(SIGTERM), 0);
  EXPECT_TRUE(TerminationRequested());
  // TerminationRequested reads the flag without clearing it, while TakeTerminationRequest clears
  // it, so the second take is false.
  EXPECT_TRUE(TakeTerminationRequest());
  EXPECT_FALSE(TakeTerminationRequest());
  ASSERT_EQ(raise(SIGINT), 0);
  // SIGINT sets the same request.
  EXPECT_TRUE(TakeTerminationRequest());
}

}  // namespace
