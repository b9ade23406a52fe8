// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace tarn::fontbuilder {

// The size of the blocks in which tarn reads and descrambles a font file.
inline constexpr std::size_t fontBlockSize = 4096;

// Scrambles a whole font file in place, block by block, under one key that
// starts at tarn::scrambleSeed and runs on through the file: the exact
// inverse of what tarn's download does to each block it reads.
void scrambleFontFile(std::vector<std::uint8_t>& file);

// Undoes scrambleFontFile in place the way tarn's download does, block by
// block; the first byte becomes ESC.
void descrambleFontFile(std::vector<std::uint8_t>& file);

}  // namespace tarn::fontbuilder
