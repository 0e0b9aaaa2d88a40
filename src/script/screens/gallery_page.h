// The pages of thumbnails that the CG album and the scene replay share: laid out by their section of
// "config.xml", one page at a time, with an exit, a prev and a next button cut from the page picture
// and one thumbnail per entry cut from the thumbnail picture. An entry shows its own look only once
// it is unlocked; a locked one shows the locked look (the row after the last entry) and never lights.
// A page turn tears the page down and builds it afresh, pictures loaded again. Everything built is
// removed on every way out. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "dxdraw/view/hover_tracker.h"
#include "script/base/game_config.h"
#include "script/present/screen_parts.h"

class GalleryScreen {
 public:
  struct Pictures {
    const char16_t* page_format;  // the page picture, numbered from 1 ("title/cg_p%d")
    const char16_t* thumbnails;   // the thumbnail picture ("title/cg_thumb1")
  };
  // Whether the entry recorded under `flag` has been seen.
  using UnlockTest = bool (*)(const CStringW& flag);
  // Called at every page build, after the page stands.
  using BuildHook = void (*)();

  GalleryScreen(const GalleryLayout& layout, const Pictures& pictures, UnlockTest unlocked,
                BuildHook on_build = nullptr);
  ~GalleryScreen() { TearDown(); }
  GalleryScreen(const GalleryScreen&) = delete;
  GalleryScreen& operator=(const GalleryScreen&) = delete;

  // Builds the current page (page 0 at first) afresh.
  void Build();
  // Removes the page's sprites and releases its pictures.
  void TearDown();
  // Hides or shows the background, the buttons and the thumbnails.
  void Hide();
  void Show();

  // Runs frames, lighting what the cursor is over and turning pages, until the player leaves (the
  // right button, or the left one on exit: null) or chooses an unlocked entry of the page.
  const GalleryEntry* Choose();

  int32_t Page() const { return page_; }
  // A section without pages is one empty page.
  int32_t PageCount() const;

 private:
  // Hit items: the three buttons first, then the page's entries.
  enum Item : int32_t { kExit = 0, kPrev = 1, kNext = 2, kFirstEntry = 3 };

  const std::vector<GalleryEntry>& Entries() const;
  void SetLook(int32_t item, bool lit);

  const GalleryLayout& layout_;
  Pictures pictures_;
  UnlockTest unlocked_;
  BuildHook on_build_;
  int32_t page_ = 0;

  // Declared before the sprites, which show them without holding a reference.
  Screens::SurfaceRef page_picture_;
  Screens::SurfaceRef thumbnail_picture_;
  Screens::ScreenSprites sprites_;

  std::vector<DxDraw::DxSprite*> items_;  // by hit item
  std::vector<DxDraw::SPRITEINFO> normal_;
  std::vector<DxDraw::SPRITEINFO> lit_;
  DxDraw::SPRITEINFO locked_{};
  std::vector<bool> unlocked_entries_;
  std::vector<win::RECT> hits_;
  HoverTracker tracker_;
};
