// The backlog screen: its display lines and voice spots, the scroll bar's thumb, scrolling by keys,
// wheel, buttons and dragging, voices played again, faces and the box for a voice without one, the
// font-changed bit, a request that leaves it, a face row the screen cannot use, and the screen's own
// face after the story starts again from a save, a quick save or a step back.
#include "script/screens/backlog.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dxdraw/picture/picture_fixtures.h"
#include "dxdraw/surface/surface_fixtures.h"
#include "lib/counted_ptr.h"
#include "lib/error.h"
#include "platform/dialog/message_box.h"
#include "platform/fonts/font.h"
#include "platform/headless/event_script.h"
#include "platform/headless/message_box_script.h"
#include "platform/system/text_codec.h"
#include "script/base/frame.h"
#include "script/base/options.h"
#include "script/base/speeds.h"
#include "script/base/story_state.h"
#include "script/present/scene.h"
#include "script/present/screen_parts.h"
#include "script/present/sound_presenters.h"
#include "script/story/backlog.h"
#include "script/story/game_fixture.h"
#include "script/story/game_run.h"
#include "script/story/page_break.h"
#include "script/story/slot_scene.h"
#include "script/story/story_hooks.h"
#include "script/text/message_view.h"
#include "script/text/message_window.h"
#include "script/text/system_picture_layout.h"
#include "textscript/script_exception.h"

