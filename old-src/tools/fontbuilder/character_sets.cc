// SPDX-License-Identifier: GPL-3.0-or-later
#include "character_sets.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tarn::fontbuilder {

namespace {

// The font codes of the Russian letters, by their code page 866 ranges: the
// capitals 0x80..0x9F, the small letters 0xA0..0xAF and 0xE0..0xEF, then
// Ё (0xF0) and ё (0xF1).
constexpr std::string_view capitalCodes = "ABWGDEVZIJKLMNOPRSTUFHC&{}@YX|~Q";
// Indexed by the code less 0xA0. The small letters need two strings because the box-drawing
// characters lie between their ranges.
constexpr std::string_view smallCodesFirstHalf = "abwgdevzijklmnop";
// The escaped backslash is one entry, so there are 16, and 0xED, at index 13, is sent as the
// backslash.
constexpr std::string_view smallCodesSecondHalf = "rstufhc*[]'yx\\`q";
constexpr std::uint8_t capitalYoFontCode = '?';
constexpr std::uint8_t smallYoFontCode = '/';

// Code page 866 from 0xB0 to 0xFF in Unicode; the box-drawing characters are
// listed for the record, the builder draws them.
constexpr std::array<char32_t, 80> upperCodePoints = {
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'р', U'с', U'т', U'у', U'ф', U'х', U'ц', U'ч', U'ш', U'щ', U'ъ', U'ы', U'ь', U'э', U'ю', U'я',
    U'Ё', U'ё', U'Є', U'є', U'Ї', U'ї', U'Ў', U'ў', U'°', U'∙', U'·', U'√', U'№', U'¤', U'■', U'\u00A0',
};

constexpr std::uint8_t firstDrawnCode = 0xB0;
constexpr std::uint8_t lastDrawnCode = 0xDF;
// The two codes before this one, 0xF0 and 0xF1, are letters and belong to the Cyrillic set.
constexpr std::uint8_t firstExtraCode = 0xF2;
constexpr std::uint8_t noBreakSpace = 0xFF;

}  // namespace

// From 0x80 to 0xAF the code page runs parallel to Unicode: 0xA0 is 0x20 past U+0410, which gives
// U+0430. From 0xB0 on the order differs and the table takes over; its 80 entries reach exactly to
// 0xFF.
char32_t cp866UpperHalfCodePoint(std::uint8_t code) {
  if (code >= 0x80 && code <= 0xAF) {
    return U'А' + (code - 0x80);
  }
  if (code >= 0xB0) {
    return upperCodePoints[code - 0xB0];
  }
  return 0;
}

// The 0 for other bytes is what characterSet uses to leave them out, so no letter may have the
// font code 0.
std::uint8_t cyrillicFontCode(std::uint8_t cp866Code) {
  if (cp866Code >= 0x80 && cp866Code <= 0x9F) {
    return static_cast<std::uint8_t>(capitalCodes[cp866Code - 0x80]);
  }
  if (cp866Code >= 0xA0 && cp866Code <= 0xAF) {
    return static_cast<std::uint8_t>(smallCodesFirstHalf[cp866Code - 0xA0]);
  }
  if (cp866Code >= 0xE0 && cp866Code <= 0xEF) {
    return static_cast<std::uint8_t>(smallCodesSecondHalf[cp866Code - 0xE0]);
  }
  if (cp866Code == 0xF0) {
    return capitalYoFontCode;
  }
  if (cp866Code == 0xF1) {
    return smallYoFontCode;
  }
  return 0;
}

// The Cyrillic set keeps the 66 letters of the upper half. The Latin set has 157 entries: the
// space, 94 ASCII characters, 48 drawn ones, 13 from 0xF2 to 0xFE, and the no-break space.
std::vector<CharacterEntry> characterSet(Repertoire repertoire) {
  std::vector<CharacterEntry> entries;
  if (repertoire == Repertoire::cyrillic) {
    for (int code = 0x80; code <= 0xFF; ++code) {
      const std::uint8_t fontCode = cyrillicFontCode(static_cast<std::uint8_t>(code));
      if (fontCode != 0) {
        entries.push_back(
            {fontCode, GlyphSource::outline, cp866UpperHalfCodePoint(static_cast<std::uint8_t>(code)), 0});
      }
    }
  } else {
    entries.push_back({' ', GlyphSource::blank, U' ', 0});
    for (int code = 0x21; code <= 0x7E; ++code) {
      entries.push_back(
          {static_cast<std::uint8_t>(code), GlyphSource::outline, static_cast<char32_t>(code), 0});
    }
    for (int code = firstDrawnCode; code <= lastDrawnCode; ++code) {
      entries.push_back(
          {static_cast<std::uint8_t>(code), GlyphSource::drawn, 0, static_cast<std::uint8_t>(code)});
    }
    // The upper bound is left out because 0xFF has no picture and is added below as a blank.
    for (int code = firstExtraCode; code < noBreakSpace; ++code) {
      entries.push_back({static_cast<std::uint8_t>(code), GlyphSource::outline,
                         cp866UpperHalfCodePoint(static_cast<std::uint8_t>(code)), 0});
    }
    entries.push_back({noBreakSpace, GlyphSource::blank, U'\u00A0', 0});
  }
  // Cyrillic entries arrive in code page order, not font code order: 0x82 gives W (0x57) and 0x83
  // gives G (0x47). The codes within a set are distinct, so the sorted order is unambiguous.
  std::sort(entries.begin(), entries.end(), [](const CharacterEntry& left, const CharacterEntry& right) {
    return left.fontCode < right.fontCode;
  });
  return entries;
}

}  // namespace tarn::fontbuilder
