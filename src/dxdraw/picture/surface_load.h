// Loading a picture into a new 32-bit surface, for callers that treat a missing picture as an error.
#pragma once

#include "dxdraw/surface/surface.h"

struct IArchive;

// A new 32-bit surface (one reference for the caller) holding the picture at `path` of the archive
// (null: a plain file). Throws an error object "LoadSurfaceArchive_Dx: file not found '<path>'."
// when the picture cannot be loaded.
DxDraw::DxSurface* LoadSurfaceArchive_Dx(IArchive* archive, const char16_t* path);
