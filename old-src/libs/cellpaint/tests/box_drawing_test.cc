// SPDX-License-Identifier: GPL-3.0-or-later
#include "cellpaint/box_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn::cellpaint {
namespace {

// The cells of the three font sizes that carry drawn characters, and an odd
// one to keep the geometry honest.
constexpr CellFace makeCell(int pitch, int height, int baseline, int lineThickness, int doubleLineOffset) {
  // The members left out keep CellFace's defaults, among them shadeSpot 1, so these cells are
  // shaded dot by dot.
  return {.pitch = pitch,
          .height = height,
          .baseline = baseline,
          .lineThickness = lineThickness,
          .doubleLineOffset = doubleLineOffset};
}

constexpr CellFace cells[] = {
    makeCell(30, 50, 38, 3, 3),
    makeCell(25, 44, 33, 3, 3),
    makeCell(18, 38, 29, 2, 2),
    makeCell(21, 37, 27, 1, 3),
};

// What crosses one edge of the cell: nothing, one stroke or two.
enum class Edge { none, single, twin };

struct BoxCase {
  std::uint8_t code;
  Edge top, bottom, left, right;
  int strokeCount;  // connected pieces of black
};

constexpr Edge n = Edge::none;
constexpr Edge s = Edge::single;
constexpr Edge d = Edge::twin;

// Every box-drawing character of code page 866, with the edges its lines
// leave through and how many separate strokes make it up.
constexpr BoxCase boxCases[] = {
    {0xB3, s, s, n, n, 1}, {0xB4, s, s, s, n, 1}, {0xB5, s, s, d, n, 1}, {0xB6, d, d, s, n, 2},
    {0xB7, n, d, s, n, 1}, {0xB8, n, s, d, n, 1}, {0xB9, d, d, d, n, 3}, {0xBA, d, d, n, n, 2},
    {0xBB, n, d, d, n, 2}, {0xBC, d, n, d, n, 2}, {0xBD, d, n, s, n, 1}, {0xBE, s, n, d, n, 1},
    {0xBF, n, s, s, n, 1}, {0xC0, s, n, n, s, 1}, {0xC1, s, n, s, s, 1}, {0xC2, n, s, s, s, 1},
    {0xC3, s, s, n, s, 1}, {0xC4, n, n, s, s, 1}, {0xC5, s, s, s, s, 1}, {0xC6, s, s, n, d, 1},
    {0xC7, d, d, n, s, 2}, {0xC8, d, n, n, d, 2}, {0xC9, n, d, n, d, 2}, {0xCA, d, n, d, d, 3},
    {0xCB, n, d, d, d, 3}, {0xCC, d, d, n, d, 3}, {0xCD, n, n, d, d, 2}, {0xCE, d, d, d, d, 4},
    {0xCF, s, n, d, d, 2}, {0xD0, d, n, s, s, 1}, {0xD1, n, s, d, d, 2}, {0xD2, n, d, s, s, 1},
    {0xD3, d, n, n, s, 1}, {0xD4, s, n, n, d, 1}, {0xD5, n, s, n, d, 1}, {0xD6, n, d, n, s, 1},
    {0xD7, d, d, s, s, 2}, {0xD8, s, s, d, d, 2}, {0xD9, s, n, s, n, 1}, {0xDA, n, s, n, s, 1},
};

// The runs of black dots along one edge, as [first, last] pairs.
std::vector<std::pair<int, int>> runsAlong(const Bitmap& bitmap, bool horizontalEdge, int fixed) {
  std::vector<std::pair<int, int>> runs;
  const int length = horizontalEdge ? bitmap.width() : bitmap.height();
  for (int position = 0; position < length; ++position) {
    // The argument fixed is a row when walking along a horizontal edge and a column when walking
    // down a vertical one.
    const bool black = horizontalEdge ? bitmap.dot(position, fixed) : bitmap.dot(fixed, position);
    if (!black) continue;
    // A black dot right after the last run extends it; one after a gap starts a new run. The top
    // edge of a double vertical line in the 30 by 50 cell has black columns 11 to 13 and 17 to 19,
    // which become (11, 13) and (17, 19).
    if (!runs.empty() && runs.back().second == position - 1) {
      runs.back().second = position;
    } else {
      runs.emplace_back(position, position);
    }
  }
  return runs;
}

// The runs that a line of the given kind leaves on an edge whose centre is
// at centre: one run of the line thickness on the centre, or two the double
// line offset either side of it.
std::vector<std::pair<int, int>> expectedRuns(Edge edge, int centre, const CellFace& cell) {
  const auto stroke = [&cell](int middle) {
    // The same rounding as makeProfile in the drawing code, but with an inclusive end. A thickness
    // of 3 about 15 covers 14 to 16; an even thickness has its extra dot on the low side, so 2
    // about 9 covers 8 and 9. If one side's rounding changes, the other must follow.
    const int first = middle - cell.lineThickness / 2;
    return std::pair<int, int>(first, first + cell.lineThickness - 1);
  };
  switch (edge) {
    // No runs is a real expectation: a stray black dot on an edge without a line fails the
    // comparison.
    case Edge::none:
      return {};
    case Edge::single:
      return {stroke(centre)};
    case Edge::twin:
      return {stroke(centre - cell.doubleLineOffset), stroke(centre + cell.doubleLineOffset)};
  }
  return {};
}

// Counts pieces by flood fill: a black dot not yet seen, met in scan order, starts a new piece,
// and all dots connected to it are marked before the scan goes on. Neighbours are the four dots
// beside, above and below, so strokes that touch just at a corner count as separate.
int countStrokes(const Bitmap& bitmap) {
  std::vector<bool> seen(static_cast<std::size_t>(bitmap.width() * bitmap.height()));
  int count = 0;
  for (int y = 0; y < bitmap.height(); ++y) {
    for (int x = 0; x < bitmap.width(); ++x) {
      if (!bitmap.dot(x, y) || seen[static_cast<std::size_t>(y * bitmap.width() + x)]) continue;
      ++count;
      std::vector<std::pair<int, int>> pending = {{x, y}};
      seen[static_cast<std::size_t>(y * bitmap.width() + x)] = true;
      while (!pending.empty()) {
        // A copy, not a reference: pop_back destroys the element that a reference would name.
        const auto [px, py] = pending.back();
        pending.pop_back();
        for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
          const int qx = px + dx;
          const int qy = py + dy;
          // The order of the two tests matters. dot() reads as white outside the picture, so seen
          // is not indexed with a neighbour such as column -1.
          if (bitmap.dot(qx, qy) && !seen[static_cast<std::size_t>(qy * bitmap.width() + qx)]) {
            // Marked when pushed rather than when popped, so that a dot reached from two sides
            // enters pending once.
            seen[static_cast<std::size_t>(qy * bitmap.width() + qx)] = true;
            pending.emplace_back(qx, qy);
          }
        }
      }
    }
  }
  return count;
}

