// Rectangle kernels: fills and transparency changes of a whole rectangle.
//
// Each takes the top-left pixel, the width in pixels, the pitch in bytes from one row to the next and
// the height in rows. A width or height of 0 or less changes nothing.
#pragma once

#include <cstdint>

void Fill16(void* dest, int32_t width, int32_t pitch, uint16_t colour, int32_t height);
void SetTransparent16(void* dest, int32_t width, int32_t pitch, int32_t height);    // OR 0x8000
void ClearTransparent16(void* dest, int32_t width, int32_t pitch, int32_t height);  // AND 0x7FFF

void Fill32(void* dest, int32_t width, int32_t pitch, uint32_t colour, int32_t height);
// Alpha byte := alpha byte OR a; colours unchanged. a = 255 - opacity can only add transparency.
void OrAlpha32(void* dest, int32_t width, int32_t pitch, int32_t height, uint8_t a);

// Faster variants, chosen by the dispatchers when g_bUseMmx is set; same results as the plain ones.
void Fill16Mmx(void* dest, int32_t width, int32_t pitch, uint16_t colour, int32_t height);
void SetTransparent16Mmx(void* dest, int32_t width, int32_t pitch, int32_t height);
void ClearTransparent16Mmx(void* dest, int32_t width, int32_t pitch, int32_t height);
// Two pixels per store; the dispatcher passes the even part of the width and fills an odd last column
// with Fill32.
void Fill32Mmx(void* dest, int32_t width, int32_t pitch, uint32_t colour, int32_t height);
