// An upward include between trees: the engine base uses the view tree above it.
#include "lib/list.h"

#include "dxdraw/view/view.h"
