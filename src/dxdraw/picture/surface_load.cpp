/*
 * Loads an archive picture into a new 32-bit surface, raising an error when the path is null or
 * loading fails.
 */
#include "dxdraw/picture/surface_load.h"

#include "lib/counted_ptr.h"
#include "lib/error.h"

DxDraw::DxSurface* LoadSurfaceArchive_Dx(IArchive* archive, const char16_t* path) {
  counted_ptr<DxDraw::DxSurface> surface(DxDraw::NewSurface(32));  // not left behind when the error is thrown
  if (!path || !surface->Load(archive, path)) {
    // A null path is printed as an empty string.
    RaiseError(u"dxdraw/dxdraw", 723, 0, u"LoadSurfaceArchive_Dx: file not found '%s'.\n", path ? path : u"");
  }
  return surface.release();
}
