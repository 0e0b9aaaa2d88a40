// Display views: drawing views that remember the screen rectangle they covered in the last presented
// frame and the one they cover now, with change flags that say whether they must be repainted.
#pragma once

#include <cstdint>

#include "dxdraw/view/draw_view.h"

namespace DxDraw {

class DxScreenSurface;
struct DirtyRectList;

enum ChangeFlags : uint32_t {
  CHG_MOVED = 1,    // position set
  CHG_PIXELS = 8,   // only the source's modified part must be repainted
  CHG_ALL = 16,     // attached, shown, hidden or content changed
};

class DxDrawView : public DrawView {
 public:
  DxDrawView() = default;

  void SetPositionPt(const win::POINT* point) override;
  void SetPositionInt(int32_t x, int32_t y) override;
  void SetPosition(float x, float y) override;
  // An empty rectangle at the integer position.
  virtual void GetRect(win::RECT* rect);
  // The screen rectangle the view covers; a plain display view covers none.
  virtual void GetDrawRect(DxScreenSurface* target, win::RECT* rect);
  virtual void AddChangeFlags(uint32_t flags);

  intptr_t OnMessage(uint32_t message, intptr_t a, intptr_t b) override;
  void SetFlag(uint16_t mask, int32_t on) override;

  uint32_t GetChangeFlags() const { return change_flags_; }
  const win::RECT& GetOldRect() const { return old_rect_; }
  const win::RECT& GetNewRect() const { return new_rect_; }

 protected:
  // Adds the old rectangle, refreshes the new one and adds it, each when the view has changed. A
  // derived view chooses what of a rectangle to add.
  void CollectDirty(DxScreenSurface* target, DirtyRectList* list);
  virtual void AddChangedPart(DirtyRectList* list, const win::RECT& rect);
  void EndFrame();

  uint32_t change_flags_ = 0;
  win::RECT old_rect_{};
  win::RECT new_rect_{};
};

class DxDrawGroup : public DrawGroup {
 public:
  DxDrawGroup() = default;

  void SetPositionPt(const win::POINT* point) override;
  void SetPositionInt(int32_t x, int32_t y) override;
  void SetPosition(float x, float y) override;

  intptr_t OnMessage(uint32_t message, intptr_t a, intptr_t b) override;
  void SetFlag(uint16_t mask, int32_t on) override;
};

}  // namespace DxDraw
