// Two modules that include each other through their sources.
#include "sound/channels.h"

#include "sound/engine.h"
