// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/utf8_decoder.h"

#include <algorithm>
#include <bit>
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

std::uint16_t firstPlaneForm(std::uint32_t codePoint) {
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

}  // namespace

Utf8Decoded decodeUtf8(const std::uint8_t* input, std::size_t inputLength, std::uint8_t* output,
                       std::size_t outputRoom, TextEnd end) {
  const std::uint8_t* in = input;
  const std::uint8_t* const inEnd = input + inputLength;
  std::uint8_t* out = output;
  std::uint8_t* const outEnd = output + outputRoom;
  std::int64_t replaced = 0;
  for (;;) {
    // While eight bytes of input and eight of output are left (more than any
    // one step takes or gives), no step needs to look at either end.
    while (inEnd - in >= 8 && outEnd - out >= 8) {
      const std::uint8_t lead = *in;
      if (lead < 0x80) {
        // ASCII: a whole word is copied, and as many of its bytes taken as
        // come before its first byte beyond ASCII.
        std::uint64_t word = 0;
        std::memcpy(&word, in, sizeof word);
        std::memcpy(out, &word, sizeof word);
        const std::uint64_t beyond = word & highBits;
        const std::size_t taken = beyond == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(beyond)) / 8;
        in += taken;
        out += taken;
        continue;
      }
      if (lead >= 0xC2 && lead <= 0xDF && (in[1] & 0xC0) == 0x80) {
        // A run of two-byte characters: the letters of a Cyrillic word.
        do {
          const std::uint16_t form = twoByteForms[((in[0] & 0x1Fu) << 6) | (in[1] & 0x3Fu)];
          in += 2;
          if ((form & formIndex) != 0 || form == 0) {
            replaced += putForm(form, out) ? 1 : 0;
            break;
          }
          *out++ = static_cast<std::uint8_t>(form);
        } while (inEnd - in >= 8 && outEnd - out >= 8 && static_cast<unsigned>(in[0] - 0xC2) <= 0xDF - 0xC2 &&
                 (in[1] & 0xC0) == 0x80);
        continue;
      }
      if (lead >= 0xE0 && lead <= 0xEF) {
        if (const int length = utf8CharacterLength(in, 3); length == 3) {
          replaced += putForm(firstPlaneForm(codePointOf(in, 3)), out) ? 1 : 0;
          in += 3;
          continue;
        }
      }
      break;  // anything else is looked at below
    }
    // One character near an end of either side, or of another kind.
    if (in == inEnd || static_cast<std::size_t>(outEnd - out) < longestCodePageForm) {
      break;
    }
    if (*in < 0x80) {
      *out++ = *in++;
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
    const std::uint32_t codePoint = codePointOf(in, length);
    in += length;
    if (codePoint < firstPlaneEnd) {
      replaced += putForm(firstPlaneForm(codePoint), out) ? 1 : 0;
      continue;
    }
    const CodePageForm* form = codePageFormOf(codePoint);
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
