// SPDX-License-Identifier: GPL-3.0-or-later
#include "page_placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarn::printer {
namespace {

using pclraster::Paper;

TEST(PagePlacement, PageOfThePaperLandsDotForDot) {
  const Placement placement =
      placeImage({2550, 3300, 300, 300}, Paper::letter, 300, Scaling::automatic,
                 sheetArea(pclraster::pageFrame(Paper::letter, pclraster::Orientation::portrait, 300)));
  ASSERT_EQ(placement.firstColumn.size(), 2400U);
  // The logical page starts 75 dots into the sheet: printer dot 0 is the page's dot 75.
  EXPECT_EQ(placement.firstColumn.front(), 75);
  EXPECT_EQ(placement.endColumn.front(), 76);
  EXPECT_EQ(placement.firstColumn.back(), 2474);
  EXPECT_EQ(placement.top, 0);
  EXPECT_EQ(placement.dotsPerImageRowDown, 1);
}

TEST(PagePlacement, ScaledAndClippedPagesStayInsideTheirRows) {
  struct Case {
    const char* name;
    ImageSize image;
    Scaling scaling;
    int firstOfDotZero;  // the first image column under printer dot 0, -1 for none
    double rowsDown;     // printer rows per image row
  };
  const std::vector<Case> cases = {
      {"600 dpi page on a 300 dpi printer", {5100, 6600, 600, 600}, Scaling::automatic, 150, 0.5},
      {"150 dpi page", {1275, 1650, 150, 150}, Scaling::automatic, 37, 2},
      {"wider than the paper, fitted", {20000, 300, 300, 300}, Scaling::automatic, 588, 2550.0 / 20000},
      {"wider than the paper, at its size", {20000, 300, 300, 300}, Scaling::none, 8800, 1},
      {"A4 page on Letter, at its size", {2480, 3507, 300, 300}, Scaling::none, 40, 1},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const pclraster::PageFrame frame =
        pclraster::pageFrame(Paper::letter, pclraster::Orientation::portrait, 300);
    const Placement placement = placeImage(row.image, Paper::letter, 300, row.scaling, sheetArea(frame));
    EXPECT_NEAR(placement.dotsPerImageRowDown, row.rowsDown, 1e-9);
    const bool reached = placement.endColumn.front() > placement.firstColumn.front();
    EXPECT_EQ(reached ? placement.firstColumn.front() : -1, row.firstOfDotZero);
    for (std::size_t x = 0; x < placement.firstColumn.size(); ++x) {
      ASSERT_LE(placement.firstColumn[x], placement.endColumn[x]);
      ASSERT_LE(placement.endColumn[x], row.image.width);
      ASSERT_GE(placement.firstColumn[x], 0);
    }
  }
}

TEST(PagePlacement, SizesAndResolutionsOutsideWhatIsMadeAreRefused) {
  EXPECT_FALSE(imageSizeFault({2550, 3300, 300, 300}));
  EXPECT_FALSE(imageSizeFault({65535, 100, 300, 300}));
  EXPECT_TRUE(imageSizeFault({0, 3300, 300, 300}));
  EXPECT_TRUE(imageSizeFault({2550, 4294967295L, 300, 300}));
  EXPECT_TRUE(imageSizeFault({2550, 3300, 0, 300}));
  EXPECT_TRUE(imageSizeFault({2550, 3300, 300, 4800}));
}

TEST(PagePlacement, ThePageSizePicksThePaper) {
  EXPECT_EQ(paperOfImage({2480, 3507, 300, 300}), Paper::a4);
  EXPECT_EQ(paperOfImage({4961, 7016, 600, 600}), Paper::a4);
  EXPECT_EQ(paperOfImage({2550, 3300, 300, 300}), Paper::letter);
  EXPECT_EQ(paperOfImage({1700, 2200, 200, 200}), Paper::letter);
}

TEST(PagePlacement, MarginsAreThePrintableArea) {
  EXPECT_EQ(printableMargins(Paper::letter).leftRight, 635);  // 75 dots, 0.25 inch
  EXPECT_EQ(printableMargins(Paper::a4).leftRight, 602);      // 71 dots, rounded up
  EXPECT_EQ(printableMargins(Paper::letter).topBottom, 424);  // 1/6 inch, rounded up
}

// A one-dot line of a 600 dpi page still prints at 300 dpi.
TEST(PagePlacement, ThinLinesSurviveScalingDown) {
  const pclraster::PageFrame frame =
      pclraster::pageFrame(Paper::letter, pclraster::Orientation::portrait, 300);
  const Placement placement =
      placeImage({5100, 6600, 600, 600}, Paper::letter, 300, Scaling::automatic, sheetArea(frame));
  pclraster::RasterWriter writer;
  pclraster::startJob(writer, nullptr);
  pclraster::PageSetup setup;
  setup.widthDots = frame.logicalWidth;
  setup.heightDots = frame.physicalHeight;
  pclraster::startPage(writer, setup);
  RowFeeder feeder;
  startFeeding(feeder, placement, writer);
  std::vector<std::uint8_t> white(5100, 255);
  std::vector<std::uint8_t> line(5100, 0);
  for (long y = 0; y < 6600; ++y) {
    feedRow(feeder, y, y == 1001 ? line : white);
  }
  EXPECT_TRUE(feedingDone(feeder));
  EXPECT_EQ(writer.counts.packBitsRows + writer.counts.deltaRows, 1);
  EXPECT_EQ(writer.rowsTaken, 3300);
}

}  // namespace
}  // namespace tarn::printer
