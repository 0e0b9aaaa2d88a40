/*
 * Shows the manual as full-screen pages with previous, next and close buttons drawn from one parts
 * picture. The ManualScreen constructor adds an empty page sprite and then the three buttons in
 * their normal look. Run loads page 0 and then, once per frame, lights the button under the cursor
 * and acts on a left click on a button or on any right press. ShowManual guards against a second
 * opening with a program-wide flag, which a local object's destructor clears on every way out of
 * Run, exceptions included.
 */
#include "script/screens/manual.h"

#include <array>
#include <string>

#include "lib/misc_util.h"
#include "lib/wide_format.h"
#include "script/base/frame.h"
#include "script/base/input_map.h"
#include "script/base/shell_hooks.h"
#include "script/present/screen_parts.h"

namespace {

// Each value indexes both kButtons and buttons_; kNoButton matches the negative result of
// FindRectAtPoint.
enum ManualButton : int32_t { kPrevious = 0, kNext = 1, kClose = 2, kButtonCount = 3, kNoButton = -1 };

// A button: its place on the screen and its two looks in the parts picture, each 50 x 50. Only the
// 48 x 48 square from its top-left corner takes clicks.
struct ButtonLayout {
  win::POINT position;
  win::POINT normal;
  win::POINT lit;
};
constexpr std::array<ButtonLayout, kButtonCount> kButtons{{
    {{561, 533}, {0, 56}, {56, 56}},    // previous page
    {{635, 533}, {0, 0}, {56, 0}},      // next page
    {{709, 533}, {0, 112}, {56, 112}},  // close
}};
constexpr int32_t kLookSize = 50;
constexpr int32_t kHitSize = 48;

DxDraw::SPRITEINFO Look(win::POINT source) { return Screens::SourceRect(source.x, source.y, kLookSize, kLookSize); }

// Gives the button's clickable square; for close at (709, 533) it is {709, 533, 757, 581}.
win::RECT HitRect(ManualButton button) {
  const win::POINT at = kButtons[static_cast<size_t>(button)].position;
  return {at.x, at.y, at.x + kHitSize, at.y + kHitSize};
}

// The first button whose square holds the cursor.
ManualButton ButtonUnderCursor() {
  win::RECT hits[kButtonCount];
  for (int32_t i = 0; i < kButtonCount; ++i) hits[i] = HitRect(static_cast<ManualButton>(i));
  // The squares do not overlap (561 + 48 = 609 < 635), so at most one can hold the cursor.
  const int found = FindRectAtPoint(hits, kButtonCount, g_Input.cursor_x, g_Input.cursor_y);
  return found < 0 ? kNoButton : static_cast<ManualButton>(found);
}

// The screen's pictures and sprites; the sprites go first, buttons before the page, on every way
// out.
class ManualScreen {
 public:
  ManualScreen();

  void Run();

 private:
  void ShowPage(int32_t page);
  void SetLook(ManualButton button, bool lit);

  Screens::SurfaceRef parts_;
  Screens::SurfaceRef page_picture_;
  Screens::ScreenSprites sprites_;
  DxDraw::DxSprite* page_ = nullptr;
  std::array<DxDraw::DxSprite*, kButtonCount> buttons_{};
  ManualButton hovered_ = kNoButton;
};

ManualScreen::ManualScreen() : parts_(Screens::LoadScreenPicture(u"title/rm_parts")) {
  // It starts with no picture; ShowPage gives it one before anything is drawn.
  page_ = sprites_.Add(nullptr, nullptr, 0, 0, 0);
  for (size_t i = 0; i < kButtons.size(); ++i) {
    const DxDraw::SPRITEINFO normal = Look(kButtons[i].normal);
    buttons_[i] = sprites_.Add(parts_.get(), &normal, kButtons[i].position.x, kButtons[i].position.y, BLT_TRANSPARENT);
  }
}

void ManualScreen::ShowPage(int32_t page) {
  // The sprite lets go of the old picture before the reference to it is dropped.
  page_->SetSource(nullptr);
  page_picture_.reset();
  // Pages count from 0 and names from 1: page 0 loads "title/rm_base1", page 3 loads
  // "title/rm_base4".
  const std::u16string name = FormatToString(u"title/rm_base%d", page + 1);
  page_picture_ = Screens::LoadScreenPicture(name.c_str());
  page_->SetSource(page_picture_.get());
  page_->SetSpriteInfo(nullptr);
  page_->AddChangeFlags(DxDraw::CHG_ALL);
  // Every button goes back to normal and hovered_ is cleared, so if the cursor rests on a button,
  // the next frame sees a change and lights it again.
  for (int32_t i = 0; i < kButtonCount; ++i) SetLook(static_cast<ManualButton>(i), false);
  hovered_ = kNoButton;
}

void ManualScreen::SetLook(ManualButton button, bool lit) {
  const auto at = static_cast<size_t>(button);
  const DxDraw::SPRITEINFO look = Look(lit ? kButtons[at].lit : kButtons[at].normal);
  buttons_[at]->SetSpriteInfo(&look);
  buttons_[at]->AddChangeFlags(DxDraw::CHG_ALL);
}

void ManualScreen::Run() {
  int32_t page = 0;
  ShowPage(page);
  for (;;) {
    YieldFrame();
    const ManualButton hovered = ButtonUnderCursor();
    // Looks change only when the button under the cursor changes, not every frame.
    if (hovered != hovered_) {
      if (hovered_ != kNoButton) SetLook(hovered_, false);
      if (hovered != kNoButton) SetLook(hovered, true);
      hovered_ = hovered;
    }
    // This is checked before the left button, so a right press closes the manual even when both
    // are pressed in the same frame.
    if (g_Input.pressed & GB_MOUSE_R) return;
    if (!(g_Input.pressed & GB_MOUSE_L)) continue;
    switch (hovered) {
      case kPrevious:
        // Adding kManualPageCount - 1 keeps the value from going negative: page 0 gives (0 + 3) %
        // 4 = 3.
        page = (page + kManualPageCount - 1) % kManualPageCount;
        ShowPage(page);
        break;
      case kNext:
        // From the last page, (3 + 1) % 4 = 0 wraps back to the first.
        page = (page + 1) % kManualPageCount;
        ShowPage(page);
        break;
      case kClose:
        return;
      default:
        break;
    }
  }
}

// Set while the manual is up: the window menu can ask for it from inside its frames.
bool g_bManualOpen = false;

}  // namespace

bool ManualOpen() { return g_bManualOpen; }

void SetManualOpen(bool open) { g_bManualOpen = open; }

int32_t ShowManual() {
  // A call while the manual is already up returns at once and opens nothing.
  if (ManualOpen()) return -1;
  SetManualOpen(true);
  // Its destructor clears the flag whether Run returns or an exception leaves it.
  struct Closed {
    ~Closed() { SetManualOpen(false); }
  } closed;
  ManualScreen screen;
  screen.Run();
  return -1;
}

void InstallManual() {
  // The -1 that ShowManual returns is discarded.
  g_ShellHooks.ShowManual = [] { ShowManual(); };
}
