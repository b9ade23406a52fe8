// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cups/raster.h>

#include <string>

#include "pclraster/raster_writer.h"

namespace tarn::cups {

// How one page of CUPS raster goes onto the printer's logical page.
struct RasterPagePlan {
  pclraster::PageSetup setup;  // the page the writer makes: the logical page's width, the paper's length
  int firstDot = 0;            // the raster dot at the logical page's left edge (negative: white before it)
  int topRows = 0;             // white rows above the raster's first row
  bool whiteIsOne = false;     // a set bit is white: the bits are turned over
  bool paperGuessed = false;   // the page is neither Letter nor A4; the nearer paper is used
};

// Plans the page from its header: 1-bit black or white-gray at 300 or 600
// dots per inch, Letter or A4, portrait or (wider than tall) landscape.
// Returns an empty string, or the ERROR: text for a raster the printer
// cannot take.
[[nodiscard]] std::string planRasterPage(const cups_page_header2_t& header, RasterPagePlan& plan);

}  // namespace tarn::cups
