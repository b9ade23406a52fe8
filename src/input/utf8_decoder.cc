// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/utf8_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/control_bytes.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tarn {

namespace {

// Sorted by code point. The forms are those the C library's conversion to
// code page 866 gives (tools/cp866forms makes the table); tarn keeps them
// here so that a job prints the same on every machine.
constexpr CodePageForm codePageForms[] = {
#include "input/cp866_forms.inc"
};

constexpr std::uint8_t unknownCharacter = '?';

// The characters of the first plane, looked up directly in pages of 256
// code points: every Cyrillic letter and box-drawing character is one. An
// entry is 0 for no form, 0x100 + the byte for a one-byte form, and 0x8000 +
// the index in codePageForms for any other form. Page 0 of the pages is
// empty: it stands for every page without a form.
constexpr std::uint16_t singleByteForm = 0x100;
constexpr std::uint16_t formIndex = 0x8000;
constexpr char32_t firstPlaneEnd = 0x10000;
using FormPage = std::array<std::uint16_t, 256>;

constexpr std::size_t pagesWithForms() {
  std::size_t count = 0;
  char32_t lastPage = ~char32_t{0};
  for (const CodePageForm& form : codePageForms) {
    if (form.codePoint < firstPlaneEnd && form.codePoint >> 8 != lastPage) {
      lastPage = form.codePoint >> 8;
      ++count;
    }
  }
  return count;
}

struct FirstPlaneForms {
  std::array<std::uint8_t, 256> pageOf{};
  std::array<FormPage, pagesWithForms() + 1> pages{};
};

constexpr FirstPlaneForms makeFirstPlaneForms() {
  FirstPlaneForms plane{};
  std::size_t pageCount = 0;
  for (std::size_t i = 0; i < std::size(codePageForms) && codePageForms[i].codePoint < firstPlaneEnd; ++i) {
    const CodePageForm& form = codePageForms[i];
    const std::size_t page = form.codePoint >> 8;
    if (plane.pageOf[page] == 0) {
      plane.pageOf[page] = static_cast<std::uint8_t>(++pageCount);
    }
    plane.pages[plane.pageOf[page]][form.codePoint & 0xFF] =
        form.length == 1 ? static_cast<std::uint16_t>(singleByteForm | form.bytes[0])
                         : static_cast<std::uint16_t>(formIndex | i);
  }
  return plane;
}
constexpr FirstPlaneForms firstPlaneForms = makeFirstPlaneForms();

// The two-byte characters once more, in one flat table: a Cyrillic letter
// costs one look-up.
constexpr char32_t twoByteEnd = 0x800;
constexpr std::array<std::uint16_t, twoByteEnd> makeTwoByteForms() {
  std::array<std::uint16_t, twoByteEnd> forms{};
  for (char32_t codePoint = 0; codePoint < twoByteEnd; ++codePoint) {
    forms[codePoint] = firstPlaneForms.pages[firstPlaneForms.pageOf[codePoint >> 8]][codePoint & 0xFF];
  }
  return forms;
}
constexpr std::array<std::uint16_t, twoByteEnd> twoByteForms = makeTwoByteForms();

constexpr std::uint16_t firstPlaneForm(std::uint32_t codePoint) {
  return firstPlaneForms.pages[firstPlaneForms.pageOf[codePoint >> 8]][codePoint & 0xFF];
}

constexpr bool formsAreSorted() {
  for (std::size_t i = 1; i < std::size(codePageForms); ++i) {
    if (codePageForms[i - 1].codePoint >= codePageForms[i].codePoint || codePageForms[i].codePoint < 0x80) {
      return false;
    }
  }
  return std::size(codePageForms) < formIndex;
}
static_assert(formsAreSorted());
static_assert(pagesWithForms() < 256);

std::uint32_t codePointOf(const std::uint8_t* character, int length) {
  constexpr std::array<std::uint8_t, 5> leadBits = {0, 0x7F, 0x1F, 0x0F, 0x07};
  std::uint32_t codePoint = character[0] & leadBits[static_cast<std::size_t>(length)];
  for (int i = 1; i < length; ++i) {
    codePoint = (codePoint << 6) | (character[i] & 0x3F);
  }
  return codePoint;
}

constexpr std::uint64_t highBits = 0x8080808080808080ULL;

}  // namespace

