// SPDX-License-Identifier: GPL-3.0-or-later
#include "font_assembly.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "cellpaint/box_drawing.h"
#include "character_sets.h"

namespace tarn::fontbuilder {

namespace {

// Turns a font description into the byte stream that downloads the font. assembleFont writes the
// header first and then walks through characterSet, making a glyph for each entry and appending it
// at once. Outline and drawn glyphs share the cell measures from cellFaceOf, so they fit together
// in one font. The descriptions count in dots, while pitch, heights and delta X go out in quarter
// dots. An exception for any character ends the assembly, and no partial stream is returned.
constexpr int dotsPerInch = 300;
constexpr double dotsPerPoint = dotsPerInch / 72.0;
constexpr int quarterDotsPerDot = 4;

}  // namespace

cellpaint::CellFace cellFaceOf(const FontDescription& font) {
  return {.dotsPerInch = dotsPerInch,
          .pitch = font.advance,
          .height = font.cellHeight,
          .baseline = font.baseline,
          .emWidthPoints = font.emWidthPoints,
          .emHeightPoints = font.emHeightPoints,
          .emboldenSixtyFourths = font.emboldenSixtyFourths,
          .lineThickness = font.lineThickness,
          .doubleLineOffset = font.doubleLineOffset,
          .shadeSpot = 1};
}

Glyph renderOutlineCharacter(const FontDescription& font, char32_t codePoint,
                             cellpaint::OutlineFont& outline) {
  std::optional<Glyph> glyph = outline.render(codePoint, cellFaceOf(font));
  if (!glyph) {
    throw std::runtime_error("the outline font has no character U+" + std::to_string(codePoint));
  }
  return *std::move(glyph);
}

FontHeader makeFontHeader(const FontDescription& font, cellpaint::OutlineFont& outline) {
  // The letter x is rendered for Cyrillic fonts too, so the outline font must contain it even
  // where the repertoire does not.
  const Glyph letterX = renderOutlineCharacter(font, U'x', outline);
  FontHeader header{};
  header.fontType = static_cast<std::uint8_t>(font.fontType);
  header.baseline = static_cast<std::uint16_t>(font.baseline);
  header.cellWidth = static_cast<std::uint16_t>(font.advance);
  header.cellHeight = static_cast<std::uint16_t>(font.cellHeight);
  header.symbolSet = font.symbolSet;
  header.pitchQuarterDots = static_cast<std::uint16_t>(font.advance * quarterDotsPerDot);
  // Points become quarter dots: 12 points give 200, and 8.5 points give 141.67, which is rounded
  // to 142 where a plain cast would cut it to 141.
  header.heightQuarterDots =
      static_cast<std::uint16_t>(std::lround(font.emHeightPoints * dotsPerPoint * quarterDotsPerDot));
  // The x stands on the baseline, so the offset of its top is the x-height.
  header.xHeightQuarterDots = static_cast<std::uint16_t>(letterX.topOffset * quarterDotsPerDot);
  header.typeface = font.typeface;
  return header;
}

Glyph makeGlyph(const FontDescription& font, const CharacterEntry& entry, cellpaint::OutlineFont& outline) {
  switch (entry.source) {
    case GlyphSource::blank:
      // A space still needs one dot of picture because appendCharacter refuses an empty one.
      return Glyph{Bitmap(1, 1), 0, 0};
    case GlyphSource::drawn:
      return cellpaint::drawCharacter(entry.drawnCode, cellFaceOf(font));
    case GlyphSource::outline:
      break;
  }
  return renderOutlineCharacter(font, entry.codePoint, outline);
}

std::vector<std::uint8_t> assembleFont(const FontDescription& font, cellpaint::OutlineFont& outline) {
  std::vector<std::uint8_t> stream;
  appendFontHeader(stream, makeFontHeader(font, outline));
  for (const CharacterEntry& entry : characterSet(font.repertoire)) {
    // Every character gets the same delta X, whatever its picture's width: an advance of 30 dots
    // is passed as 120 quarter dots.
    appendCharacter(stream, entry.fontCode, makeGlyph(font, entry, outline),
                    font.advance * quarterDotsPerDot);
  }
  return stream;
}

}  // namespace tarn::fontbuilder
