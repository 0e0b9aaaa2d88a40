// The toolkit's own words in the user's language: under a Japanese locale the standard buttons of
// message boxes are Japanese. A program of its own, because the toolkit reads the locale once, when
// it first starts in the process; the test sets the locale before that.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop/qt_drive.h"
#include "platform/dialog/message_box.h"
#include "platform/headless/message_box_script.h"
#include "platform/headless/virtual_clock.h"
#include "platform/qt/desktop.h"
#include "platform/scoped_env.h"
#include "platform/window/window.h"

namespace {

using namespace Platform;

// The button's words without its mnemonic: "はい(&Y)" and "&Yes" read "はい" and "Yes".
std::u16string Words(std::u16string text) {
  const size_t mark = text.find(u"(&");
  if (mark != std::u16string::npos && text.size() == mark + 4 && text.back() == u')') text.erase(mark);
  std::erase(text, u'&');
  return text;
}

TEST(DesktopLocale, StandardButtonsFollowAJapaneseLocale) {
  const TestSupport::ScopedEnv all("LC_ALL", "ja_JP.UTF-8");
  const TestSupport::ScopedEnv language("LANGUAGE", nullptr);
  Desktop::Options options;
  options.toolkit_platform = "offscreen";
  options.clock = &Platform::Headless::VirtualClockMicroseconds;
  options.pace_frames = false;
  ASSERT_TRUE(Desktop::Start(options));

  struct Case {
    uint32_t style;
    std::vector<std::u16string> words;
  };
  const Case cases[] = {
      {MB_YESNOCANCEL | MB_ICONQUESTION, {u"はい", u"いいえ", u"キャンセル"}},
      {MB_OKCANCEL, {u"OK", u"キャンセル"}},
      {MB_OK | MB_ICONERROR, {u"OK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style);
    QtDrive::ResetMessageBoxes();
    QtDrive::PressMessageBoxButtons({IDCANCEL});
    MessageBox(nullptr, u"終了してもよろしいですか？", u"終了", c.style);
    const auto shown = QtDrive::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    std::vector<std::u16string> words;
    for (const std::u16string& text : shown[0].button_texts) words.push_back(Words(text));
    EXPECT_EQ(words, c.words);
  }
  QtDrive::ResetMessageBoxes();
  Desktop::Stop();
}

}  // namespace
