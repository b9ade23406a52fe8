// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster_page.h"

#include <algorithm>

namespace tarn::view {

RasterPage::RasterPage(Units physicalWidth, Units physicalHeight, int dotsPerInch)
    : width_(static_cast<int>(physicalWidth * dotsPerInch / unitsPerInch)),
      height_(static_cast<int>(physicalHeight * dotsPerInch / unitsPerInch)),
      dotsPerInch_(dotsPerInch),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0) {}

bool RasterPage::black(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  return pixels_[static_cast<std::size_t>(y) * width_ + x] != 0;
}

long RasterPage::blackCount(int left, int top, int right, int bottom) const {
  long count = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y) {
    for (int x = std::max(left, 0); x < std::min(right, width_); ++x) {
      count += pixels_[static_cast<std::size_t>(y) * width_ + x];
    }
  }
  return count;
}

int RasterPage::toPixel(Units physical) const {
  return static_cast<int>(floorDivide(physical * dotsPerInch_, unitsPerInch));
}

void RasterPage::fill(const Rectangle& physical) {
  if (physical.empty()) return;
  const int left = toPixel(physical.left);
  const int top = toPixel(physical.top);
  const int right = std::max(toPixel(physical.right), left + 1);
  const int bottom = std::max(toPixel(physical.bottom), top + 1);
  const int clippedLeft = std::max(left, 0);
  const int clippedRight = std::min(right, width_);
  if (clippedLeft >= clippedRight) return;
  for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y) {
    std::uint8_t* line = pixels_.data() + static_cast<std::size_t>(y) * width_;
    std::fill(line + clippedLeft, line + clippedRight, std::uint8_t{1});
    marked_ = true;
  }
}

void RasterPage::clear() {
  std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
  marked_ = false;
}

}  // namespace tarn::view