// Neighbouring cells of one face join because opposite edges are held to the same centre: columns
// about pitch / 2 at top and bottom, rows about height / 2 at left and right. For 0xC9 in the 30
// by 50 cell the bottom edge must show columns 11 to 13 and 17 to 19, the right edge rows 21 to 23
// and 27 to 29, and the other two edges nothing.
TEST(BoxDrawing, LinesLeaveEveryEdgeWhereTheNeighboursLinesArrive) {
  for (const CellFace& cell : cells) {
    for (const BoxCase& box : boxCases) {
      // Names the failing case in the message. The code appears in decimal: 0xC9 reads as 201.
      SCOPED_TRACE("cell " + std::to_string(cell.pitch) + "x" + std::to_string(cell.height) + " code " +
                   std::to_string(box.code));
      const Glyph glyph = drawCharacter(box.code, cell);
      const Bitmap& bitmap = glyph.bitmap;
      const int middleColumn = cell.pitch / 2;
      const int middleRow = cell.height / 2;
      EXPECT_EQ(runsAlong(bitmap, true, 0), expectedRuns(box.top, middleColumn, cell));
      EXPECT_EQ(runsAlong(bitmap, true, cell.height - 1), expectedRuns(box.bottom, middleColumn, cell));
      EXPECT_EQ(runsAlong(bitmap, false, 0), expectedRuns(box.left, middleRow, cell));
      EXPECT_EQ(runsAlong(bitmap, false, cell.pitch - 1), expectedRuns(box.right, middleRow, cell));
    }
  }
}