const CodePageForm* codePageFormOf(char32_t codePoint) {
  const CodePageForm* end = std::end(codePageForms);
  const CodePageForm* found =
      std::lower_bound(std::begin(codePageForms), end, codePoint,
                       [](const CodePageForm& form, char32_t wanted) { return form.codePoint < wanted; });
  return found != end && found->codePoint == codePoint ? found : nullptr;
}

int utf8CharacterLength(const std::uint8_t* text, std::size_t available) {
  if (available == 0) {
    return -1;
  }
  const std::uint8_t lead = text[0];
  if (lead < 0x80) {
    return 1;
  }
  int length = 0;
  std::uint8_t secondLow = 0x80;
  std::uint8_t secondHigh = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    secondLow = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
    secondHigh = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    secondLow = lead == 0xF0 ? 0x90 : 0x80;
    secondHigh = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    if (static_cast<std::size_t>(i) >= available) {
      return -1;
    }
    const std::uint8_t low = i == 1 ? secondLow : 0x80;
    const std::uint8_t high = i == 1 ? secondHigh : 0xBF;
    if (text[i] < low || text[i] > high) {
      return 0;
    }
  }
  return length;
}

namespace {

// Writes a form looked up in the first plane; true for a "?".
bool putForm(std::uint16_t form, std::uint8_t*& out) {
  if ((form & formIndex) != 0) {
    const CodePageForm& longer = codePageForms[form & ~formIndex];
    std::memcpy(out, longer.bytes.data(), longer.length);
    out += longer.length;
    return false;
  }
  *out++ = form != 0 ? static_cast<std::uint8_t>(form) : unknownCharacter;
  return form == 0;
}

// Where the conversion stands: the input and output of one call.
struct Decoding {
  const std::uint8_t* in;
  const std::uint8_t* inEnd;
  std::uint8_t* out;
  std::uint8_t* outEnd;
  std::uint8_t* output;  // the first byte written by this call
  TextEnd end;
  const Utf8Rules& rules;
  std::int64_t replaced = 0;
};

// The ASCII byte that the rules look at one by one, or 0xFF (never a byte of
// valid text, so never taken in a run) when the rule is off.
std::uint8_t escapeStop(const Utf8Rules& rules) { return rules.dropEscapes ? escape : std::uint8_t{0xFF}; }

// Converts the one character at the input, the output having room for the
// longest form. False, with nothing taken, for a character that the end of a
// cut piece cuts.
inline bool decodeOne(Decoding& d) {
  const std::uint8_t lead = *d.in;
  if (lead < 0x80) {
    ++d.in;
    if (lead != escape || !d.rules.dropEscapes) {
      *d.out++ = lead;
    }
    return true;
  }
  const int length = utf8CharacterLength(d.in, static_cast<std::size_t>(d.inEnd - d.in));
  if (length < 0 && d.end == TextEnd::cut) {
    return false;  // the rest of the character is still to come
  }
  if (length <= 0) {
    *d.out++ = unknownCharacter;
    ++d.replaced;
    ++d.in;
    return true;
  }
  const std::uint32_t codePoint = codePointOf(d.in, length);
  d.in += length;
  if (codePoint < firstPlaneEnd) {
    d.replaced += putForm(firstPlaneForm(codePoint), d.out) ? 1 : 0;
    return true;
  }
  const CodePageForm* form = codePageFormOf(codePoint);
  if (form == nullptr) {
    *d.out++ = unknownCharacter;
    ++d.replaced;
    return true;
  }
  std::memcpy(d.out, form->bytes.data(), form->length);
  d.out += form->length;
  return true;
}

// One character at a time near an end of either side; false when the call
// is done.
inline bool decodeNearEnd(Decoding& d) {
  if (d.in == d.inEnd || static_cast<std::size_t>(d.outEnd - d.out) < longestCodePageForm) {
    return false;
  }
  return decodeOne(d);
}

// The same from where a loop of pieces stands, which it then goes on from.
inline bool stepNearEnd(Decoding& d, const std::uint8_t*& in, std::uint8_t*& out) {
  d.in = in;
  d.out = out;
  if (!decodeNearEnd(d)) {
    return false;
  }
  in = d.in;
  out = d.out;
  return true;
}

Utf8Decoded resultOf(const Decoding& d, const std::uint8_t* input) {
  return {static_cast<std::size_t>(d.in - input), static_cast<std::size_t>(d.out - d.output), d.replaced};
}

constexpr std::uint64_t lowBits = 0x0101010101010101ULL;

// The top bit of the first byte of the word that equals the value, and
// perhaps of later bytes: the first one set is exact.
std::uint64_t bytesEqual(std::uint64_t word, std::uint8_t value) {
  const std::uint64_t difference = word ^ (lowBits * value);
  return (difference - lowBits) & ~difference & highBits;
}

#if defined(__x86_64__)

// The two-byte letters that the byte shuffle converts: D0 90..BF (А..п) and
// D1 80..8F (р..я); their code page 866 bytes are the continuation byte
// moved by a fixed distance.
constexpr std::uint16_t formOfTwoBytes(unsigned lead, unsigned continuation) {
  return twoByteForms[((lead & 0x1Fu) << 6) | (continuation & 0x3Fu)];
}
constexpr bool lettersMoveByFixedDistances() {
  for (unsigned c = 0x90; c <= 0xBF; ++c) {
    if (formOfTwoBytes(0xD0, c) != (singleByteForm | (c - 0x10))) {
      return false;
    }
  }
  for (unsigned c = 0x80; c <= 0x8F; ++c) {
    if (formOfTwoBytes(0xD1, c) != (singleByteForm | (c + 0x60))) {
      return false;
    }
  }
  return true;
}
static_assert(lettersMoveByFixedDistances());

// For each set of kept bytes among eight, the positions of the kept ones in
// order, and how many they are: the byte shuffle that closes the gaps.
struct Compaction {
  std::array<std::array<std::uint8_t, 8>, 256> order{};
  std::array<std::uint8_t, 256> count{};
};
constexpr Compaction makeCompaction() {
  Compaction compaction{};
  for (unsigned kept = 0; kept < 256; ++kept) {
    std::uint8_t count = 0;
    for (std::uint8_t position = 0; position < 8; ++position) {
      if ((kept >> position & 1u) != 0) {
        compaction.order[kept][count++] = position;
      }
    }
    compaction.count[kept] = count;
  }
  return compaction;
}
constexpr Compaction compaction = makeCompaction();

// While this much input and output room is left, a piece of sixteen bytes
// and the character after it need not look at either end.
constexpr std::ptrdiff_t shuffleMargin = 32;

// The characters that stop a run of the byte shuffle and are converted at
// once: a two-byte and a valid three-byte character (box drawing, say).
// False, with nothing taken, for any other: it is converted as near an end.
// The input holds at least three more bytes, the output room for any form.
inline bool convertStoppingCharacter(const std::uint8_t*& in, std::uint8_t*& out, std::int64_t& replaced) {
  const std::uint8_t lead = in[0];
  if (lead >= 0xC2 && lead <= 0xDF && (in[1] & 0xC0) == 0x80) {
    replaced += putForm(formOfTwoBytes(lead, in[1]), out) ? 1 : 0;
    in += 2;
    return true;
  }
  if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && (in[1] & 0xC0) == 0x80 && (in[2] & 0xC0) == 0x80) {
    replaced += putForm(firstPlaneForm(codePointOf(in, 3)), out) ? 1 : 0;
    in += 3;
    return true;
  }
  return false;
}

