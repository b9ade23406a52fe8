// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarn {

constexpr std::size_t printBufferSize = 4096;

// The one block buffer of the font download: each block of a font file is
// read and descrambled here and sent from here. Nothing else uses it.
extern std::array<std::uint8_t, printBufferSize> printBuffer;

}  // namespace tarn
