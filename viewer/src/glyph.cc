#include "glyph.h"

namespace tarn::view {

namespace {

Units glyphUnits(int count, int dotsPerInch) {
  return floorDivide(static_cast<Units>(count) * unitsPerInch, dotsPerInch);
}

// Walks the glyph's runs of black dots; draws them when given a page.
DrawOutcome walkRuns(RasterPage* page, const PageGeometry& geometry, const Glyph& glyph, Units x, Units y) {
  DrawOutcome outcome;
  const Rectangle logicalPage = geometry.logicalPage();
  const Rectangle printable = geometry.printableArea();
  for (int row = 0; row < glyph.height; ++row) {
    const Units top = y + glyphUnits(row - glyph.topOffset, glyph.dotsPerInch);
    const Units bottom = y + glyphUnits(row + 1 - glyph.topOffset, glyph.dotsPerInch);
    int column = 0;
    while (column < glyph.width) {
      if (!glyph.black(column, row)) {
        ++column;
        continue;
      }
      const int runStart = column;
      while (column < glyph.width && glyph.black(column, row)) ++column;
      const Rectangle logical{x + glyphUnits(glyph.leftOffset + runStart, glyph.dotsPerInch), top,
                              x + glyphUnits(glyph.leftOffset + column, glyph.dotsPerInch), bottom};
      const Rectangle onPage = logical.intersection(logicalPage);
      if (!logicalPage.contains(logical)) outcome.clippedAtLogicalPage = true;
      if (onPage.empty()) continue;
      const Rectangle physical = geometry.toPhysical(onPage);
      if (!printable.contains(physical)) outcome.outsidePrintableArea = true;
      const Rectangle inked = physical.intersection(printable);
      if (page != nullptr && !inked.empty()) page->fill(inked);
    }
  }
  return outcome;
}

}  // namespace

DrawOutcome glyphOutcome(const PageGeometry& geometry, const Glyph& glyph, Units x, Units y) {
  // Nearly every glyph lies wholly on the logical page and in the
  // printable area, raster and all; then none of its runs can stray.
  const Rectangle raster{x + glyphUnits(glyph.leftOffset, glyph.dotsPerInch),
                         y + glyphUnits(-glyph.topOffset, glyph.dotsPerInch),
                         x + glyphUnits(glyph.leftOffset + glyph.width, glyph.dotsPerInch),
                         y + glyphUnits(glyph.height - glyph.topOffset, glyph.dotsPerInch)};
  if (geometry.logicalPage().contains(raster) &&
      geometry.printableArea().contains(geometry.toPhysical(raster))) {
    return {};
  }
  return walkRuns(nullptr, geometry, glyph, x, y);
}

DrawOutcome drawGlyph(RasterPage& page, const PageGeometry& geometry, const Glyph& glyph, Units x, Units y) {
  return walkRuns(&page, geometry, glyph, x, y);
}

}  // namespace tarn::view
