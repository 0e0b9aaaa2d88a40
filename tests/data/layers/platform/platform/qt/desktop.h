#pragma once

#include "platform/system/win_types.h"
