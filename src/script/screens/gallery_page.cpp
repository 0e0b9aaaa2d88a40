/*
 * Builds and runs one page of a thumbnail gallery. Build tears down the old page, then adds the
 * background, the exit, prev and next buttons, and one thumbnail per entry of the page, in
 * hit-item order. items_, normal_, lit_ and hits_ are filled in step, so one index names the same
 * item in each; unlocked_entries_ starts at kFirstEntry. Choose runs frames, lights the hovered
 * item through SetLook and turns pages by building again.
 */
#include "script/screens/gallery_page.h"

#include <algorithm>

#include "lib/wide_format.h"
#include "script/base/frame.h"
#include "script/base/input_map.h"

namespace {

// A record of the w x h rectangle at (x, y) of the source, cut to the source so that a layout that
// does not match its picture reads and draws nothing outside it.
DxDraw::SPRITEINFO SourcePart(const DxDraw::DxSurface& source, int32_t x, int32_t y, int32_t width, int32_t height) {
  // The rectangle is cut to the source: on a source 100 wide, x 90 and width 30 keep 90 to 100, a
  // part 10 wide.
  const win::RECT bounds = source.GetBoundsRect();
  const int32_t left = std::max(x, bounds.left);
  const int32_t top = std::max(y, bounds.top);
  const int32_t right = std::min(x + width, bounds.right);
  const int32_t bottom = std::min(y + height, bounds.bottom);
  // A rectangle wholly outside the source gives an empty part.
  if (right <= left || bottom <= top) return Screens::SourceRect(0, 0, 0, 0);
  DxDraw::SPRITEINFO part = Screens::SourceRect(left, top, right - left, bottom - top);
  // What is left of the rectangle stays where it would have stood.
  part.anchor_x = static_cast<int16_t>(x - left);
  part.anchor_y = static_cast<int16_t>(y - top);
  return part;
}

win::RECT ScreenRect(int32_t x, int32_t y, int32_t width, int32_t height) { return {x, y, x + width, y + height}; }

// Buttons and thumbnails may be shaped by their pictures' transparency.
constexpr uint32_t kItemBlit = BLTOP_COPY | BLT_TRANSPARENT;

}  // namespace

GalleryScreen::GalleryScreen(const GalleryLayout& layout, const Pictures& pictures, UnlockTest unlocked,
                             BuildHook on_build)
    : layout_(layout), pictures_(pictures), unlocked_(unlocked), on_build_(on_build) {}

// With no pages there is one page, and Entries gives that page the empty list.
int32_t GalleryScreen::PageCount() const { return std::max<int32_t>(1, static_cast<int32_t>(layout_.pages.size())); }

const std::vector<GalleryEntry>& GalleryScreen::Entries() const {
  static const std::vector<GalleryEntry> kNone;
  return page_ < static_cast<int32_t>(layout_.pages.size()) ? layout_.pages[static_cast<size_t>(page_)].entries : kNone;
}

// The sprites go before the pictures they show; the vectors are emptied so that the next Build
// numbers its items from 0 again.
void GalleryScreen::TearDown() {
  sprites_.Clear();
  items_.clear();
  normal_.clear();
  lit_.clear();
  unlocked_entries_.clear();
  hits_.clear();
  thumbnail_picture_.reset();
  page_picture_.reset();
}

