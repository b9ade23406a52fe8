// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "page_geometry.h"
#include "raster_page.h"
#include "units.h"

namespace tarn::view {

// A character image as it reads on the logical page, whatever orientation
// its font was downloaded in. The reference point lies on the baseline at
// the cursor; the raster's left edge stands leftOffset dots to the right of
// it and its top edge topOffset dots above it.
struct Glyph {
  int leftOffset = 0;
  int topOffset = 0;
  int width = 0;
  int height = 0;
  int dotsPerInch = 300;           // the raster's own resolution
  std::vector<std::uint8_t> dots;  // width * height, rows top to bottom, 1 is black

  bool black(int column, int row) const {
    return dots[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + column] != 0;
  }
};

// What drawing one glyph met besides the paper.
struct DrawOutcome {
  bool clippedAtLogicalPage = false;  // part of it lay off the logical page
  bool outsidePrintableArea = false;  // part of it fell where no toner goes
};

// A glyph put on a sheet and not drawn yet. The glyph must stay as it is
// until the sheet has been drawn. What it reads as, how far the cursor moved
// after it and which font it came from let a PDF carry it as text.
struct GlyphPlacement {
  const Glyph* glyph = nullptr;
  Units x = 0;
  Units y = 0;
  char32_t meaning = 0;  // the Unicode character, 0 for none known
  Units advance = 0;
  int code = 0;  // the code it was printed as
  int face = 0;  // a soft font's ID, or builtinFace(pitch) for the printer's own font
};

// The printer's own font at one pitch, as a face of GlyphPlacement; soft
// font IDs are never negative.
constexpr int builtinFace(Units pitch) { return static_cast<int>(-1 - pitch); }

// Returns what drawing the glyph at (x, y) would meet, without drawing it.
DrawOutcome glyphOutcome(const PageGeometry& geometry, const Glyph& glyph, Units x, Units y);

// Puts the glyph's black dots on the page with its reference point at the
// logical position (x, y). Dots off the logical page or outside the
// printable area are not drawn.
DrawOutcome drawGlyph(RasterPage& page, const PageGeometry& geometry, const Glyph& glyph, Units x, Units y);

}  // namespace tarn::view
