// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "cellpaint/bitmap.h"
#include "cellpaint/cell_face.h"

namespace tarn::cellpaint {

// True for the characters of code page 866 that are drawn to fill their
// cells rather than taken from an outline font: shading, box-drawing and
// block characters, 0xB0..0xDF (the same characters at the same codes as in
// the PC-8 symbol set).
[[nodiscard]] bool isDrawnCharacter(std::uint8_t code);

// Draws one of them over the whole cell, so that lines meet the cell's edges
// exactly where the neighbouring characters' lines do, left and right and, at
// a line height equal to the cell height, above and below. The glyph's
// reference point is the cell's left edge on the baseline. Only the face's
// cell and stroke sizes count. Throws std::invalid_argument for any other
// code.
[[nodiscard]] Glyph drawCharacter(std::uint8_t code, const CellFace& face);

}  // namespace tarn::cellpaint
