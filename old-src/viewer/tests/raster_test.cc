// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "interpreter.h"
#include "pcl_builder.h"
#include "raster_graphics.h"

namespace tarn::view {
namespace {

using testing::blackPixels;
using testing::Bytes;
using testing::defineCharacter;
using testing::defineFont;
using testing::escape;
using testing::render;
using Pixels = std::vector<std::pair<int, int>>;
using Row = std::vector<std::uint8_t>;

// ESC *b <n> W and the row's bytes.
Bytes row(const Bytes& data) { return escape("*b" + std::to_string(data.size()) + "W") + data; }

// The cursor at (x, y) in PCL units: y counts from the top margin, 150 dots
// down the logical page, so that dot (x, y) of a portrait Letter page is
// pixel (75 + x, 150 + y) of its 300 dpi sheet.
Bytes cursorAt(int x, int y) { return escape("*p" + std::to_string(x) + "x" + std::to_string(y) + "Y"); }

struct DecoderCase {
  const char* name;
  int mode;
  Row seed;
  Bytes data;
  Row expected;
  bool inkDropped;
};

TEST(RasterDecoder, DecodesEachModeAgainstTheSeedRow) {
  const Row seed{0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
  const DecoderCase cases[] = {
      {"unencoded, padded with zeros", 0, seed, "\x81\x42", {0x81, 0x42, 0, 0, 0, 0}, false},
      {"unencoded, nothing at all is a white row", 0, seed, "", {0, 0, 0, 0, 0, 0}, false},
      {"unencoded, longer than the row", 0, seed, "\1\2\3\4\5\6\7", {1, 2, 3, 4, 5, 6}, true},
      {"unencoded, white bytes past the row lose nothing",
       0,
       seed,
       Bytes("\1\2\3\4\5\6\0", 7),
       {1, 2, 3, 4, 5, 6},
       false},
      {"run-length pairs", 1, seed, Bytes("\x02\xaa\x00\x0f", 4), {0xaa, 0xaa, 0xaa, 0x0f, 0, 0}, false},
      {"run-length, an odd last byte is ignored", 1, seed, "\x01\xff\x05", {0xff, 0xff, 0, 0, 0, 0}, false},
      {"run-length, a run past the row", 1, seed, "\xff\x11", {0x11, 0x11, 0x11, 0x11, 0x11, 0x11}, true},
      {"PackBits literal", 2, seed, "\x02\x01\x02\x03", {1, 2, 3, 0, 0, 0}, false},
      {"PackBits repeat of 257 - n", 2, seed, "\xfe\x77", {0x77, 0x77, 0x77, 0, 0, 0}, false},
      {"PackBits 128 does nothing", 2, seed, Bytes("\x80\x00\x09", 3), {9, 0, 0, 0, 0, 0}, false},
      {"PackBits literal cut off by the end", 2, seed, "\x04\x01\x02", {1, 2, 0, 0, 0, 0}, false},
      {"PackBits repeat without its byte", 2, seed, "\x01\x05\x06\xff", {5, 6, 0, 0, 0, 0}, false},
      {"PackBits repeat past the row", 2, seed, "\x81\x0f", {0x0f, 0x0f, 0x0f, 0x0f, 0x0f, 0x0f}, true},
      {"delta row, no data repeats the seed", 3, seed, "", seed, false},
      {"delta row, one byte at offset 0",
       3,
       seed,
       Bytes("\x00\xaa", 2),
       {0xaa, 0x20, 0x30, 0x40, 0x50, 0x60},
       false},
      {"delta row, two bytes at offset 1",
       3,
       seed,
       "\x21\xbb\xcc",
       {0x10, 0xbb, 0xcc, 0x40, 0x50, 0x60},
       false},
      {"delta row, offsets count from the last replaced byte",
       3,
       seed,
       Bytes("\x00\x01\x01\x02", 4),
       {0x01, 0x20, 0x02, 0x40, 0x50, 0x60},
       false},
      {"delta row, replacement cut off by the end",
       3,
       seed,
       "\xe0\x01\x02",
       {0x01, 0x02, 0x30, 0x40, 0x50, 0x60},
       false},
      {"delta row, bytes past the row",
       3,
       seed,
       "\x44\x07\x08\x09",
       {0x10, 0x20, 0x30, 0x40, 0x07, 0x08},
       true},
      {"delta row, an offset byte missing at the end", 3, seed, "\x1f", seed, false},
      {"a row of no bytes keeps none", 1, {}, "\x7f\x11\x01\x00", {}, true},
      {"a row of no bytes, delta row", 3, {}, "\xff\x01\x02", {}, true},
  };
  for (const DecoderCase& decoderCase : cases) {
    SCOPED_TRACE(decoderCase.name);
    Row decoded = decoderCase.seed;
    const bool dropped = decodeRasterRow(
        decoderCase.mode,
        std::span(reinterpret_cast<const std::uint8_t*>(decoderCase.data.data()), decoderCase.data.size()),
        decoded);
    EXPECT_EQ(decoded, decoderCase.expected);
    EXPECT_EQ(dropped, decoderCase.inkDropped);
  }
}

TEST(RasterDecoder, DeltaRowOffsetBytesAddUpUntilOneBelow255) {
  // 31 in the command byte, then 255 and 3: the byte goes to 31 + 255 + 3.
  Row decoded(300, 0);
  const Bytes data = "\x1f\xff\x03\x5a";
  EXPECT_FALSE(decodeRasterRow(3, std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
                               decoded));
  Row expected(300, 0);
  expected[289] = 0x5a;
  EXPECT_EQ(decoded, expected);
}

TEST(RasterGraphics, SmallImageLandsOnItsPixelsAtEachSheetResolution) {
  // Two 300 dpi rows at the cursor, 100 dots right and 200 down: 101 then 010.
  const Bytes job = cursorAt(100, 200) + escape("*t300R") + escape("*r1A") + row("\xa0") + row("\x40") +
                    escape("*rB") + "\f";
  const auto at300 = render(job);
  ASSERT_EQ(at300.size(), 1u);
  EXPECT_EQ(blackPixels(at300[0].page), (Pixels{{175, 350}, {177, 350}, {176, 351}}));
  EXPECT_TRUE(at300[0].reportLines.empty());
  // On a 600 dpi sheet each dot is a block of two by two pixels.
  const auto at600 = render(job, Paper::letter, 600);
  ASSERT_EQ(at600.size(), 1u);
  EXPECT_EQ(blackPixels(at600[0].page), (Pixels{{350, 700},
                                                {351, 700},
                                                {354, 700},
                                                {355, 700},
                                                {350, 701},
                                                {351, 701},
                                                {354, 701},
                                                {355, 701},
                                                {352, 702},
                                                {353, 702},
                                                {352, 703},
                                                {353, 703}}));
}

TEST(RasterGraphics, FinerDotsThanTheSheetsPixelsMerge) {
  // At 600 dpi on a 300 dpi sheet two rows and two dots share a pixel,
  // which is black when any of them is: dots 1 and 2 of the first row, dot
  // 0 of the second, dot 7 of a third row that starts the next pixel row.
  const Bytes job = cursorAt(100, 200) + escape("*t600R") + escape("*r1A") + row("\x60") + row("\x80") +
                    row("\x01") + escape("*rB") + "\f";
  const auto sheets = render(job);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(blackPixels(sheets[0].page), (Pixels{{175, 350}, {176, 350}, {178, 351}}));
  // At 600 dpi on a 600 dpi sheet they are each their own pixel.
  const auto fine = render(job, Paper::letter, 600);
  ASSERT_EQ(fine.size(), 1u);
  EXPECT_EQ(blackPixels(fine[0].page), (Pixels{{351, 700}, {352, 700}, {350, 701}, {357, 702}}));
}

TEST(RasterGraphics, ResolutionSetsTheDotSize) {
  // One dot drawn on a 600 dpi sheet is a square of 600 / resolution pixels.
  // Values between the resolutions take the one below; below 75, 75.
  const std::pair<int, int> cases[] = {{75, 8}, {100, 6}, {150, 4}, {200, 3}, {300, 2}, {600, 1},
                                       {0, 8},  {74, 8},  {120, 6}, {250, 3}, {599, 2}, {1200, 1}};
  for (const auto& [asked, pixels] : cases) {
    SCOPED_TRACE(asked);
    const Bytes job = cursorAt(0, 0) + escape("*t" + std::to_string(asked) + "R") + escape("*r1A") +
                      row("\x80") + escape("*rB") + "\f";
    const auto sheets = render(job, Paper::letter, 600);
    ASSERT_EQ(sheets.size(), 1u);
    const RasterPage& page = sheets[0].page;
    EXPECT_EQ(page.blackCount(0, 0, page.width(), page.height()), pixels * pixels);
    EXPECT_EQ(page.blackCount(150, 300, 150 + pixels, 300 + pixels), pixels * pixels);
  }
}

TEST(RasterGraphics, StartsAtTheLeftGraphicsMarginOrAtTheCursor) {
  struct Case {
    const char* name;
    Bytes start;
    Pixels expected;
  };
  const Case cases[] = {
      {"ESC *r0A: at the logical page's left edge", escape("*r0A"), {{75, 350}}},
      {"ESC *r1A: at the cursor", escape("*r1A"), {{175, 350}}},
      {"other values count as 0", escape("*r2A"), {{75, 350}}},
      {"rows without a start begin at the cursor's row", "", {{75, 350}}},
      {"a Y offset outside an image is ignored", escape("*b5Y"), {{75, 350}}},
      {"after ESC *rB rows start again at the margin kept",
       escape("*r1A") + row("\x80") + escape("*rB") + escape("*p0X"),
       {{175, 350}, {175, 351}}},
      {"after ESC *rC at the logical page's edge",
       escape("*r1A") + row("\x80") + escape("*rC") + escape("*p0X"),
       {{175, 350}, {75, 351}}},
  };
  for (const Case& startCase : cases) {
    SCOPED_TRACE(startCase.name);
    const auto sheets = render(cursorAt(100, 200) + escape("*t300R") + startCase.start + row("\x80") + "\f");
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(blackPixels(sheets[0].page), startCase.expected);
  }
}

TEST(RasterGraphics, EndPutsTheCursorBelowTheImageAtItsMargin) {
  // A soft font dot one line above the baseline shows where the cursor went.
  const Bytes font = defineFont(5) + defineCharacter('X', {0, 1, 0, 120, {"1"}}) + escape("(5X");
  const Bytes image =
      cursorAt(100, 200) + escape("*t300R") + escape("*r1A") + row("\x80") + row("") + row("");
  struct Case {
    const char* name;
    Bytes job;
    Pixels expected;
  };
  const Case cases[] = {
      {"ESC *rB: the row after the last", font + image + escape("*rB") + "X\f", {{175, 350}, {175, 352}}},
      {"text ends the image the same way", font + image + "X\f", {{175, 350}, {175, 352}}},
      {"so does any command but the image's own",
       font + image + escape("*p+10Y") + "X\f",
       {{175, 350}, {175, 362}}},
      {"and a carriage return, which then returns to the left margin",
       font + image + "\rX\f",
       {{175, 350}, {75, 352}}},
      {"with a source height, the row after it",
       font + escape("*r5T") + image + escape("*rC") + "X\f",
       {{175, 350}, {175, 354}}},
      {"ESC *rC puts the margin back at the page's edge for the next image",
       font + image + escape("*rC") + escape("*r0A") + row("\x80") + "\f",
       {{175, 350}, {75, 353}}},
  };
  for (const Case& endCase : cases) {
    SCOPED_TRACE(endCase.name);
    const auto sheets = render(endCase.job);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(blackPixels(sheets[0].page), endCase.expected);
  }
}

TEST(RasterGraphics, SeedRowFollowsTheRowsTheSkipsAndTheEnd) {
  // Delta rows in mode 3 build on the row before; a Y offset leaves white
  // rows and a white seed; ESC *rC brings compression back to mode 0.
  const Bytes job = cursorAt(0, 0) + escape("*t300R") + escape("*r1A") + escape("*b3M") +
                    row(Bytes("\x00\xf0", 2)) +  // row 0: 11110000
                    row("") +                    // row 1: the same
                    row("\x01\x80") +            // row 2: the seed's first byte, then dot 8
                    escape("*b1Y") +             // row 3 white, the seed white
                    row("\x01\x80") +            // row 4: dot 8 alone
                    escape("*rC") + escape("*r1A") +
                    row(Bytes("\x00\x80", 2)) +  // row 5, unencoded again: dot 8
                    "\f";
  const auto sheets = render(job);
  ASSERT_EQ(sheets.size(), 1u);
  const Pixels expected{{75, 150}, {76, 150}, {77, 150}, {78, 150}, {75, 151},
                        {76, 151}, {77, 151}, {78, 151}, {75, 152}, {76, 152},
                        {77, 152}, {78, 152}, {83, 152}, {83, 154}, {83, 155}};
  EXPECT_EQ(blackPixels(sheets[0].page), expected);
}

TEST(RasterGraphics, PresentationTurnsWithALandscapePage) {
  // Landscape Letter: the logical point (x, y) in dots is the sheet's
  // corner (y, 3240 - x). Rows of presentation 0 read along the logical
  // page, up the sheet; rows of presentation 3 run along the sheet's width,
  // down the sheet from the cursor.
  const Bytes image = escape("*t300R") + escape("*r1A") + row("\xc0") + row("\x80") + escape("*rB") + "\f";
  const auto logical = render(escape("&l1O") + cursorAt(100, 0) + escape("*r0F") + image);
  ASSERT_EQ(logical.size(), 1u);
  EXPECT_EQ(blackPixels(logical[0].page), (Pixels{{150, 3138}, {150, 3139}, {151, 3139}}));
  const auto physical = render(escape("&l1O") + cursorAt(100, 0) + escape("*r3F") + image);
  ASSERT_EQ(physical.size(), 1u);
  EXPECT_EQ(blackPixels(physical[0].page), (Pixels{{150, 3140}, {151, 3140}, {150, 3141}}));
  // Presentation 3 is the default, and in portrait both are the same.
  EXPECT_EQ(blackPixels(render(escape("&l1O") + cursorAt(100, 0) + image)[0].page),
            blackPixels(physical[0].page));
  EXPECT_EQ(blackPixels(render(cursorAt(100, 0) + escape("*r0F") + image)[0].page),
            blackPixels(render(cursorAt(100, 0) + image)[0].page));
}

TEST(RasterGraphics, EndOfALandscapeImageFollowsItsRows) {
  // Rows along the logical page go down it; rows along the sheet's width go
  // down the sheet, towards the logical page's left, and start at the
  // cursor's logical y.
  struct Case {
    const char* name;
    Bytes presentation;
    Units cursorX;
    Units cursorY;
  };
  const Case cases[] = {
      {"presentation 0", escape("*r0F"), dots(100), dots(150 + 30 + 2)},
      {"presentation 3", escape("*r3F"), dots(100 - 2), dots(150 + 30)},
  };
  for (const Case& endCase : cases) {
    SCOPED_TRACE(endCase.name);
    testing::CollectingSink sink;
    BuiltinFont font("");
    Interpreter printer(PrinterSettings{}, font, sink);
    const Bytes job = escape("&l1O") + cursorAt(100, 30) + endCase.presentation + escape("*t300R") +
                      escape("*r1A") + row("\x80") + row("\x80") + escape("*rB");
    printer.run(std::span(reinterpret_cast<const std::uint8_t*>(job.data()), job.size()));
    EXPECT_EQ(printer.state().cursorX, endCase.cursorX);
    EXPECT_EQ(printer.state().cursorY, endCase.cursorY);
  }
}

TEST(RasterGraphics, RowsAreClippedToTheSourceAndThePage) {
  struct Case {
    const char* name;
    Bytes job;
    long blackPixels;
    std::vector<std::string> report;
  };
  const Bytes ink = row("\xff\xff");
  const Case cases[] = {
      {"the source width cuts the row", escape("*r5S") + escape("*r1A") + ink, 5, {}},
      {"the source height drops the rows after it", escape("*r1T") + escape("*r1A") + ink + ink, 16, {}},
      {"a source height of 0 draws nothing", escape("*r0T") + escape("*r1A") + ink, 0, {}},
      {"a source width of 0 draws nothing", escape("*r0S") + escape("*r1A") + ink + ink, 0, {}},
      {"the logical page's right edge",
       cursorAt(2396, 200) + escape("*r1A") + ink,
       4,
       {"sheet 1: 1 raster row outside the printable area, cut off (the first at x 2396, y 350 dots)"}},
      {"the unprintable edge at the bottom",
       cursorAt(0, 3096) + escape("*r1A") + ink + ink + ink + ink + ink + ink,
       4 * 16,
       {"sheet 1: 2 raster rows outside the printable area, cut off (the first at x 0, y 3250 dots)"}},
      {"settings are fixed while an image is in progress",
       escape("*r1A") + escape("*r5S") + escape("*t75R") + escape("*r1T") + ink + ink,
       32,
       {}},
  };
  for (const Case& clipCase : cases) {
    SCOPED_TRACE(clipCase.name);
    const auto sheets = render(escape("*t300R") + clipCase.job + escape("*rB") + "\f");
    ASSERT_EQ(sheets.size(), 1u);
    const RasterPage& page = sheets[0].page;
    EXPECT_EQ(page.blackCount(0, 0, page.width(), page.height()), clipCase.blackPixels);
    EXPECT_EQ(sheets[0].reportLines, clipCase.report);
  }
}

TEST(RasterGraphics, HostileSizesAndCountsCostOnlyTheirBytes) {
  struct Case {
    const char* name;
    Bytes job;
    long blackPixels;
  };
  // Run-length pairs of 256 bytes each: a row far wider than the page,
  // drawn across the 2400 dots of the logical page's width.
  const Case cases[] = {
      {"huge source width and height",
       escape("*t600R") + escape("*r99999999s99999999T") + escape("*r0A") + escape("*b1M") +
           row("\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
               "\xff"),
       2400},
      {"huge Y offsets run off the page",
       escape("*r1A") + escape("*b99999999Y") + escape("*b99999999Y") + row("\xff") + escape("*rB") + "X", 0},
      // The row takes what the stream has left: its byte and the form feed.
      {"a row count larger than the job", escape("*r1A") + escape("*b99999999W") + "\xff", 8 + 2},
      {"adaptive rows are skipped", escape("*r1A") + escape("*b5M") + row("\x00\x00\x01\xff\xff"), 0},
      // From 3150 dots down to the unprintable edge at 3250: 25 rows of 75
      // dpi dots, each 4 by 4 pixels.
      {"many rows of a repeated seed past the bottom",
       cursorAt(0, 3000) + escape("*t75R") + escape("*r1A") + escape("*b3M") + row(Bytes("\x00\xff", 2)) +
           [] {
             Bytes rows;
             for (int index = 0; index < 2000; ++index) rows += row("");
             return rows;
           }(),
       (8 * 4) * 4 * 25},
  };
  for (const Case& hostileCase : cases) {
    SCOPED_TRACE(hostileCase.name);
    const auto sheets = render(escape("*t300R") + hostileCase.job + "\f", Paper::letter, 300);
    ASSERT_LE(sheets.size(), 2u);
    long black = 0;
    for (const auto& sheet : sheets)
      black += sheet.page.blackCount(0, 0, sheet.page.width(), sheet.page.height());
    EXPECT_EQ(black, hostileCase.blackPixels);
  }
}

TEST(RasterGraphics, RowBufferReachesNoFurtherThanTheSheet) {
  // A source width of 99999999 dots keeps a row of the sheet's longer side
  // at 600 dpi: 3300 dots at 300 dpi are 6600 at 600, 825 bytes.
  testing::CollectingSink sink;
  BuiltinFont font("");
  Interpreter printer(PrinterSettings{}, font, sink);
  const Bytes job = escape("*t600R") + escape("*r99999999S") + escape("*r1A");
  printer.run(std::span(reinterpret_cast<const std::uint8_t*>(job.data()), job.size()));
  EXPECT_EQ(printer.state().raster.rowDots, 6600);
  EXPECT_EQ(printer.state().raster.seedRow.size(), 825u);
}

TEST(RasterGraphics, AdaptiveRowsAreNotedAndTheirBytesNotPrinted) {
  const auto sheets = render(escape("*r1A") + escape("*b5M") + row("XXXX") + escape("*rC") + "\f");
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_TRUE(blackPixels(sheets[0].page).empty());
  EXPECT_EQ(sheets[0].reportLines,
            (std::vector<std::string>{
                "sheet 1: raster rows in compression mode 5 are not drawn; their data is skipped"}));
}

TEST(RasterGraphics, ImageDrawnTheSameWithDeferredGlyphs) {
  const Bytes job = escape("(10U") + "Text " + escape("*t150R") + escape("*r1A") + row("\xaa\x55") +
                    row("\x55\xaa") + "more text" + escape("*b2M") + row("\xfd\xf0") + "\f";
  const auto atOnce = render(job);
  const auto later = render(job, Paper::letter, 300, true);
  ASSERT_EQ(atOnce.size(), 1u);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(blackPixels(later[0].page), blackPixels(atOnce[0].page));
}

}  // namespace
}  // namespace tarn::view
