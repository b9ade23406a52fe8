// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "glyph.h"
#include "page_geometry.h"
#include "raster_page.h"

namespace tarn::view {

// A printed character set as text on a PDF page: one glyph of one of the
// document's fonts, its reference point on a whole pixel of the sheet.
struct PdfGlyph {
  int font = 0;           // the font's object number
  std::uint8_t code = 0;  // the glyph's code in that font
  bool visible = true;    // false: its dots are in the page's image; the text is there to be found
  int x = 0;              // pixels from the sheet's left edge, as it leaves the printer
  int y = 0;              // pixels from its top edge
  int advance = 0;        // the glyph's width in its font, pixels
  int em = 1;             // the font's size in pixels
};

// One sheet made ready for its PDF page: the page the size of the paper,
// the glyphs set as text and a one-bit image of everything else (rules,
// raster graphics, glyphs that are cut off), all in one page description,
// compressed.
struct PdfSheet {
  Paper paper = Paper::letter;
  int dotsPerInch = 300;
  int rotation = 0;  // degrees clockwise the page is shown turned: 0 or 90
  int imageWidth = 0;
  int imageHeight = 0;
  std::vector<std::uint8_t> flateImage;    // the packed rows, 1 for black, deflated; empty: no image
  std::vector<std::uint8_t> flateContent;  // the page description, deflated
  std::vector<int> fonts;                  // object numbers of the fonts it uses, ascending
};

// Width and height of the paper in PDF points.
struct PagePoints {
  double width;
  double height;
};
PagePoints pagePoints(Paper paper);

// Prepares a sheet for its page: `page` holds what is not text, `text` the
// glyphs as the document placed them. `upright` shows a landscape sheet
// turned by the page's rotation. Runs on any thread.
PdfSheet preparePdfSheet(const RasterPage& page, const PageGeometry& geometry, bool upright,
                         std::span<const PdfGlyph> text);

// How one glyph placement goes into the PDF.
struct PdfPlacement {
  bool asText = false;   // `text` holds it
  bool asImage = false;  // it must be drawn on the page's image
  PdfGlyph text;
};

// The sheets of one job as one PDF file, written as the pages come: each
// page's objects go out when it is added, each font's when it is complete,
// so memory does not grow with the number of sheets. The file is created
// with the first page; a document given up before finish() removes it.
class PdfDocument {
 public:
  explicit PdfDocument(std::string path);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Decides how a glyph placed on a sheet at `dotsPerInch` appears: as a
  // glyph of a PDF font made from the glyph's own dots where they land on
  // whole pixels and wholly on the printable page, else on the image with
  // invisible text over it; a glyph without a black dot leaves only its
  // gap. The glyph must be as it was placed.
  PdfPlacement place(const GlyphPlacement& placement, const PageGeometry& geometry, int dotsPerInch);
  // To be called before any glyph placed so far changes or goes away.
  void forgetGlyphAddresses();

  // Adds the next page. Returns an empty string, else what went wrong.
  std::string addPage(const PdfSheet& sheet);
  int pageCount() const;
  // Writes what is left: the fonts, the page tree, the cross-reference
  // table. Returns an empty string, else what went wrong; a file left half
  // written is removed.
  std::string finish();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace tarn::view
