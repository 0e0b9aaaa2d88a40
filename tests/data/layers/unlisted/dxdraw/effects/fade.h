// A folder that the layer list does not name; its include of a listed folder is no excuse.
#pragma once

#include "dxdraw/view/view.h"
