// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tarn::cellpaint {

// A black-and-white picture of one character, kept in the printer's raster
// layout while it is being made: rows of (width + 7) / 8 bytes, the leftmost
// dot in the high bit, 1 black, the unused low bits of a row's last byte 0.
// A dot takes one bit, so that even a character ten inches wide at a fine
// resolution stays a modest size.
class Bitmap {
 public:
  Bitmap(int width, int height);

  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }

  // Dots outside the picture read as white and ignore writes.
  [[nodiscard]] bool dot(int x, int y) const;
  void setDot(int x, int y, bool black);

  // Paints (or, with black false, clears) the rectangle of columns
  // [left, right) and rows [top, bottom), clipped to the picture.
  void fillRectangle(int left, int top, int right, int bottom, bool black);

  // The rows from top to bottom, (width + 7) / 8 bytes each, most significant
  // bit leftmost, unused low bits of a row's last byte zero.
  [[nodiscard]] std::span<const std::uint8_t> packedRows() const { return rows_; }
  [[nodiscard]] std::vector<std::uint8_t> packRows() const { return rows_; }
  [[nodiscard]] int bytesPerRow() const { return (width_ + 7) / 8; }

  // Sets row y from bytesPerRow() packed bytes; the unused low bits of the
  // last byte are cleared.
  void setPackedRow(int y, const std::uint8_t* packed);

  friend bool operator==(const Bitmap&, const Bitmap&) = default;

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> rows_;
};

// A character ready to print: its picture and where the picture lies
// relative to the reference point on the baseline (dots; the left offset to
// the picture's left edge, the top offset up to its top row).
struct Glyph {
  Bitmap bitmap;
  int leftOffset = 0;
  int topOffset = 0;

  friend bool operator==(const Glyph&, const Glyph&) = default;
};

}  // namespace tarn::cellpaint
