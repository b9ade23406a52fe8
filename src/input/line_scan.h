// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/control_bytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarn {

// Whether an LF ends a line where the reader finds one: only where lines
// end in a line feed alone, as text files of this system do.
enum class LineFeeds : std::uint8_t { text, endLines };

// The position of the first CR, ^Z or FF (and LF, where line feeds end
// lines) among the first count bytes, or count when there is none: the
// bytes at which the reader must look again while it takes a line's text.
// One pass over the bytes, sixteen at a time: it reads up to lineScanSlack
// bytes beyond count, which the caller's buffer must hold (their values do
// not matter).
constexpr std::size_t lineScanSlack = 16;
// Kept in the header, so that the reader's line loop has it inline, made
// for each kind of line feed.
template <LineFeeds lineFeeds = LineFeeds::text>
[[nodiscard]] inline std::size_t findLineStop(const std::uint8_t* bytes, std::size_t count) {
#if defined(__SSE2__)
  // FF (0x0C) and CR (0x0D) differ only in their lowest bit.
  const auto stopsIn = [](__m128i chunk) {
    const __m128i formFeedOrReturn = _mm_cmpeq_epi8(_mm_or_si128(chunk, _mm_set1_epi8(1)),
                                                    _mm_set1_epi8(static_cast<char>(carriageReturn)));
    const __m128i stops = _mm_or_si128(
        formFeedOrReturn, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(endOfFileMark))));
    if constexpr (lineFeeds == LineFeeds::endLines) {
      return _mm_or_si128(stops, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(lineFeed))));
    }
    return stops;
  };
  for (std::size_t position = 0; position < count; position += 16) {
    const auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(stopsIn(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + position)))));
    if (mask != 0) {
      const std::size_t found = position + static_cast<std::size_t>(__builtin_ctz(mask));
      return found < count ? found : count;
    }
  }
  return count;
#else
  for (std::size_t position = 0; position < count; ++position) {
    const std::uint8_t byte = bytes[position];
    if (byte == carriageReturn || byte == endOfFileMark || byte == formFeed ||
        (lineFeeds == LineFeeds::endLines && byte == lineFeed)) {
      return position;
    }
  }
  return count;
#endif
}

}  // namespace tarn
