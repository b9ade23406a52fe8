#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "page_geometry.h"
#include "raster_page.h"

namespace tarn::view {

// One sheet made ready for its PDF page: the page the size of the paper and
// a one-bit image at the sheet's resolution that covers it, compressed.
struct PdfSheet {
  Paper paper = Paper::letter;
  int dotsPerInch = 300;
  int imageWidth = 0;                    // pixels
  int imageHeight = 0;                   // pixels
  int rotation = 0;                      // degrees clockwise the page is shown turned: 0 or 90
  std::vector<std::uint8_t> flateImage;  // the packed rows, 1 for black, deflated
};

// Width and height of the paper in PDF points.
struct PagePoints {
  double width;
  double height;
};
PagePoints pagePoints(Paper paper);

// Prepares a sheet for its page. The image has the pixels of the sheet and
// white where the paper reaches past them (A4 is a little more than a whole
// number of pixels), so that one pixel of the image is one pixel at the
// sheet's resolution; `upright` shows a landscape sheet turned by the page's
// rotation. Runs on any thread.
PdfSheet preparePdfSheet(const RasterPage& page, const PageGeometry& geometry, bool upright);

// The sheets of one job as one PDF file. The compressed images wait in a
// temporary file until the file is written, so memory does not grow with
// the number of sheets.
class PdfDocument {
 public:
  PdfDocument();
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Adds the next page. Returns an empty string, else what went wrong.
  std::string addPage(const PdfSheet& sheet);
  int pageCount() const;
  // Writes the whole document to `path`. Returns an empty string, else what
  // went wrong; a file left half written is removed.
  std::string write(const std::string& path);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace tarn::view
