// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "page_geometry.h"
#include "raster_page.h"
#include "units.h"

namespace tarn::view {

// A character image as it reads on the logical page, whatever orientation
// its font was downloaded in. The reference point lies on the baseline at
// the cursor; the raster's left edge stands leftOffset dots to the right of
// it and its top edge topOffset dots above it.
//
// The dots are kept packed in rows of machine words, the leftmost dot of a
// row in the highest bit of its first word and the bits past the width 0, so
// that a glyph is drawn a word of dots at a time however often it is struck.
struct Glyph {
  int leftOffset = 0;
  int topOffset = 0;
  int width = 0;
  int height = 0;
  int dotsPerInch = 300;             // the raster's own resolution
  std::vector<std::uint64_t> words;  // height rows of wordsPerRow() words, top to bottom; 1 is black

  // The image as it lies on a landscape sheet, a quarter turn from the
  // reading image; made by prepareForSheet before the glyph is placed on
  // such a sheet, and kept while the glyph lives.
  mutable std::shared_ptr<const Glyph> turnedForLandscape;

  // Makes the raster width x height dots, all white.
  void resize(int newWidth, int newHeight);
  int wordsPerRow() const { return (width + 63) / 64; }
  const std::uint64_t* row(int index) const {
    return words.data() + static_cast<std::size_t>(index) * static_cast<std::size_t>(wordsPerRow());
  }
  bool black(int column, int row) const {
    return ((this->row(row)[column / 64] >> (63 - column % 64)) & 1) != 0;
  }
  void setBlack(int column, int row) {
    words[static_cast<std::size_t>(row) * static_cast<std::size_t>(wordsPerRow()) + column / 64] |=
        std::uint64_t{1} << (63 - column % 64);
  }
  // Sets one row from (width + 7) / 8 packed bytes, the leftmost dot in the
  // high bit of the first; bits past the width are ignored.
  void setRow(int row, const std::uint8_t* packed);
  // Bytes the glyph's rasters take, the turned one included.
  std::size_t rasterBytes() const;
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

// Makes what drawing the glyph on a sheet of the orientation needs: on a
// landscape sheet its turned image. To be called on the thread that places
// the glyph, before the placement is handed to any other.
void prepareForSheet(const Glyph& glyph, Orientation orientation);

// Returns what drawing the glyph at (x, y) would meet, without drawing it:
// whether any of its black dots lie off the logical page or outside the
// printable area.
DrawOutcome glyphOutcome(const PageGeometry& geometry, const Glyph& glyph, Units x, Units y);

// Puts the glyph's black dots on the page with its reference point at the
// logical position (x, y). Dots off the logical page or outside the
// printable area are not drawn.
DrawOutcome drawGlyph(RasterPage& page, const PageGeometry& geometry, const Glyph& glyph, Units x, Units y);

}  // namespace tarn::view
