// SPDX-License-Identifier: GPL-3.0-or-later
#include "pcl_font_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn::fontbuilder {
namespace {

// Pins the exact bytes of the font download format: the header, the character records with their
// descriptors and rasters, and the row packing beneath them. The writer functions append to a byte
// vector, which the tests compare with sequences written out by hand. The size test also covers
// refusal, where an exception must leave that vector untouched.
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST(PclFontWriter, FontHeaderIsTheShortBitmapHeader) {
  std::vector<std::uint8_t> stream;
  // The values all differ, so two swapped fields would show. 341 needs both bytes of its field,
  // 0x01 and 0x55, and so fixes the high byte first.
  appendFontHeader(stream, FontHeader{1, 38, 30, 50, 341, 120, 200, 88, 3});
  std::vector<std::uint8_t> expected = bytesOf("\x1B)s26W");
  const std::vector<std::uint8_t> header = {
      0,    26,       // descriptor size
      0,              // bitmap format
      1,              // font type
      0,    0,        // style high byte, reserved
      0,    38,       // baseline
      0,    30,       // cell width
      0,    50,       // cell height
      0,    0,        // portrait, fixed spacing
      0x01, 0x55,     // symbol set 341
      0,    120,      // pitch
      0,    200,      // height
      0,    88,       // x-height
      0,    0,    0,  // width type, style low byte, stroke weight
      3,              // typeface
  };
  expected.insert(expected.end(), header.begin(), header.end());
  EXPECT_EQ(stream, expected);
}

TEST(PclFontWriter, CharacterIsCodeThenDescriptorAndRaster) {
  // Rows 101 and 110.
  Glyph glyph{Bitmap(3, 2), -2, 7};
  glyph.bitmap.setDot(0, 0, true);
  glyph.bitmap.setDot(2, 0, true);
  glyph.bitmap.setDot(0, 1, true);
  glyph.bitmap.setDot(1, 1, true);
  std::vector<std::uint8_t> stream;
  appendCharacter(stream, 'A', glyph, 120);
  // 65 is the code of 'A'. 18 counts 16 descriptor bytes and 2 raster bytes, one for each row of
  // three dots.
  std::vector<std::uint8_t> expected = bytesOf("\x1B*c65E\x1B(s18W");
  // The left offset -2 is sent in two's complement as 0xFF 0xFE. The rows are padded on the right
  // with zero bits: 101 becomes 0xA0 and 110 becomes 0xC0.
  const std::vector<std::uint8_t> rest = {4, 0, 14, 1, 0, 0, 0xFF, 0xFE, 0,
                                          7, 0, 3,  0, 2, 0, 120,  0xA0, 0xC0};
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(stream, expected);
}

TEST(PclFontWriter, CharacterCodesAndLengthsArePlainDecimal) {
  Glyph glyph{Bitmap(30, 50), 0, 38};
  std::vector<std::uint8_t> stream;
  // 0xB3 lies above 127 and must come out as 179, not as a negative number.
  appendCharacter(stream, 0xB3, glyph, 120);
  // 16 + 4 * 50 = 216.
  const std::string commands(stream.begin(), stream.begin() + 14);
  EXPECT_EQ(commands, "\x1B*c179E\x1B(s216W");
  EXPECT_EQ(stream.size(), 14u + 216u);
}

TEST(PclFontWriter, RastersMustFitAsReadAndAsTurned) {
  struct SizeCase {
    int width;
    int height;
    bool accepted;
  };
  // The cases agree with a limit of 2048 packed bytes in either orientation. 128x128 takes 16 *
  // 128 = 2048, while 129x128 needs 17 * 128 = 2176. 2049x1 takes only 257 bytes as read, but
  // turned it is 2049 rows of one byte and is refused.
  const SizeCase cases[] = {
      {1, 1, true},     {128, 128, true}, {129, 128, false}, {128, 129, false}, {2048, 1, true},
      {2049, 1, false}, {1, 2048, true},  {1, 2049, false},  {0, 5, false},     {5, 0, false},
      {64, 256, true},  {256, 64, true},  {65, 256, false},
  };
  for (const SizeCase& size : cases) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    std::vector<std::uint8_t> stream;
    const Glyph glyph{Bitmap(size.width, size.height), 0, 0};
    if (size.accepted) {
      EXPECT_NO_THROW(appendCharacter(stream, 'x', glyph, 100));
    } else {
      EXPECT_THROW(appendCharacter(stream, 'x', glyph, 100), std::invalid_argument);
      // The size has to be checked before anything is appended, or half a character would remain
      // in the stream.
      EXPECT_TRUE(stream.empty());
    }
  }
}

TEST(Bitmap, PacksRowsMostSignificantBitFirstWithWhitePadding) {
  Bitmap bitmap(10, 2);
  bitmap.setDot(0, 0, true);
  bitmap.setDot(9, 0, true);
  bitmap.setDot(8, 1, true);
  bitmap.setDot(10, 1, true);  // outside: ignored
  // Ten dots take two bytes a row, so dot 9 is 0x40 of the second byte. The ignored dot would have
  // shown as 0x20 in the last one. The extra parentheses keep the macro from splitting the list at
  // its commas.
  EXPECT_EQ(bitmap.packRows(), (std::vector<std::uint8_t>{0x80, 0x40, 0x00, 0x80}));
}

}  // namespace
}  // namespace tarn::fontbuilder
