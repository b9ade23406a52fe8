// SPDX-License-Identifier: GPL-3.0-or-later
#include "font_assembly.h"

#include <cmath>

#include "box_drawing.h"
#include "character_sets.h"

namespace tarn::fontbuilder {

namespace {

constexpr double dotsPerPoint = 300.0 / 72.0;
constexpr int quarterDotsPerDot = 4;

void setFontSize(const FontDescription& font, OutlineRasterizer& rasterizer) {
  rasterizer.setSize(font.emWidthPoints, font.emHeightPoints, font.emboldenSixtyFourths);
}

}  // namespace

FontHeader makeFontHeader(const FontDescription& font, OutlineRasterizer& rasterizer) {
  setFontSize(font, rasterizer);
  const Glyph letterX = rasterizer.render(U'x');
  FontHeader header{};
  header.fontType = static_cast<std::uint8_t>(font.fontType);
  header.baseline = static_cast<std::uint16_t>(font.baseline);
  header.cellWidth = static_cast<std::uint16_t>(font.advance);
  header.cellHeight = static_cast<std::uint16_t>(font.cellHeight);
  header.symbolSet = font.symbolSet;
  header.pitchQuarterDots = static_cast<std::uint16_t>(font.advance * quarterDotsPerDot);
  header.heightQuarterDots =
      static_cast<std::uint16_t>(std::lround(font.emHeightPoints * dotsPerPoint * quarterDotsPerDot));
  header.xHeightQuarterDots = static_cast<std::uint16_t>(letterX.topOffset * quarterDotsPerDot);
  header.typeface = font.typeface;
  return header;
}

Glyph makeGlyph(const FontDescription& font, const CharacterEntry& entry,
                const OutlineRasterizer& rasterizer) {
  switch (entry.source) {
    case GlyphSource::blank:
      return Glyph{Bitmap(1, 1), 0, 0};
    case GlyphSource::drawn:
      return drawCharacter(entry.drawnCode, CellGeometry{font.advance, font.cellHeight, font.baseline,
                                                         font.lineThickness, font.doubleLineOffset});
    case GlyphSource::outline:
      break;
  }
  return rasterizer.render(entry.codePoint);
}

std::vector<std::uint8_t> assembleFont(const FontDescription& font, OutlineRasterizer& rasterizer) {
  std::vector<std::uint8_t> stream;
  appendFontHeader(stream, makeFontHeader(font, rasterizer));
  for (const CharacterEntry& entry : characterSet(font.repertoire)) {
    appendCharacter(stream, entry.fontCode, makeGlyph(font, entry, rasterizer),
                    font.advance * quarterDotsPerDot);
  }
  return stream;
}

}  // namespace tarn::fontbuilder