// Sixteen bytes at a time: a piece of ASCII is copied as it is; in a piece
// of ASCII and two-byte letters each letter's code page 866 byte is put in
// place of its continuation byte, and the lead bytes are then shuffled out.
// A piece is taken up to the first byte that is neither (another character,
// a byte the rules look at, a letter cut by the piece's end); that byte's
// character is converted on its own, a two-byte and a valid three-byte
// character (box drawing) at once, anything else as near an end.
[[gnu::target("ssse3")]] Utf8Decoded decodeWithShuffle(const std::uint8_t* input, std::size_t inputLength,
                                                       std::uint8_t* output, std::size_t outputRoom,
                                                       TextEnd end, const Utf8Rules& rules) {
  Decoding d{input, input + inputLength, output, output + outputRoom, output, end, rules};
  const auto bytes = [](unsigned value) { return _mm_set1_epi8(static_cast<char>(value)); };
  const __m128i escapes = bytes(escapeStop(rules));
  const std::uint8_t* in = d.in;
  std::uint8_t* out = d.out;
  for (;;) {
    while (d.inEnd - in >= shuffleMargin && d.outEnd - out >= shuffleMargin) {
      const __m128i piece = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
      const unsigned ascii = ~static_cast<unsigned>(_mm_movemask_epi8(piece)) & 0xFFFFu;
      const auto stops = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(piece, escapes)));
      if (((ascii ^ 0xFFFFu) | stops) == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), piece);
        in += 16;
        out += 16;
        continue;
      }
      // A letter is a continuation byte in 90..BF after D0, or in 80..8F
      // after D1; D0 xx is xx - 10 in code page 866, D1 xx is xx + 60.
      const __m128i before = _mm_slli_si128(piece, 1);
      const __m128i afterD0 = _mm_cmpeq_epi8(before, bytes(0xD0));
      const __m128i afterD1 = _mm_cmpeq_epi8(before, bytes(0xD1));
      const __m128i lowest = _mm_sub_epi8(bytes(0x90), _mm_and_si128(afterD1, bytes(0x10)));
      const __m128i highest = _mm_sub_epi8(bytes(0xBF), _mm_and_si128(afterD1, bytes(0x30)));
      const __m128i inRange = _mm_cmpeq_epi8(_mm_max_epu8(piece, lowest), _mm_min_epu8(piece, highest));
      const __m128i isLetter = _mm_and_si128(inRange, _mm_or_si128(afterD0, afterD1));
      const __m128i distance = _mm_add_epi8(bytes(0xF0), _mm_and_si128(afterD1, bytes(0x70)));
      const __m128i values = _mm_add_epi8(piece, _mm_and_si128(isLetter, distance));
      const auto letters = static_cast<unsigned>(_mm_movemask_epi8(isLetter));
      const unsigned taken = (ascii & ~stops) | letters | (letters >> 1);
      const auto length = static_cast<unsigned>(__builtin_ctz(~taken));
      const unsigned kept = (ascii | letters) & ((1u << length) - 1u);
      const unsigned low = kept & 0xFFu;
      const unsigned high = kept >> 8;
      const __m128i lowOrder =
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(compaction.order[low].data()));
      const __m128i highOrder =
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(compaction.order[high].data()));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(values, lowOrder));
      out += compaction.count[low];
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                       _mm_shuffle_epi8(_mm_srli_si128(values, 8), highOrder));
      out += compaction.count[high];
      in += length;
      if (length == 16) {
        continue;
      }
      if (!convertStoppingCharacter(in, out, d.replaced)) {
        break;
      }
    }
    if (!stepNearEnd(d, in, out)) {
      break;
    }
  }
  return resultOf(d, input);
}

