// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/utf8_decoder.h"

#include <algorithm>
#include <cstring>

namespace tarn {

namespace {

// Sorted by code point. The forms are those the C library's conversion to
// code page 866 gives (tools/cp866forms makes the table); tarn keeps them
// here so that a job prints the same on every machine.
constexpr CodePageForm codePageForms[] = {
#include "input/cp866_forms.inc"
};

constexpr std::uint8_t unknownCharacter = '?';

// The characters of two-byte sequences, looked up directly: every Cyrillic
// letter is one. 0 for no form, 0x100 + the byte for a one-byte form, and
// 0x8000 + the index in codePageForms for any other form.
constexpr std::uint16_t singleByteForm = 0x100;
constexpr std::uint16_t formIndex = 0x8000;
constexpr std::size_t twoByteLimit = 0x800;

constexpr std::array<std::uint16_t, twoByteLimit> makeTwoByteForms() {
  std::array<std::uint16_t, twoByteLimit> forms{};
  for (std::size_t i = 0; i < std::size(codePageForms) && codePageForms[i].codePoint < twoByteLimit; ++i) {
    const CodePageForm& form = codePageForms[i];
    forms[form.codePoint] = form.length == 1 ? static_cast<std::uint16_t>(singleByteForm | form.bytes[0])
                                             : static_cast<std::uint16_t>(formIndex | i);
  }
  return forms;
}
constexpr std::array<std::uint16_t, twoByteLimit> twoByteForms = makeTwoByteForms();

constexpr bool formsAreSorted() {
  for (std::size_t i = 1; i < std::size(codePageForms); ++i) {
    if (codePageForms[i - 1].codePoint >= codePageForms[i].codePoint || codePageForms[i].codePoint < 0x80) {
      return false;
    }
  }
  return std::size(codePageForms) < formIndex;
}
static_assert(formsAreSorted());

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
  const CodePageForm* found = std::lower_bound(
      std::begin(codePageForms), end, codePoint,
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

Utf8Decoded decodeUtf8(const std::uint8_t* input, std::size_t inputLength, std::uint8_t* output,
                       std::size_t outputRoom, TextEnd end) {
  const std::uint8_t* in = input;
  const std::uint8_t* const inEnd = input + inputLength;
  std::uint8_t* out = output;
  std::uint8_t* const outEnd = output + outputRoom;
  std::int64_t replaced = 0;
  while (in < inEnd && static_cast<std::size_t>(outEnd - out) >= longestCodePageForm) {
    if (*in < 0x80) {
      // A run of ASCII: whole words while neither side is near its end.
      while (inEnd - in >= 8 && outEnd - out >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, in, sizeof word);
        if ((word & highBits) != 0) {
          break;
        }
        std::memcpy(out, &word, sizeof word);
        in += 8;
        out += 8;
      }
      while (in < inEnd && out < outEnd && *in < 0x80) {
        *out++ = *in++;
      }
      continue;
    }
    // The common two-byte character, a Cyrillic letter above all.
    if (*in >= 0xC2 && *in <= 0xDF && inEnd - in >= 2 && (in[1] & 0xC0) == 0x80) {
      const std::uint16_t form = twoByteForms[((in[0] & 0x1Fu) << 6) | (in[1] & 0x3Fu)];
      in += 2;
      if ((form & formIndex) != 0) {
        const CodePageForm& longer = codePageForms[form & ~formIndex];
        std::memcpy(out, longer.bytes.data(), longer.length);
        out += longer.length;
      } else if (form != 0) {
        *out++ = static_cast<std::uint8_t>(form);
      } else {
        *out++ = unknownCharacter;
        ++replaced;
      }
      continue;
    }
    const int length = utf8CharacterLength(in, static_cast<std::size_t>(inEnd - in));
    if (length < 0 && end == TextEnd::cut) {
      break;  // the rest of the character is still to come
    }
    if (length <= 0) {
      *out++ = unknownCharacter;
      ++replaced;
      ++in;
      continue;
    }
    const CodePageForm* form = codePageFormOf(codePointOf(in, length));
    in += length;
    if (form == nullptr) {
      *out++ = unknownCharacter;
      ++replaced;
      continue;
    }
    std::memcpy(out, form->bytes.data(), form->length);
    out += form->length;
  }
  return {static_cast<std::size_t>(in - input), static_cast<std::size_t>(out - output), replaced};
}

}  // namespace tarn
