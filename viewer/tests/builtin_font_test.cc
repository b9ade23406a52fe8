// SPDX-License-Identifier: GPL-3.0-or-later
#include "builtin_font.h"

#include <gtest/gtest.h>

#include <set>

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
  // A cell is the pitch wide and the line high: from the top margin (150)
  // to the next line, 3/4 VMI above and 1/4 below the baseline at 187.5.
  struct Case {
    const char* name;
    Bytes pitch;
    int cellWidth;
  };
  const Case cases[] = {{"10 characters per inch", escape("&k0S"), 30},
                        {"compressed", escape("&k2S"), 18}};
  for (const Case& pitchCase : cases) {
    SCOPED_TRACE(pitchCase.name);
    const auto sheets = render(escape("(10U") + pitchCase.pitch + pageStart + "\xdb\xdb\r\n\xdb\f");
    ASSERT_EQ(sheets.size(), 1u);
    const RasterPage& page = sheets[0].page;
    const int width = pitchCase.cellWidth;
    EXPECT_EQ(page.blackCount(75, 150, 75 + 2 * width, 250), 2 * width * 50 + width * 50);
    EXPECT_EQ(page.blackCount(0, 0, page.width(), page.height()), 3 * width * 50);
    EXPECT_EQ(page.blackCount(75 + width, 200, 75 + 2 * width, 250), 0);
    EXPECT_TRUE(sheets[0].reportLines.empty());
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

TEST(BuiltinFont, LettersAdvanceByThePitch) {
  if (!fontAvailable()) GTEST_SKIP() << "no " << defaultBuiltinFontPath();
  struct Case {
    const char* name;
    Bytes pitch;
    int cellWidth;
  };
  const Case cases[] = {{"10 characters per inch", escape("&k0S"), 30},
                        {"compressed", escape("&k2S"), 18}};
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
  for (const auto& [x, y] : testing::blackPixels(portrait[0].page)) expected.emplace(y, 3300 - 60 - 1 - (x - 75));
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