bool haveShuffle() {
  static const bool shuffle = __builtin_cpu_supports("ssse3");
  return shuffle;
}

// The AVX2 conversion (decodeWithWideShuffle below) and its pieces. While
// this much input and output room is left, a block of thirty-two bytes,
// the two bytes after it and the character after those need not look at
// either end.
constexpr std::ptrdiff_t wideMargin = 64;
[[gnu::target("avx2")]] inline __m256i wideBytes(unsigned value) {
  return _mm256_set1_epi8(static_cast<char>(value));
}

// The compiler would otherwise make each constant afresh in every round of
// the loop (three instructions apiece): made once, they stay in registers.
[[gnu::target("avx2")]] inline void keepOneInRegister(__m256i& value) { asm("" : "+x"(value)); }
template <typename... Values>
[[gnu::target("avx2")]] inline void keepInRegister(Values&... values) {
  (keepOneInRegister(values), ...);
}

// Closes up eight of the bytes, those kept, at the output.
[[gnu::target("avx2")]] inline void putKept(std::uint8_t*& out, __m128i values, unsigned kept) {
  _mm_storel_epi64(
      reinterpret_cast<__m128i*>(out),
      _mm_shuffle_epi8(values,
                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(compaction.order[kept].data()))));
  out += compaction.count[kept];
}

// Closes up the kept bytes of all thirty-two at the output.
[[gnu::target("avx2")]] inline void putKeptOfWide(std::uint8_t*& out, __m256i values, std::uint32_t kept) {
  const __m128i low = _mm256_castsi256_si128(values);
  const __m128i high = _mm256_extracti128_si256(values, 1);
  putKept(out, low, kept & 0xFFu);
  putKept(out, _mm_srli_si128(low, 8), (kept >> 8) & 0xFFu);
  putKept(out, high, (kept >> 16) & 0xFFu);
  putKept(out, _mm_srli_si128(high, 8), kept >> 24);
}

