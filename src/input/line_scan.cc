#include "input/line_scan.h"

#include "common/control_bytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarn {

std::size_t findLineStop(const std::uint8_t* bytes, std::size_t count) {
#if defined(__SSE2__)
  const __m128i carriageReturns = _mm_set1_epi8(static_cast<char>(carriageReturn));
  const __m128i endMarks = _mm_set1_epi8(static_cast<char>(endOfFileMark));
  const __m128i formFeeds = _mm_set1_epi8(static_cast<char>(formFeed));
  for (std::size_t position = 0; position < count; position += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + position));
    const __m128i stops =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, carriageReturns), _mm_cmpeq_epi8(chunk, endMarks)),
                     _mm_cmpeq_epi8(chunk, formFeeds));
    if (const int mask = _mm_movemask_epi8(stops); mask != 0) {
      const std::size_t found =
          position + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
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
