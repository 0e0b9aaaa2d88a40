#include "dxdraw/surface/screen_surface.h"

#include "dxdraw/surface/sprite.h"
