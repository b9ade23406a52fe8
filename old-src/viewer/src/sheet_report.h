// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>
#include <vector>

#include "units.h"

namespace tarn::view {

// What went wrong on one sheet besides the toner: the lines tarn-view says
// before the sheet is written.
class SheetReport {
 public:
  // A character code the active font has no glyph for; `font` names the font.
  void missingGlyph(const std::string& font, int code);
  // A character dropped because the cursor stood past the right margin.
  void pastRightMargin(Units x, Units y);
  // A character that fell partly or wholly off the logical page or outside
  // the printable area.
  void outsidePrintableArea(Units x, Units y);
  // A raster row whose black dots fell partly or wholly off the logical
  // page or outside the printable area; (x, y) is where the row starts.
  void rasterRowOutsidePrintableArea(Units x, Units y);
  // Anything else worth saying: a rejected download, a broken command.
  void note(std::string text);

  bool empty() const;
  // Returns the report as lines without line ends, each starting with
  // "sheet N: ".
  std::vector<std::string> lines(int sheetNumber) const;

  long missingGlyphCount() const;
  long pastRightMarginCount() const { return pastRightMargin_.count; }
  long outsidePrintableCount() const { return outsidePrintable_.count; }
  long rasterRowsOutsidePrintableCount() const { return rasterOutsidePrintable_.count; }
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  struct PlaceCount {
    long count = 0;
    Units firstX = 0;
    Units firstY = 0;
  };
  static void count(PlaceCount& place, Units x, Units y);

  std::map<std::string, std::map<int, long>> missing_;
  long missingInOtherFonts_ = 0;  // in fonts past the first few named
  PlaceCount pastRightMargin_;
  PlaceCount outsidePrintable_;
  PlaceCount rasterOutsidePrintable_;
  std::vector<std::string> notes_;
  long notesLeftOut_ = 0;
};

}  // namespace tarn::view
