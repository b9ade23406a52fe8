// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/line_scan.h"

#include "common/control_bytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarn {

// Finds the first byte that interrupts a run of line text, testing sixteen bytes per step with
// SSE2 and one at a time otherwise. Both ways give the same result, and a count of zero returns 0
// without reading.
std::size_t findLineStop(const std::uint8_t* bytes, std::size_t count) {
#if defined(__SSE2__)
  // FF (0x0C) and CR (0x0D) differ only in their lowest bit.
  const auto stopsIn = [](__m128i chunk) {
    const __m128i formFeedOrReturn = _mm_cmpeq_epi8(_mm_or_si128(chunk, _mm_set1_epi8(1)),
                                                    _mm_set1_epi8(static_cast<char>(carriageReturn)));
    return _mm_or_si128(formFeedOrReturn,
                        _mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(endOfFileMark))));
  };
  for (std::size_t position = 0; position < count; position += 16) {
    const auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(stopsIn(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + position)))));
    if (mask != 0) {
      // The lowest set bit is the earliest match. It may lie in the slack: with count 5 and a
      // match at 7, the answer must be 5.
      const std::size_t found = position + static_cast<std::size_t>(__builtin_ctz(mask));
      return found < count ? found : count;
    }
  }
  return count;
#else
  for (std::size_t position = 0; position < count; ++position) {
    const std::uint8_t byte = bytes[position];
    if (byte == carriageReturn || byte == endOfFileMark || byte == formFeed) {
      return position;
    }
  }
  return count;
#endif
}

}  // namespace tarn
