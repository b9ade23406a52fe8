// SPDX-License-Identifier: GPL-3.0-or-later
#include "glyph.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tarn::view {

namespace {

Units glyphUnits(int count, int dotsPerInch) {
  return floorDivide(static_cast<Units>(count) * unitsPerInch, dotsPerInch);
}

Units ceilingDivide(Units dividend, Units divisor) { return -floorDivide(-dividend, divisor); }

// The logical rectangle the glyph's dots [left, right) x [top, bottom) cover
// with its reference point at (x, y).
Rectangle logicalDots(const Glyph& glyph, Units x, Units y, int left, int top, int right, int bottom) {
  return {x + glyphUnits(glyph.leftOffset + left, glyph.dotsPerInch),
          y + glyphUnits(top - glyph.topOffset, glyph.dotsPerInch),
          x + glyphUnits(glyph.leftOffset + right, glyph.dotsPerInch),
          y + glyphUnits(bottom - glyph.topOffset, glyph.dotsPerInch)};
}

// The glyph's black dots in the raster, as the smallest box of dots that
// holds them all; empty when it has none.
struct InkBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool empty() const { return right <= left; }
};

InkBox inkBox(const Glyph& glyph) {
  InkBox box{glyph.width, glyph.height, 0, 0};
  const int wordsPerRow = glyph.wordsPerRow();
  for (int row = 0; row < glyph.height; ++row) {
    const std::uint64_t* words = glyph.row(row);
    int first = -1;
    int last = -1;
    for (int word = 0; word < wordsPerRow; ++word) {
      if (words[word] == 0) continue;
      if (first < 0) first = word * 64 + std::countl_zero(words[word]);
      last = word * 64 + 63 - std::countr_zero(words[word]);
    }
    if (first < 0) continue;
    box.left = std::min(box.left, first);
    box.right = std::max(box.right, last + 1);
    box.top = std::min(box.top, row);
    box.bottom = row + 1;
  }
  if (box.right <= box.left) return {};
  return box;
}

// Draws by runs of black dots, each filled as a rectangle: for a glyph whose
// dots are not the page's pixels (another resolution, or a position between
// pixels at a resolution that does not divide the unit).
void drawByRuns(RasterPage& page, const PageGeometry& geometry, const Glyph& glyph, Units x, Units y) {
  const Rectangle logicalPage = geometry.logicalPage();
  const Rectangle printable = geometry.printableArea();
  const int wordsPerRow = glyph.wordsPerRow();
  for (int row = 0; row < glyph.height; ++row) {
    const std::uint64_t* words = glyph.row(row);
    int column = 0;
    while (column < glyph.width) {
      // The next black dot and the end of its run, found a word at a time.
      const int word = column / 64;
      if (word >= wordsPerRow) break;
      const std::uint64_t rest = words[word] << (column % 64);
      if (rest == 0) {
        column = (word + 1) * 64;
        continue;
      }
      const int runStart = column + std::countl_zero(rest);
      column = runStart;
      while (column < glyph.width) {
        // The black dots from `column` on in its word, counted as the
        // leading zeros of the inverted word.
        const int bit = column % 64;
        const int ones = std::countl_zero(static_cast<std::uint64_t>(~(words[column / 64] << bit)));
        column += std::min(ones, 64 - bit);
        if (ones < 64 - bit) break;
      }
      column = std::min(column, glyph.width);
      const Rectangle onPage =
          logicalDots(glyph, x, y, runStart, row, column, row + 1).intersection(logicalPage);
      if (onPage.empty()) continue;
      const Rectangle inked = geometry.toPhysical(onPage).intersection(printable);
      if (!inked.empty()) page.fill(inked);
    }
  }
}

// A quarter turn of the reading image to the way it lies on a landscape
// sheet: the text reads up the sheet, so the reading image's right column
// becomes the top row.
std::shared_ptr<const Glyph> turnedImage(const Glyph& glyph) {
  auto turned = std::make_shared<Glyph>();
  turned->dotsPerInch = glyph.dotsPerInch;
  turned->resize(glyph.height, glyph.width);
  for (int row = 0; row < glyph.height; ++row) {
    for (int column = 0; column < glyph.width; ++column) {
      if (glyph.black(column, row)) turned->setBlack(row, glyph.width - 1 - column);
    }
  }
  return turned;
}

}  // namespace

void Glyph::resize(int newWidth, int newHeight) {
  width = newWidth;
  height = newHeight;
  words.assign(static_cast<std::size_t>(wordsPerRow()) * static_cast<std::size_t>(height), 0);
  turnedForLandscape.reset();
}

