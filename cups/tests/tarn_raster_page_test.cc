// SPDX-License-Identifier: GPL-3.0-or-later
#include "tarn_raster_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn::cups {
namespace {

using pclraster::Orientation;
using pclraster::Paper;

// A header as the converters write it for the queue's PPD: the printable
// area's raster, its left margin in whole points.
cups_page_header2_t header(unsigned pageWidth, unsigned pageHeight, unsigned resolution, unsigned width,
                           unsigned height, unsigned leftMargin) {
  // The braces set the whole header to zero, so fields not filled in below, such as
  // ImagingBoundingBox[1], the box's bottom edge, read as 0.
  cups_page_header2_t page{};
  page.PageSize[0] = pageWidth;
  page.PageSize[1] = pageHeight;
  page.HWResolution[0] = resolution;
  page.HWResolution[1] = resolution;
  page.cupsWidth = width;
  page.cupsHeight = height;
  page.cupsBitsPerColor = 1;
  page.cupsBitsPerPixel = 1;
  // Rounds up to whole bytes: 2550 dots need (2550 + 7) / 8 = 319.
  page.cupsBytesPerLine = (width + 7) / 8;
  page.cupsColorSpace = CUPS_CSPACE_K;
  page.Margins[0] = leftMargin;
  page.ImagingBoundingBox[0] = leftMargin;
  // The box is in points from the lower left corner, so an 18-point margin on a 612-point page
  // puts the right edge at 594.
  page.ImagingBoundingBox[2] = pageWidth - leftMargin;
  page.ImagingBoundingBox[3] = pageHeight;
  return page;
}

TEST(RasterPagePlan, PutsTheRasterOnTheLogicalPage) {
  struct Case {
    const char* name;
    cups_page_header2_t page;
    Paper paper;
    Orientation orientation;
    int widthDots;
    int heightDots;
    int firstDot;
    bool guessed;
  };
  // firstDot is the logical page's left edge minus the raster's, in dots. On Letter at 300 the
  // logical page starts at dot 75. A margin of 18 points is 18 * 300 / 72 = 75, which gives 0; a
  // raster of the whole sheet starts at 0, which gives 75. The expected width and height are the
  // logical page's, so 2550 dots become 2400 and Legal's 4200 rows become 3300.
  const std::vector<Case> cases{
      {"Letter printable area", header(612, 792, 300, 2400, 3300, 18), Paper::letter, Orientation::portrait,
       2400, 3300, 0, false},
      {"A4 printable area", header(595, 842, 300, 2338, 3507, 17), Paper::a4, Orientation::portrait, 2338,
       3507, 0, false},
      {"A4 at 600", header(595, 842, 600, 4676, 7014, 17), Paper::a4, Orientation::portrait, 4676, 7014, 0,
       false},
      {"Letter at 600", header(612, 792, 600, 4800, 6600, 18), Paper::letter, Orientation::portrait, 4800,
       6600, 0, false},
      {"whole Letter page", header(612, 792, 300, 2550, 3300, 0), Paper::letter, Orientation::portrait, 2400,
       3300, 75, false},
      {"whole Letter page in landscape", header(792, 612, 300, 3300, 2550, 0), Paper::letter,
       Orientation::landscape, 3180, 2550, 60, false},
      {"whole A4 page in landscape at 600", header(842, 595, 600, 7016, 4958, 0), Paper::a4,
       Orientation::landscape, 6778, 4960, 118, false},
      {"Legal goes on Letter", header(612, 1008, 300, 2400, 4200, 18), Paper::letter, Orientation::portrait,
       2400, 3300, 0, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    RasterPagePlan plan;
    // An empty string means the page was accepted. A refusal ends the whole test here, since the
    // plan's fields would then mean nothing.
    ASSERT_EQ(planRasterPage(row.page, plan), "");
    EXPECT_EQ(plan.setup.paper, row.paper);
    EXPECT_EQ(plan.setup.orientation, row.orientation);
    EXPECT_EQ(plan.setup.resolution, static_cast<int>(row.page.HWResolution[0]));
    EXPECT_EQ(plan.setup.widthDots, row.widthDots);
    EXPECT_EQ(plan.setup.heightDots, row.heightDots);
    EXPECT_EQ(plan.firstDot, row.firstDot);
    // The header's box reaches up to the page height, so no blank rows are due above the raster.
    EXPECT_EQ(plan.topRows, 0);
    EXPECT_EQ(plan.paperGuessed, row.guessed);
    EXPECT_FALSE(plan.whiteIsOne);
  }
}

TEST(RasterPagePlan, TurnsWhiteGrayOver) {
  // In these colour spaces a 1 bit is white, the opposite of CUPS_CSPACE_K, where it is black.
  for (cups_cspace_t space : {CUPS_CSPACE_W, CUPS_CSPACE_SW}) {
    SCOPED_TRACE(static_cast<int>(space));
    cups_page_header2_t page = header(612, 792, 300, 2400, 3300, 18);
    page.cupsColorSpace = space;
    RasterPagePlan plan;
    ASSERT_EQ(planRasterPage(page, plan), "");
    EXPECT_TRUE(plan.whiteIsOne);
  }
}

TEST(RasterPagePlan, PlacesAPictureByItsImagingBox) {
  // A picture's raster covers its own box only, inside the printable area:
  // the box, not the PPD's margin, says where it starts.
  cups_page_header2_t page = header(612, 792, 300, 2200, 3300, 18);
  // The box is 570 - 42 = 528 points wide, or 2200 dots at 300, matching the raster's width.
  page.ImagingBoundingBox[0] = 42;
  page.ImagingBoundingBox[2] = 570;
  RasterPagePlan plan;
  ASSERT_EQ(planRasterPage(page, plan), "");
  // 42 points are 42 * 300 / 72 = 175 dots, so the picture starts 100 dots to the right of the
  // logical page's edge at 75. A negative firstDot is therefore a valid result.
  EXPECT_EQ(plan.firstDot, 75 - 175);
  // The setup keeps the full logical width, not the picture's 2200 dots.
  EXPECT_EQ(plan.setup.widthDots, 2400);
}

TEST(RasterPagePlan, StartsBelowATopMargin) {
  // A raster of a printable area shorter than the page starts that far down.
  cups_page_header2_t page = header(612, 792, 300, 2400, 3000, 18);
  // The box runs from 36 to 756, and its 720 points are the raster's 3000 rows at 300 dots per
  // inch.
  page.ImagingBoundingBox[1] = 36;
  page.ImagingBoundingBox[3] = 756;
  RasterPagePlan plan;
  ASSERT_EQ(planRasterPage(page, plan), "");
  // The top edge lies 792 - 756 = 36 points below the top of the page, and 36 * 300 / 72 = 150
  // rows.
  EXPECT_EQ(plan.topRows, 150);
}

TEST(RasterPagePlan, RefusesWhatThePrinterCannotTake) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; one with a capture
    // would not compile here.
    void (*change)(cups_page_header2_t&);
    std::string message;
  };
  const std::vector<Case> cases{
      {"8-bit gray",
       [](cups_page_header2_t& page) {
         // The row length stays at 300 bytes, too short for 2400 dots of 8 bits, so the expected
         // message also requires the depth to be reported ahead of the size.
         page.cupsBitsPerColor = 8;
         page.cupsBitsPerPixel = 8;
       },
       "The page raster has 8 bits per dot; the printer takes 1-bit black"},
      {"colour", [](cups_page_header2_t& page) { page.cupsColorSpace = CUPS_CSPACE_RGB; },
       "The page raster is in colour space 1; the printer takes black"},
      {"200 dots per inch",
       [](cups_page_header2_t& page) {
         // Both directions change together, so the value is at fault here and not a mismatch; the
         // next case covers the mismatch.
         page.HWResolution[0] = 200;
         page.HWResolution[1] = 200;
       },
       "The page raster has 200x200 dots per inch; the printer takes 300 or 600"},
      {"unequal resolutions", [](cups_page_header2_t& page) { page.HWResolution[1] = 600; },
       "The page raster has 300x600 dots per inch; the printer takes 300 or 600"},
      {"row length", [](cups_page_header2_t& page) { page.cupsBytesPerLine = 299; },
       "The page raster has an impossible size (2400 by 3300 dots)"},
      {"no rows", [](cups_page_header2_t& page) { page.cupsHeight = 0; },
       "The page raster has an impossible size (2400 by 0 dots)"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Cases start from a fresh, acceptable Letter header. Its rows take 2400 / 8 = 300 bytes, so
    // the 299 of the row length case is one byte short.
    cups_page_header2_t page = header(612, 792, 300, 2400, 3300, 18);
    row.change(page);
    RasterPagePlan plan;
    EXPECT_EQ(planRasterPage(page, plan), row.message);
  }
}

}  // namespace
}  // namespace tarn::cups