// Checks the crossing, which the edge test does not see. It depends on how far the white channels
// are cleared: 0xCE must fall into four corner pieces, 0xC9 into two nested strokes, while in 0xB7
// the single stroke closes the end of the double arm and leaves one piece.
TEST(BoxDrawing, StrokesJoinIntoTheRightNumberOfPieces) {
  for (const CellFace& cell : cells) {
    for (const BoxCase& box : boxCases) {
      SCOPED_TRACE("cell " + std::to_string(cell.pitch) + "x" + std::to_string(cell.height) + " code " +
                   std::to_string(box.code));
      EXPECT_EQ(countStrokes(drawCharacter(box.code, cell).bitmap), box.strokeCount);
    }
  }
}

// A double corner is two nested corners: the outer stroke turns round the
// inner one, with a white gap between them at the corner too.
TEST(BoxDrawing, DoubleCornerKeepsItsGap) {
  // The centre of this cell is (15, 25). The vertical strokes cover columns 11 to 13 and 17 to 19,
  // the horizontal ones rows 21 to 23 and 27 to 29, with channels at columns 14 to 16 and rows 24
  // to 26.
  const CellFace cell = cells[0];
  const Bitmap corner = drawCharacter(0xC9, cell).bitmap;  // ╔
  const int centreX = cell.pitch / 2;
  const int centreY = cell.height / 2;
  // (12, 22) lies where the outer strokes meet and (18, 28) where the inner ones do.
  EXPECT_TRUE(corner.dot(centreX - cell.doubleLineOffset, centreY - cell.doubleLineOffset));
  EXPECT_TRUE(corner.dot(centreX + cell.doubleLineOffset, centreY + cell.doubleLineOffset));
  EXPECT_FALSE(corner.dot(centreX, centreY));
  // (12, 19) is above the outer corner, whose top row is 21, so the vertical stroke must not run
  // on upwards.
  EXPECT_FALSE(
      corner.dot(centreX - cell.doubleLineOffset, centreY - cell.doubleLineOffset - cell.lineThickness));
  // (18, 25) is in the horizontal channel just above the inner corner: the inner stroke must not
  // reach the outer one.
  EXPECT_FALSE(corner.dot(centreX + cell.doubleLineOffset, centreY));
}

TEST(BoxDrawing, CharactersFillTheCellFromTheBaseline) {
  for (const CellFace& cell : cells) {
    for (int code = 0xB0; code <= 0xDF; ++code) {
      SCOPED_TRACE("code " + std::to_string(code));
      const Glyph glyph = drawCharacter(static_cast<std::uint8_t>(code), cell);
      EXPECT_EQ(glyph.bitmap.width(), cell.pitch);
      EXPECT_EQ(glyph.bitmap.height(), cell.height);
      EXPECT_EQ(glyph.leftOffset, 0);
      // The top offset counts up from the baseline, so with a baseline of 38 in a cell of 50 rows,
      // 12 rows hang below it.
      EXPECT_EQ(glyph.topOffset, cell.baseline);
    }
  }
}

int blackDots(const Bitmap& bitmap, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      count += bitmap.dot(x, y) ? 1 : 0;
    }
  }
  return count;
}

