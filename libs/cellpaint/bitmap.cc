#include "cellpaint/bitmap.h"

#include <algorithm>
#include <cstddef>

namespace tarn::cellpaint {

Bitmap::Bitmap(int width, int height)
    : width_(width),
      height_(height),
      dots_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

bool Bitmap::dot(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return false;
  }
  return dots_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x)] != 0;
}

void Bitmap::setDot(int x, int y, bool black) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return;
  }
  dots_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
      black ? 1 : 0;
}

void Bitmap::fillRectangle(int left, int top, int right, int bottom, bool black) {
  for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y) {
    for (int x = std::max(left, 0); x < std::min(right, width_); ++x) {
      setDot(x, y, black);
    }
  }
}

std::vector<std::uint8_t> Bitmap::packRows() const {
  const int bytesPerRow = (width_ + 7) / 8;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(bytesPerRow) * static_cast<std::size_t>(height_));
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (dot(x, y)) {
        rows[static_cast<std::size_t>(y * bytesPerRow + x / 8)] |=
            static_cast<std::uint8_t>(0x80u >> (x % 8));
      }
    }
  }
  return rows;
}

}  // namespace tarn::cellpaint
