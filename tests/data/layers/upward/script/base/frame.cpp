// An upward include: the base uses the start-up above it.
#include "script/app/startup.h"