TEST(BoxDrawing, BlocksCoverTheirPartOfTheCell) {
  // The odd width of 25 matters here: the left half takes 12 columns and the right half 13, so
  // that together they fill the cell without overlapping.
  const CellFace cell = cells[1];
  const int w = cell.pitch;
  const int h = cell.height;
  struct BlockCase {
    std::uint8_t code;
    int left, top, right, bottom;  // the black part
  };
  const BlockCase blocks[] = {
      {0xDB, 0, 0, w, h},     {0xDC, 0, h / 2, w, h}, {0xDD, 0, 0, w / 2, h},
      {0xDE, w / 2, 0, w, h}, {0xDF, 0, 0, w, h / 2},
  };
  for (const BlockCase& block : blocks) {
    SCOPED_TRACE("code " + std::to_string(block.code));
    const Bitmap bitmap = drawCharacter(block.code, cell).bitmap;
    const int area = (block.right - block.left) * (block.bottom - block.top);
    // The first count shows that the part is black throughout, the second that nothing outside it
    // is. For 0xDC both must be 25 * 22 = 550.
    EXPECT_EQ(blackDots(bitmap, block.left, block.top, block.right, block.bottom), area);
    EXPECT_EQ(blackDots(bitmap, 0, 0, w, h), area);
  }
}

TEST(BoxDrawing, ShadesDarkenInSteps) {
  const CellFace cell = cells[0];
  const int area = cell.pitch * cell.height;
  const int expectedPercent[] = {25, 50, 75};
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE("code " + std::to_string(0xB0 + step));
    const Bitmap bitmap = drawCharacter(static_cast<std::uint8_t>(0xB0 + step), cell).bitmap;
    // Multiplying before the integer division keeps the percentage from dropping to 0. The light
    // shade blackens 15 columns in 25 rows, 375 of 1500 dots or 25 percent.
    EXPECT_NEAR(blackDots(bitmap, 0, 0, cell.pitch, cell.height) * 100 / area, expectedPercent[step], 2);
  }
}

// At a coarser shade spot each square of the pattern is spot dots wide:
// the picture is the dot-by-dot pattern magnified.
TEST(BoxDrawing, ShadeSpotMagnifiesThePattern) {
  for (const int spot : {2, 3, 4}) {
    for (int code = 0xB0; code <= 0xB2; ++code) {
      SCOPED_TRACE("spot " + std::to_string(spot) + " code " + std::to_string(code));
      // These are the sizes of cells[0] times spot. They must stay in step with that entry, since
      // the fine picture is drawn from it.
      CellFace coarse = makeCell(30 * spot, 50 * spot, 38 * spot, 3 * spot, 3 * spot);
      coarse.shadeSpot = spot;
      const Bitmap fine = drawCharacter(static_cast<std::uint8_t>(code), cells[0]).bitmap;
      const Bitmap magnified = drawCharacter(static_cast<std::uint8_t>(code), coarse).bitmap;
      int mismatches = 0;
      for (int y = 0; y < magnified.height(); ++y) {
        for (int x = 0; x < magnified.width(); ++x) {
          // Integer division maps a square of dots to one fine dot: at spot 3, columns 3 to 5
          // compare with column 1. Mismatches are summed into a single expectation, as at spot 4
          // there are 120 * 200 dots to compare.
          mismatches += magnified.dot(x, y) != fine.dot(x / spot, y / spot) ? 1 : 0;
        }
      }
      EXPECT_EQ(mismatches, 0);
    }
  }
}

// Tests both ends of the range 0xB0 to 0xDF and the codes just outside. The cast to void discards
// the result, which drawCharacter marks as nodiscard.
TEST(BoxDrawing, OnlyShadesBoxesAndBlocksAreDrawn) {
  EXPECT_FALSE(isDrawnCharacter(0xAF));
  EXPECT_TRUE(isDrawnCharacter(0xB0));
  EXPECT_TRUE(isDrawnCharacter(0xDF));
  EXPECT_FALSE(isDrawnCharacter(0xE0));
  EXPECT_THROW((void)drawCharacter(0x41, cells[0]), std::invalid_argument);
}

}  // namespace
}  // namespace tarn::cellpaint
