// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "escape_parser.h"
#include "units.h"

namespace tarn::view {

class Interpreter;

// The compression modes whose rows are drawn: 0 unencoded, 1 run-length,
// 2 PackBits, 3 delta row. Rows in any other mode (5, adaptive, among them)
// are skipped.
constexpr bool drawnCompression(int mode) { return mode >= 0 && mode <= 3; }

// Decodes one row of raster data in a drawn compression mode into `row`.
// On entry `row` holds the seed row, the row before: mode 3 changes it in
// place (no data at all repeats it), the other modes replace it and pad it
// with zeros. Bytes that would land past the end of `row` are dropped, so
// the work is bounded by the data and the row, never by a count in the
// data. Returns true when any dropped byte held a black dot.
bool decodeRasterRow(int mode, std::span<const std::uint8_t> data, std::span<std::uint8_t> row);

// Where the rows of an image run: along the logical page's width (ESC "*r0F")
// or along the physical sheet's width whatever the orientation (ESC "*r3F");
// the two differ on a landscape page only.
enum class RasterPresentation { logicalPage, physicalPage };

// What the printer keeps of raster graphics between commands.
struct RasterGraphics {
  int resolution = 75;  // raster dots per inch
  RasterPresentation presentation = RasterPresentation::physicalPage;
  std::optional<long> sourceWidth;   // dots a row holds; unset: to the edge of the page
  std::optional<long> sourceHeight;  // rows the image holds; unset: to the edge of the page
  int compression = 0;
  // The left graphics margin: where each row starts, measured along the
  // rows from the logical page's edge (logical x, or logical y for rows
  // along the width of a landscape sheet).
  Units leftMargin = 0;

  // Between the start and the end of an image.
  bool active = false;
  bool alongPhysicalWidth = false;  // a landscape page with presentation 3
  // Where the first row's top edge lies, across the rows: logical y, or
  // logical x for rows along the width of a landscape sheet.
  Units firstRow = 0;
  std::int64_t rows = 0;  // rows sent or skipped since the start
  int rowDots = 0;        // dots of a row that can reach the sheet
  std::vector<std::uint8_t> seedRow;
};

// Ends the image in progress as ESC "*rB" does, if one is: the cursor goes
// to the left graphics margin on the row after the image, the seed row
// becomes white. Text, a page eject and every command but those of
// continuesRasterGraphics end an image this way.
void endRasterGraphics(Interpreter& printer);

// Returns true for the commands an image in progress goes on through: its
// rows, Y offsets and compression changes, and the settings of its size,
// which are ignored until it ends.
bool continuesRasterGraphics(const ParsedCommand& command);

}  // namespace tarn::view