// The bytes 01, 10, 30 and so on in every place, made once and kept in registers.
struct WideConstants {
  __m256i byte01;
  __m256i byte10;
  __m256i byte30;
  __m256i byte3F;
  __m256i byte70;
  __m256i byte90;
  __m256i byte94;
  __m256i byteBF;
  __m256i byteC0;
  __m256i byteD0;
  __m256i byteD1;
  __m256i byteE2;
  __m256i byteF0;
};

// Where each lead byte and the byte after it make a letter: D0 before
// 90..BF (А..п, that byte less 10) or D1 before 80..8F (р..я, that byte and
// 60); the mask of those places, and the byte after each lead moved to its
// code page 866 letter.
struct WideLetters {
  __m256i isLetter;
  __m256i forms;
};
[[gnu::target("avx2")]] inline WideLetters lettersOf(__m256i leads, __m256i after, const WideConstants& c) {
  const __m256i leadD0 = _mm256_cmpeq_epi8(leads, c.byteD0);
  const __m256i leadD1 = _mm256_cmpeq_epi8(leads, c.byteD1);
  const __m256i lowest = _mm256_sub_epi8(c.byte90, _mm256_and_si256(leadD1, c.byte10));
  const __m256i highest = _mm256_sub_epi8(c.byteBF, _mm256_and_si256(leadD1, c.byte30));
  const __m256i inRange = _mm256_cmpeq_epi8(_mm256_max_epu8(after, lowest), _mm256_min_epu8(after, highest));
  const __m256i distance = _mm256_add_epi8(c.byteF0, _mm256_and_si256(leadD1, c.byte70));
  return {_mm256_and_si256(inRange, _mm256_or_si256(leadD0, leadD1)), _mm256_add_epi8(after, distance)};
}

// The box-drawing characters U+2500..U+257F (E2 94 80..BF and E2 95
// 80..BF) that the tables of DOS text are drawn with: the code page 866
// byte of each, by the last bit of its middle byte and the last six of its
// last, or 0 for one without a form of one byte.
constexpr char32_t boxDrawingStart = 0x2500;
constexpr std::array<std::uint8_t, 128> boxForms = [] {
  std::array<std::uint8_t, 128> forms{};
  for (std::size_t i = 0; i < forms.size(); ++i) {
    const std::uint16_t form = firstPlaneForm(static_cast<std::uint32_t>(boxDrawingStart + i));
    forms[i] = (form & formIndex) == 0 && form != 0 ? static_cast<std::uint8_t>(form) : std::uint8_t{0};
  }
  return forms;
}();
// A form that is the byte 0 would read as none.
static_assert([] {
  for (std::size_t i = 0; i < boxForms.size(); ++i) {
    if (firstPlaneForm(static_cast<std::uint32_t>(boxDrawingStart + i)) == singleByteForm) {
      return false;
    }
  }
  return true;
}());

// The forms in boxForms of the bytes' indexes (0..127; any other gets 0);
// sixteen and seventy are the bytes 0x10 and 0x70 in every place.
[[gnu::target("avx2")]] inline __m256i boxFormsOf(__m256i index, __m256i sixteen, __m256i seventy) {
  __m256i forms = _mm256_setzero_si256();
#pragma GCC unroll 8
  for (std::size_t part = 0; part < boxForms.size() / 16; ++part) {
    // The sixteen forms of this part in both halves of the register; an
    // index outside the part gets the top bit, which the shuffle makes 0.
    const __m256i table = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(boxForms.data() + 16 * part)));
    forms = _mm256_or_si256(forms, _mm256_shuffle_epi8(table, _mm256_adds_epu8(index, seventy)));
    index = _mm256_sub_epi8(index, sixteen);
  }
  return forms;
}

