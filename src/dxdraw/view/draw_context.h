// The record passed to every Draw: built by the frame function for each frame and copied by the
// screen surface, which points it at its back surface and at each dirty rectangle in turn.
#pragma once

#include "platform/display/presenter.h"
#include "platform/system/win_types.h"

namespace DxDraw {
class DxSurface;
}

struct DrawContext {
  void* display_back_surface = nullptr;  // the display's own back buffer
  void* reserved1 = nullptr;
  void* display = nullptr;                     // the display object
  DxDraw::DxSurface* target = nullptr;         // the surface that Draw operations blit into
  Platform::PresentTarget* window = nullptr;   // where presented rectangles go (the window's context)
  void* reserved5 = nullptr;
  void* reserved6 = nullptr;
  win::RECT clip{};  // the clip rectangle of the current pass
};
