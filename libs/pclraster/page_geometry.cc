// SPDX-License-Identifier: GPL-3.0-or-later
#include "pclraster/page_geometry.h"

#include <algorithm>

#include "papers/papers.h"

namespace tarn::pclraster {

// The papers' figures are at 300 dots per inch; at 600 every figure doubles.
PageFrame pageFrame(Paper paper, Orientation orientation, int resolution) {
  const int scale = resolution >= 600 ? 2 : 1;
  const bool landscape = orientation == Orientation::landscape;
  PageFrame frame;
  frame.physicalWidth = papers::physicalWidth(paper, landscape) * scale;
  frame.physicalHeight = papers::physicalLength(paper, landscape) * scale;
  frame.leftOffset = papers::logicalOffset(paper, landscape) * scale;
  frame.logicalWidth = frame.physicalWidth - 2 * frame.leftOffset;
  return frame;
}

void copyDots(std::span<const std::uint8_t> source, int firstDot, int count, std::span<std::uint8_t> target) {
  const int targetBytes = (count + 7) / 8;
  const int sourceBytes = static_cast<int>(source.size());
  // The source byte that holds the first dot, rounded down also left of the
  // source, where the dots are white.
  const int firstByte = firstDot >= 0 ? firstDot / 8 : -((7 - firstDot) / 8);
  const int shift = firstDot - firstByte * 8;
  auto sourceByte = [&](int index) { return index >= 0 && index < sourceBytes ? int{source[index]} : 0; };
  // Dots that start on a byte of the source are copied whole where they lie
  // within it.
  int index = 0;
  if (shift == 0 && firstByte >= 0) {
    const int whole = std::max(0, std::min(targetBytes, sourceBytes - firstByte));
    std::copy_n(source.begin() + firstByte, whole, target.begin());
    index = whole;
  }
  // Byte at a time: each target byte is the two source bytes it straddles.
  for (; index < targetBytes; ++index) {
    const int joined = (sourceByte(firstByte + index) << 8 | sourceByte(firstByte + index + 1)) << shift;
    target[index] = static_cast<std::uint8_t>(joined >> 8);
  }
  // Source bytes past its end read as white above; the dots past the count
  // are cleared here.
  if (count % 8 != 0) target[targetBytes - 1] &= static_cast<std::uint8_t>(0xFF00 >> (count % 8));
}

}  // namespace tarn::pclraster
