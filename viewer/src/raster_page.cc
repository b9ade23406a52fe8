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

// ORs eight bytes of a packed row with 64 dots, the first in the highest bit.
void orWord(std::uint8_t* bytes, std::uint64_t dots) {
  std::uint64_t stored;
  std::memcpy(&stored, bytes, sizeof stored);
  if constexpr (std::endian::native == std::endian::little) dots = __builtin_bswap64(dots);
  stored |= dots;
  std::memcpy(bytes, &stored, sizeof stored);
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

void RasterPage::orDots(int y, int x, const std::uint64_t* source, long first, int count) {
  if (count <= 0) return;
  std::uint8_t* line = bits_.data() + static_cast<std::size_t>(y) * bytesPerRow_;
  // The row is walked in steps of 64 pixels from the byte that holds x. Step
  // k takes the source dots from bit `from` + 64 k on: the same shift within
  // a word for every step, so each step is two words shifted and joined.
  const int end = x + count;
  const long from = first - x % 8;
  const long lastWord = (first + count - 1) / 64;  // the last source word holding a dot
  long word = from >= 0 ? from / 64 : -1;
  const int shift = static_cast<int>(from - word * 64);
  const auto at = [&](long index) { return index >= 0 && index <= lastWord ? source[index] : 0; };
  int byte = x / 8;
  for (int pixel = byte * 8; pixel < end; pixel += 64, ++word, byte += 8) {
    // Inside the row both words are there to read; the ends are checked.
    std::uint64_t dots =
        word >= 0 && word + 1 <= lastWord
            ? (shift == 0 ? source[word] : source[word] << shift | source[word + 1] >> (64 - shift))
            : (shift == 0 ? at(word) : at(word) << shift | at(word + 1) >> (64 - shift));
    // Only the pixels [x, end) take dots.
    if (pixel < x) dots &= ~std::uint64_t{0} >> (x - pixel);
    if (end - pixel < 64) dots &= ~(~std::uint64_t{0} >> (end - pixel));
    if (dots == 0) continue;
    marked_ = true;
    if (byte + 8 <= bytesPerRow_) {
      orWord(line + byte, dots);
    } else {
      for (int index = 0; byte + index < bytesPerRow_; ++index) {
        line[byte + index] |= static_cast<std::uint8_t>(dots >> (56 - 8 * index));
      }
    }
  }
}

void RasterPage::clear() {
  if (marked_) std::fill(bits_.begin(), bits_.end(), std::uint8_t{0});
  marked_ = false;
}

}  // namespace tarn::view
