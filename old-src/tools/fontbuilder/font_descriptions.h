// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tarn::fontbuilder {

// Which characters a font file carries and where.
enum class Repertoire {
  // The 66 Russian letters of code page 866 at the ASCII positions that
  // tarn's character translation sends them as (0x26..0x7E).
  cyrillic,
  // Printable ASCII, the shading, box-drawing and block characters 0xB0..0xDF
  // and the characters 0xF2..0xFF of code page 866, at their own codes.
  latin,
};

// The PCL font type byte of the font header.
enum class FontType : std::uint8_t {
  sevenBit = 0,  // codes 32..127 printable
  eightBit = 1,  // codes 32..127 and 160..255 printable
};

// A PCL symbol set number: the number times 32 plus the letter less 64.
[[nodiscard]] constexpr std::uint16_t symbolSetValue(int number, char letter) {
  return static_cast<std::uint16_t>(number * 32 + (letter - 64));
}

// Everything that sets one soft-font file apart from the others. Sizes are in
// dots at 300 dots per inch unless a name says otherwise.
struct FontDescription {
  std::string_view fileName;  // base name; the file is fileName + ".TRN"
  Repertoire repertoire;
  FontType fontType;
  std::uint16_t symbolSet;
  int advance;               // fixed pitch: the cursor moves this far after every character
  int cellHeight;            // also the line height at which box characters join
  int baseline;              // dots from the top of the cell down to the baseline
  double emHeightPoints;     // the outline font is scaled to this size vertically
  double emWidthPoints;      // ... and to this size horizontally
  int emboldenSixtyFourths;  // outline strokes are thickened by this much (1/64 dot)
  int lineThickness;         // box-drawing strokes
  int doubleLineOffset;      // a double line's strokes lie this far either side of the centre
  std::uint8_t typeface;     // PCL typeface number, low byte
};

// Courier on a LaserJet is typeface 3, its line-printer font typeface 0; the
// Cyrillic fonts carry the number of the font they are printed beside.
inline constexpr std::uint8_t courierTypeface = 3;
inline constexpr std::uint8_t linePrinterTypeface = 0;

// The Latin fonts hold the PC-8 box characters at their PC-8 codes.
inline constexpr std::uint16_t pc8SymbolSet = symbolSetValue(10, 'U');
// The Cyrillic fonts are selected by font ID only. Their symbol set must not
// be PC-8, or a printer asked for its own PC-8 font by attributes (font
// choices B and D) could take the Cyrillic soft font instead.
inline constexpr std::uint16_t cyrillicSymbolSet = symbolSetValue(0, 'Q');

// Font choices A and B: 10 characters per inch, 12 point. C: 12 characters per
// inch, 10 point. D: 16.67 characters per inch, about 8.5 point, the outline
// narrowed to the advance of the printer's line-printer font.
inline constexpr std::array<FontDescription, 6> fontDescriptions = {{
    {.fileName = "LFNAR",
     .repertoire = Repertoire::cyrillic,
     .fontType = FontType::sevenBit,
     .symbolSet = cyrillicSymbolSet,
     .advance = 30,
     .cellHeight = 50,
     .baseline = 38,
     .emHeightPoints = 12.0,
     .emWidthPoints = 12.0,
     .emboldenSixtyFourths = 80,
     .lineThickness = 3,
     .doubleLineOffset = 3,
     .typeface = courierTypeface},
    {.fileName = "LFNAL",
     .repertoire = Repertoire::latin,
     .fontType = FontType::eightBit,
     .symbolSet = pc8SymbolSet,
     .advance = 30,
     .cellHeight = 50,
     .baseline = 38,
     .emHeightPoints = 12.0,
     .emWidthPoints = 12.0,
     .emboldenSixtyFourths = 80,
     .lineThickness = 3,
     .doubleLineOffset = 3,
     .typeface = courierTypeface},
    {.fileName = "LFNBR",
     .repertoire = Repertoire::cyrillic,
     .fontType = FontType::sevenBit,
     .symbolSet = cyrillicSymbolSet,
     .advance = 30,
     .cellHeight = 50,
     .baseline = 38,
     .emHeightPoints = 12.0,
     .emWidthPoints = 12.0,
     .emboldenSixtyFourths = 80,
     .lineThickness = 3,
     .doubleLineOffset = 3,
     .typeface = courierTypeface},
    {.fileName = "LFNCR",
     .repertoire = Repertoire::cyrillic,
     .fontType = FontType::sevenBit,
     .symbolSet = cyrillicSymbolSet,
     .advance = 25,
     .cellHeight = 44,
     .baseline = 33,
     .emHeightPoints = 10.0,
     .emWidthPoints = 10.0,
     .emboldenSixtyFourths = 64,
     .lineThickness = 3,
     .doubleLineOffset = 3,
     .typeface = courierTypeface},
    {.fileName = "LFNCL",
     .repertoire = Repertoire::latin,
     .fontType = FontType::eightBit,
     .symbolSet = pc8SymbolSet,
     .advance = 25,
     .cellHeight = 44,
     .baseline = 33,
     .emHeightPoints = 10.0,
     .emWidthPoints = 10.0,
     .emboldenSixtyFourths = 64,
     .lineThickness = 3,
     .doubleLineOffset = 3,
     .typeface = courierTypeface},
    {.fileName = "LFNDR",
     .repertoire = Repertoire::cyrillic,
     .fontType = FontType::sevenBit,
     .symbolSet = cyrillicSymbolSet,
     .advance = 18,
     .cellHeight = 38,
     .baseline = 29,
     .emHeightPoints = 8.5,
     .emWidthPoints = 7.2,
     .emboldenSixtyFourths = 48,
     .lineThickness = 2,
     .doubleLineOffset = 2,
     .typeface = linePrinterTypeface},
}};

}  // namespace tarn::fontbuilder