void Glyph::setRow(int index, const std::uint8_t* packed) {
  std::uint64_t* target = words.data() + static_cast<std::size_t>(index) * static_cast<std::size_t>(wordsPerRow());
  const int bytes = (width + 7) / 8;
  // Eight bytes at a time as one big-endian word, the last few one by one.
  int word = 0;
  for (; (word + 1) * 8 <= bytes; ++word) {
    std::uint64_t value;
    std::memcpy(&value, packed + word * 8, sizeof value);
    if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap64(value);
    target[word] = value;
  }
  if (word < wordsPerRow()) {
    std::uint64_t value = 0;
    for (int byte = 0; byte < 8; ++byte) {
      const int at = word * 8 + byte;
      value = value << 8 | (at < bytes ? packed[at] : 0);
    }
    target[word] = value;
  }
  if (width % 64 != 0) target[wordsPerRow() - 1] &= ~(~std::uint64_t{0} >> (width % 64));
}

std::size_t Glyph::rasterBytes() const {
  const std::size_t own = words.size() * sizeof(std::uint64_t);
  return turnedForLandscape != nullptr ? own + turnedForLandscape->rasterBytes() : own;
}

void prepareForSheet(const Glyph& glyph, Orientation orientation) {
  if (orientation == Orientation::landscape && glyph.turnedForLandscape == nullptr) {
    glyph.turnedForLandscape = turnedImage(glyph);
  }
}

DrawOutcome glyphOutcome(const PageGeometry& geometry, const Glyph& glyph, Units x, Units y) {
  const Rectangle logicalPage = geometry.logicalPage();
  const Rectangle printable = geometry.printableArea();
  // Nearly every glyph lies wholly on the logical page and in the
  // printable area, raster and all; then none of its dots can stray.
  const Rectangle raster = logicalDots(glyph, x, y, 0, 0, glyph.width, glyph.height);
  if (logicalPage.contains(raster) && printable.contains(geometry.toPhysical(raster))) return {};
  // Otherwise the box of its black dots tells: the dots lie in a rectangle
  // exactly when that box does.
  const InkBox box = inkBox(glyph);
  if (box.empty()) return {};
  const Rectangle ink = logicalDots(glyph, x, y, box.left, box.top, box.right, box.bottom);
  DrawOutcome outcome;
  outcome.clippedAtLogicalPage = !logicalPage.contains(ink);
  const Rectangle onPage = ink.intersection(logicalPage);
  outcome.outsidePrintableArea = !onPage.empty() && !printable.contains(geometry.toPhysical(onPage));
  return outcome;
}

DrawOutcome drawGlyph(RasterPage& page, const PageGeometry& geometry, const Glyph& glyph, Units x, Units y) {
  const DrawOutcome outcome = glyphOutcome(geometry, glyph, x, y);
  const bool landscape = geometry.orientation() == Orientation::landscape;
  const Glyph* image = landscape ? glyph.turnedForLandscape.get() : &glyph;
  const int dotsPerInch = page.dotsPerInch();
  const Units unit = unitsPerInch / dotsPerInch;
  // The raster where it lies on the sheet; its dots are the page's pixels
  // when the resolutions agree and a dot is a whole number of units.
  const Rectangle sheet = geometry.toPhysical(logicalDots(glyph, x, y, 0, 0, glyph.width, glyph.height));
  if (image == nullptr || glyph.dotsPerInch != dotsPerInch || unit * dotsPerInch != unitsPerInch) {
    drawByRuns(page, geometry, glyph, x, y);
    return outcome;
  }
  // Each dot blackens the pixel it starts in; a dot is drawn when any of it
  // lies on the logical page and in the printable area.
  const Rectangle clip = geometry.toPhysical(geometry.logicalPage()).intersection(geometry.printableArea());
  const Units left = floorDivide(sheet.left, unit);
  const Units top = floorDivide(sheet.top, unit);
  const Units firstColumn = std::max({Units{0}, floorDivide(clip.left - sheet.left, unit), -left});
  const Units endColumn =
      std::min({Units{image->width}, ceilingDivide(clip.right - sheet.left, unit), page.width() - left});
  const Units firstRow = std::max({Units{0}, floorDivide(clip.top - sheet.top, unit), -top});
  const Units endRow =
      std::min({Units{image->height}, ceilingDivide(clip.bottom - sheet.top, unit), page.height() - top});
  if (firstColumn >= endColumn) return outcome;
  for (Units row = firstRow; row < endRow; ++row) {
    page.orDots(static_cast<int>(top + row), static_cast<int>(left + firstColumn),
                image->row(static_cast<int>(row)), static_cast<long>(firstColumn),
                static_cast<int>(endColumn - firstColumn));
  }
  return outcome;
}

}  // namespace tarn::view
