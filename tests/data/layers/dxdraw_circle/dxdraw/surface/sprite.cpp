// Two modules of one folder that include each other through their sources.
#include "dxdraw/surface/sprite.h"

#include "dxdraw/surface/screen_surface.h"