namespace {

using Platform::Headless::MessageBoxTranscript;

// The face rows of the test picture: A red, B green.
constexpr uint32_t kRowColours[] = {0xFF0000, 0x00FF00};
constexpr uint8_t kUpArrow = 0xC8;
constexpr uint8_t kDownArrow = 0xD0;
constexpr win::POINT kNowhere{400, 300};

std::u16string Repeat(char16_t unit, size_t count) { return std::u16string(count, unit); }

// `count` characters of two units each.
std::u16string Pairs(size_t count) {
  std::u16string pairs;
  for (size_t i = 0; i < count; ++i) pairs += u"\U0001F600";
  return pairs;
}

BacklogEntry Entry(std::u16string text, std::optional<std::u16string> voice = std::nullopt) {
  BacklogEntry entry;
  entry.text = std::move(text);
  entry.voice = std::move(voice);
  return entry;
}

std::vector<std::u16string> Lines(const BacklogLayout& layout) {
  return std::vector<std::u16string>(layout.lines.begin(), layout.lines.end());
}

TEST(BacklogLayoutTest, LineSplits) {
  struct Case {
    const char* what;
    std::u16string text;
    std::vector<std::u16string> lines;
  };
  const std::vector<Case> cases = {
      {"46 and a line feed: an empty line, then the entry's", Repeat(u'a', 46) + u"\n",
       {Repeat(u'a', 46), u"", u""}},
      {"47: cut after 46", Repeat(u'a', 47), {Repeat(u'a', 46), u"a", u""}},
      {"empty: only the entry's empty line", u"", {u""}},
      {"a line feed ends a line and is not shown", u"上\n下", {u"上", u"下", u""}},
      {"a short line and a line feed: no extra line", u"abc\n", {u"abc", u""}},
      {"a full-width character takes two cells", Repeat(u'あ', 24), {Repeat(u'あ', 23), u"あ", u""}},
      {"half-width katakana takes one", Repeat(u'ｱ', 47), {Repeat(u'ｱ', 46), u"ｱ", u""}},
      {"a character that would pass the edge begins the next line", Repeat(u'a', 45) + u"あb",
       {Repeat(u'a', 45), u"あb", u""}},
      {"a pair is never split", Repeat(u'a', 44) + Pairs(1) + u"b", {Repeat(u'a', 44) + Pairs(1), u"b", u""}},
      {"pairs are full-width", Pairs(24), {Pairs(23), Pairs(1), u""}},
  };
  for (const Case& c : cases) {
    const std::deque<BacklogEntry> entries{Entry(c.text)};
    EXPECT_EQ(Lines(LayOutBacklog(entries)), c.lines) << c.what;
  }
}

TEST(BacklogLayoutTest, VoiceSpotsStandAtTheEntrysFirstLine) {
  const std::deque<BacklogEntry> entries{Entry(u"一"), Entry(Repeat(u'a', 47), u"A001"), Entry(u"", u"B002")};
  const BacklogLayout layout = LayOutBacklog(entries);
  ASSERT_EQ(layout.lines.size(), 2u + 3u + 1u);
  ASSERT_EQ(layout.spots.size(), 2u);
  EXPECT_EQ(layout.spots[0].rect, (win::RECT{24, 48, 72, 96}));
  EXPECT_EQ(layout.spots[0].voice, u"A001");
  EXPECT_EQ(layout.spots[0].entry, 1u);
  EXPECT_EQ(layout.spots[1].rect, (win::RECT{24, 120, 72, 168}));
  EXPECT_EQ(layout.spots[1].entry, 2u);
}

TEST(BacklogLayoutTest, ThumbAndFirstLine) {
  EXPECT_EQ(BacklogThumbTop(0, 26), 36);
  EXPECT_EQ(BacklogThumbTop(1, 26), 532);
  EXPECT_EQ(BacklogThumbTop(3, 40), 36 + 99);  // 3 x 496 / 15 = 99.2, cut
  EXPECT_EQ(BacklogFirstLine(36, 40), 0);
  EXPECT_EQ(BacklogFirstLine(532, 40), 15);
  EXPECT_EQ(BacklogFirstLine(531, 40), 14);  // 495 / 496 x 15 = 14.97, cut
}

// The screen over the game's world: "config.xml" names faces A (row 0) and B (row 1) of a 48 x 96
// picture; voices "voice/a001" and "voice/b001" play for three seconds.
class BacklogTest : public GameTest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    if (HasFatalFailure()) return;
    WriteScript("config.xml",
                "<config><system><backlog><face chr=\"a\" number=\"0\"/><face chr=\"B\" number=\"1\"/>"
                "</backlog></system></config>");
    DxDrawTest::Bytes rows;
    for (uint32_t colour : kRowColours) {
      for (int i = 0; i < 48 * 48; ++i) rows.insert(rows.end(), {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)});
    }
    scripts.WriteFile("title/backlogface.png",
                      DxDrawTest::MakePng(DxDrawTest::PngSpec(48, 96, 8, PNG_COLOR_TYPE_RGB, rows)));
    WriteSound("voice/a001.ogg", Tone(3000));
    WriteSound("voice/b001.ogg", Tone(3000));
    Platform::Headless::ScriptMessageBoxAnswers({Platform::IDIGNORE, Platform::IDIGNORE, Platform::IDIGNORE});
  }

  // `count` entries; the first `voiced` have the voice "A001".
  static void FillBacklog(size_t count, size_t voiced = 0, const std::u16string& voice = u"A001") {
    for (size_t i = 0; i < count; ++i) {
      g_Backlog.Add(u"行" + std::u16string(1, char16_t(u'0' + i % 10)),
                    i < voiced ? std::optional<std::u16string>(voice) : std::nullopt);
    }
  }

  // The screen's parts while it is up: face layer, text, scroll frame and thumb.
  std::vector<ssView*> Parts() const {
    std::vector<ssView*> parts;
    for (ssView* view = screen->GetFirstChild(); view; view = view->GetNextSibling()) parts.push_back(view);
    return parts;
  }
  DxDraw::DxSurfaceSprite32* FaceLayer() const { return dynamic_cast<DxDraw::DxSurfaceSprite32*>(Parts().at(0)); }
  // The thumb's top; -1 without a thumb.
  int32_t ThumbTop() const {
    const std::vector<ssView*> parts = Parts();
    if (parts.size() < 4) return -1;
    return static_cast<int32_t>(dynamic_cast<DxDraw::DxSprite*>(parts[3])->GetPosition()[1]);
  }
  // The face layer's colour at a point (0 where it is transparent).
  uint32_t FaceAt(int32_t x, int32_t y) const {
    const uint32_t pixel = DxDrawTest::Pixel32(*FaceLayer(), x, y);
    return (pixel >> 24) == 0xFF ? 0 : pixel & 0xFFFFFF;  // the alpha byte is stored inverted
  }

  // Records the thumb's top in every frame: entry i is seen in frame i + 1, after the screen has
  // taken the input of frames 1 to i.
  void RecordThumb(std::vector<int32_t>* tops) {
    EachFrame([this, tops] { tops->push_back(ThumbTop()); });
  }

  // A right click in that frame, which ends the screen.
  void LeaveAt(int frame) { Click(frame, FrameTest::kRightButton, frame + 1); }
};

