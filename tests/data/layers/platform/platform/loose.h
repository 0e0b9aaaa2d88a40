// A file outside the layer folders.
#pragma once
