// The run's pictures: the screen's pixels as a PNG file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// Writes kScreenWidth x kScreenHeight pixels (0x00RRGGBB, rows from the top) as an RGB PNG; false
// when the file cannot be written.
bool WriteScreenPng(const std::filesystem::path& path, const std::vector<uint32_t>& pixels);