TEST_F(BacklogTest, EmptyBacklogShowsNoThumbAndScrollsNothing) {
  std::vector<int32_t> tops;
  RecordThumb(&tops);
  std::vector<size_t> parts;
  EachFrame([&] { parts.push_back(Parts().size()); });
  Key(2, kUpArrow, true);
  Key(3, kUpArrow, false);
  Key(4, kDownArrow, true);
  Key(5, kDownArrow, false);
  LeaveAt(7);
  InstallBacklogScreen();
  g_StoryHooks.ShowBacklog();  // the story's way in
  ASSERT_FALSE(parts.empty());
  EXPECT_EQ(parts.front(), 3u);
  EXPECT_EQ(tops.back(), -1);
  ExpectNothingLeftBehind();
}

TEST_F(BacklogTest, OpensAtTheBottom) {
  FillBacklog(13, 13);  // 26 lines; every entry voiced
  std::vector<int32_t> tops;
  RecordThumb(&tops);
  std::vector<uint32_t> bottom_face;
  // The newest entry starts at line 24; with F = 1 its face stands at y = 23 x 24.
  EachFrame([&] { bottom_face.push_back(FaceAt(30, 23 * 24 + 10)); });
  LeaveAt(3);
  ShowBacklog();
  ASSERT_GE(tops.size(), 2u);
  EXPECT_EQ(tops.front(), 532);
  EXPECT_EQ(bottom_face.back(), kRowColours[0]);
}

TEST_F(BacklogTest, TwentySixLinesThumbAtBothEndsAndDragClamps) {
  FillBacklog(13);
  std::vector<int32_t> tops;
  RecordThumb(&tops);
  std::vector<std::u16string> first_line;
  // Up arrow: F = 0, the thumb at 36; a further up arrow stays there.
  Key(2, kUpArrow, true);
  Key(3, kUpArrow, false);
  Key(4, kUpArrow, true);
  Key(5, kUpArrow, false);
  // A drag from the thumb far below the bar: the thumb stops at 532, the page at the bottom.
  MoveCursor(6, {700, 40});
  Button(7, FrameTest::kLeftButton, true);
  MoveCursor(8, {700, 590});
  MoveCursor(9, {700, 550});
  Button(10, FrameTest::kLeftButton, false);
  // And above it: the thumb at 36.
  MoveCursor(11, {700, 540});
  Button(12, FrameTest::kLeftButton, true);
  MoveCursor(13, {700, 0});
  Button(14, FrameTest::kLeftButton, false);
  LeaveAt(16);
  ShowBacklog();
  ASSERT_GE(tops.size(), 15u);
  EXPECT_EQ(tops[0], 532);
  EXPECT_EQ(tops[2], 36) << "the up arrow";
  EXPECT_EQ(tops[5], 36) << "no line above the first";
  EXPECT_EQ(tops[8], 532) << "dragged below the bar";
  EXPECT_EQ(tops[13], 36) << "dragged above the bar";
}

TEST_F(BacklogTest, ScrollingStaysInsideTheLines) {
  FillBacklog(20);  // 40 lines: F from 0 to 15
  std::vector<int32_t> tops;
  RecordThumb(&tops);
  // The wheel moves one line a frame whatever its size; the down arrow at the bottom does nothing.
  Platform::Headless::ScriptEvents({Platform::Headless::ScriptedEvent::WheelAt(FrameTime(2), 360)});
  Platform::Headless::ScriptEvents({Platform::Headless::ScriptedEvent::WheelAt(FrameTime(3), 120)});
  Key(4, kDownArrow, true);
  Key(5, kDownArrow, false);
  Key(6, kDownArrow, true);
  Key(7, kDownArrow, false);
  Key(8, kDownArrow, true);
  Key(9, kDownArrow, false);
  // The scroll-up button, held: the first repeat scrolls one line.
  MoveCursor(10, {700, 20});
  Button(11, FrameTest::kLeftButton, true);
  Button(12, FrameTest::kLeftButton, false);
  // The scroll-down button.
  MoveCursor(13, {700, 570});
  Button(14, FrameTest::kLeftButton, true);
  Button(15, FrameTest::kLeftButton, false);
  LeaveAt(17);
  ShowBacklog();
  ASSERT_GE(tops.size(), 16u);
  EXPECT_EQ(tops[0], 532);
  EXPECT_EQ(tops[2], BacklogThumbTop(14, 40)) << "one line for a wheel of 360";
  EXPECT_EQ(tops[3], BacklogThumbTop(13, 40));
  EXPECT_EQ(tops[4], BacklogThumbTop(14, 40)) << "down arrow";
  EXPECT_EQ(tops[6], 532);
  EXPECT_EQ(tops[8], 532) << "no line below the last page";
  EXPECT_EQ(tops[11], BacklogThumbTop(14, 40)) << "scroll-up button";
  EXPECT_EQ(tops[14], 532) << "scroll-down button";
}