void GalleryScreen::Build() {
  TearDown();
  // page_ counts from 0 and the picture names from 1: page 0 loads "title/cg_p1".
  const std::u16string page_name = FormatToString(pictures_.page_format, page_ + 1);
  page_picture_ = Screens::LoadScreenPicture(page_name.c_str());
  // The background first, so that the buttons and thumbnails lie over it.
  sprites_.Add(page_picture_.get(), nullptr, 0, 0, BLTOP_COPY);

  // This order makes the indices match kExit, kPrev and kNext.
  for (const GalleryButton* button : {&layout_.exit, &layout_.prev, &layout_.next}) {
    normal_.push_back(SourcePart(*page_picture_, button->nx, button->ny, button->w, button->h));
    lit_.push_back(SourcePart(*page_picture_, button->lx, button->ly, button->w, button->h));
    items_.push_back(sprites_.Add(page_picture_.get(), &normal_.back(), button->x, button->y, kItemBlit));
    hits_.push_back(ScreenRect(button->x, button->y, button->w, button->h));
  }
  // Hidden buttons keep their hit rectangles; Choose does not act on them.
  if (page_ == 0) items_[kPrev]->Hide();
  if (page_ == PageCount() - 1) items_[kNext]->Hide();

  thumbnail_picture_ = Screens::LoadScreenPicture(pictures_.thumbnails);
  const DxDraw::DxSurface& thumbnails = *thumbnail_picture_;
  // With 12 entries and a thumbStep of 100, the locked look is the row at y 1200.
  locked_ = SourcePart(thumbnails, 0, layout_.totalEntries * layout_.thumbStep, layout_.width, layout_.height);
  for (const GalleryEntry& entry : Entries()) {
    const int32_t row = entry.number * layout_.thumbStep;
    normal_.push_back(SourcePart(thumbnails, 0, row, layout_.width, layout_.height));
    // The lit look lies on the same row, thumbLitX to the right.
    lit_.push_back(SourcePart(thumbnails, layout_.thumbLitX, row, layout_.width, layout_.height));
    // The test is asked again at every build, so a CG seen since the last build unlocks its entry.
    const bool unlocked = unlocked_(entry.flag);
    unlocked_entries_.push_back(unlocked);
    items_.push_back(sprites_.Add(thumbnail_picture_.get(), unlocked ? &normal_.back() : &locked_, entry.pos.x,
                                  entry.pos.y, kItemBlit));
    hits_.push_back(ScreenRect(entry.pos.x, entry.pos.y, layout_.width, layout_.height));
  }
  tracker_.Reset();
  // The hook runs only after every sprite and hit rectangle of the page is in place.
  if (on_build_) on_build_();
}

void GalleryScreen::SetLook(int32_t item, bool lit) {
  // A negative item (no item) is ignored.
  if (item < 0 || item >= static_cast<int32_t>(items_.size())) return;
  const auto at = static_cast<size_t>(item);
  // A locked entry keeps the locked record given to it at build time.
  if (item >= kFirstEntry && !unlocked_entries_[at - kFirstEntry]) return;  // the locked look stays
  items_[at]->SetSpriteInfo(lit ? &lit_[at] : &normal_[at]);
}

void GalleryScreen::Hide() {
  sprites_.ForEach([](DxDraw::DxSprite* sprite) { sprite->Hide(); });
}

void GalleryScreen::Show() {
  // Showing every sprite brings the hidden turn buttons back as well, so they are hidden again.
  sprites_.ForEach([](DxDraw::DxSprite* sprite) { sprite->Show(); });
  // The first and last pages keep their turn buttons hidden.
  if (page_ == 0) items_[kPrev]->Hide();
  if (page_ == PageCount() - 1) items_[kNext]->Hide();
}

const GalleryEntry* GalleryScreen::Choose() {
  for (;;) {
    YieldFrame();
    const int32_t hovered = tracker_.Update(hits_.data(), static_cast<int32_t>(hits_.size()), g_Input.cursor_x,
                                            g_Input.cursor_y, nullptr);
    // Only on a change of hover: the item left is set back and the new one lit.
    if (tracker_.changed) {
      SetLook(tracker_.previous, false);
      SetLook(hovered, true);
    }
    // The right button leaves at once, whatever the cursor is over.
    if (g_Input.pressed & GB_MOUSE_R) return nullptr;
    if (!(g_Input.pressed & GB_MOUSE_L) || hovered < 0) continue;
    switch (hovered) {
      case kExit:
        return nullptr;
      case kPrev:
        // The hit rectangles of hidden buttons still take clicks, so the page bounds are checked
        // here; a click on prev on page 0 does nothing.
        if (page_ > 0) {
          --page_;
          // After Build the loop goes on over the new page's items.
          Build();
        }
        break;
      case kNext:
        if (page_ < PageCount() - 1) {
          ++page_;
          Build();
        }
        break;
      default: {
        // Hit item 3 is entry 0 of the page.
        const auto entry = static_cast<size_t>(hovered - kFirstEntry);  // the other items come first
        // A click on a locked entry does nothing.
        if (unlocked_entries_[entry]) return &Entries()[entry];
        break;
      }
    }
  }
}
