// SPDX-License-Identifier: GPL-3.0-or-later
// Page images onto the printer's page. The printer places raster rows on
// its logical page, the sheet less the logical page offset left and right;
// an image is put where its sender drew it on the sheet, so that each dot
// lands at its own place on the paper, and the columns that fall outside the
// logical page are the ones left out.

#include "page_placement.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "papers/papers.h"

namespace tarn::printer {

namespace {

// An 8 by 8 ordered dither: grey g prints black where g is below the cell's
// threshold, so that 0 is all black and 255 all white.
constexpr std::array<std::array<std::uint8_t, 8>, 8> bayer = {{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

constexpr int threshold(long row, long column) {
  return bayer[static_cast<std::size_t>(row % 8)][static_cast<std::size_t>(column % 8)] * 4 + 2;
}

// Differences of up to two printer dots are rounding between resolutions,
// not another size.
constexpr double sameSize = 2.0;

// The image rows under a printer row, first and past the last: those whose
// span meets the printer row's, or the one under its middle.
std::pair<long, long> imageRowsOf(const Placement& placement, long printerRow) {
  const double scale = placement.dotsPerImageRowDown;
  const double row = static_cast<double>(printerRow) - placement.top;
  long first = 0;
  long end = 0;
  if (scale >= 1) {
    first = static_cast<long>(std::floor((row + 0.5) / scale));
    end = first + 1;
  } else {
    first = static_cast<long>(std::floor(row / scale + 1e-9));
    end = static_cast<long>(std::ceil((row + 1) / scale - 1e-9));
  }
  first = std::clamp(first, 0L, placement.imageHeight);
  end = std::clamp(end, first, placement.imageHeight);
  return {first, end};
}

struct PaperInches {
  pclraster::Paper paper;
  double width;
  double height;
};

constexpr std::array<PaperInches, 2> paperInches = {{
    {pclraster::Paper::letter, 8.5, 11.0},
    {pclraster::Paper::a4, 210.0 / 25.4, 297.0 / 25.4},
}};

}  // namespace

std::optional<std::string> imageSizeFault(const ImageSize& image) {
  if (image.width <= 0 || image.height <= 0) {
    return "The page has no dots (" + std::to_string(image.width) + " by " + std::to_string(image.height) +
           ")";
  }
  if (image.width > pageSideLimit || image.height > pageSideLimit) {
    return "The page is " + std::to_string(image.width) + " by " + std::to_string(image.height) +
           " dots; the printer takes at most " + std::to_string(pageSideLimit) + " on a side";
  }
  // 50 to 2400 dots per inch: what page images are made at.
  for (const double resolution : {image.resolutionX, image.resolutionY}) {
    if (!(resolution >= 50 && resolution <= 2400)) {
      return "The page's resolution of " + std::to_string(static_cast<long>(resolution)) +
             " dots per inch is outside 50 to 2400";
    }
  }
  return std::nullopt;
}

pclraster::Paper paperOfImage(const ImageSize& image) {
  const double width = static_cast<double>(image.width) / image.resolutionX;
  const double height = static_cast<double>(image.height) / image.resolutionY;
  const PaperInches* nearest = &paperInches[0];
  double nearestDistance = 1e30;
  for (const PaperInches& paper : paperInches) {
    const double distance = std::abs(paper.width - width) + std::abs(paper.height - height);
    if (distance < nearestDistance) {
      nearestDistance = distance;
      nearest = &paper;
    }
  }
  return nearest->paper;
}

PlacementArea sheetArea(const pclraster::PageFrame& frame) {
  return {0, 0, static_cast<double>(frame.physicalWidth), static_cast<double>(frame.physicalHeight)};
}

PlacementArea printableArea(const pclraster::PageFrame& frame, int resolution) {
  const double band = resolution / 6.0;
  return {static_cast<double>(frame.leftOffset), band, static_cast<double>(frame.logicalWidth),
          frame.physicalHeight - 2 * band};
}

MarginsHundredthsMm printableMargins(pclraster::Paper paper) {
  // The papers table's printable area: the portrait logical page across,
  // 1/6 inch at the top and the foot.
  return {papers::sideMarginHundredthsMm(paper), papers::endMarginHundredthsMm()};
}

Placement placeImage(const ImageSize& image, pclraster::Paper paper, int resolution, Scaling scaling,
                     const PlacementArea& area) {
  Placement placement;
  placement.frame = pclraster::pageFrame(paper, pclraster::Orientation::portrait, resolution);
  placement.resolution = resolution;
  placement.imageWidth = image.width;
  placement.imageHeight = image.height;
  // Printer dots per image dot at the image's own size.
  const double naturalX = resolution / image.resolutionX;
  const double naturalY = resolution / image.resolutionY;
  const double width = static_cast<double>(image.width) * naturalX;
  const double height = static_cast<double>(image.height) * naturalY;
  const bool fitsAlready = width <= area.width + sameSize && height <= area.height + sameSize;
  const double fitFactor = std::min(area.width / width, area.height / height);
  const double fillFactor = std::max(area.width / width, area.height / height);
  double factor = 1;
  switch (scaling) {
    case Scaling::automatic:
      factor = fitsAlready ? 1 : fitFactor;
      break;
    case Scaling::fit:
      factor = fitFactor;
      break;
    case Scaling::fill:
      factor = fillFactor;
      break;
    case Scaling::none:
      factor = 1;
      break;
  }
  if (std::abs(factor - 1) * std::max(width, height) <= sameSize) {
    factor = 1;
  }
  const double dotsAcross = naturalX * factor;
  placement.dotsPerImageRowDown = naturalY * factor;
  const double placedWidth = width * factor;
  const double placedHeight = height * factor;
  // Centred in the area; an image its size starts at the area's corner.
  const double left = std::abs(area.width - placedWidth) <= sameSize
                          ? area.left
                          : std::round(area.left + (area.width - placedWidth) / 2);
  placement.top = std::abs(area.height - placedHeight) <= sameSize
                      ? area.top
                      : std::round(area.top + (area.height - placedHeight) / 2);
  const auto dotCount = static_cast<std::size_t>(placement.frame.logicalWidth);
  placement.firstColumn.assign(dotCount, 0);
  placement.endColumn.assign(dotCount, 0);
  const double columns = static_cast<double>(image.width);
  for (std::size_t x = 0; x < dotCount; ++x) {
    const double dot = static_cast<double>(static_cast<long>(x)) + placement.frame.leftOffset - left;
    double first = 0;
    double end = 0;
    if (dotsAcross >= 1) {
      first = std::floor((dot + 0.5) / dotsAcross);
      end = first + 1;
    } else {
      first = std::floor(dot / dotsAcross + 1e-9);
      end = std::ceil((dot + 1) / dotsAcross - 1e-9);
    }
    first = std::clamp(first, 0.0, columns);
    end = std::clamp(end, first, columns);
    placement.firstColumn[x] = static_cast<std::int32_t>(first);
    placement.endColumn[x] = static_cast<std::int32_t>(end);
  }
  return placement;
}

void startFeeding(RowFeeder& feeder, const Placement& placement, pclraster::RasterWriter& writer) {
  feeder.placement = &placement;
  feeder.writer = &writer;
  feeder.nextPrinterRow = 0;
  feeder.rowsSummed = 0;
  feeder.sums.assign(placement.firstColumn.size(), 0);
  feeder.bits.assign(static_cast<std::size_t>(placement.frame.logicalWidth + 7) / 8, 0);
}

namespace {

void sendPrinterRow(RowFeeder& feeder, bool blank) {
  const Placement& placement = *feeder.placement;
  std::fill(feeder.bits.begin(), feeder.bits.end(), 0);
  if (!blank) {
    for (std::size_t x = 0; x < feeder.sums.size(); ++x) {
      const long dots = (placement.endColumn[x] - placement.firstColumn[x]) * feeder.rowsSummed;
      if (dots == 0) {
        continue;
      }
      const long lightness = static_cast<long>(feeder.sums[x]) / dots;
      if (lightness < threshold(feeder.nextPrinterRow, static_cast<long>(x))) {
        feeder.bits[x / 8] |= static_cast<std::uint8_t>(0x80U >> (x % 8));
      }
    }
  }
  pclraster::writeRow(*feeder.writer, feeder.bits);
  std::fill(feeder.sums.begin(), feeder.sums.end(), 0);
  feeder.rowsSummed = 0;
  ++feeder.nextPrinterRow;
}

}  // namespace

void feedRow(RowFeeder& feeder, long imageRow, std::span<const std::uint8_t> grey) {
  const Placement& placement = *feeder.placement;
  const long rows = placement.frame.physicalHeight;
  while (feeder.nextPrinterRow < rows) {
    const auto [first, end] = imageRowsOf(placement, feeder.nextPrinterRow);
    if (first == end) {
      // Above or below the image.
      if (first >= placement.imageHeight) {
        return;
      }
      sendPrinterRow(feeder, true);
      continue;
    }
    if (imageRow < first) {
      return;
    }
    if (imageRow < end) {
      const bool blackHigh = feeder.grey == GreyOrder::blackHigh;
      for (std::size_t x = 0; x < feeder.sums.size(); ++x) {
        std::uint32_t sum = 0;
        for (std::int32_t column = placement.firstColumn[x]; column < placement.endColumn[x]; ++column) {
          const std::uint8_t value =
              static_cast<std::size_t>(column) < grey.size() ? grey[static_cast<std::size_t>(column)] : 255;
          sum += blackHigh ? 255U - value : value;
        }
        feeder.sums[x] += sum;
      }
      ++feeder.rowsSummed;
    }
    if (imageRow + 1 < end) {
      return;
    }
    sendPrinterRow(feeder, false);
  }
}

bool feedingDone(const RowFeeder& feeder) {
  const Placement& placement = *feeder.placement;
  return feeder.nextPrinterRow >= placement.frame.physicalHeight ||
         imageRowsOf(placement, feeder.nextPrinterRow).first >= placement.imageHeight;
}

long nextImageRowWanted(const RowFeeder& feeder) {
  return imageRowsOf(*feeder.placement, feeder.nextPrinterRow).first;
}

}  // namespace tarn::printer
