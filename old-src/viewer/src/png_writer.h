// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster_page.h"

namespace tarn::view {

// How the sheet is laid on the image: as it leaves the printer, or turned a
// quarter turn clockwise so that landscape text reads upright.
enum class ImageTurn { none, clockwise };

// Encodes the page as a one-bit greyscale PNG image that records its
// resolution, replacing the contents of `png`. Returns an empty string on
// success, else what went wrong.
std::string encodePng(const RasterPage& page, ImageTurn turn, std::vector<std::uint8_t>& png);

// Writes bytes to a new file at `path`, replacing any file there. Returns an
// empty string on success, else what went wrong; a file left half written is
// removed.
std::string writeWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Encodes the page and writes it to `path`.
std::string writePng(const RasterPage& page, const std::string& path, ImageTurn turn = ImageTurn::none);

}  // namespace tarn::view
