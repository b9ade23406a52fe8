// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

#include "pclraster/raster_writer.h"

namespace tarn::pclraster {

// Where a page image meets the paper. The printer places raster rows on its
// logical page: the physical page less the logical page offset at both ends
// of each row (the short edges in portrait, the long edges' ends in
// landscape), with the full length of the page down.
struct PageFrame {
  int physicalWidth = 0;   // dots across, in the page's orientation
  int physicalHeight = 0;  // dots down
  int leftOffset = 0;      // dots of the physical page left of the logical page
  int logicalWidth = 0;    // physicalWidth less the offset on both sides
};

// The frame of a paper in an orientation at 300 or 600 dots per inch.
PageFrame pageFrame(Paper paper, Orientation orientation, int resolution);

// Copies `count` dots of `source`, from dot `firstDot` on, into `target` from
// its first dot; dots before the start (a negative `firstDot`) and past the
// end of `source` are white, and the bits of
// `target`'s last byte beyond `count` are cleared. `target` holds at least
// (count + 7) / 8 bytes.
void copyDots(std::span<const std::uint8_t> source, int firstDot, int count, std::span<std::uint8_t> target);

}  // namespace tarn::pclraster
