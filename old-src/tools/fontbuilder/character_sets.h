// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "font_descriptions.h"

namespace tarn::fontbuilder {

// Where the picture of one character comes from.
enum class GlyphSource {
  outline,  // rendered from the outline font: the Unicode character codePoint
  drawn,    // drawn by the builder to fill the cell: the code page 866 character drawnCode
  blank,    // a space: one white dot
};

struct CharacterEntry {
  std::uint8_t fontCode;  // the code the character is downloaded under
  GlyphSource source;
  char32_t codePoint;      // for GlyphSource::outline
  std::uint8_t drawnCode;  // for GlyphSource::drawn
};

// The characters of a font in ascending order of fontCode.
[[nodiscard]] std::vector<CharacterEntry> characterSet(Repertoire repertoire);

// The Unicode character of a code page 866 byte from 0x80 up; 0 for none.
[[nodiscard]] char32_t cp866UpperHalfCodePoint(std::uint8_t code);

// The font code that tarn sends a code page 866 Cyrillic letter as, or 0 if
// the byte is not a Cyrillic letter.
[[nodiscard]] std::uint8_t cyrillicFontCode(std::uint8_t cp866Code);

}  // namespace tarn::fontbuilder
