// SPDX-License-Identifier: GPL-3.0-or-later
#include "tarn_raster_page.h"

#include <cmath>
#include <cstdlib>

#include "papers/papers.h"
#include "pclraster/page_geometry.h"

namespace tarn::cups {

namespace {

using pclraster::Orientation;
using pclraster::Paper;

// The papers in points, short edge first.
struct PaperSize {
  Paper paper;
  int shortEdge;
  int longEdge;
};
constexpr PaperSize sizeOf(Paper paper) {
  return {paper, papers::factsOf(paper).pointsWide, papers::factsOf(paper).pointsLong};
}
constexpr PaperSize letterSize = sizeOf(Paper::letter);
constexpr PaperSize a4Size = sizeOf(Paper::a4);

int distance(const PaperSize& size, int shortEdge, int longEdge) {
  return std::abs(size.shortEdge - shortEdge) + std::abs(size.longEdge - longEdge);
}

// The paper for a page: the one whose width (short edge) is nearer, since a
// page cut across loses more than one cut at its foot; Letter on a tie.
const PaperSize& nearerPaper(int shortEdge, int longEdge) {
  const int toA4 = std::abs(a4Size.shortEdge - shortEdge);
  const int toLetter = std::abs(letterSize.shortEdge - shortEdge);
  if (toA4 != toLetter) return toA4 < toLetter ? a4Size : letterSize;
  return distance(a4Size, shortEdge, longEdge) < distance(letterSize, shortEdge, longEdge) ? a4Size
                                                                                           : letterSize;
}

int pointsToDots(double points, int resolution) {
  return static_cast<int>(std::lround(points * resolution / 72.0));
}

}  // namespace

std::string planRasterPage(const cups_page_header2_t& header, RasterPagePlan& plan) {
  plan = RasterPagePlan{};
  if (header.cupsBitsPerColor != 1 || header.cupsBitsPerPixel != 1) {
    return "The page raster has " + std::to_string(header.cupsBitsPerPixel) +
           " bits per dot; the printer takes 1-bit black";
  }
  if (header.cupsColorSpace == CUPS_CSPACE_W || header.cupsColorSpace == CUPS_CSPACE_SW) {
    plan.whiteIsOne = true;
  } else if (header.cupsColorSpace != CUPS_CSPACE_K) {
    return "The page raster is in colour space " + std::to_string(header.cupsColorSpace) +
           "; the printer takes black";
  }
  const unsigned resolution = header.HWResolution[0];
  if ((resolution != 300 && resolution != 600) || header.HWResolution[1] != resolution) {
    return "The page raster has " + std::to_string(header.HWResolution[0]) + "x" +
           std::to_string(header.HWResolution[1]) + " dots per inch; the printer takes 300 or 600";
  }
  if (header.cupsWidth == 0 || header.cupsHeight == 0 || header.cupsWidth > 20000 ||
      header.cupsHeight > 20000 || header.cupsBytesPerLine != (header.cupsWidth + 7) / 8) {
    return "The page raster has an impossible size (" + std::to_string(header.cupsWidth) + " by " +
           std::to_string(header.cupsHeight) + " dots)";
  }
  const int dpi = static_cast<int>(resolution);
  const int pageWidth = static_cast<int>(header.PageSize[0]);
  const int pageHeight = static_cast<int>(header.PageSize[1]);
  // A page wider than tall is printed in landscape: the rows then run along
  // the paper's long edge.
  const Orientation orientation = pageWidth > pageHeight ? Orientation::landscape : Orientation::portrait;
  const int shortEdge = std::min(pageWidth, pageHeight);
  const int longEdge = std::max(pageWidth, pageHeight);
  // The queue offers Letter and A4 only; a page of another size (a client's
  // own, within a few points or not) goes on the nearer of the two.
  const PaperSize& size = nearerPaper(shortEdge, longEdge);
  plan.paperGuessed = distance(size, shortEdge, longEdge) > 4;

  const pclraster::PageFrame frame = pclraster::pageFrame(size.paper, orientation, dpi);
  // The converters draw the PPD's printable area, which is the logical page,
  // or less (a picture's own box); the raster's imaging box says where it lies
  // on the paper, in points from the paper's left and bottom edges. A raster
  // of the whole page starts at the paper's edge.
  const int width = static_cast<int>(header.cupsWidth);
  const int height = static_cast<int>(header.cupsHeight);
  const int rasterLeft =
      width >= frame.physicalWidth - 2 ? 0 : pointsToDots(header.ImagingBoundingBox[0], dpi);
  const int topMargin = static_cast<int>(header.PageSize[1]) - static_cast<int>(header.ImagingBoundingBox[3]);
  const int rasterTop = height >= frame.physicalHeight - 2 || header.ImagingBoundingBox[3] == 0
                            ? 0
                            : pointsToDots(topMargin, dpi);
  plan.firstDot = frame.leftOffset - rasterLeft;
  plan.topRows = std::max(rasterTop, 0);
  plan.setup.resolution = dpi;
  plan.setup.paper = size.paper;
  plan.setup.orientation = orientation;
  plan.setup.copies = 1;
  plan.setup.widthDots = frame.logicalWidth;
  plan.setup.heightDots = frame.physicalHeight;
  return {};
}

}  // namespace tarn::cups
