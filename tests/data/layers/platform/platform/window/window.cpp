// An upward include: the window model uses the desktop back end above it.
#include "platform/window/window.h"
#include "platform/qt/desktop.h"
