// SPDX-License-Identifier: GPL-3.0-or-later
#include "glyph.h"

#include <algorithm>
#include <array>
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
// dots do not map onto whole pixels (a page of a coarser resolution, or one
// whose pixel is no whole number of units) or that was not turned for a
// landscape sheet.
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

// Each byte of dots spread `scale` times wider: the dots of the byte's
// highest bit first, in the highest bits of the 8 * scale that come back.
constexpr std::array<std::uint32_t, 256> widenedBytes(int scale) {
  std::array<std::uint32_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    for (int bit = 0; bit < 8; ++bit) {
      if ((byte & (0x80 >> bit)) == 0) continue;
      for (int copy = 0; copy < scale; ++copy)
        table[byte] |= std::uint32_t{1} << (8 * scale - 1 - (bit * scale + copy));
    }
  }
  return table;
}

constexpr int largestScale = 4;  // a 300 dpi glyph on a 1200 dpi page
constexpr std::array<std::array<std::uint32_t, 256>, largestScale + 1> widened{
    widenedBytes(1), widenedBytes(1), widenedBytes(2), widenedBytes(3), widenedBytes(4)};

// One row of `width` dots spread `scale` times wider into `target`, packed
// as the glyph's rows are.
void widenRow(const std::uint64_t* source, int width, int scale, std::vector<std::uint64_t>& target) {
  target.assign((static_cast<std::size_t>(width) * static_cast<std::size_t>(scale) + 63) / 64 + 1, 0);
  const std::array<std::uint32_t, 256>& table = widened[static_cast<std::size_t>(scale)];
  const int bits = 8 * scale;
  std::uint64_t gathered = 0;
  int filled = 0;
  std::size_t next = 0;
  for (int byte = 0; byte < (width + 7) / 8; ++byte) {
    const std::uint64_t piece = table[(source[byte / 8] >> (56 - 8 * (byte % 8))) & 0xFF];
    const int room = 64 - filled;
    if (bits < room) {
      gathered |= piece << (room - bits);
      filled += bits;
      continue;
    }
    // The piece fills the word, and what is left of it starts the next.
    gathered |= piece >> (bits - room);
    target[next++] = gathered;
    filled = bits - room;
    gathered = filled == 0 ? 0 : piece << (64 - filled);
  }
  if (filled > 0) target[next] = gathered;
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
  std::uint64_t* target =
      words.data() + static_cast<std::size_t>(index) * static_cast<std::size_t>(wordsPerRow());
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
  // The glyph's dots are whole squares of pixels when the page's resolution
  // is a multiple of the glyph's and a pixel is a whole number of units.
  const int scale = dotsPerInch % glyph.dotsPerInch == 0 ? dotsPerInch / glyph.dotsPerInch : 0;
  if (image == nullptr || scale < 1 || scale > largestScale || unit * dotsPerInch != unitsPerInch) {
    drawByRuns(page, geometry, glyph, x, y);
    return outcome;
  }
  // The raster where it lies on the sheet, scale pixels to a dot; a pixel
  // of it is drawn when its top-left corner lies on the logical page and in
  // the printable area, as a filled rectangle's would be.
  const Rectangle sheet = geometry.toPhysical(logicalDots(glyph, x, y, 0, 0, glyph.width, glyph.height));
  const Rectangle clip = geometry.toPhysical(geometry.logicalPage()).intersection(geometry.printableArea());
  const Units left = floorDivide(sheet.left, unit);
  const Units top = floorDivide(sheet.top, unit);
  const Units width = static_cast<Units>(image->width) * scale;
  const Units height = static_cast<Units>(image->height) * scale;
  const Units firstColumn = std::max({Units{0}, ceilingDivide(clip.left, unit) - left, -left});
  const Units endColumn = std::min({width, ceilingDivide(clip.right, unit) - left, page.width() - left});
  const Units firstRow = std::max({Units{0}, ceilingDivide(clip.top, unit) - top, -top});
  const Units endRow = std::min({height, ceilingDivide(clip.bottom, unit) - top, page.height() - top});
  if (firstColumn >= endColumn) return outcome;
  std::vector<std::uint64_t> widenedRow;
  int widenedFrom = -1;
  for (Units row = firstRow; row < endRow; ++row) {
    const int sourceRow = static_cast<int>(row / scale);
    const std::uint64_t* dots = image->row(sourceRow);
    if (scale > 1) {
      // Each row of the glyph is widened once for the pixel rows it covers.
      if (sourceRow != widenedFrom) widenRow(dots, image->width, scale, widenedRow);
      widenedFrom = sourceRow;
      dots = widenedRow.data();
    }
    page.orDots(static_cast<int>(top + row), static_cast<int>(left + firstColumn), dots,
                static_cast<long>(firstColumn), static_cast<int>(endColumn - firstColumn));
  }
  return outcome;
}

}  // namespace tarn::view
