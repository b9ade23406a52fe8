// SPDX-License-Identifier: GPL-3.0-or-later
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
// The Cyrillic glyphs of sixteen bytes at once, for the bytes marked in
// cyrillic (the others are sent as they are). Each of the five rows of
// sixteen code page 866 bytes that hold Cyrillic letters has its glyphs in a
// table that the byte shuffle reads: a byte of the row becomes its index in
// the table (0x70..0x7F after the saturating add), any other byte an index
// with the high bit set, which the shuffle turns into 0.
[[gnu::always_inline]] inline __m128i translateByShuffle(__m128i bytes, __m128i cyrillic) {
  static constexpr std::array<std::uint8_t, 5> rowStarts = {0x80, 0x90, 0xA0, 0xE0, 0xF0};
  static constexpr std::array<std::array<std::uint8_t, 16>, 5> rows = [] {
    std::array<std::array<std::uint8_t, 16>, 5> glyphs{};
    for (std::size_t row = 0; row < glyphs.size(); ++row) {
      for (std::size_t i = 0; i < 16; ++i) {
        glyphs[row][i] = glyphOf[rowStarts[row] + i];
      }
    }
    return glyphs;
  }();
  __m128i glyphs = _mm_setzero_si128();
#pragma GCC unroll 5
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const __m128i index = _mm_adds_epu8(_mm_sub_epi8(bytes, _mm_set1_epi8(static_cast<char>(rowStarts[row]))),
                                        _mm_set1_epi8(0x70));
    const __m128i table = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[row].data()));
    glyphs = _mm_or_si128(glyphs, _mm_shuffle_epi8(table, index));
  }
  return _mm_or_si128(_mm_and_si128(cyrillic, glyphs), _mm_andnot_si128(cyrillic, bytes));
}

// For each pattern of font changes among eight bytes: where the byte shuffle
// puts each byte, and each change's shift byte in front of it, in the up to
// sixteen output bytes (0x80 leaves an output byte empty), and how many shift
// bytes the pattern adds.
struct Expansion {
  std::array<std::array<std::uint8_t, 16>, 256> bytePlaces;
  std::array<std::array<std::uint8_t, 16>, 256> shiftPlaces;
  std::array<std::uint8_t, 256> shiftCount;
};
constexpr Expansion expansion = [] {
  Expansion table{};
  for (unsigned pattern = 0; pattern < 256; ++pattern) {
    table.bytePlaces[pattern].fill(0x80);
    table.shiftPlaces[pattern].fill(0x80);
    unsigned place = 0;
    for (unsigned i = 0; i < 8; ++i) {
      if ((pattern >> i & 1) != 0) {
        table.shiftPlaces[pattern][place++] = static_cast<std::uint8_t>(i);
        ++table.shiftCount[pattern];
      }
      table.bytePlaces[pattern][place++] = static_cast<std::uint8_t>(i);
    }
  }
  return table;
}();

// Eight bytes (the first valid of them) with the shift bytes of their changes.
[[gnu::always_inline]] inline std::uint8_t* expandEight(std::uint8_t* out, __m128i translated, __m128i shifts,
                                                        unsigned changes, unsigned valid) {
  const __m128i bytePlaces =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(expansion.bytePlaces[changes].data()));
  const __m128i shiftPlaces =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(expansion.shiftPlaces[changes].data()));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_shuffle_epi8(translated, bytePlaces),
                                                                 _mm_shuffle_epi8(shifts, shiftPlaces)));
  return out + valid + expansion.shiftCount[changes];
}
#endif

// The first count (1..16) bytes of a sixteen-byte piece. The bytes of the
// Cyrillic font are found all at once; the piece is translated and written
// in stretches of one font, with SO or SI between them. Every store writes
// sixteen bytes; what lies beyond the stretch is overwritten by the next.
template <bool withShuffle>
[[gnu::always_inline]] inline std::uint8_t* emitPiece(std::uint8_t* out, unsigned& secondaryActive,
                                                      const std::uint8_t* piece, unsigned count) {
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

#if defined(__SSSE3__)
  if constexpr (withShuffle) {
    // The whole piece without a branch per change: translated, then spread
    // out by the table with each change's shift byte put in front of it.
    const __m128i secondaryBytes = _mm_or_si128(firstRange, secondRange);
    const __m128i translated = (secondary & valid) == 0 ? bytes : translateByShuffle(bytes, secondaryBytes);
    const __m128i shifts =
        _mm_sub_epi8(_mm_set1_epi8(shiftIn), _mm_and_si128(secondaryBytes, _mm_set1_epi8(1)));
    out = expandEight(out, translated, shifts, changes & 0xFF, count < 8 ? count : 8);
    if (count > 8) {
      out =
          expandEight(out, _mm_srli_si128(translated, 8), _mm_srli_si128(shifts, 8), changes >> 8, count - 8);
    }
    secondaryActive = secondary >> (count - 1) & 1;
    return out;
  }
#endif

  alignas(16) std::array<std::uint8_t, 32> translated{};
  if ((secondary & valid) == 0) {
    _mm_store_si128(reinterpret_cast<__m128i*>(translated.data()), bytes);
  } else {
#pragma GCC unroll 16
    for (unsigned i = 0; i < 16; ++i) {
      translated[i] = glyphOf[piece[i]];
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
  [[maybe_unused]] const std::uint8_t* const start = in;
  for (; size >= 16; in += 16, size -= 16) {
    out = emitPiece<withShuffle>(out, secondaryActive, in, 16);
  }
  if (size > 0) {
    alignas(16) std::array<std::uint8_t, 16> last{};
#if defined(__SSSE3__)
    if (withShuffle && in - start >= 16) {
      // The last sixteen bytes of the run, moved down so that the ones not yet
      // sent come first.
      const __m128i ending = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + size - 16));
      const __m128i positions =
          _mm_add_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                       _mm_set1_epi8(static_cast<char>(16 - size)));
      _mm_store_si128(reinterpret_cast<__m128i*>(last.data()), _mm_shuffle_epi8(ending, positions));
    } else
#endif
    {
      std::copy_n(in, size, last.begin());
    }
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