// Thirty-two bytes at a time, at fixed steps through the input: a block
// whose every byte belongs to ASCII, a two-byte letter or a box-drawing
// character with a form of one byte is converted whole, each character's
// form put in place of its first byte and the other bytes shuffled out; a
// character that runs on into the next block has its form here, and the
// next block passes over the rest of it. The next step's place does not
// wait for this one's bytes, so the blocks go as fast as the processor
// takes them. A block with any other byte is taken as decodeWithShuffle
// takes its pieces (up to that byte, which is converted on its own), and
// the steps go on from there.
[[gnu::target("avx2")]] Utf8Decoded decodeWithWideShuffle(const std::uint8_t* input, std::size_t inputLength,
                                                          std::uint8_t* output, std::size_t outputRoom,
                                                          TextEnd end, const Utf8Rules& rules) {
  Decoding d{input, input + inputLength, output, output + outputRoom, output, end, rules};
  __m256i escapes = wideBytes(escapeStop(rules));
  WideConstants c{wideBytes(0x01), wideBytes(0x10), wideBytes(0x30), wideBytes(0x3F), wideBytes(0x70),
                  wideBytes(0x90), wideBytes(0x94), wideBytes(0xBF), wideBytes(0xC0), wideBytes(0xD0),
                  wideBytes(0xD1), wideBytes(0xE2), wideBytes(0xF0)};
  keepInRegister(escapes, c.byte01, c.byte10, c.byte30, c.byte3F, c.byte70, c.byte90, c.byte94, c.byteBF,
                 c.byteC0, c.byteD0, c.byteD1, c.byteE2, c.byteF0);
  const std::uint8_t* in = d.in;
  std::uint8_t* out = d.out;
  const std::uint8_t* const inEnd = d.inEnd;
  std::uint8_t* const outEnd = d.outEnd;
  // The first bytes of this block that end a character begun in the one before.
  std::uint32_t carried = 0;
  for (;;) {
    while (inEnd - in >= wideMargin && outEnd - out >= wideMargin) {
      const __m256i piece = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 1));
      const auto ascii = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(piece)) &
                         ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(piece, escapes)));
      const WideLetters letter = lettersOf(piece, next, c);
      __m256i values = _mm256_blendv_epi8(piece, letter.forms, letter.isLetter);
      const auto letters = static_cast<std::uint32_t>(_mm256_movemask_epi8(letter.isLetter));
      std::uint32_t boxes = 0;
      if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(piece, c.byteE2)) != 0) {
        const __m256i afterNext = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2));
        const __m256i row = _mm256_and_si256(next, c.byte01);
        const __m256i forms =
            boxFormsOf(_mm256_or_si256(_mm256_and_si256(afterNext, c.byte3F), _mm256_slli_epi16(row, 6)),
                       c.byte10, c.byte70);
        const __m256i inRows = _mm256_cmpeq_epi8(_mm256_andnot_si256(c.byte01, next), c.byte94);
        const __m256i last = _mm256_cmpgt_epi8(c.byteC0, afterNext);  // 80..BF, as signed bytes
        const __m256i isBox = _mm256_andnot_si256(
            _mm256_cmpeq_epi8(forms, _mm256_setzero_si256()),
            _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(piece, c.byteE2), inRows), last));
        values = _mm256_blendv_epi8(values, forms, isBox);
        boxes = static_cast<std::uint32_t>(_mm256_movemask_epi8(isBox));
      }
      const std::uint64_t starts = std::uint64_t{ascii} | letters | boxes;
      const std::uint64_t covered = starts | std::uint64_t{letters} << 1 | std::uint64_t{boxes} << 1 |
                                    std::uint64_t{boxes} << 2 | carried;
      if (static_cast<std::uint32_t>(covered) != 0xFFFFFFFFu) [[unlikely]] {
        break;
      }
      putKeptOfWide(out, values, static_cast<std::uint32_t>(starts));
      carried = static_cast<std::uint32_t>(covered >> 32);
      in += 32;
    }
    // The block is not whole, or an end is near: on from the end of the
    // character that the last block began.
    in += std::countr_one(carried);
    carried = 0;
    if (in > input && inEnd - in >= wideMargin && outEnd - out >= wideMargin) {
      // One piece as decodeWithShuffle takes it, and the character that
      // stops it; then blocks again.
      const __m256i piece = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
      const auto ascii = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(piece));
      const auto stops = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(piece, escapes)));
      const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in - 1));
      const WideLetters letter = lettersOf(before, piece, c);
      const auto letters = static_cast<std::uint32_t>(_mm256_movemask_epi8(letter.isLetter));
      const std::uint64_t taken = (ascii & ~stops) | letters | (letters >> 1);
      const auto length = static_cast<unsigned>(__builtin_ctzll(~taken));
      const auto kept = static_cast<std::uint32_t>((ascii | letters) & ((std::uint64_t{1} << length) - 1u));
      putKeptOfWide(out, _mm256_blendv_epi8(piece, letter.forms, letter.isLetter), kept);
      in += length;
      if (length == 32 || convertStoppingCharacter(in, out, d.replaced)) {
        continue;
      }
    }
    if (!stepNearEnd(d, in, out)) {
      break;
    }
  }
  return resultOf(d, input);
}

