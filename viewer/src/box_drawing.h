// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "glyph.h"

namespace tarn::view {

// The size of one character cell of the built-in font, in device pixels:
// as wide as the pitch, as tall as the line spacing, with the baseline
// `ascent` pixels below its top.
struct CellSize {
  int width = 0;
  int height = 0;
  int ascent = 0;
};

// Returns the glyph of a PC-8 shading, box-drawing or block character
// (0xB0..0xDF) drawn to fill its cell, so that lines and blocks of
// neighbouring cells join; nothing for any other code.
std::optional<Glyph> cellGraphicGlyph(int code, const CellSize& cell, int dotsPerInch);

}  // namespace tarn::view
