// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/line_columns.h"

#include <cstring>

namespace tarn {

namespace {

constexpr std::uint8_t tab = 9;
constexpr int tabStop = 8;

}  // namespace

LinePosition positionAfter(LinePosition at, std::uint8_t byte) {
  if (pclescape::step(at.command, byte) == pclescape::ByteRole::command) {
    return at;
  }
  if (byte == tab) {
    at.column = (at.column / tabStop + 1) * tabStop;
  } else if (byte >= 32) {
    ++at.column;
  }
  return at;
}

std::size_t plainTextRun(const std::uint8_t* bytes, std::size_t count) {
  // A word's byte is below the blank when subtracting the blank from it
  // borrows into its top bit while its own top bit is clear.
  constexpr std::uint64_t blanks = 0x2020202020202020ULL;
  constexpr std::uint64_t topBits = 0x8080808080808080ULL;
  std::size_t at = 0;
  while (count - at >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + at, sizeof word);
    if (((word - blanks) & ~word & topBits) != 0) {
      break;
    }
    at += 8;
  }
  while (at < count && bytes[at] >= ' ') {
    ++at;
  }
  return at;
}

bool isBreakPoint(std::uint8_t byte) { return byte == ' ' || byte == tab; }

}  // namespace tarn
