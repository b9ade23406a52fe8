// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "raster_page.h"

namespace tarn::view {

// How the sheet is laid on the image: as it leaves the printer, or turned a
// quarter turn clockwise so that landscape text reads upright.
enum class ImageTurn { none, clockwise };

// Writes the page as a one-bit greyscale PNG file that records its
// resolution. Returns an empty string on success, else what went wrong.
std::string writePng(const RasterPage& page, const std::string& path, ImageTurn turn = ImageTurn::none);

}  // namespace tarn::view
