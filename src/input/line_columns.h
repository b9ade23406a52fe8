// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include "pclescape/escape_scan.h"

namespace tarn {

// The printer's cursor along a line, in columns from the left margin, as
// the bytes of the line move it.
struct LinePosition {
  int column = 0;
  pclescape::EscapeScan command;  // where a PCL command in the text stands
};

// Where the cursor stands after the byte. A printing byte takes one
// column; a tab takes the columns up to the next multiple of 8, as the
// printer moves; control bytes (shift bytes, a lone LF, BS) and the bytes of
// a PCL command in the text take none, and neither does the data block of
// a command that carries one (a soft font, a raster row). A CR or an FF,
// which put the cursor back to the margin, are the reader's own business.
[[nodiscard]] LinePosition positionAfter(LinePosition at, std::uint8_t byte);

// The number of bytes at the start of the text that take one column each
// when no printer command is open: bytes from the blank on, up to the first
// control byte (a tab, an ESC, a CR, an FF, a shift byte). Looked at eight
// bytes at a time, so that a line's columns are counted over its runs.
[[nodiscard]] std::size_t plainTextRun(const std::uint8_t* bytes, std::size_t count);

// True for the bytes at which a long line may be cut: a blank or a tab (no
// printer command holds one: positionAfter takes it as text).
[[nodiscard]] bool isBreakPoint(std::uint8_t byte);

}  // namespace tarn
