#pragma once

// The translation of a run of text straight into the printer's buffer, shared
// by the build for every x86-64 processor and the one for processors with
// the SSSE3 byte shuffle. Everything here has internal linkage, so that each
// of the two files that include it keeps its own code for its own processor.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

#include "common/control_bytes.h"
#include "common/job_settings.h"
#include "printer/translation.h"

namespace tarn {

// Where a run is written and the font in force.
struct RunState {
  std::uint8_t* out;
  bool secondaryActive;
};

// Translates the run into state.out and updates the font in force. The
// caller has made room for the worst case and sixteen bytes of slack.
void emitRunPlain(RunState& state, const std::uint8_t* in, std::size_t size);
void emitRunWithShuffle(RunState& state, const std::uint8_t* in, std::size_t size);

namespace {

// The byte each text byte is sent as in its font.
constexpr std::array<std::uint8_t, 256> glyphOf = [] {
  std::array<std::uint8_t, 256> glyphs{};
  for (std::size_t c = 0; c < 256; ++c) {
    const std::uint8_t translated = c >= 128 ? cyrillicMap[c - 128] : 0;
    glyphs[c] = translated != 0 ? translated : static_cast<std::uint8_t>(c);
  }
  return glyphs;
}();

// SO (14) in the Cyrillic font, SI (15) in the primary one.
constexpr std::uint8_t shiftFor(unsigned secondaryActive) {
  static_assert(shiftIn == shiftOut + 1);
  return static_cast<std::uint8_t>(shiftIn - secondaryActive);
}

// One byte, with the font change or the line-motion command it needs.
inline std::uint8_t* emitOne(std::uint8_t* out, unsigned& secondaryActive, std::uint8_t c) {
  if (c == lineFeed && jobSettings.lineMotionOn) {
    if (secondaryActive != 0) {
      secondaryActive = 0;
      *out++ = shiftIn;
    }
    for (char m : jobSettings.lineMotion.view()) {
      *out++ = static_cast<std::uint8_t>(m);
    }
    return out;
  }
  const unsigned secondary = (c >= 128 && cyrillicMap[c - 128] != 0) ? 1 : 0;
  if (secondary != secondaryActive) {
    secondaryActive = secondary;
    *out++ = shiftFor(secondary);
  }
  *out++ = glyphOf[c];
  return out;
}

#if defined(__SSE2__)

#if defined(__SSSE3__)
// The sixteen bytes through glyphOf at once: in each of the five rows of
// sixteen code page 866 bytes that hold Cyrillic letters, the byte's low half
// picks its glyph from the row, and the byte's high half picks the row. The
// bytes of other rows are sent as they are.
inline __m128i translateByShuffle(__m128i bytes) {
  static constexpr std::array<std::uint8_t, 5> highHalves = {8, 9, 10, 14, 15};
  static constexpr std::array<std::array<std::uint8_t, 16>, 5> rows = [] {
    std::array<std::array<std::uint8_t, 16>, 5> glyphs{};
    for (std::size_t row = 0; row < glyphs.size(); ++row) {
      for (std::size_t i = 0; i < 16; ++i) {
        glyphs[row][i] = glyphOf[highHalves[row] * 16u + i];
      }
    }
    return glyphs;
  }();
  const __m128i lowHalf = _mm_and_si128(bytes, _mm_set1_epi8(0x0F));
  const __m128i highHalf = _mm_and_si128(_mm_srli_epi16(bytes, 4), _mm_set1_epi8(0x0F));
  __m128i translated = bytes;
#pragma GCC unroll 5
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const __m128i inRow = _mm_cmpeq_epi8(highHalf, _mm_set1_epi8(static_cast<char>(highHalves[i])));
    const __m128i glyphs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[i].data()));
    // Within its row a byte is replaced by its glyph; elsewhere it stays.
    translated = _mm_or_si128(_mm_andnot_si128(inRow, translated),
                              _mm_and_si128(inRow, _mm_shuffle_epi8(glyphs, lowHalf)));
  }
  return translated;
}
#endif

// The first count (1..16) bytes of a sixteen-byte piece. The bytes of the
// Cyrillic font are found all at once; the piece is translated and written
// in stretches of one font, with SO or SI between them. Every store writes
// sixteen bytes; what lies beyond the stretch is overwritten by the next.
template <bool withShuffle>
inline std::uint8_t* emitPiece(std::uint8_t* out, unsigned& secondaryActive, const std::uint8_t* piece,
                               unsigned count) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece));
  const unsigned valid = count == 16 ? 0xFFFFu : (1u << count) - 1;
  if (jobSettings.lineMotionOn &&
      (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(lineFeed)))) & valid) != 0)
      [[unlikely]] {
    for (unsigned i = 0; i < count; ++i) {
      out = emitOne(out, secondaryActive, piece[i]);
    }
    return out;
  }
  // As signed bytes, 0x80..0xAF lie below -80 and 0xE0..0xF1 between -33 and -14.
  const __m128i firstRange = _mm_cmplt_epi8(bytes, _mm_set1_epi8(-80));
  const __m128i secondRange =
      _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-33)), _mm_cmplt_epi8(bytes, _mm_set1_epi8(-14)));
  const auto secondary = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(firstRange, secondRange)));
  // A bit for each byte whose font differs from that of the byte before it.
  unsigned changes = (secondary ^ ((secondary << 1) | secondaryActive)) & valid;

  alignas(16) std::array<std::uint8_t, 32> translated{};
  if ((secondary & valid) == 0) {
    _mm_store_si128(reinterpret_cast<__m128i*>(translated.data()), bytes);
  } else {
#if defined(__SSSE3__)
    if constexpr (withShuffle) {
      _mm_store_si128(reinterpret_cast<__m128i*>(translated.data()), translateByShuffle(bytes));
    } else
#endif
    {
#pragma GCC unroll 16
      for (unsigned i = 0; i < 16; ++i) {
        translated[i] = glyphOf[piece[i]];
      }
    }
  }
  unsigned from = 0;
  while (changes != 0) {
    const auto at = static_cast<unsigned>(__builtin_ctz(changes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(translated.data() + from)));
    out += at - from;
    secondaryActive ^= 1;
    *out++ = shiftFor(secondaryActive);
    from = at;
    changes &= changes - 1;
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(translated.data() + from)));
  return out + (count - from);
}

#endif

template <bool withShuffle>
inline void emitRunInto(RunState& state, const std::uint8_t* in, std::size_t size) {
  std::uint8_t* out = state.out;
  unsigned secondaryActive = state.secondaryActive ? 1 : 0;
#if defined(__SSE2__)
  for (; size >= 16; in += 16, size -= 16) {
    out = emitPiece<withShuffle>(out, secondaryActive, in, 16);
  }
  if (size > 0) {
    alignas(16) std::array<std::uint8_t, 16> last{};
    std::copy_n(in, size, last.begin());
    out = emitPiece<withShuffle>(out, secondaryActive, last.data(), static_cast<unsigned>(size));
  }
#else
  for (const std::uint8_t* end = in + size; in < end; ++in) {
    out = emitOne(out, secondaryActive, *in);
  }
#endif
  state.out = out;
  state.secondaryActive = secondaryActive != 0;
}

}  // namespace
}  // namespace tarn
