#include "dxdraw/picture/surface_load.h"

#include "lib/error.h"

DxDraw::DxSurface* LoadSurfaceArchive_Dx(IArchive* archive, const char16_t* path) {
  DxDraw::DxSurface* surface = DxDraw::NewSurface(32);
  if (!path || !surface->Load(archive, path)) {
    surface->Release();  // not left behind when the error is thrown
    RaiseError(u"dxdraw/dxdraw", 723, 0, u"LoadSurfaceArchive_Dx: file not found '%s'.\n", path ? path : u"");
  }
  return surface;
}
