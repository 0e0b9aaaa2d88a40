// A tree that the layer list does not name.
#pragma once
