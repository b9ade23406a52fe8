// SPDX-License-Identifier: GPL-3.0-or-later
#include "box_drawing.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tarn::view {

namespace {

// The line weight reaching out of the cell centre in each direction:
// 0 none, 1 single line, 2 double line.
struct Arms {
  std::uint8_t up;
  std::uint8_t down;
  std::uint8_t left;
  std::uint8_t right;
};

// Codes 0xB3..0xDA.
constexpr std::array<Arms, 40> boxArms{{
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0}, {2, 2, 2, 0},
    {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 0}, {1, 0, 0, 1},
    {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1},
    {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2},
    {1, 0, 2, 2}, {2, 0, 1, 1}, {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2},
    {0, 2, 0, 1}, {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},
}};

class CellCanvas {
 public:
  CellCanvas(const CellSize& cell, int dotsPerInch) {
    glyph_.width = cell.width;
    glyph_.height = cell.height;
    glyph_.topOffset = cell.ascent;
    glyph_.leftOffset = 0;
    glyph_.dotsPerInch = dotsPerInch;
    glyph_.dots.assign(static_cast<std::size_t>(cell.width) * static_cast<std::size_t>(cell.height), 0);
  }

  void fill(int left, int top, int right, int bottom) {
    for (int row = std::max(top, 0); row < std::min(bottom, glyph_.height); ++row) {
      for (int column = std::max(left, 0); column < std::min(right, glyph_.width); ++column) {
        glyph_.dots[static_cast<std::size_t>(row) * glyph_.width + column] = 1;
      }
    }
  }

  // A regular pattern of square spots `spot` pixels wide that covers a
  // quarter (level 1), a half (level 2) or three quarters (level 3) of the cell.
  void shade(int level, int spot) {
    for (int row = 0; row < glyph_.height; ++row) {
      for (int column = 0; column < glyph_.width; ++column) {
        const int spotRow = row / spot;
        const bool checker = (spotRow + column / spot) % 2 == 0;
        const bool quarter = checker && spotRow % 2 == 0;
        if (level == 1 ? quarter : (level == 2 ? checker : !quarter)) fill(column, row, column + 1, row + 1);
      }
    }
  }

  Glyph take() { return std::move(glyph_); }

 private:
  Glyph glyph_;
};

void drawArms(CellCanvas& canvas, const Arms& arms, const CellSize& cell, int dotsPerInch) {
  const int thickness = std::max(1, dotsPerInch / 100);
  const int gap = std::max(1, dotsPerInch / 100);
  const int centreX = cell.width / 2;
  const int centreY = cell.height / 2;
  // Offsets of the strokes of a single and a double line from the centre.
  const auto strokes = [&](int weight) -> std::array<int, 2> {
    if (weight == 2) return {-(gap / 2 + thickness), gap - gap / 2};
    return {-thickness / 2, -thickness / 2};
  };
  // How far a crossing line must reach past the centre to join the widest
  // stroke coming the other way.
  const int reachVertical = std::max(arms.left, arms.right) == 2 ? gap / 2 + thickness : thickness / 2 + thickness % 2;
  const int reachHorizontal = std::max(arms.up, arms.down) == 2 ? gap / 2 + thickness : thickness / 2 + thickness % 2;
  for (const int offset : strokes(arms.up)) {
    if (arms.up != 0) canvas.fill(centreX + offset, 0, centreX + offset + thickness, centreY + reachVertical);
  }
  for (const int offset : strokes(arms.down)) {
    if (arms.down != 0) {
      canvas.fill(centreX + offset, centreY - reachVertical, centreX + offset + thickness, cell.height);
    }
  }
  for (const int offset : strokes(arms.left)) {
    if (arms.left != 0) canvas.fill(0, centreY + offset, centreX + reachHorizontal, centreY + offset + thickness);
  }
  for (const int offset : strokes(arms.right)) {
    if (arms.right != 0) {
      canvas.fill(centreX - reachHorizontal, centreY + offset, cell.width, centreY + offset + thickness);
    }
  }
}

}  // namespace

std::optional<Glyph> cellGraphicGlyph(int code, const CellSize& cell, int dotsPerInch) {
  if (code < 0xB0 || code > 0xDF || cell.width <= 0 || cell.height <= 0) return std::nullopt;
  CellCanvas canvas(cell, dotsPerInch);
  const int spot = std::max(1, dotsPerInch / 150);
  switch (code) {
    case 0xB0:  // light shade
      canvas.shade(1, spot);
      break;
    case 0xB1:  // medium shade
      canvas.shade(2, spot);
      break;
    case 0xB2:  // dark shade
      canvas.shade(3, spot);
      break;
    case 0xDB:  // full block
      canvas.fill(0, 0, cell.width, cell.height);
      break;
    case 0xDC:  // lower half block
      canvas.fill(0, cell.height / 2, cell.width, cell.height);
      break;
    case 0xDD:  // left half block
      canvas.fill(0, 0, cell.width / 2, cell.height);
      break;
    case 0xDE:  // right half block
      canvas.fill(cell.width / 2, 0, cell.width, cell.height);
      break;
    case 0xDF:  // upper half block
      canvas.fill(0, 0, cell.width, cell.height / 2);
      break;
    default:
      drawArms(canvas, boxArms[static_cast<std::size_t>(code - 0xB3)], cell, dotsPerInch);
      break;
  }
  return canvas.take();
}

}  // namespace tarn::view
