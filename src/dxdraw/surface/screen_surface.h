// The screen surface: the display group at the top of every scene. It owns the back surface into
// which the tree is drawn, collects the screen rectangles that changed since the last presented
// frame, redraws only those, band by band, and copies them to the presentation target, skipping
// frames as set.
#pragma once

#include <cstdint>

#include "dxdraw/geometry/dirty_rect_list.h"
#include "dxdraw/surface/surface.h"
#include "dxdraw/view/display_view.h"
#include "dxdraw/view/draw_context.h"

namespace DxDraw {

class DxSprite;

// Set while no software cursor is made: the window then shows the system cursor.
extern int32_t g_ShowSystemCursor;

class DxScreenSurface : public DxDrawGroup {
 public:
  // With a cursor surface, a transparent cursor sprite is made over it (and kept out of the tree).
  DxScreenSurface(DxSurface* cursor_surface, const SPRITEINFO* cursor_info);

  // Creates the back surface set by a derived class and keeps one device-context loan on it for its
  // whole life. 0 on success, 1 when the back surface is missing or cannot be made.
  [[nodiscard]] virtual int32_t Create(int32_t width, int32_t height);
  // A new surface holding a copy of the whole back buffer, or null.
  virtual DxSurface* CopyBackSurface();

  // Redraws the dirty rectangles (the whole screen when `full` is set) into the back surface and,
  // when `copy` is set, copies each to the target. Calls made while presenting are ignored.
  void Present(Platform::PresentTarget* target, int32_t full, DrawContext* context, int32_t copy);

  intptr_t OnMessage(uint32_t message, intptr_t a, intptr_t b) override;

  // List mode of each presentation: 0 one union rectangle, other values separate rectangles.
  void SetListMode(int32_t mode) { list_mode_ = mode; }
  // Frames to skip after each presentation.
  void SetFrameSkip(int32_t reload) { skip_reload_ = reload; }
  // Frames to skip before the next presentation (the frame function's automatic skipping sets it
  // together with the reload right after a presentation).
  void SetFrameSkipCounter(int32_t counter) { skip_counter_ = counter; }
  int32_t GetFrameSkip() const { return skip_reload_; }
  int32_t GetFrameSkipCounter() const { return skip_counter_; }
  DxSurface* GetBackSurface() const { return back_surface_; }
  DxSprite* GetCursorSprite() const { return cursor_; }
  const DirtyRectList& GetDirtyList() const { return *list_; }
  const win::RECT& GetScreenRect() const { return screen_rect_; }

 protected:
  ~DxScreenSurface() override;

  DxSurface* cursor_surface_;
  DxSprite* cursor_ = nullptr;
  DirtyRectList* list_;
  int32_t list_mode_ = 0;
  int32_t skip_reload_ = 0;
  int32_t skip_counter_ = 0;
  DxSurface* back_surface_ = nullptr;
  win::RECT screen_rect_{};
  bool presenting_ = false;
};

class DxScreenSurface32 : public DxScreenSurface {
 public:
  DxScreenSurface32(DxSurface* cursor_surface, const SPRITEINFO* cursor_info)
      : DxScreenSurface(cursor_surface, cursor_info) {}

  // A 32-bit back surface of the given size.
  [[nodiscard]] int32_t Create(int32_t width, int32_t height) override;

  // Presents on every (reload + 1)-th frame, the first included; the window of the context receives
  // the rectangles. Returns the frames still to skip. A call made while presenting (from a view's
  // drawing) does nothing, so that it cannot end the frame under the presentation.
  int32_t DrawFrame(DrawContext* context);
  void Draw(DrawContext* context) override { DrawFrame(context); }

 protected:
  ~DxScreenSurface32() override = default;
};

}  // namespace DxDraw
