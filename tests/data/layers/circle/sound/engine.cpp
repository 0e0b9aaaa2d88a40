#include "sound/engine.h"

#include "sound/channels.h"
