// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pclraster/page_geometry.h"
#include "pclraster/raster_writer.h"

namespace tarn::printer {

// How a page or picture that is not the paper's size is put on it, as the
// job's "print-scaling" asks.
enum class Scaling : std::uint8_t {
  automatic,  // auto and auto-fit: made smaller to fit when larger, else as it is
  fit,        // the whole image, as large as it fits
  fill,       // the paper covered, what lies outside cut off
  none,       // at its own size, what lies outside cut off
};

// The largest page side taken, in dots of the page. PAPPL 1.3.1 pads a
// page whose data ends early with white rows up to its declared height, so
// this bounds the work of a page that names a height it never sends.
inline constexpr long pageSideLimit = 65535;

// A page image as its sender describes it: dots across and down, and dots
// per inch each way.
struct ImageSize {
  long width = 0;
  long height = 0;
  double resolutionX = 0;
  double resolutionY = 0;
};

// What is wrong with a page image's description, or nothing.
std::optional<std::string> imageSizeFault(const ImageSize& image);

// The paper nearest to the image's own size, for a job that names no paper.
pclraster::Paper paperOfImage(const ImageSize& image);

// Where the image's dots land on the printer's page, portrait. `area` is
// the part of the sheet the image is placed in, in printer dots from the
// sheet's top left corner: a raster page covers the whole sheet (its sender
// left the margins white itself), a picture the printable area.
struct PlacementArea {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

struct Placement {
  pclraster::PageFrame frame;
  int resolution = 300;
  long imageWidth = 0;
  long imageHeight = 0;
  double dotsPerImageRowDown = 1;  // printer rows per image row
  double top = 0;                  // printer row of the image's top edge
  // The image columns under each dot of the logical page, first and past
  // the last; none (first == end) where the image does not reach.
  std::vector<std::int32_t> firstColumn;
  std::vector<std::int32_t> endColumn;
};

Placement placeImage(const ImageSize& image, pclraster::Paper paper, int resolution, Scaling scaling,
                     const PlacementArea& area);

// The whole physical sheet as a placement area.
PlacementArea sheetArea(const pclraster::PageFrame& frame);
// The part of the sheet the printer prints on, portrait: the logical page
// across (the logical page offset left and right) and all but 1/6 inch at
// the top and the foot, where the paper is held. These are the margins the
// printer advertises.
PlacementArea printableArea(const pclraster::PageFrame& frame, int resolution);
// The same margins in hundredths of millimetres, rounded up, so that a dot
// inside them is inside the printable area.
struct MarginsHundredthsMm {
  int leftRight = 0;
  int topBottom = 0;
};
MarginsHundredthsMm printableMargins(pclraster::Paper paper);

// Feeds image rows, top to bottom, as printer rows to the raster writer.
// Each printer dot is the mean grey of the image dots under it (or of the
// one nearest, where the image is enlarged), so that a line thinner than a
// printer dot still shows; the grey is dithered to black dots. Work follows
// the rows that come: rows past the page's foot are passed over.
enum class GreyOrder : std::uint8_t {
  whiteHigh,  // 255 is white (sGray, grey)
  blackHigh,  // 255 is black (device black)
};

struct RowFeeder {
  const Placement* placement = nullptr;
  GreyOrder grey = GreyOrder::whiteHigh;
  pclraster::RasterWriter* writer = nullptr;
  long nextPrinterRow = 0;
  long rowsSummed = 0;              // image rows in `sums` so far
  std::vector<std::uint32_t> sums;  // lightness summed under each printer dot
  std::vector<std::uint8_t> bits;
};

void startFeeding(RowFeeder& feeder, const Placement& placement, pclraster::RasterWriter& writer);
// Image row `imageRow` (the next one; rows come in order) of grey dots.
void feedRow(RowFeeder& feeder, long imageRow, std::span<const std::uint8_t> grey);
// True when no later image row reaches the page.
bool feedingDone(const RowFeeder& feeder);
// The first image row that a printer row still to come shows.
long nextImageRowWanted(const RowFeeder& feeder);

}  // namespace tarn::printer
