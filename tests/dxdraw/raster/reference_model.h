// A reference model of the kernels written straight from their arithmetic: divisions, no lookup tables.
// Each function gives the word a destination pixel holds after one pixel of a blit.
#pragma once

#include <cstdint>

#include "dxdraw/raster/blt.h"

namespace raster_ref {

// The 16-bit channel functions (x source, y destination channel, both 0-31).
int Blend16(int k, int x, int y);
int Add16(int k, int x, int y);
int Sub16(int k, int x, int y);

// One pixel of a 16-bit blit: the destination's new word (unchanged when the pixel is skipped).
uint16_t Blit16(const BLTPARAM& param, uint16_t s, uint16_t d, uint16_t rule);

// P(x, k) = floor(x * k / 255), Q(x, k) = floor(x * k / 256).
int P(int x, int k);
int Q(int x, int k);

// One pixel of a 32-bit blit: the destination's new value.
uint32_t Blit32(const BLTPARAM& param, uint32_t s, uint32_t d, uint32_t rule);

// One pixel of a 32-bit blit by the faster (two-pixel) kernels, whose blends take a weight w(a) (0 for 0,
// a + 1 otherwise) and one division by 256.
uint32_t BlitMmx32(const BLTPARAM& param, uint32_t s, uint32_t d, uint32_t rule);

}  // namespace raster_ref
