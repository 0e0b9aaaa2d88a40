// Numbers in settings text, read as the C runtime reads them.
#pragma once

#include <cstdint>
#include <string_view>

// The wide-to-integer conversion: leading white space, an optional sign, then decimal digits up to
// the first other character; no digits give 0; values beyond 32 bits give INT32_MAX or INT32_MIN.
int32_t WideToInt(std::u16string_view text);

// A formatted scan with the format "%d" repeated `count` times, separated by ','. Each value may
// have leading white space and a sign and needs one digit at least; a ',' must follow a value at
// once. Values are stored as they are read, so a scan that stops early leaves the later targets as
// they were. Returns the number of values stored.
int ScanIntegers(std::u16string_view text, int32_t* values, int count);
