// SPDX-License-Identifier: GPL-3.0-or-later
// Raster graphics: resolution, presentation, source size, start and end,
// compression, row transfer and Y offset. The rows are drawn on the sheet as
// they come, as black rectangles of the sheet's pixels.

#include <algorithm>
#include <array>

#include "command_table.h"
#include "interpreter.h"

namespace tarn::view {

namespace {

constexpr std::array<int, 6> rasterResolutions{75, 100, 150, 200, 300, 600};

// A count of rows never needs to pass this: it is far below the sheet's
// height at the finest resolution times any count a command can carry, and
// far from overflowing when multiplied by a row's height in units.
constexpr std::int64_t largestRowCount = std::int64_t{1} << 40;

Units rowStep(const RasterGraphics& raster) { return unitsPerInch / raster.resolution; }

bool rowsAlongPhysicalWidth(Interpreter& printer) {
  return printer.state().raster.presentation == RasterPresentation::physicalPage &&
         printer.geometry().orientation() == Orientation::landscape;
}

// Starts an image: explicitly with ESC "*r" n "A" (the margin given), or
// implicitly when rows come without one (the margin kept from the last
// start). The first row's top edge is at the cursor.
void beginImage(Interpreter& printer) {
  RasterGraphics& raster = printer.state().raster;
  const PrinterState& state = printer.state();
  raster.active = true;
  raster.alongPhysicalWidth = rowsAlongPhysicalWidth(printer);
  raster.firstRow = raster.alongPhysicalWidth ? state.cursorX : state.cursorY;
  raster.rows = 0;
  // Bytes past the sheet's longer side can never be seen; the row buffer
  // stops there, so that a hostile source width costs no memory.
  const PageGeometry& geometry = printer.geometry();
  const Units longest = std::max(geometry.physicalWidth(), geometry.physicalHeight());
  const long reach = static_cast<long>((longest + rowStep(raster) - 1) / rowStep(raster));
  raster.rowDots = static_cast<int>(raster.sourceWidth ? std::min(*raster.sourceWidth, reach) : reach);
  raster.seedRow.assign((static_cast<std::size_t>(raster.rowDots) + 7) / 8, 0);
}

struct PixelSpan {
  int from;
  int to;
};

std::int64_t ceilingDivide(std::int64_t dividend, std::int64_t divisor) {
  return -floorDivide(-dividend, divisor);
}

// Returns the pixels that a stretch [from, to) of units blackens. With
// raster dots at least as large as the sheet's pixels each pixel takes the
// dot under its top-left corner, so that the dots tile the pixels exactly;
// with finer dots (600 dpi on a 300 dpi sheet) a pixel is black when any of
// the dots in it is, so that a line one dot wide still shows.
PixelSpan pixelSpan(Units from, Units to, int sheetDotsPerInch, bool finerThanSheet) {
  const std::int64_t first = finerThanSheet ? floorDivide(from * sheetDotsPerInch, unitsPerInch)
                                            : ceilingDivide(from * sheetDotsPerInch, unitsPerInch);
  return {static_cast<int>(first), static_cast<int>(ceilingDivide(to * sheetDotsPerInch, unitsPerInch))};
}

void fillPhysical(RasterPage& page, const Rectangle& physical, bool finerThanSheet) {
  const PixelSpan across = pixelSpan(physical.left, physical.right, page.dotsPerInch(), finerThanSheet);
  const PixelSpan down = pixelSpan(physical.top, physical.bottom, page.dotsPerInch(), finerThanSheet);
  page.fillPixels(across.from, down.from, across.to, down.to);
}

// Calls visit(from, to) for each run of black dots among the first `dots`
// of a packed row, skipping white bytes whole.
template <typename Visit>
void forEachBlackRun(std::span<const std::uint8_t> row, int dots, Visit visit) {
  const auto black = [&](int dot) {
    return ((row[static_cast<std::size_t>(dot) / 8] >> (7 - dot % 8)) & 1) != 0;
  };
  int dot = 0;
  while (dot < dots) {
    if (dot % 8 == 0 && row[static_cast<std::size_t>(dot) / 8] == 0) {
      dot += 8;
      continue;
    }
    if (!black(dot)) {
      ++dot;
      continue;
    }
    const int from = dot;
    while (dot < dots && black(dot)) {
      dot += (dot % 8 == 0 && dot + 8 <= dots && row[static_cast<std::size_t>(dot) / 8] == 0xFF) ? 8 : 1;
    }
    visit(from, dot);
  }
}

// Draws row `index` of the image from the decoded row. Dots off the
// logical page or outside the printable area are not drawn; a row that
// loses black dots so is reported once.
void drawRow(Interpreter& printer, const RasterGraphics& raster, std::int64_t index, bool inkDropped) {
  const PageGeometry& geometry = printer.geometry();
  RasterPage& page = printer.page();
  const Units step = rowStep(raster);
  const bool finerThanSheet = raster.resolution > page.dotsPerInch();
  const Rectangle printable = geometry.printableArea();
  const Rectangle logicalPage = geometry.logicalPage();
  const Rectangle physicalPage = geometry.toPhysical(logicalPage);
  // Rows along the width of a landscape sheet are placed on the sheet
  // directly: they start at the left graphics margin from the sheet's left
  // edge and go down the sheet from the cursor.
  const Units top = raster.alongPhysicalWidth
                        ? geometry.toPhysical({raster.firstRow, 0, raster.firstRow, 0}).top
                        : raster.firstRow;
  const Units rowTop = top + index * step;
  bool cut = inkDropped;
  forEachBlackRun(raster.seedRow, raster.rowDots, [&](int from, int to) {
    const Rectangle run{raster.leftMargin + from * step, rowTop, raster.leftMargin + to * step,
                        rowTop + step};
    Rectangle physical;
    if (raster.alongPhysicalWidth) {
      if (!physicalPage.contains(run)) cut = true;
      physical = run.intersection(physicalPage);
      if (physical.empty()) return;
    } else {
      if (!logicalPage.contains(run)) cut = true;
      const Rectangle onPage = run.intersection(logicalPage);
      if (onPage.empty()) return;
      physical = geometry.toPhysical(onPage);
    }
    if (!printable.contains(physical)) cut = true;
    const Rectangle inked = physical.intersection(printable);
    if (!inked.empty()) fillPhysical(page, inked, finerThanSheet);
  });
  if (cut) {
    const Units x = raster.alongPhysicalWidth ? raster.firstRow - index * step : raster.leftMargin;
    const Units y = raster.alongPhysicalWidth ? raster.leftMargin : rowTop;
    printer.report().rasterRowOutsidePrintableArea(x, y);
  }
}

// ESC * t <dots per inch> R: 75, 100, 150, 200, 300 or 600. Another value
// takes the nearest of these below it, anything under 75 takes 75: the
// image is still drawn, at a resolution the printer has, rather than lost.
// Ignored while an image is in progress, as every setting of its size is.
void resolution(Interpreter& printer, const ParsedCommand& command) {
  RasterGraphics& raster = printer.state().raster;
  if (raster.active) return;
  const long wanted = command.value.integer();
  int chosen = rasterResolutions.front();
  for (const int candidate : rasterResolutions) {
    if (candidate <= wanted) chosen = candidate;
  }
  raster.resolution = chosen;
}

// ESC * r <mode> F: 0 rows along the logical page, 3 along the physical
// sheet's width; other values are ignored.
void presentation(Interpreter& printer, const ParsedCommand& command) {
  RasterGraphics& raster = printer.state().raster;
  const long mode = command.value.integer();
  if (raster.active || (mode != 0 && mode != 3)) return;
  raster.presentation = mode == 0 ? RasterPresentation::logicalPage : RasterPresentation::physicalPage;
}

// ESC * r <dots> S: the source width. Rows are cut there and padded with
// white up to it; 0 draws nothing of them.
void sourceWidth(Interpreter& printer, const ParsedCommand& command) {
  RasterGraphics& raster = printer.state().raster;
  if (raster.active || command.value.number < 0) return;
  raster.sourceWidth = command.value.integer();
}

// ESC * r <rows> T: the source height; rows after it are dropped, and the
// end of the image puts the cursor below it.
void sourceHeight(Interpreter& printer, const ParsedCommand& command) {
  RasterGraphics& raster = printer.state().raster;
  if (raster.active || command.value.number < 0) return;
  raster.sourceHeight = command.value.integer();
}

// ESC * r <where> A: start an image, 0 with the left graphics margin at the
// logical page's edge, 1 at the cursor; other values count as 0. With rows
// along the width of a landscape sheet the margin is measured along them,
// from the sheet's left edge. Ignored while an image is in progress.
void startImage(Interpreter& printer, const ParsedCommand& command) {
  RasterGraphics& raster = printer.state().raster;
  if (raster.active) return;
  const PrinterState& state = printer.state();
  const bool atCursor = command.value.integer() == 1;
  raster.leftMargin = !atCursor ? 0 : rowsAlongPhysicalWidth(printer) ? state.cursorY : state.cursorX;
  beginImage(printer);
}

// ESC * r B: end the image, keeping the compression mode and the margin.
void endImage(Interpreter& printer, const ParsedCommand&) { endRasterGraphics(printer); }

// ESC * r C: end the image; the compression mode goes back to 0 and the
// left graphics margin to the logical page's edge.
void endImageAndReset(Interpreter& printer, const ParsedCommand&) {
  endRasterGraphics(printer);
  printer.state().raster.compression = 0;
  printer.state().raster.leftMargin = 0;
}

// ESC * b <mode> M: the compression of the rows that follow. Modes other
// than 0 to 3 are kept too, and their rows skipped: drawn in another mode
// they would be noise.
void compression(Interpreter& printer, const ParsedCommand& command) {
  printer.state().raster.compression = static_cast<int>(command.value.integer());
}

// ESC * b <count> W <data>: one row, which becomes the seed row of the next.
// Rows without a start begin an image at the cursor. A row past the source
// height is dropped.
void transferRow(Interpreter& printer, const ParsedCommand& command) {
  if (!printer.state().raster.active) beginImage(printer);
  printer.markPage();
  RasterGraphics& raster = printer.state().raster;
  if (!drawnCompression(raster.compression)) {
    // An adaptive row block carries its own row count inside; without
    // decoding it the rows cannot be counted, so the cursor stays.
    printer.noteOnce("raster rows in compression mode " + std::to_string(raster.compression) +
                     " are not drawn; their data is skipped");
    return;
  }
  const bool inkDropped = decodeRasterRow(raster.compression, command.data, raster.seedRow);
  const std::int64_t index = raster.rows;
  raster.rows = std::min(raster.rows + 1, largestRowCount);
  if (raster.sourceHeight && index >= *raster.sourceHeight) return;
  // Ink past the row buffer is past the sheet, unless the source width cut it.
  const bool cutBySheet = inkDropped && !(raster.sourceWidth && *raster.sourceWidth <= raster.rowDots);
  drawRow(printer, raster, index, cutBySheet);
}

// ESC * b <rows> Y: skip rows, which stay white; the seed row becomes white.
// Outside an image there are no rows to skip, and the command is ignored.
void skipRows(Interpreter& printer, const ParsedCommand& command) {
  RasterGraphics& raster = printer.state().raster;
  if (!raster.active || command.value.number < 0) return;
  raster.rows = std::min(raster.rows + command.value.integer(), largestRowCount);
  std::fill(raster.seedRow.begin(), raster.seedRow.end(), std::uint8_t{0});
}

constexpr std::array<CommandEntry, 10> commands{{
    {'*', 't', 'R', resolution},
    {'*', 'r', 'F', presentation},
    {'*', 'r', 'S', sourceWidth},
    {'*', 'r', 'T', sourceHeight},
    {'*', 'r', 'A', startImage},
    {'*', 'r', 'B', endImage},
    {'*', 'r', 'C', endImageAndReset},
    {'*', 'b', 'M', compression},
    {'*', 'b', 'W', transferRow},
    {'*', 'b', 'Y', skipRows},
}};

}  // namespace

void endRasterGraphics(Interpreter& printer) {
  PrinterState& state = printer.state();
  RasterGraphics& raster = state.raster;
  if (!raster.active) return;
  raster.active = false;
  std::fill(raster.seedRow.begin(), raster.seedRow.end(), std::uint8_t{0});
  // With a source height the image ends there, whatever came of it.
  const std::int64_t rows =
      raster.sourceHeight ? std::min<std::int64_t>(*raster.sourceHeight, largestRowCount) : raster.rows;
  const Units below = rows * rowStep(raster);
  if (raster.alongPhysicalWidth) {
    // Down the sheet is towards the logical page's left in landscape.
    state.cursorX = raster.firstRow - below;
    state.cursorY = raster.leftMargin;
  } else {
    state.cursorX = raster.leftMargin;
    state.cursorY = raster.firstRow + below;
  }
  printer.clampCursor();
}

bool continuesRasterGraphics(const ParsedCommand& command) {
  if (command.parameterized != '*') return false;
  switch (command.group) {
    case 'b':
      return command.parameter == 'W' || command.parameter == 'M' || command.parameter == 'Y';
    case 'r':
      return command.parameter == 'A' || command.parameter == 'S' || command.parameter == 'T' ||
             command.parameter == 'F';
    case 't':
      return command.parameter == 'R';
    default:
      return false;
  }
}

std::span<const CommandEntry> rasterCommands() { return commands; }

}  // namespace tarn::view
