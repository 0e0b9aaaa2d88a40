/*
 * Tests DxMessView2, the text layer. Each test builds a view through MakeView, sets a font, draws
 * through SetText or DrawText with glyph command arrays, and checks pixels, context state or the
 * character-wait hook. The fixture installs RecordWait as the character wait, so each drawn
 * character appends the pen's x to g_waits; SetUp empties it first. Views are released through
 * Destroy by ViewPtr, never by delete.
 */
#include "script/text/message_view.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dxdraw/raster/blt.h"
#include "dxdraw/surface/surface_fixtures.h"
#include "support/test_main.h"

namespace {

using DxDrawTest::Pixel32;
using TextScript::DxMessView2;
using TextScript::GlyphCommand;
using TextScript::MessViewHooks;

constexpr uint32_t kTransparent = 0xFF000000;  // colour 0 at opacity 0

// A layer that is destroyed as views are.
struct ViewDeleter {
  // unique_ptr calls this when a ViewPtr leaves scope, so each test's view is released even when
  // an expectation fails or an exception escapes.
  void operator()(DxMessView2* view) const { view->Destroy(); }
};
using ViewPtr = std::unique_ptr<DxMessView2, ViewDeleter>;

ViewPtr MakeView(int32_t width, int32_t height) { return ViewPtr(new DxMessView2(width, height)); }

// Records each character wait: the pen's x after the character was drawn.
std::vector<int32_t> g_waits;
// The view calls this once per drawn character. Tests compare g_waits with expected pen positions,
// so its length counts the characters and its entries show how far each one advanced.
void RecordWait(DxMessView2* view) {
  win::POINT pen;
  view->GetPen(&pen);
  g_waits.push_back(pen.x);
}

// Installs the recording character wait for one test.
class MessageViewTest : public ::testing::Test {
 protected:
  // The hooks are process-wide, so each test starts with an empty record and the recording wait. A
  // test that needs another hook installs it after this runs.
  void SetUp() override {
    g_waits.clear();
    MessViewHooks hooks;
    hooks.character_wait = RecordWait;
    TextScript::SetMessViewHooks(hooks);
  }
  void TearDown() override { TestSupport::ResetProgramState(); }
};

// Stops at the first pixel that differs; an image with zero rows or zero width yields true.
bool AllPixels(const DxDraw::DxImage& image, uint32_t value) {
  for (int32_t y = 0; y < image.GetRows(); ++y) {
    for (int32_t x = 0; x < image.GetWidth(); ++x) {
      if (Pixel32(image, x, y) != value) return false;
    }
  }
  return true;
}

// The text context's rectangle ends at the layer's size, so text can use the whole layer until
// another rectangle is set.
TEST_F(MessageViewTest, ANewLayerIsTransparentWithBoldAndShadow) {
  ViewPtr view = MakeView(120, 40);
  EXPECT_EQ(view->GetWidth(), 120);
  EXPECT_EQ(view->GetHeight(), 40);
  EXPECT_EQ(view->GetFlags(), DxTextContext::kBold | DxTextContext::kShadow);
  EXPECT_EQ(view->BltParam().dwFlags, BLT_TRANSPARENT);
  EXPECT_EQ(view->TextContext().rect.right, 120);
  EXPECT_EQ(view->TextContext().rect.bottom, 40);
  EXPECT_EQ(view->GetFont(), nullptr);
  EXPECT_EQ(view->GetHoldWait(), 0u);
  EXPECT_TRUE(AllPixels(*view, kTransparent));
}

// DrawText takes its colour as 0xRRGGBB while the stored text colour is a COLORREF (0x00BBGGRR):
// red 0xFF0000 is stored as 0x0000FF. SetTextColor stores its argument unchanged. With
// SetFlags(0), any pixel the glyph leaves must be exactly opaque red.
TEST_F(MessageViewTest, DrawTextTakesRgbWhileSetTextColorTakesColorref) {
  ViewPtr view = MakeView(64, 32);
  view->SetFont(16, 4, nullptr);
  view->SetFlags(0);
  TextScript::GlyphCommandArray commands = TextScript::MakeGlyphCommandArray();
  TextScript::TextToGlyphCommands(commands.get(), TextScript::kGlyphCommandCount, u"■", nullptr);
  view->DrawText(0, 0xFF0000, 0, commands.get(), nullptr, 0);
  EXPECT_EQ(view->GetTextColor(), 0x0000FFu);  // COLORREF of red
  int32_t red = 0;
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      const uint32_t pixel = Pixel32(*view, x, y);
      if (pixel != kTransparent) {
        EXPECT_EQ(pixel, 0x00FF0000u) << x << "," << y;  // red, opaque
        ++red;
      }
    }
  }
  EXPECT_GT(red, 0);
  view->SetTextColor(0x123456);
  EXPECT_EQ(view->GetTextColor(), 0x123456u);
}

