// SPDX-License-Identifier: GPL-3.0-or-later
#include "glyph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tarn::view {
namespace {

// A glyph of the size filled with a fixed scatter of dots, about half black.
Glyph scatteredGlyph(int width, int height, int dotsPerInch, unsigned seed) {
  Glyph glyph;
  glyph.dotsPerInch = dotsPerInch;
  glyph.leftOffset = -3;
  glyph.topOffset = height - 2;
  glyph.resize(width, height);
  std::minstd_rand random(seed);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      if (random() % 2 == 0) glyph.setBlack(column, row);
    }
  }
  return glyph;
}

// The page as drawing the glyph dot by dot makes it: each black dot covers
// a square of pixels, and each pixel of it whose top-left corner lies on the
// logical page and in the printable area is blackened.
RasterPage drawnDotByDot(const PageGeometry& geometry, const Glyph& glyph, int dotsPerInch, Units x, Units y,
                         DrawOutcome& outcome) {
  RasterPage page(geometry.physicalWidth(), geometry.physicalHeight(), dotsPerInch);
  const Units dotUnits = unitsPerInch / glyph.dotsPerInch;
  const Units pixel = unitsPerInch / dotsPerInch;
  const Units scale = dotsPerInch / glyph.dotsPerInch;
  const Rectangle clip = geometry.toPhysical(geometry.logicalPage()).intersection(geometry.printableArea());
  for (int row = 0; row < glyph.height; ++row) {
    for (int column = 0; column < glyph.width; ++column) {
      if (!glyph.black(column, row)) continue;
      const Rectangle logical{
          x + (glyph.leftOffset + column) * dotUnits, y + (row - glyph.topOffset) * dotUnits,
          x + (glyph.leftOffset + column + 1) * dotUnits, y + (row + 1 - glyph.topOffset) * dotUnits};
      if (!geometry.logicalPage().contains(logical)) outcome.clippedAtLogicalPage = true;
      const Rectangle sheet = geometry.toPhysical(logical);
      if (!clip.contains(sheet)) outcome.outsidePrintableArea = true;
      const Units left = floorDivide(sheet.left, pixel);
      const Units top = floorDivide(sheet.top, pixel);
      for (Units pixelY = top; pixelY < top + scale; ++pixelY) {
        for (Units pixelX = left; pixelX < left + scale; ++pixelX) {
          const Units cornerX = pixelX * pixel;
          const Units cornerY = pixelY * pixel;
          if (cornerX < clip.left || cornerX >= clip.right || cornerY < clip.top || cornerY >= clip.bottom)
            continue;
          page.fill({cornerX, cornerY, cornerX + pixel, cornerY + pixel});
        }
      }
    }
  }
  return page;
}

struct PlacementCase {
  const char* name;
  Orientation orientation;
  Units x;
  Units y;
};

TEST(Glyph, WordsOfDotsLandWhereEachDotWould) {
  // Positions on whole dots and between them, well inside the page and cut
  // by each of its edges, in both orientations.
  const std::vector<PlacementCase> placements{
      {"inside, on dots", Orientation::portrait, dots(301), dots(402)},
      {"inside, between dots", Orientation::portrait, dots(301) + 10, dots(402) + 7},
      {"cut by the left edge", Orientation::portrait, -dots(20) + 5, dots(400)},
      {"cut by the right edge", Orientation::portrait, dots(2400) - dots(40), dots(400)},
      {"cut by the top edge", Orientation::portrait, dots(500), dots(52) + 3},
      {"cut by the bottom edge", Orientation::portrait, dots(500), dots(3300 - 48)},
      {"landscape inside", Orientation::landscape, dots(700) + 11, dots(300) + 13},
      {"landscape cut by the left edge", Orientation::landscape, dots(5), dots(200)},
      {"landscape cut by the bottom of the logical page", Orientation::landscape, dots(900), dots(2550 - 45)},
  };
  // The glyph's own resolution, and the page's: the same, or a multiple.
  const std::vector<std::pair<int, int>> resolutions{
      {300, 300}, {600, 600}, {300, 600}, {300, 900}, {300, 1200}};
  for (const auto& [glyphDotsPerInch, dotsPerInch] : resolutions) {
    for (const int width : {1, 7, 63, 65, 130}) {
      const Glyph glyph =
          scatteredGlyph(width, 5, glyphDotsPerInch, static_cast<unsigned>(width * 31 + dotsPerInch));
      for (const PlacementCase& placement : placements) {
        SCOPED_TRACE(std::string(placement.name) + ", " + std::to_string(width) + " dots wide at " +
                     std::to_string(glyphDotsPerInch) + " dpi on a page of " + std::to_string(dotsPerInch) +
                     " dpi");
        const PageGeometry geometry(Paper::letter, placement.orientation);
        prepareForSheet(glyph, placement.orientation);
        RasterPage page(geometry.physicalWidth(), geometry.physicalHeight(), dotsPerInch);
        const DrawOutcome outcome = drawGlyph(page, geometry, glyph, placement.x, placement.y);
        DrawOutcome expectedOutcome;
        const RasterPage expected =
            drawnDotByDot(geometry, glyph, dotsPerInch, placement.x, placement.y, expectedOutcome);
        int differingRows = 0;
        for (int y = 0; y < page.height(); ++y) {
          differingRows += std::equal(page.row(y), page.row(y) + page.bytesPerRow(), expected.row(y)) ? 0 : 1;
        }
        EXPECT_EQ(differingRows, 0);
        EXPECT_EQ(page.marked(), expected.marked());
        EXPECT_EQ(outcome.clippedAtLogicalPage || outcome.outsidePrintableArea,
                  expectedOutcome.clippedAtLogicalPage || expectedOutcome.outsidePrintableArea);
      }
    }
  }
}

TEST(Glyph, TurnedImageReadsUpTheSheet) {
  // Reading image: a row "110" above "001"; on a landscape sheet the right
  // column becomes the top row.
  Glyph glyph;
  glyph.resize(3, 2);
  glyph.setBlack(0, 0);
  glyph.setBlack(1, 0);
  glyph.setBlack(2, 1);
  prepareForSheet(glyph, Orientation::landscape);
  ASSERT_NE(glyph.turnedForLandscape, nullptr);
  const Glyph& turned = *glyph.turnedForLandscape;
  ASSERT_EQ(turned.width, 2);
  ASSERT_EQ(turned.height, 3);
  const std::vector<std::string> expected{"01", "10", "10"};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 2; ++column) {
      SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(column));
      EXPECT_EQ(turned.black(column, row),
                expected[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] == '1');
    }
  }
}

TEST(Glyph, RowsAreTakenFromPackedBytesWithoutTheirPadding) {
  Glyph glyph;
  glyph.resize(70, 1);
  // 70 dots: nine bytes, the last two bits of the ninth beyond the width.
  const std::uint8_t packed[9] = {0x80, 0, 0, 0, 0, 0, 0, 0x01, 0xFF};
  glyph.setRow(0, packed);
  EXPECT_TRUE(glyph.black(0, 0));
  EXPECT_TRUE(glyph.black(63, 0));
  EXPECT_TRUE(glyph.black(69, 0));
  EXPECT_FALSE(glyph.black(62, 0));
  EXPECT_EQ(glyph.words[1], std::uint64_t{0xFC} << 56);
}

}  // namespace
}  // namespace tarn::view
