// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "bitmap.h"

namespace tarn::fontbuilder {

// The cell that a drawn character fills, and the strokes it is drawn with.
struct CellGeometry {
  int width;             // the advance
  int height;            // the cell height, also the line height
  int baseline;          // dots from the top of the cell to the baseline
  int lineThickness;     // of every stroke
  int doubleLineOffset;  // of each stroke of a double line from the centre line
};

// True for the code page 866 characters the builder draws itself: shading,
// box-drawing and block characters, 0xB0..0xDF.
[[nodiscard]] bool isDrawnCharacter(std::uint8_t code);

// Draws one of them over the whole cell, so that lines meet the cell's edges
// exactly where the neighbouring characters' lines do, left and right and, at
// a line height equal to the cell height, above and below. The glyph's
// reference point is the cell's left edge on the baseline.
[[nodiscard]] Glyph drawCharacter(std::uint8_t code, const CellGeometry& cell);

}  // namespace tarn::fontbuilder
