// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/line_columns.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  std::size_t at = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time; the last sixteen of the text are looked at
  // once more in place of a shorter tail. A byte is a control byte when the
  // smaller of it and 1F is itself.
  const auto controlBytesIn = [](const std::uint8_t* from) {
    const __m128i piece = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(piece, _mm_set1_epi8(0x1F)), piece)));
  };
  if (count >= 16) {
    for (; count - at >= 16; at += 16) {
      if (const unsigned found = controlBytesIn(bytes + at); found != 0) {
        return at + static_cast<std::size_t>(__builtin_ctz(found));
      }
    }
    if (at < count) {
      const unsigned found = controlBytesIn(bytes + count - 16);
      return found != 0 ? count - 16 + static_cast<std::size_t>(__builtin_ctz(found)) : count;
    }
    return count;
  }
#else
  // A word's byte is below the blank when subtracting the blank from it
  // borrows into its top bit while its own top bit is clear.
  constexpr std::uint64_t blanks = 0x2020202020202020ULL;
  constexpr std::uint64_t topBits = 0x8080808080808080ULL;
  while (count - at >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + at, sizeof word);
    if (((word - blanks) & ~word & topBits) != 0) {
      break;
    }
    at += 8;
  }
#endif
  while (at < count && bytes[at] >= ' ') {
    ++at;
  }
  return at;
}

bool isBreakPoint(std::uint8_t byte) { return byte == ' ' || byte == tab; }

}  // namespace tarn
