// SPDX-License-Identifier: GPL-3.0-or-later
#include "soft_font.h"

namespace tarn::view {

namespace {

int unsignedWord(std::span<const std::uint8_t> data, std::size_t at) { return data[at] << 8 | data[at + 1]; }

int signedWord(std::span<const std::uint8_t> data, std::size_t at) {
  const int word = unsignedWord(data, at);
  return word >= 0x8000 ? word - 0x10000 : word;
}

bool outside(int value, int lowest, int highest) { return value < lowest || value > highest; }

constexpr int characterFormatBitmap = 4;
constexpr int characterClassBitmap = 1;
constexpr int bitmapDescriptorSize = 14;  // the descriptor less its first two bytes

}  // namespace

std::optional<FontHeader> parseFontHeader(std::span<const std::uint8_t> data, std::string& problem) {
  if (data.size() < static_cast<std::size_t>(shortHeaderSize)) {
    problem = "font header of " + std::to_string(data.size()) + " bytes, fewer than 26";
    return std::nullopt;
  }
  FontHeader header;
  header.headerSize = unsignedWord(data, 0);
  const int format = data[2];
  header.fontType = data[3];
  header.baseline = unsignedWord(data, 6);
  header.cellWidth = unsignedWord(data, 8);
  header.cellHeight = unsignedWord(data, 10);
  const int orientation = data[12];
  const int spacing = data[13];
  header.symbolSet = unsignedWord(data, 14);
  header.pitchQuarterDots = unsignedWord(data, 16);
  header.heightQuarterDots = unsignedWord(data, 18);
  header.typeface = data[25];
  if (outside(header.headerSize, shortHeaderSize, largestHeaderSize)) {
    problem = "font header size " + std::to_string(header.headerSize) + " outside 26..32767";
  } else if (format != 0) {
    problem = "font header format " + std::to_string(format) + ", only bitmap fonts (0) are printed";
  } else if (header.fontType > 2) {
    problem = "font type " + std::to_string(header.fontType) + " outside 0..2";
  } else if (outside(header.cellWidth, 1, largestCellSize) ||
             outside(header.cellHeight, 1, largestCellSize)) {
    problem = "cell of " + std::to_string(header.cellWidth) + " x " + std::to_string(header.cellHeight) +
              " dots outside 1..16384";
  } else if (header.baseline > header.cellHeight) {
    problem = "baseline " + std::to_string(header.baseline) + " below the cell of height " +
              std::to_string(header.cellHeight);
  } else if (orientation > 1) {
    problem = "font orientation " + std::to_string(orientation) + " outside 0..1";
  } else if (spacing > 1) {
    problem = "font spacing " + std::to_string(spacing) + " outside 0..1";
  } else {
    header.orientation = orientation == 1 ? Orientation::landscape : Orientation::portrait;
    header.proportional = spacing == 1;
    return header;
  }
  return std::nullopt;
}

std::optional<SoftCharacter> parseCharacter(std::span<const std::uint8_t> data, std::string& problem) {
  if (data.size() < 2) {
    problem = "character data of " + std::to_string(data.size()) + " bytes";
    return std::nullopt;
  }
  if (data[0] != characterFormatBitmap) {
    problem = "character format " + std::to_string(data[0]) + ", only bitmap characters (4) are printed";
    return std::nullopt;
  }
  if (data[1] != 0) {
    problem = "continuation block without a character to continue";
    return std::nullopt;
  }
  if (data.size() < 16) {
    problem = "character descriptor of " + std::to_string(data.size()) + " bytes, fewer than 16";
    return std::nullopt;
  }
  const int descriptorSize = data[2];
  const int characterClass = data[3];
  const int orientation = data[4];
  const int leftOffset = signedWord(data, 6);
  const int topOffset = signedWord(data, 8);
  const int width = unsignedWord(data, 10);
  const int height = unsignedWord(data, 12);
  const int deltaX = signedWord(data, 14);
  if (descriptorSize < bitmapDescriptorSize || static_cast<std::size_t>(2 + descriptorSize) > data.size()) {
    problem = "descriptor size " + std::to_string(descriptorSize) + " outside 14.." +
              std::to_string(data.size() - 2);
    return std::nullopt;
  }
  if (characterClass != characterClassBitmap) {
    problem =
        "character class " + std::to_string(characterClass) + ", only uncompressed bitmaps (1) are printed";
    return std::nullopt;
  }
  if (orientation > 1) {
    problem = "character orientation " + std::to_string(orientation) + " outside 0..1";
    return std::nullopt;
  }
  if (outside(leftOffset, -largestOffset, largestOffset) ||
      outside(topOffset, -largestOffset, largestOffset)) {
    problem =
        "offsets " + std::to_string(leftOffset) + ", " + std::to_string(topOffset) + " outside -16384..16384";
    return std::nullopt;
  }
  if (width > largestRasterSide || height > largestRasterSide) {
    problem =
        "raster of " + std::to_string(width) + " x " + std::to_string(height) + " dots, more than 16384";
    return std::nullopt;
  }
  if (deltaX < 0) {
    problem = "delta X " + std::to_string(deltaX) + " below 0";
    return std::nullopt;
  }
  const std::size_t bytesPerRow = (static_cast<std::size_t>(width) + 7) / 8;
  const std::size_t rasterBytes = bytesPerRow * static_cast<std::size_t>(height);
  const std::size_t rasterStart = 2 + static_cast<std::size_t>(descriptorSize);
  if (rasterBytes > static_cast<std::size_t>(largestRasterBytes) || rasterBytes > data.size() - rasterStart) {
    problem = "raster of " + std::to_string(width) + " x " + std::to_string(height) + " dots needs " +
              std::to_string(rasterBytes) + " bytes, the command holds " +
              std::to_string(data.size() - rasterStart);
    return std::nullopt;
  }

  // Every field is in range and the raster lies inside the data: copy it.
  const std::span<const std::uint8_t> raster = data.subspan(rasterStart, rasterBytes);
  const auto rasterDot = [&](int column, int row) {
    const std::uint8_t byte =
        raster[static_cast<std::size_t>(row) * bytesPerRow + static_cast<std::size_t>(column) / 8];
    return static_cast<std::uint8_t>((byte >> (7 - column % 8)) & 1);
  };
  SoftCharacter character;
  character.deltaXQuarterDots = deltaX;
  Glyph& glyph = character.glyph;
  if (orientation == 0) {
    character.orientation = Orientation::portrait;
    glyph.leftOffset = leftOffset;
    glyph.topOffset = topOffset;
    glyph.resize(width, height);
    for (int row = 0; row < height; ++row)
      glyph.setRow(row, raster.data() + static_cast<std::size_t>(row) * bytesPerRow);
  } else {
    // A landscape raster lies on the sheet a quarter turn counter-clockwise
    // from the way the text reads: its top edge is the character's right
    // edge. Turning it back a quarter turn clockwise gives the reading image.
    character.orientation = Orientation::landscape;
    glyph.leftOffset = topOffset - height;
    glyph.topOffset = -leftOffset;
    glyph.resize(height, width);
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        if (rasterDot(column, row) != 0) glyph.setBlack(height - 1 - row, column);
      }
    }
  }
  return character;
}

bool printableInFontType(int fontType, int code) {
  switch (fontType) {
    case 0:
      return code >= 32 && code <= 127;
    case 1:
      return (code >= 32 && code <= 127) || (code >= 160 && code <= 255);
    default:
      return code != 0 && !(code >= 7 && code <= 15) && code != 27 && code <= 255;
  }
}

}  // namespace tarn::view
