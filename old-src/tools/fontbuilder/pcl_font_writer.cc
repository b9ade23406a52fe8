// SPDX-License-Identifier: GPL-3.0-or-later
#include "pcl_font_writer.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace tarn::fontbuilder {

namespace {

// Writes the PCL commands that download a bitmap font, appending them to a stream owned by the
// caller. The header goes in once, before the characters; each character then takes two commands,
// one that sets its code and one that carries its descriptor and raster. Each W command states how
// many bytes follow, so that number and the fields written after it must change together.
constexpr std::uint8_t escape = 27;

void appendText(std::vector<std::uint8_t>& stream, std::string_view text) {
  stream.insert(stream.end(), text.begin(), text.end());
}

// ESC prefix number terminator, the number in plain decimal digits.
void appendCommand(std::vector<std::uint8_t>& stream, std::string_view prefix, int number, char terminator) {
  stream.push_back(escape);
  appendText(stream, prefix);
  // The prefix "*c", number 65 and terminator E come out as ESC * c 6 5 E.
  appendText(stream, std::to_string(number));
  stream.push_back(static_cast<std::uint8_t>(terminator));
}

// Words go out high byte first, whatever the byte order of the machine: 300 becomes 01 2C. A
// negative value is sent in two's complement, so -2 becomes FF FE.
void appendWord(std::vector<std::uint8_t>& stream, int value) {
  const auto word = static_cast<std::uint16_t>(value);
  stream.push_back(static_cast<std::uint8_t>(word >> 8));
  stream.push_back(static_cast<std::uint8_t>(word & 0xFFu));
}

constexpr std::uint8_t bitmapHeaderFormat = 0;
constexpr std::uint8_t portrait = 0;
constexpr std::uint8_t fixedSpacing = 0;
constexpr std::uint8_t characterFormat = 4;
// Counts from its own byte, at offset 2, through delta X, which ends at offset 15.
constexpr std::uint8_t characterDescriptorLength = 14;
constexpr std::uint8_t bitmapClass = 1;

}  // namespace

void appendFontHeader(std::vector<std::uint8_t>& stream, const FontHeader& header) {
  // The same size is given in the command and in the first word of the descriptor. The fields
  // below fill bytes 0 to 25 in a fixed order, so each must keep its place and width.
  appendCommand(stream, ")s", fontHeaderSize, 'W');
  appendWord(stream, fontHeaderSize);             // 0-1 descriptor size
  stream.push_back(bitmapHeaderFormat);           // 2 header format
  stream.push_back(header.fontType);              // 3 font type
  stream.push_back(0);                            // 4 style, high byte
  stream.push_back(0);                            // 5 reserved
  appendWord(stream, header.baseline);            // 6-7 baseline position
  appendWord(stream, header.cellWidth);           // 8-9 cell width
  appendWord(stream, header.cellHeight);          // 10-11 cell height
  stream.push_back(portrait);                     // 12 orientation
  stream.push_back(fixedSpacing);                 // 13 spacing
  appendWord(stream, header.symbolSet);           // 14-15 symbol set
  appendWord(stream, header.pitchQuarterDots);    // 16-17 pitch
  appendWord(stream, header.heightQuarterDots);   // 18-19 height
  appendWord(stream, header.xHeightQuarterDots);  // 20-21 x-height
  stream.push_back(0);                            // 22 width type: normal
  stream.push_back(0);                            // 23 style, low byte: upright
  stream.push_back(0);                            // 24 stroke weight: medium
  stream.push_back(header.typeface);              // 25 typeface, low byte
}

// Both checks come before the first append, so a refused character leaves the stream as it was.
void appendCharacter(std::vector<std::uint8_t>& stream, std::uint8_t code, const Glyph& glyph,
                     int deltaXQuarterDots) {
  const int width = glyph.bitmap.width();
  const int height = glyph.bitmap.height();
  if (width < 1 || height < 1) {
    throw std::invalid_argument("character " + std::to_string(code) + " has an empty picture");
  }
  // The picture must fit the limit both as it stands and turned, since the two rasters can differ
  // in size.
  if (rasterSize(width, height) > largestRasterSize || turnedRasterSize(width, height) > largestRasterSize) {
    throw std::invalid_argument("character " + std::to_string(code) + " is too large");
  }
  const std::vector<std::uint8_t> raster = glyph.bitmap.packRows();
  // The code must be set first: the descriptor and raster that follow are stored under it.
  appendCommand(stream, "*c", code, 'E');
  // The count covers the descriptor and the raster together. If it were too small, the printer
  // would take the remaining raster bytes as text or commands.
  appendCommand(stream, "(s", characterDescriptorSize + static_cast<int>(raster.size()), 'W');
  stream.push_back(characterFormat);            // 0 format
  stream.push_back(0);                          // 1 continuation
  stream.push_back(characterDescriptorLength);  // 2 descriptor size
  stream.push_back(bitmapClass);                // 3 class
  stream.push_back(portrait);                   // 4 orientation
  stream.push_back(0);                          // 5 reserved
  appendWord(stream, glyph.leftOffset);         // 6-7 left offset
  appendWord(stream, glyph.topOffset);          // 8-9 top offset
  appendWord(stream, width);                    // 10-11 character width
  appendWord(stream, height);                   // 12-13 character height
  // This field is in quarter dots, unlike the offsets and sizes above it, which are in whole dots.
  appendWord(stream, deltaXQuarterDots);        // 14-15 delta X
  stream.insert(stream.end(), raster.begin(), raster.end());
}

}  // namespace tarn::fontbuilder