// Whether the layer, blitted as the scene blits it, leaves the colours of a patterned background
// unchanged.
bool ShowsNothing(DxMessView2& view) {
  // Two identical patterns: one takes the blit and the other keeps the original colours for
  // comparison.
  DxDrawTest::SurfacePtr scene = DxDrawTest::MakePattern32(view.GetWidth(), view.GetHeight());
  DxDrawTest::SurfacePtr before = DxDrawTest::MakePattern32(view.GetWidth(), view.GetHeight());
  scene->Blt(0, 0, &view, nullptr, nullptr, &view.BltParam());
  for (int32_t y = 0; y < view.GetHeight(); ++y) {
    for (int32_t x = 0; x < view.GetWidth(); ++x) {
      // XOR masked to the low 24 bits compares colour only and ignores the top byte, which the
      // blit may change.
      if (((Pixel32(*scene, x, y) ^ Pixel32(*before, x, y)) & 0xFFFFFF) != 0) return false;
    }
  }
  return true;
}

// White text must show over the pattern. Clear then has to leave the pattern unchanged even though
// it is given a non-zero colour, 0x123456.
TEST_F(MessageViewTest, ClearMakesTheLayerTransparentWhateverTheColour) {
  ViewPtr view = MakeView(32, 16);
  view->SetFont(16, 0, nullptr);
  view->SetText(0, 0xFFFFFF, 0, u"字", nullptr, nullptr, 0);
  EXPECT_FALSE(ShowsNothing(*view));
  view->Clear(0x123456);
  EXPECT_TRUE(ShowsNothing(*view));
}

// The first SetFont has a null face and gets a default face name. For the second, the cell is 24
// wide and 24 + 2 = 26 high, so the second SetFont argument adds to the cell's height.
TEST_F(MessageViewTest, SetFontReplacesTheFontAndSetsTheCell) {
  ViewPtr view = MakeView(32, 16);
  view->SetFont(20, 6, nullptr);
  EXPECT_EQ(std::u16string(view->GetFont()->GetLogFont().lfFaceName), u"ＭＳ ゴシック");
  view->SetFont(24, 2, u"IPAGothic");
  EXPECT_EQ(view->TextContext().pFont, view->GetFont());
  EXPECT_EQ(std::u16string(view->GetFont()->GetLogFont().lfFaceName), u"IPAGothic");
  win::SIZE cell;
  view->GetCellSize(&cell);
  EXPECT_EQ(cell.cx, 24);
  EXPECT_EQ(cell.cy, 26);
}

// One text and the pen x recorded after each character wait; the vector's length is the number of
// waits expected.
struct TextCase {
  const char* label;
  std::u16string text;
  std::vector<int32_t> pens_after_waits;  // fixed widths of a 16-pixel font: 8 below 256, else 16
};

// Worked: "Aあ" waits at 8 ('A' is below 256, 8 wide), then at 24 (あ adds 16). A surrogate pair
// waits once at 16. A high surrogate at the end or before a plain unit produces no wait of its
// own. A lone low surrogate is drawn as a 16-wide character.
TEST_F(MessageViewTest, CharactersAndSurrogatesEachWaitOnce) {
  const std::vector<TextCase> cases = {
      {"two characters", u"Aあ", {8, 24}},
      {"a surrogate pair is one character", u"\U00020B9F", {16}},
      {"a high surrogate at the end draws nothing", u"a\xD840", {8}},
      {"a high surrogate before a plain unit is dropped", u"\xD840" u"A", {8}},
      {"a lone low surrogate is drawn as itself", u"\xDC00", {16}},
  };
  for (const TextCase& c : cases) {
    g_waits.clear();
    // A fresh view for each case, so the pen starts at 0 and the recorded positions do not carry
    // over.
    ViewPtr view = MakeView(200, 40);
    view->SetFont(16, 0, nullptr);
    view->SetText(0, 0xFFFFFF, 0, c.text.c_str(), nullptr, nullptr, 0);
    EXPECT_EQ(g_waits, c.pens_after_waits) << c.label;
  }
}

// Bold 0 and shadow 0 clear those flags and outline 1 sets its flag. Colour, delay and the delay
// switch land in the view. The string entry and the unknown kind change nothing, and no character
// command means no wait.
TEST_F(MessageViewTest, StateCommandsChangeTheContext) {
  ViewPtr view = MakeView(64, 32);
  view->SetFont(16, 0, nullptr);
  GlyphCommand commands[9];
  commands[0].Reset(GlyphCommand::kBold, 0);
  commands[1].Reset(GlyphCommand::kOutline, 1);
  commands[2].Reset(GlyphCommand::kShadow, 0);
  commands[3].Reset(GlyphCommand::kColour, 0x00336699);
  commands[4].Reset(GlyphCommand::kDelay, 0xFFFFFFFF);
  commands[5].Reset(GlyphCommand::kDelayEnabled, 0);
  commands[6].SetString(u"not interpreted");
  commands[7].Reset(0xFFFFFFFF, 0xFFFFFFFF);  // unknown kinds are ignored
  view->DrawText(0, 0xFFFFFF, 30, commands, nullptr, 0);
  EXPECT_EQ(view->GetFlags(), DxTextContext::kOutline);
  EXPECT_EQ(view->GetTextColor(), 0x00336699u);
  EXPECT_EQ(view->GetCharDelay(), 0xFFFFFFFFu);
  EXPECT_EQ(view->IsDelayEnabled(), 0);
  EXPECT_TRUE(g_waits.empty());
}

