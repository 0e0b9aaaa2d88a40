// The game picks a back end of its own.
#include "platform/headless/headless_platform.h"