TEST_F(BacklogTest, VoicePlayedAgain) {
  struct Case {
    const char* what;
    uint8_t enable_voice;
    uint32_t skip_mode;
    bool shift_held;
    bool plays;
  };
  const Case cases[] = {
      {"voices on", 1, kSkipOff, false, true},
      {"voices switched off", 0, kSkipOff, false, false},
      {"skip mode", 1, kSkipFromMenu, false, false},
      {"a skip key held", 1, kSkipOff, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_Backlog.Clear();
    FillBacklog(1, 1);  // the face at (24, 0)-(72, 48)
    g_Options.bEnableVoice = c.enable_voice;
    g_nSkipMode = c.skip_mode;
    // Another voice plays when the screen opens; the click stops it in every case.
    g_Options.bEnableVoice = 1;
    PlayBgmOrVoice(kVoiceChannel, u"b001", true);
    g_Options.bEnableVoice = c.enable_voice;
    ASSERT_TRUE(VoicePlaying());

    bool playing = false;
    std::u16string name;
    MoveCursor(1, {30, 10});
    if (c.shift_held) Key(1, FrameTest::kLeftShift, true);
    Click(2, FrameTest::kLeftButton, 3);
    if (c.shift_held) Key(4, FrameTest::kLeftShift, false);
    int frame = 0;
    EachFrame([&] {
      if (++frame == 4) {
        playing = VoicePlaying();
        name = g_SoundChannelRecords[kVoiceChannel].name;
      }
    });
    LeaveAt(6);
    ShowBacklog();
    ClearWatches();
    EXPECT_EQ(playing, c.plays);
    if (c.plays) {
      EXPECT_EQ(name, u"A001");
    }
    EXPECT_FALSE(VoicePlaying()) << "leaving stops the voice";
  }
  g_Options.bEnableVoice = 1;
  g_nSkipMode = kSkipOff;
}

TEST_F(BacklogTest, ClickOnEmptySpaceStopsTheVoice) {
  FillBacklog(1, 1);
  std::vector<bool> playing;
  EachFrame([&] { playing.push_back(VoicePlaying()); });
  MoveCursor(1, {30, 10});
  Click(2, FrameTest::kLeftButton, 3);
  MoveCursor(5, kNowhere);
  Click(6, FrameTest::kLeftButton, 7);
  LeaveAt(9);
  ShowBacklog();
  ASSERT_GE(playing.size(), 7u);
  EXPECT_TRUE(playing[3]);
  EXPECT_FALSE(playing[6]);
}

TEST_F(BacklogTest, LowerCaseVoiceLetterGivesOneBoxAndNoIcon) {
  // The faces' letters are upper case: "a001" finds no row. 30 lines: the entry scrolls out and back.
  g_Backlog.Add(u"最初", u"a001");
  FillBacklog(14);
  std::vector<uint32_t> face;
  EachFrame([&] { face.push_back(FaceAt(30, 10)); });
  // Drag the thumb to the top, to the bottom and to the top again.
  for (int round = 0; round < 3; ++round) {
    const int at = 2 + 4 * round;
    const bool to_top = round != 1;
    MoveCursor(at, {700, to_top ? 540 : 40});
    Button(at + 1, FrameTest::kLeftButton, true);
    MoveCursor(at + 2, {700, to_top ? 0 : 599});
    Button(at + 3, FrameTest::kLeftButton, false);
  }
  LeaveAt(16);
  ShowBacklog();
  const std::vector<Platform::Headless::MessageBoxRecord> boxes = MessageBoxTranscript();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"TOVI");
  EXPECT_NE(boxes[0].text.find(u"Assert(BackLog);\nFile backlog.cpp, line "), std::u16string::npos);
  EXPECT_NE(boxes[0].text.find(u".  ボイス番号が規定外です"), std::u16string::npos);
  EXPECT_EQ(boxes[0].style & 0xF, Platform::MB_ABORTRETRYIGNORE);
  for (uint32_t colour : face) EXPECT_EQ(colour, 0u);
}

