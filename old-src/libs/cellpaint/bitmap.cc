// SPDX-License-Identifier: GPL-3.0-or-later
#include "cellpaint/bitmap.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace tarn::cellpaint {

namespace {

// The bits of dots [from, to) of one byte, 0 <= from <= to <= 8.
constexpr std::uint8_t bitRange(int from, int to) {
  // Both shifts count from the high bit, the leftmost dot. For dots 2 to 5, 0x3F & ~0x07 gives
  // 0x38. Equal ends give 0, and with to at 8 the second shift yields 0, so nothing is cut off on
  // the right.
  return static_cast<std::uint8_t>((0xFFu >> from) & ~(0xFFu >> to));
}

}  // namespace

Bitmap::Bitmap(int width, int height)
    : width_(width),
      height_(height),
      rows_(static_cast<std::size_t>((width + 7) / 8) * static_cast<std::size_t>(height)) {}

bool Bitmap::dot(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return false;
  }
  return (rows_[static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerRow()) +
                static_cast<std::size_t>(x / 8)] &
          (0x80u >> (x % 8))) != 0;
}

void Bitmap::setDot(int x, int y, bool black) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return;
  }
  std::uint8_t& byte = rows_[static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerRow()) +
                             static_cast<std::size_t>(x / 8)];
  const auto bit = static_cast<std::uint8_t>(0x80u >> (x % 8));
  byte = black ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
}

void Bitmap::fillRectangle(int left, int top, int right, int bottom, bool black) {
  left = std::max(left, 0);
  right = std::min(right, width_);
  // An empty or inverted span ends here after clipping, so below left < right holds and bitRange
  // gets its arguments in order.
  if (left >= right) {
    return;
  }
  const int firstByte = left / 8;
  const int lastByte = (right - 1) / 8;
  for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y) {
    std::uint8_t* row = rows_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerRow());
    // The whole bytes of the span at once, its partial end bytes bit by bit.
    for (int byte = firstByte; byte <= lastByte; ++byte) {
      // With left 5 and right 18 the masks of bytes 0 to 2 are 0x07, 0xFF and 0xC0. A span inside
      // one byte has both its ends cut in the same mask.
      const std::uint8_t mask =
          bitRange(byte == firstByte ? left % 8 : 0, byte == lastByte ? right - byte * 8 : 8);
      row[byte] =
          black ? static_cast<std::uint8_t>(row[byte] | mask) : static_cast<std::uint8_t>(row[byte] & ~mask);
    }
  }
}

void Bitmap::setPackedRow(int y, const std::uint8_t* packed) {
  // A picture without columns has no last byte to mask: bytesPerRow() - 1 would be -1.
  if (y < 0 || y >= height_ || width_ <= 0) {
    return;
  }
  std::uint8_t* row = rows_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerRow());
  std::memcpy(row, packed, static_cast<std::size_t>(bytesPerRow()));
  // At width 30 the fourth byte keeps 30 - 24 = 6 dots, mask 0xFC; at a multiple of 8 the mask is
  // 0xFF. Comparison with == looks at whole bytes, so stray low bits would make equal pictures
  // differ.
  row[bytesPerRow() - 1] &= bitRange(0, width_ - (bytesPerRow() - 1) * 8);
}

}  // namespace tarn::cellpaint
