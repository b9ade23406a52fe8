// SPDX-License-Identifier: GPL-3.0-or-later
#include "builtin_font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "command_runner.h"
#include "pcl_builder.h"

namespace tarn::view {
namespace {

using testing::Bytes;
using testing::escape;
using testing::render;

const Bytes pageStart = escape("&a0L") + escape("&a0R") + "\r";

bool fontAvailable() {
  BuiltinFont font(defaultBuiltinFontPath());
  std::string problem;
  return font.load(problem);
}

TEST(BuiltinFont, FullBlockFillsItsCell) {
  // A cell is the pitch wide and the font high, its baseline three quarters
  // of the way down. Courier at 10 characters per inch is 12 points, 50
  // dots: from the top margin (150) to the next line, around the baseline at
  // 187.5. The line-printer font at the compressed pitch is 8.5 points, 35
  // dots (35.4 rounded to the nearest dot), 26 of them above the baseline.
  struct Case {
    const char* name;
    Bytes pitch;
    int cellWidth;
    int cellHeight;
    int cellTop;
  };
  const Case cases[] = {{"10 characters per inch", escape("&k0S"), 30, 50, 150},
                        {"compressed", escape("&k2S"), 18, 35, 161}};
  for (const Case& pitchCase : cases) {
    SCOPED_TRACE(pitchCase.name);
    const auto sheets = render(escape("(10U") + pitchCase.pitch + pageStart + "\xdb\xdb\r\n\xdb\f");
    ASSERT_EQ(sheets.size(), 1u);
    const RasterPage& page = sheets[0].page;
    const int width = pitchCase.cellWidth;
    const int height = pitchCase.cellHeight;
    const int top = pitchCase.cellTop;
    EXPECT_EQ(page.blackCount(75, top, 75 + 2 * width, top + height), 2 * width * height);
    EXPECT_EQ(page.blackCount(75, top + 50, 75 + width, top + 50 + height), width * height);
    EXPECT_EQ(page.blackCount(0, 0, page.width(), page.height()), 3 * width * height);
    EXPECT_TRUE(sheets[0].reportLines.empty());
  }
}

// The runs of black pixels down one column of the page, as (first row,
// length) pairs.
std::vector<std::pair<int, int>> verticalRuns(const RasterPage& page, int column) {
  std::vector<std::pair<int, int>> runs;
  for (int row = 0; row < page.height(); ++row) {
    if (page.blackCount(column, row, column + 1, row + 1) == 0) continue;
    if (!runs.empty() && runs.back().first + runs.back().second == row) {
      ++runs.back().second;
    } else {
      runs.emplace_back(row, 1);
    }
  }
  return runs;
}

TEST(BuiltinFont, BoxCharactersAreAsHighAsTheFont) {
  // A vertical line on three lines. Courier's 12-point cells meet at 6 lines
  // per inch; the 8.5-point line-printer font's leave a gap there (15 dots
  // of the 50-dot line) and still a small one at 8 lines per inch (37.5).
  struct Case {
    const char* name;
    Bytes setup;
    int dotsPerInch;
    int cellWidth;
    std::vector<int> runLengths;  // of the line's strokes, top to bottom
    int smallestGap;
    int largestGap;
  };
  const Case cases[] = {
      {"Courier, 6 lines per inch", escape("&k0S"), 300, 30, {150}, 0, 0},
      {"line printer, 6 lines per inch", escape("&k2S"), 300, 18, {35, 35, 35}, 15, 15},
      {"line printer, 8 lines per inch", escape("&k2S") + escape("&l8D"), 300, 18, {35, 35, 35}, 2, 3},
      {"Courier at 600 dots per inch", escape("&k0S"), 600, 60, {300}, 0, 0},
      {"line printer at 600 dots per inch", escape("&k2S"), 600, 36, {71, 71, 71}, 29, 29},
  };
  for (const Case& boxCase : cases) {
    SCOPED_TRACE(boxCase.name);
    const auto sheets = render(escape("(10U") + boxCase.setup + pageStart + "\xb3\r\n\xb3\r\n\xb3\f",
                               Paper::letter, boxCase.dotsPerInch);
    ASSERT_EQ(sheets.size(), 1u);
    const int leftMargin = 75 * boxCase.dotsPerInch / 300;
    const auto runs = verticalRuns(sheets[0].page, leftMargin + boxCase.cellWidth / 2);
    ASSERT_EQ(runs.size(), boxCase.runLengths.size());
    for (std::size_t index = 0; index < runs.size(); ++index) {
      EXPECT_EQ(runs[index].second, boxCase.runLengths[index]) << "stroke " << index;
      if (index == 0) continue;
      const int gap = runs[index].first - (runs[index - 1].first + runs[index - 1].second);
      EXPECT_GE(gap, boxCase.smallestGap) << "before stroke " << index;
      EXPECT_LE(gap, boxCase.largestGap) << "before stroke " << index;
    }
  }
}

TEST(BuiltinFont, BoxLinesJoinAcrossCells) {
  // A horizontal double line, then a vertical single line on two lines: the
  // strokes run to the cell edges so neighbours touch.
  const auto sheets = render(escape("(10U") + escape("&k0S") + pageStart + "\xcd\xcd\r\n\xb3\r\n\xb3\f");
  ASSERT_EQ(sheets.size(), 1u);
  const RasterPage& page = sheets[0].page;
  for (int x = 75; x < 135; ++x) {
    SCOPED_TRACE(x);
    EXPECT_GT(page.blackCount(x, 150, x + 1, 200), 0);
  }
  for (int y = 200; y < 300; ++y) {
    SCOPED_TRACE(y);
    EXPECT_GT(page.blackCount(75, y, 105, y + 1), 0);
  }
}

// Prints the code page 866 text with tarn in the font choice and returns the
// printer's sheets, or nothing when tarn or its soft fonts are not built.
std::optional<std::vector<testing::Sheet>> printWithTarn(const std::string& text, char fontLetter) {
  const std::filesystem::path tarn = TARN_BINARY;
  for (const char* font : {"LFNAL", "LFNBR"}) {
    if (!testing::fileExists(tarn.string()) ||
        !testing::fileExists((tarn.parent_path() / (std::string(font) + ".TRN")).string())) {
      return std::nullopt;
    }
  }
  const std::string directory = testing::makeTemporaryDirectory();
  if (directory.empty()) return std::nullopt;
  testing::writeFile(directory + "/text.txt", text);
  const std::string capture = directory + "/job.pcl";
  const auto printed =
      testing::runCommand({tarn.string(), std::string("-f") + fontLetter, directory + "/text.txt"},
                          "TARN_PRINTER=" + testing::quoted(capture));
  const std::string job = testing::readFile(capture);
  std::filesystem::remove_all(directory);
  if (printed.status != 0) {
    ADD_FAILURE() << printed.output;
    return std::vector<testing::Sheet>{};
  }
  return render(job);
}

long blackCount(const RasterPage& page) { return page.blackCount(0, 0, page.width(), page.height()); }

// tarn's soft fonts are FreeMono thickened to the weight of a heavy print;
// the printer's own Courier, which font choice B prints the Latin letters
// with, is a light one. The same letters come out lighter from it than from
// choice A's soft Latin font, and lighter than their Cyrillic look-alikes
// beside them from choice B's soft Cyrillic font.
TEST(BuiltinFont, PrintersCourierIsLighterThanTarnsSoftFonts) {
  if (!fontAvailable()) GTEST_SKIP() << "no " << defaultBuiltinFontPath();
  const std::string latin = "aceopxHETMKB";
  const std::string cyrillic = "\xa0\xe1\xa5\xae\xe0\xe5\x8d\x85\x92\x8c\x8a\x82";  // асеорхНЕТМКВ
  const auto softLatin = printWithTarn(latin + "\r\n", 'A');
  const auto printersLatin = printWithTarn(latin + "\r\n", 'B');
  const auto softCyrillic = printWithTarn(cyrillic + "\r\n", 'B');
  if (!softLatin || !printersLatin || !softCyrillic) GTEST_SKIP() << "tarn or its soft fonts are not built";
  ASSERT_EQ(softLatin->size(), 1u);
  ASSERT_EQ(printersLatin->size(), 1u);
  ASSERT_EQ(softCyrillic->size(), 1u);
  for (const auto* sheets : {&*softLatin, &*printersLatin, &*softCyrillic}) {
    EXPECT_EQ(sheets->front().missingGlyphs, 0);
  }
  const long soft = blackCount(softLatin->front().page);
  const long printers = blackCount(printersLatin->front().page);
  const long beside = blackCount(softCyrillic->front().page);
  std::cout << "[ WEIGHT   ] black dots: choice A Latin " << soft << ", choice B Latin " << printers
            << ", choice B Cyrillic " << beside << '\n';
  // Lighter by at least a fifth, and still the whole letters.
  EXPECT_LT(printers * 5, soft * 4);
  EXPECT_LT(printers * 5, beside * 4);
  EXPECT_GT(printers * 2, soft);
}

TEST(BuiltinFont, LettersAdvanceByThePitch) {
  if (!fontAvailable()) GTEST_SKIP() << "no " << defaultBuiltinFontPath();
  struct Case {
    const char* name;
    Bytes pitch;
    int cellWidth;
  };
  const Case cases[] = {{"10 characters per inch", escape("&k0S"), 30}, {"compressed", escape("&k2S"), 18}};
  for (const Case& pitchCase : cases) {
    SCOPED_TRACE(pitchCase.name);
    const auto sheets = render(escape("(10U") + pitchCase.pitch + pageStart + "HH H\f");
    ASSERT_EQ(sheets.size(), 1u);
    const RasterPage& page = sheets[0].page;
    const int width = pitchCase.cellWidth;
    const long first = page.blackCount(75, 150, 75 + width, 200);
    EXPECT_GT(first, 0);
    EXPECT_EQ(page.blackCount(75 + width, 150, 75 + 2 * width, 200), first);
    EXPECT_EQ(page.blackCount(75 + 2 * width, 150, 75 + 3 * width, 200), 0);
    EXPECT_EQ(page.blackCount(75 + 3 * width, 150, 75 + 4 * width, 200), first);
    EXPECT_EQ(page.blackCount(0, 0, page.width(), page.height()), 3 * first);
  }
}

TEST(BuiltinFont, LandscapeTextIsTheTurnedPortraitText) {
  if (!fontAvailable()) GTEST_SKIP() << "no " << defaultBuiltinFontPath();
  const Bytes text = escape("(10U") + escape("&k0S") + pageStart + "Hg\xc9\r\n";
  const auto portrait = render(escape("&l0O") + text + "\f");
  const auto landscape = render(escape("&l1O") + text + "\f");
  ASSERT_EQ(portrait.size(), 1u);
  ASSERT_EQ(landscape.size(), 1u);
  // The portrait pixel (x, y) is the logical (x - 75, y); in landscape the
  // logical (x, y) is the sheet's (y, 3300 - 60 - 1 - x).
  std::set<std::pair<int, int>> expected;
  for (const auto& [x, y] : testing::blackPixels(portrait[0].page))
    expected.emplace(y, 3300 - 60 - 1 - (x - 75));
  const auto turned = testing::blackPixels(landscape[0].page);
  EXPECT_FALSE(turned.empty());
  const std::set<std::pair<int, int>> turnedSet(turned.begin(), turned.end());
  EXPECT_EQ(turnedSet, expected);
}

TEST(BuiltinFont, UpperHalfIsKnownOnlyInPc8) {
  if (!fontAvailable()) GTEST_SKIP() << "no " << defaultBuiltinFontPath();
  const auto pc8 = render(escape("(10U") + pageStart + "\x9b\xf2\f");
  const auto roman8 = render(escape("(8U") + pageStart + "\x9b\xf2\f");
  ASSERT_EQ(pc8.size(), 1u);
  ASSERT_EQ(roman8.size(), 1u);
  EXPECT_EQ(pc8[0].missingGlyphs, 0);
  EXPECT_GT(pc8[0].page.blackCount(75, 100, 135, 200), 0);
  EXPECT_EQ(roman8[0].missingGlyphs, 2);
  EXPECT_EQ(roman8[0].page.blackCount(0, 0, roman8[0].page.width(), roman8[0].page.height()), 0);
}

}  // namespace
}  // namespace tarn::view
