// The LZSS encoder of the archive writer. It models the decoder exactly (ring of 4096 bytes,
// zeroed, writing from 0xFEE) and refers only to ring cells that earlier output has written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

std::vector<uint8_t> LzssEncode(const uint8_t* data, size_t size);
