// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster_page.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tarn::view {

namespace {

// The bits of pixels [from, to) of one byte, 0 <= from < to <= 8.
constexpr std::uint8_t bitRange(int from, int to) {
  return static_cast<std::uint8_t>((0xFFu >> from) & ~(0xFFu >> to));
}

// Blackens pixels [left, right) of one packed row.
void fillRun(std::uint8_t* line, int left, int right) {
  const int firstByte = left / 8;
  const int lastByte = (right - 1) / 8;
  if (firstByte == lastByte) {
    line[firstByte] |= bitRange(left % 8, right - firstByte * 8);
    return;
  }
  line[firstByte] |= bitRange(left % 8, 8);
  if (lastByte > firstByte + 1)
    std::memset(line + firstByte + 1, 0xFF, static_cast<std::size_t>(lastByte - firstByte - 1));
  line[lastByte] |= bitRange(0, right - lastByte * 8);
}

}  // namespace

RasterPage::RasterPage(Units physicalWidth, Units physicalHeight, int dotsPerInch)
    : width_(static_cast<int>(physicalWidth * dotsPerInch / unitsPerInch)),
      height_(static_cast<int>(physicalHeight * dotsPerInch / unitsPerInch)),
      dotsPerInch_(dotsPerInch),
      bytesPerRow_((width_ + 7) / 8),
      bits_(static_cast<std::size_t>(bytesPerRow_) * static_cast<std::size_t>(height_), 0) {}

bool RasterPage::black(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  return ((row(y)[x / 8] >> (7 - x % 8)) & 1) != 0;
}

long RasterPage::blackCount(int left, int top, int right, int bottom) const {
  left = std::max(left, 0);
  right = std::min(right, width_);
  if (left >= right) return 0;
  long count = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y) {
    const std::uint8_t* line = row(y);
    for (int x = left; x < right;) {
      const int end = std::min(right, (x / 8 + 1) * 8);
      count += std::popcount(static_cast<unsigned>(line[x / 8] & bitRange(x % 8, end - x / 8 * 8)));
      x = end;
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
  fillPixels(left, top, right, bottom);
}

void RasterPage::fillPixels(int left, int top, int right, int bottom) {
  const int clippedLeft = std::max(left, 0);
  const int clippedRight = std::min(right, width_);
  if (clippedLeft >= clippedRight) return;
  for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y) {
    fillRun(bits_.data() + static_cast<std::size_t>(y) * bytesPerRow_, clippedLeft, clippedRight);
    marked_ = true;
  }
}

void RasterPage::clear() {
  if (marked_) std::fill(bits_.begin(), bits_.end(), std::uint8_t{0});
  marked_ = false;
}

}  // namespace tarn::view
