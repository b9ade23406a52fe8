// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "cellpaint/bitmap.h"

namespace tarn::fontbuilder {

// The builder's characters are drawn by the cell painter.
using cellpaint::Bitmap;
using cellpaint::Glyph;

// The fields of the 26-byte bitmap font header that a tarn font sets; the
// rest are zero: bitmap format, upright, medium weight, normal width, fixed
// spacing, portrait.
struct FontHeader {
  std::uint8_t fontType;
  std::uint16_t baseline;
  std::uint16_t cellWidth;
  std::uint16_t cellHeight;
  std::uint16_t symbolSet;
  std::uint16_t pitchQuarterDots;
  std::uint16_t heightQuarterDots;
  std::uint16_t xHeightQuarterDots;
  std::uint8_t typeface;
};

inline constexpr int fontHeaderSize = 26;
inline constexpr int characterDescriptorSize = 16;

// The largest raster a character may have, as downloaded and as turned a
// quarter turn for landscape printing.
inline constexpr int largestRasterSize = 2048;

// The raster sizes of a picture of the given size, as it is and turned.
[[nodiscard]] constexpr int rasterSize(int width, int height) { return (width + 7) / 8 * height; }
[[nodiscard]] constexpr int turnedRasterSize(int width, int height) { return (height + 7) / 8 * width; }

// Appends the font header download:
//   ESC ")s26W" followed by the 26 header bytes.
void appendFontHeader(std::vector<std::uint8_t>& stream, const FontHeader& header);

// Appends one character download:
//   ESC "*c" code "E" ESC "(s" n "W" followed by the 16-byte character
//   descriptor and the raster, n = 16 + ((width + 7) / 8) * height.
// Throws std::invalid_argument when the picture is empty or its raster, as
// it is or turned, exceeds largestRasterSize.
void appendCharacter(std::vector<std::uint8_t>& stream, std::uint8_t code, const Glyph& glyph,
                     int deltaXQuarterDots);

}  // namespace tarn::fontbuilder