TEST_F(BacklogTest, FacesByLetter) {
  g_Backlog.Add(u"一", u"A001");
  g_Backlog.Add(u"二", u"B001");
  g_Backlog.Add(u"三", std::nullopt);
  std::vector<uint32_t> faces;
  EachFrame([&] { faces = {FaceAt(30, 10), FaceAt(30, 48 + 10), FaceAt(30, 96 + 10)}; });
  LeaveAt(3);
  ShowBacklog();
  EXPECT_EQ(faces, (std::vector<uint32_t>{kRowColours[0], kRowColours[1], 0}));
  EXPECT_TRUE(MessageBoxTranscript().empty());
}

// A face row past any picture the screen can use is refused before the screen allocates a record for
// every row up to it.
TEST_F(BacklogTest, AFaceRowPastThePictureIsRefusedBeforeTheScreenOpens) {
  EachFrame([] { g_bQuit = 1; });  // a screen that opened all the same is ended at once
  for (const char* number : {"682", "2000000000"}) {
    WriteScript("config.xml", std::string("<config><system><backlog><face chr=\"a\" number=\"") + number +
                                  "\"/></backlog></system></config>");
    FillBacklog(3, 3);
    try {
      ShowBacklog();
      ADD_FAILURE() << number << ": no error";
    } catch (const ErrorObject& error) {
      EXPECT_EQ(error.Message, u"config.xml: number of system/backlog/face is " +
                                   Platform::Utf8ToUtf16(number) + u", outside 0 to 681");
    }
    ExpectNothingLeftBehind();
  }
}

TEST_F(BacklogTest, FontChangeIsTakenAndSetAgainOnLeaving) {
  FillBacklog(2);
  g_dwConfigChanged = kConfigFont;
  std::vector<uint32_t> bits;
  EachFrame([&] { bits.push_back(g_dwConfigChanged & kConfigFont); });
  LeaveAt(3);
  ShowBacklog();
  ASSERT_FALSE(bits.empty());
  EXPECT_EQ(bits.back(), 0u) << "taken by the screen";
  EXPECT_EQ(g_dwConfigChanged & kConfigFont, kConfigFont);
}

TEST_F(BacklogTest, FontChangeDuringTheDrawingDrawsThePageAgain) {
  FillBacklog(3);
  // A character wait that runs the view's callback after a font change, as a reveal with a delay
  // would: the first redraw meets it once.
  static int characters;
  static bool thrown;
  characters = 0;
  thrown = false;
  TextScript::MessViewHooks hooks;
  hooks.character_wait = [](TextScript::DxMessView2* view) {
    ++characters;
    if (!thrown && characters == 2) {
      thrown = true;
      g_dwConfigChanged |= kConfigFont;
      view->GetCharCallback()(view->GetCharCallbackArgument());
    }
  };
  TextScript::SetMessViewHooks(hooks);
  LeaveAt(3);
  EXPECT_NO_THROW(ShowBacklog());
  EXPECT_TRUE(thrown);
  // Six lines of "行<n>" and the empty ones, each with its line break: 12 characters a page.
  EXPECT_EQ(characters, 2 + 12) << "the page drawn again after the change, once";
  EXPECT_EQ(g_dwConfigChanged & kConfigFont, kConfigFont) << "set again on leaving";
}

TEST_F(BacklogTest, RequestRemovesEverythingAndPassesOn) {
  FillBacklog(20, 20);
  PlayBgmOrVoice(kVoiceChannel, u"a001", true);
  int frame = 0;
  EachFrame([&] {
    if (++frame == 3) g_nRequest = kRequestTitle;
  });
  ExpectScriptRequest(kScriptExceptionTitle, [] { ShowBacklog(); });
  ClearWatches();
  ExpectNothingLeftBehind();
}

// The backlog's own face after the story has started again, with a message font of another family:
// the first opening after a load, a quick load or a step back draws in the backlog's face, and so
// does the second. A story of three pages; the restart is made at the second page's wait, and the
// first wait after it opens the backlog twice from the message window's button.
class BacklogFaceAfterRestartTest : public BacklogTest {
 protected:
  static constexpr const char16_t* kGothic = u"IPAゴシック";
  static constexpr const char16_t* kMincho = u"ＭＳ 明朝";

