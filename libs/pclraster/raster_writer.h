// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace tarn::pclraster {

enum class Paper : std::uint8_t { letter, a4 };
enum class Orientation : std::uint8_t { portrait, landscape };

struct PageSetup {
  int resolution = 300;  // dots per inch: 300 or 600
  Paper paper = Paper::letter;
  Orientation orientation = Orientation::portrait;
  int copies = 1;      // 1..999, ESC "&l" n "X"
  int widthDots = 0;   // dots in a row of the page image
  int heightDots = 0;  // rows of the page image
};

// Receives the PCL bytes as they are made.
using ByteSink = std::function<void(std::span<const std::uint8_t>)>;

// What a page cost, for the benchmark and the tests: rows sent in each
// compression, the mode changes, blank rows skipped and bytes made.
struct RasterCounts {
  long packBitsRows = 0;  // rows sent in mode 2
  long deltaRows = 0;     // rows sent in mode 3
  long modeChanges = 0;
  long blankRows = 0;  // rows passed over by a vertical move or left off the page's end
  long bytes = 0;      // every byte given to the sink since startJob
};

// One job of raster pages. The fields are the writer's own; use the
// procedures below.
struct RasterWriter {
  ByteSink sink;
  PageSetup setup;
  int rowBytes = 0;          // (widthDots + 7) / 8
  int rowsTaken = 0;         // rows of this page received so far, blank ones included
  int blankRowsPending = 0;  // blank rows not yet sent as a vertical move
  int compression = 0;       // the printer's compression mode as this job left it
  bool pageOpen = false;
  // The row before, as the printer holds it for mode 3; zeros after a
  // vertical move and at the start of the graphics.
  std::vector<std::uint8_t> seedRow;
  std::vector<std::uint8_t> row;       // the row being sent, padding bits cleared
  std::vector<std::uint8_t> packBits;  // the row in mode 2
  std::vector<std::uint8_t> delta;     // the row in mode 3
  std::vector<std::uint8_t> command;   // the transfer command and its data
  RasterCounts counts;
};

// ESC "E": resets the printer before the first page.
void startJob(RasterWriter& writer, ByteSink sink);
// Paper, orientation, copies, resolution, the cursor to the printable area's
// top left (the logical page's top left corner), ESC "*r" 1 "A".
void startPage(RasterWriter& writer, const PageSetup& setup);
// One row, packed: (widthDots + 7) / 8 bytes, leftmost dot in the high
// bit, 1 is black. Rows past heightDots are refused (ignored); a shorter
// span is taken as padded with white, a longer one is cut to the width.
void writeRow(RasterWriter& writer, std::span<const std::uint8_t> row);
// ESC "*rC", FF.
void endPage(RasterWriter& writer);
// Forgets the open page without ending it: its bytes are not to be sent,
// and the next page starts as if it had not been begun.
void dropPage(RasterWriter& writer);
// ESC "E": the printer is left as it was found; a page still open is ended first.
void endJob(RasterWriter& writer);

}  // namespace tarn::pclraster
