// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "units.h"

namespace tarn::view {

// One sheet's worth of device pixels, white until toner is put on it. Pixel
// (x, y) covers the physical units [x, x + 1) * 7200 / dpi horizontally and
// the same vertically. Each row is kept packed, eight pixels a byte with the
// leftmost in the high bit and 1 for black, as the image encoders want it.
class RasterPage {
 public:
  RasterPage(Units physicalWidth, Units physicalHeight, int dotsPerInch);

  int width() const { return width_; }
  int height() const { return height_; }
  int dotsPerInch() const { return dotsPerInch_; }
  // Bytes of one packed row; the bits past the width stay 0.
  int bytesPerRow() const { return bytesPerRow_; }
  bool black(int x, int y) const;
  bool marked() const { return marked_; }
  // Returns the number of black pixels in the rectangle of pixels
  // [left, right) x [top, bottom), clipped to the page.
  long blackCount(int left, int top, int right, int bottom) const;
  const std::uint8_t* row(int y) const { return bits_.data() + static_cast<std::size_t>(y) * bytesPerRow_; }

  // Blackens every pixel whose top-left corner lies in the physical
  // rectangle; a rectangle narrower than a pixel still blackens one.
  void fill(const Rectangle& physical);
  // Blackens the pixels [x, x + count) of row y where the packed dots
  // `source` from bit `first` on are black (the leftmost dot in the highest
  // bit of a word). The pixels must lie on the page; the words read must
  // hold first + count bits.
  void orDots(int y, int x, const std::uint64_t* source, long first, int count);
  void clear();

  // Returns the pixel that holds the physical coordinate.
  int toPixel(Units physical) const;

  // Blackens the pixels [left, right) x [top, bottom), clipped to the page.
  void fillPixels(int left, int top, int right, int bottom);

 private:
  int width_;
  int height_;
  int dotsPerInch_;
  int bytesPerRow_;
  bool marked_ = false;
  std::vector<std::uint8_t> bits_;
};

}  // namespace tarn::view