  enum class Restart { kLoadSlot, kLoadFromTitle, kQuickLoad, kStepBack };

  // What one opening of the backlog showed, seen in its third frame.
  struct Opening {
    std::u16string face;      // the face the text view's font asked for
    std::string family;       // the installed family that face resolves to
    std::string as_mincho;    // the first line against the same line drawn in each face: "" when the
    std::string as_gothic;    // same, else where they differ
  };

  void SetUp() override {
    BacklogTest::SetUp();
    if (HasFatalFailure()) return;
    std::fill(std::begin(g_Options.szFontName), std::end(g_Options.szFontName), u'\0');
    std::copy_n(kGothic, std::char_traits<char16_t>::length(kGothic), g_Options.szFontName);
    WriteScript("_start.txt", "一頁目の一行目。\n\n二頁目の一行目。\n\n三頁目の一行目。\n");
    g_StoryHooks.ShowTitle = [] {
      const int32_t answer = TitleAnswers().empty() ? 0 : TitleAnswers().front();
      if (!TitleAnswers().empty()) TitleAnswers().pop_front();
      return answer;
    };
    g_StoryHooks.AskYesNo = [](const char16_t*) { return true; };
    InstallBacklogScreen();
  }
  void TearDown() override {
    TitleAnswers().clear();
    BacklogTest::TearDown();
  }

  static std::deque<int32_t>& TitleAnswers() {
    static std::deque<int32_t> answers;
    return answers;
  }

  // The backlog's text view while the screen is up: the only message view straight under the screen.
  TextScript::DxMessView2* BacklogView() const {
    for (ssView* view = screen->GetFirstChild(); view; view = view->GetNextSibling()) {
      if (auto* text = dynamic_cast<TextScript::DxMessView2*>(view)) return text;
    }
    return nullptr;
  }

  // The backlog's top line drawn as the screen draws it, in `face`.
  static std::string CompareFirstLine(TextScript::DxMessView2& shown, const char16_t* face) {
    const BacklogLayout layout = LayOutBacklog(g_Backlog.Entries());
    const size_t first = layout.lines.size() > size_t{kBacklogPageLines} ? layout.lines.size() - kBacklogPageLines : 0;
    counted_ptr<TextScript::DxMessView2> drawn(
        new TextScript::DxMessView2(shown.GetWidth(), shown.GetHeight()));
    drawn->SetFont(24, 0, face);
    drawn->SetFlags(drawn->GetFlags() | DxTextContext::kAntiAlias | DxTextContext::kProportional);
    drawn->Clear(0);
    drawn->SetPen(0, 0);
    const std::u16string line = std::u16string(layout.lines.at(first)) + u"\n";
    drawn->SetText(0, 0xFFFFFF, 0, line.c_str(), nullptr, nullptr, 0);
    for (int32_t y = 0; y < kBacklogLineHeight; ++y) {
      for (int32_t x = 0; x < shown.GetWidth(); ++x) {
        const uint32_t a = DxDrawTest::Pixel32(shown, x, y);
        const uint32_t b = DxDrawTest::Pixel32(*drawn, x, y);
        if (a != b) return "differs at " + std::to_string(x) + "," + std::to_string(y);
      }
    }
    return "";
  }

  Opening Look(TextScript::DxMessView2& view) const {
    Opening opening;
    const win::LOGFONTW& logfont = view.GetFont()->GetLogFont();
    opening.face = logfont.lfFaceName;
    if (Platform::Font* font = Platform::CreateFontIndirect(logfont)) {
      opening.family = Platform::GetFontFamily(font);
      Platform::DeleteFont(font);
    }
    opening.as_mincho = CompareFirstLine(view, kMincho);
    opening.as_gothic = CompareFirstLine(view, kGothic);
    return opening;
  }

