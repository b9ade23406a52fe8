// SPDX-License-Identifier: GPL-3.0-or-later
// Compares a sheet tarn-view drew (PNG) with the document drawn by a
// rasterizer at the same resolution (PBM), for the raster queue tests.
//
//   tarn_test_sheet_compare [-t PERCENT] REFERENCE.pbm SHEET.png
//   tarn_test_sheet_compare [-t PERCENT] REFERENCE.ras PAGE SHEET.png
//
// A reference in CUPS raster (1-bit black, as a converter drew a picture)
// is page PAGE of that file, laid on its paper where its imaging box says.
//
// The two must be of one size. The sheet may lie shifted by a few dots
// against the reference (where the printable area's origin falls on the
// dot grid); the shift with the fewest differing dots is taken. Prints the
// black dots of each, the shift and the differing dots; exits 0 when the
// reference has black to compare and at most one dot in a hundred of it
// differs (PERCENT in a hundred with -t), 1 otherwise, 2 when an image
// cannot be read.

#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "image_reader.h"

namespace {

using tarn::view::testing::Bitmap;

constexpr int shiftLimit = 4;

long blackDots(const Bitmap& image) {
  long count = 0;
  for (std::uint8_t dot : image.black) count += dot;
  return count;
}

// The dots that differ when the sheet is moved by (dx, dy) onto the reference.
long differing(const Bitmap& reference, const Bitmap& sheet, int dx, int dy) {
  long count = 0;
  for (int y = 0; y < reference.height; ++y) {
    for (int x = 0; x < reference.width; ++x) {
      const int sx = x - dx;
      const int sy = y - dy;
      const bool drawn = sx >= 0 && sy >= 0 && sx < sheet.width && sy < sheet.height && sheet.at(sx, sy);
      count += drawn != reference.at(x, y) ? 1 : 0;
    }
  }
  return count;
}

// Page `page` (from 1) of a CUPS raster file, on a bitmap of its whole paper.
Bitmap readRasterPage(const char* path, int page) {
  Bitmap result;
  const int descriptor = ::open(path, O_RDONLY);
  if (descriptor < 0) return result;
  cups_raster_t* raster = cupsRasterOpen(descriptor, CUPS_RASTER_READ);
  cups_page_header2_t header;
  for (int number = 1; raster != nullptr && cupsRasterReadHeader2(raster, &header) != 0; ++number) {
    std::vector<std::uint8_t> line(header.cupsBytesPerLine);
    if (number == page && header.cupsBitsPerPixel == 1) {
      const unsigned resolution = header.HWResolution[0];
      result.width = static_cast<int>((header.PageSize[0] * resolution + 36) / 72);
      result.height = static_cast<int>((header.PageSize[1] * resolution + 36) / 72);
      result.black.assign(static_cast<std::size_t>(result.width) * result.height, 0);
      const int left = static_cast<int>((header.ImagingBoundingBox[0] * resolution + 36) / 72);
      const int top =
          static_cast<int>(((header.PageSize[1] - header.ImagingBoundingBox[3]) * resolution + 36) / 72);
      for (unsigned y = 0; y < header.cupsHeight; ++y) {
        if (cupsRasterReadPixels(raster, line.data(), header.cupsBytesPerLine) != header.cupsBytesPerLine)
          break;
        for (unsigned x = 0; x < header.cupsWidth; ++x) {
          const int px = left + static_cast<int>(x);
          const int py = top + static_cast<int>(y);
          if (px < result.width && py < result.height && ((line[x / 8] >> (7 - x % 8)) & 1) != 0) {
            result.black[static_cast<std::size_t>(py) * result.width + px] = 1;
          }
        }
      }
      break;
    }
    for (unsigned y = 0; y < header.cupsHeight; ++y)
      cupsRasterReadPixels(raster, line.data(), header.cupsBytesPerLine);
  }
  if (raster != nullptr) cupsRasterClose(raster);
  ::close(descriptor);
  return result;
}

}  // namespace

int main(int argumentTotal, char** arguments) {
  long tolerance = 1;
  if (argumentTotal > 2 && std::string(arguments[1]) == "-t") {
    tolerance = std::atol(arguments[2]);
    arguments += 2;
    argumentTotal -= 2;
  }
  if (argumentTotal != 3 && argumentTotal != 4) {
    std::fprintf(stderr, "usage: tarn_test_sheet_compare REFERENCE.pbm|REFERENCE.ras PAGE SHEET.png\n");
    return 2;
  }
  const Bitmap reference = argumentTotal == 4 ? readRasterPage(arguments[1], std::atoi(arguments[2]))
                                              : tarn::view::testing::readPbm(arguments[1]);
  const char* sheetPath = arguments[argumentTotal - 1];
  const Bitmap sheet = tarn::view::testing::readPngBitmap(sheetPath);
  if (reference.width == 0 || sheet.width == 0) {
    std::fprintf(stderr, "cannot read %s or %s\n", arguments[1], sheetPath);
    return 2;
  }
  if (reference.width != sheet.width || reference.height != sheet.height) {
    std::printf("sizes differ: reference %dx%d, sheet %dx%d\n", reference.width, reference.height,
                sheet.width, sheet.height);
    return 1;
  }
  // The best shift, found by a walk downhill from no shift: far cheaper than
  // trying every shift on a whole page, and the error falls steadily towards
  // the true shift.
  int bestX = 0;
  int bestY = 0;
  long best = differing(reference, sheet, 0, 0);
  for (bool moved = true; moved;) {
    moved = false;
    for (const auto& [stepX, stepY] :
         {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
      const int x = bestX + stepX;
      const int y = bestY + stepY;
      if (std::abs(x) > shiftLimit || std::abs(y) > shiftLimit) continue;
      const long count = differing(reference, sheet, x, y);
      if (count < best) {
        best = count;
        bestX = x;
        bestY = y;
        moved = true;
      }
    }
  }
  const long referenceBlack = blackDots(reference);
  std::printf("reference %ld black, sheet %ld black, shift %+d %+d, %ld differ\n", referenceBlack,
              blackDots(sheet), bestX, bestY, best);
  return referenceBlack >= 1000 && best * 100 <= referenceBlack * tolerance ? 0 : 1;
}
