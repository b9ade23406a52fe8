// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarn {

// The start value of the descrambling key of every font file. The font files
// are scrambled under this value; change it and they must be built anew.
constexpr std::uint16_t scrambleSeed = 0x5A17;

// Bytes before this offset of a file are stored plain (but for the first).
constexpr std::size_t scrambleStart = 100;

// The key after one scrambled byte whose plain value is plain.
[[nodiscard]] constexpr std::uint16_t nextScrambleKey(std::uint16_t key, std::uint8_t plain) {
  const unsigned high = key >> 8;
  const unsigned low = key & 0xFFu;
  return static_cast<std::uint16_t>((high * high) ^ (low * low) ^ (static_cast<unsigned>(plain) << 2));
}

// Undoes the scrambling of the first length bytes of a block in place. In
// the first block of a file the first byte becomes ESC and descrambling
// starts at offset 100; from there every fourth byte is XORed with the low
// byte of the key, which runs on into the next block.
void descrambleBlock(std::uint8_t* block, std::size_t length, bool firstBlock, std::uint16_t& scrambleKey);

// The exact inverse, used to make the font files: the first byte of a file is
// left as it is (a font file begins with ESC anyway).
void scrambleBlock(std::uint8_t* block, std::size_t length, bool firstBlock, std::uint16_t& scrambleKey);

}  // namespace tarn