  // A press on one of the message window's buttons: the cursor there in the next frame, the click
  // in the one after.
  void PressWindowButton(int32_t index) {
    const win::RECT& rect = g_Scene.message_window->GetButtonRect(index);
    MoveCursor(2, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    Click(3, FrameTest::kLeftButton, 4);
  }
};

TEST_F(BacklogFaceAfterRestartTest, FirstOpeningAfterARestartUsesTheBacklogsFace) {
  namespace Button = TextScript::SystemPicture::MenuButton;
  struct Case {
    const char* what;
    Restart restart;
  };
  const Case cases[] = {
      {"a load of a save slot from the menu", Restart::kLoadSlot},
      {"a load of a save slot from the title", Restart::kLoadFromTitle},
      {"a quick load from the message window", Restart::kQuickLoad},
      {"a step back", Restart::kStepBack},
  };
  constexpr int32_t kSlot = 5;  // the entry the dialog saves and loads; its list index is 4
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearWatches();
    ClickThroughPages(false);
    std::filesystem::remove(SaveFile());
    TitleAnswers() = {1};  // a new game
    if (c.restart == Restart::kLoadFromTitle) TitleAnswers().push_back(kSlot + 1);

    // The steps of the current wait, each with the frames to wait before the next; a step that
    // opens the backlog is followed three frames after the screen has gone (or after 60 frames
    // when it never came, so that the story goes on to its end).
    struct Step {
      std::function<void()> action;
      int after = 3;
    };
    std::deque<Step> steps;
    const Step advance{[this] { Stroke(2, FrameTest::kEnter, 3); }};
    const Step open_backlog{[this] { PressWindowButton(Button::kBacklog); }, 60};
    bool restarting = false;
    bool checked = false;  // the wait after the restart has begun
    std::u16string message_face;
    std::vector<Opening> openings;
    const auto restart_steps = [&]() -> std::deque<Step> {
      switch (c.restart) {
        case Restart::kLoadSlot:
          return {{[&] {
            WriteSaveSlot(kSlot, u"");
            g_nLoadSlot = kSlot - 1;
            g_nRequest = kRequestLoadSlot;
            restarting = true;
          }}};
        case Restart::kLoadFromTitle:
          return {{[&] {
            WriteSaveSlot(kSlot, u"");
            g_nRequest = kRequestTitle;
            restarting = true;
          }}};
        case Restart::kQuickLoad:
          return {{[this] { PressWindowButton(Button::kSave); }, 8},
                  {[&, this] {
                     PressWindowButton(Button::kLoad);
                     restarting = true;
                   }}};
        case Restart::kStepBack:
          return {{[&] {
            g_nRequest = kRequestStepBack;
            restarting = true;
          }}};
      }
      return {};
    };

    int waits = 0;
    bool in_wait = false;
    int wait_frame = 0;
    int due = 0;
    int backlog_frames = 0;
    EachFrame([&] {
      if (PageCursor() == nullptr) {
        in_wait = false;
        return;
      }
      if (!in_wait) {
        in_wait = true;
        wait_frame = 0;
        due = 0;
        ++waits;
        if (restarting && !checked) {
          checked = true;
          message_face = g_Scene.message_window->GetTextLayer()->GetFont()->GetLogFont().lfFaceName;
          steps = {open_backlog, open_backlog, advance};
        } else if (waits == 2) {
          steps = restart_steps();
        } else {
          steps = {advance};
        }
      } else {
        ++wait_frame;
      }
      if (TextScript::DxMessView2* view = BacklogView()) {
        if (++backlog_frames == 3) {
          openings.push_back(Look(*view));
          Click(2, FrameTest::kRightButton, 3);
        }
        return;
      }
      if (backlog_frames > 0) {
        backlog_frames = 0;
        due = wait_frame + 3;  // back from the backlog
      }
      if (wait_frame == due && !steps.empty()) {
        const Step step = steps.front();
        steps.pop_front();
        step.action();
        due = wait_frame + step.after;
      }
    });

    int32_t result = RunGame(u"_start.txt", 0);
    for (int runs = 1; result != 0 && runs < 3; ++runs) result = RunGame(u"_start.txt", result);
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(checked) << "the story did not start again";
    EXPECT_EQ(message_face, kGothic) << "the message window draws in the message font";
    ASSERT_EQ(openings.size(), 2u);
    for (size_t i = 0; i < openings.size(); ++i) {
      SCOPED_TRACE(i == 0 ? "first opening" : "second opening");
      EXPECT_EQ(openings[i].face, kMincho);
      EXPECT_EQ(openings[i].family, "IPAMincho");
      EXPECT_EQ(openings[i].as_mincho, "");
      EXPECT_NE(openings[i].as_gothic, "");
    }
    ExpectNothingLeftBehind();
  }
}

}  // namespace