bool haveWideShuffle() {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide;
}

#endif

Utf8Decoded decodeByWords(const std::uint8_t* input, std::size_t inputLength, std::uint8_t* output,
                          std::size_t outputRoom, TextEnd end, const Utf8Rules& rules) {
  Decoding d{input, input + inputLength, output, output + outputRoom, output, end, rules};
  const std::uint8_t escapes = escapeStop(rules);
  for (;;) {
    // While eight bytes of input and eight of output are left (more than any
    // one step takes or gives), no step needs to look at either end.
    while (d.inEnd - d.in >= 8 && d.outEnd - d.out >= 8) {
      const std::uint8_t lead = *d.in;
      if (lead < 0x80 && lead != escapes) {
        // ASCII: a whole word is copied, and as many of its bytes taken as
        // come before its first byte beyond ASCII or that the rules look at.
        std::uint64_t word = 0;
        std::memcpy(&word, d.in, sizeof word);
        std::memcpy(d.out, &word, sizeof word);
        const std::uint64_t stops = (word & highBits) | bytesEqual(word, escapes);
        const std::size_t taken = stops == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(stops)) / 8;
        d.in += taken;
        d.out += taken;
        continue;
      }
      if (lead >= 0xC2 && lead <= 0xDF && (d.in[1] & 0xC0) == 0x80) {
        // A run of two-byte characters: the letters of a Cyrillic word.
        do {
          const std::uint16_t form = twoByteForms[((d.in[0] & 0x1Fu) << 6) | (d.in[1] & 0x3Fu)];
          d.in += 2;
          if ((form & formIndex) != 0 || form == 0) {
            d.replaced += putForm(form, d.out) ? 1 : 0;
            break;
          }
          *d.out++ = static_cast<std::uint8_t>(form);
        } while (d.inEnd - d.in >= 8 && d.outEnd - d.out >= 8 &&
                 static_cast<unsigned>(d.in[0] - 0xC2) <= 0xDF - 0xC2 && (d.in[1] & 0xC0) == 0x80);
        continue;
      }
      if (lead >= 0xE0 && lead <= 0xEF) {
        if (const int length = utf8CharacterLength(d.in, 3); length == 3) {
          d.replaced += putForm(firstPlaneForm(codePointOf(d.in, 3)), d.out) ? 1 : 0;
          d.in += 3;
          continue;
        }
      }
      break;  // anything else is looked at on its own
    }
    if (!decodeNearEnd(d)) {
      break;
    }
  }
  return resultOf(d, input);
}

}  // namespace

bool processorHas(Utf8Method method) {
  switch (method) {
    case Utf8Method::words:
      return true;
    case Utf8Method::sixteenBytes:
#if defined(__x86_64__)
      return haveShuffle();
#else
      return false;
#endif
    case Utf8Method::thirtyTwoBytes:
#if defined(__x86_64__)
      return haveWideShuffle();
#else
      return false;
#endif
  }
  return false;
}

Utf8Decoded decodeUtf8With(Utf8Method method, const std::uint8_t* input, std::size_t inputLength,
                           std::uint8_t* output, std::size_t outputRoom, TextEnd end,
                           const Utf8Rules& rules) {
#if defined(__x86_64__)
  switch (method) {
    case Utf8Method::words:
      break;
    case Utf8Method::sixteenBytes:
      return decodeWithShuffle(input, inputLength, output, outputRoom, end, rules);
    case Utf8Method::thirtyTwoBytes:
      return decodeWithWideShuffle(input, inputLength, output, outputRoom, end, rules);
  }
#else
  (void)method;
#endif
  return decodeByWords(input, inputLength, output, outputRoom, end, rules);
}

Utf8Decoded decodeUtf8(const std::uint8_t* input, std::size_t inputLength, std::uint8_t* output,
                       std::size_t outputRoom, TextEnd end, const Utf8Rules& rules) {
#if defined(__x86_64__)
  if (haveWideShuffle()) {
    return decodeWithWideShuffle(input, inputLength, output, outputRoom, end, rules);
  }
  if (haveShuffle()) {
    return decodeWithShuffle(input, inputLength, output, outputRoom, end, rules);
  }
#endif
  return decodeByWords(input, inputLength, output, outputRoom, end, rules);
}

}  // namespace tarn
