// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonts/scramble.h"

#include "common/control_bytes.h"

namespace tarn {

namespace {

// Scrambles and descrambles font blocks in place, one byte in four. Both directions advance the
// caller's key from the plain byte, so blocks must be passed in file order with one key variable.
// The step restarts at offset 0 of each later block.
constexpr std::size_t scrambleStep = 4;

}  // namespace

void descrambleBlock(std::uint8_t* block, std::size_t length, bool firstBlock, std::uint16_t& scrambleKey) {
  std::size_t position = 0;
  if (firstBlock) {
    if (length > 0) {
      block[0] = escape;
    }
    position = scrambleStart;
  }
  for (; position < length; position += scrambleStep) {
    const auto plain = static_cast<std::uint8_t>(block[position] ^ (scrambleKey & 0xFFu));
    block[position] = plain;
    scrambleKey = nextScrambleKey(scrambleKey, plain);
  }
}

void scrambleBlock(std::uint8_t* block, std::size_t length, bool firstBlock, std::uint16_t& scrambleKey) {
  std::size_t position = firstBlock ? scrambleStart : 0;
  for (; position < length; position += scrambleStep) {
    // Kept before the XOR, because the key must advance from the plain byte, as it does in
    // descrambleBlock.
    const std::uint8_t plain = block[position];
    block[position] = static_cast<std::uint8_t>(plain ^ (scrambleKey & 0xFFu));
    scrambleKey = nextScrambleKey(scrambleKey, plain);
  }
}

}  // namespace tarn