// The argument carries the address of an int counter cast to uintptr_t; each call adds one to it.
void CountCallback(uintptr_t argument) { ++*reinterpret_cast<int*>(argument); }

// SetText with delay 40 enables the delay and stores the callback and its argument. It sets the
// user word, which was 7, to 0. The counter reaches 1 only through the direct call, so with the
// recording hook installed SetText did not run the callback. The begin count is back to 0 once
// drawing ends.
TEST_F(MessageViewTest, DrawTextStoresTheRevealState) {
  ViewPtr view = MakeView(64, 32);
  view->SetFont(16, 0, nullptr);
  view->TextContext().user = 7;
  int calls = 0;
  view->SetText(0, 0xFFFFFF, 40, u"ab", nullptr, CountCallback, reinterpret_cast<uintptr_t>(&calls));
  EXPECT_EQ(view->GetUserWord(), 0u);
  EXPECT_EQ(view->GetCharDelay(), 40u);
  EXPECT_EQ(view->IsDelayEnabled(), 1);
  ASSERT_EQ(view->GetCharCallback(), &CountCallback);
  view->GetCharCallback()(view->GetCharCallbackArgument());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(view->TextContext().m_BeginCount, 0u);
}

void ThrowingWait(DxMessView2*) { throw std::runtime_error("font changed"); }

// The throw leaves SetText in the middle of the text. The begin counts of both the context and the
// font must be back to 0, and a later SetFont has to work, so the font is released on the
// exceptional path too.
TEST_F(MessageViewTest, AnExceptionFromTheCharacterWaitEndsTheContext) {
  MessViewHooks hooks;
  hooks.character_wait = ThrowingWait;
  TextScript::SetMessViewHooks(hooks);
  ViewPtr view = MakeView(64, 32);
  view->SetFont(16, 0, nullptr);
  EXPECT_THROW(view->SetText(0, 0xFFFFFF, 10, u"abc", nullptr, nullptr, 0), std::runtime_error);
  EXPECT_EQ(view->TextContext().m_BeginCount, 0u);
  EXPECT_EQ(view->GetFont()->GetBeginCount(), 0u);
  // The font can be replaced afterwards: it is no longer selected.
  view->SetFont(20, 0, nullptr);
  EXPECT_EQ(view->GetFont()->GetLogFont().lfHeight, 20);
}

// All kGlyphCommandCount entries hold 'a', so there is no end entry. One wait per entry shows the
// loop stops at the array size. DrawGlyphs is then called with a null array and only has to
// return.
TEST_F(MessageViewTest, CommandsWithoutAnEndStopAtTheArraySize) {
  // Runs under the sanitizers: a full array without its end entry is not read past.
  ViewPtr view = MakeView(16, 16);
  view->SetFont(16, 0, nullptr);
  TextScript::GlyphCommandArray commands = TextScript::MakeGlyphCommandArray();
  for (size_t i = 0; i < TextScript::kGlyphCommandCount; ++i) commands[i].Reset(GlyphCommand::kChar, u'a');
  view->DrawText(0, 0xFFFFFF, 0, commands.get(), nullptr, 0);
  EXPECT_EQ(g_waits.size(), TextScript::kGlyphCommandCount);
  view->DrawGlyphs(0, nullptr);
}

// Before any effect hook is set, RunEffect returns 0. Once hooks are set, both calls forward to
// them with their arguments. Effect 2 on channel 3 gives 2 * 100 + 3 = 203, and effect 9 sets the
// hold wait to 9 through the start hook.
TEST_F(MessageViewTest, HideShowAndTheEffectHooks) {
  ViewPtr view = MakeView(16, 16);
  view->Hide();
  EXPECT_FALSE(view->IsVisible());
  view->Show();
  EXPECT_TRUE(view->IsVisible());
  EXPECT_EQ(view->RunEffect(0, -1), 0u);  // no wait icon yet
  MessViewHooks hooks;
  hooks.run_effect = [](DxMessView2*, int32_t effect, int32_t channel) { return uint32_t(effect * 100 + channel); };
  hooks.start_effect = [](DxMessView2* v, int32_t effect, int32_t) {
    v->SetHoldWait(uint32_t(effect));
    return static_cast<ACT*>(nullptr);
  };
  TextScript::SetMessViewHooks(hooks);
  EXPECT_EQ(view->RunEffect(2, 3), 203u);
  EXPECT_EQ(view->StartEffect(9, -1), nullptr);
  EXPECT_EQ(view->GetHoldWait(), 9u);
}

}  // namespace
