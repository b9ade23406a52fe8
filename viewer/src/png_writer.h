#pragma once

#include <string>

#include "raster_page.h"

namespace tarn::view {

// Writes the page as a one-bit greyscale PNG file that records its
// resolution. Returns an empty string on success, else what went wrong.
std::string writePng(const RasterPage& page, const std::string& path);

}  // namespace tarn::view
