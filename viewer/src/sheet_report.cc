// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheet_report.h"

#include <cstdio>

namespace tarn::view {

namespace {

constexpr std::size_t largestNoteCount = 20;
// The fonts whose missing characters are listed one by one; a job may use
// thousands of soft fonts, and what each lacks would be kept for the sheet.
constexpr std::size_t largestMissingFontCount = 8;

std::string hexCode(int code) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", code);
  return text;
}

std::string place(Units x, Units y) {
  return "x " + std::to_string(x / unitsPerDot) + ", y " + std::to_string(y / unitsPerDot) + " dots";
}

}  // namespace

void SheetReport::missingGlyph(const std::string& font, int code) {
  if (missing_.size() >= largestMissingFontCount && missing_.find(font) == missing_.end()) {
    ++missingInOtherFonts_;
    return;
  }
  ++missing_[font][code];
}

void SheetReport::count(PlaceCount& place, Units x, Units y) {
  if (place.count++ == 0) {
    place.firstX = x;
    place.firstY = y;
  }
}

void SheetReport::pastRightMargin(Units x, Units y) { count(pastRightMargin_, x, y); }

void SheetReport::outsidePrintableArea(Units x, Units y) { count(outsidePrintable_, x, y); }

void SheetReport::rasterRowOutsidePrintableArea(Units x, Units y) { count(rasterOutsidePrintable_, x, y); }

void SheetReport::note(std::string text) {
  if (notes_.size() < largestNoteCount) {
    notes_.push_back(std::move(text));
  } else {
    ++notesLeftOut_;
  }
}

bool SheetReport::empty() const {
  return missing_.empty() && missingInOtherFonts_ == 0 && pastRightMargin_.count == 0 &&
         outsidePrintable_.count == 0 && rasterOutsidePrintable_.count == 0 && notes_.empty();
}

long SheetReport::missingGlyphCount() const {
  long total = missingInOtherFonts_;
  for (const auto& [font, codes] : missing_) {
    for (const auto& [code, times] : codes) total += times;
  }
  return total;
}

std::vector<std::string> SheetReport::lines(int sheetNumber) const {
  const std::string prefix = "sheet " + std::to_string(sheetNumber) + ": ";
  std::vector<std::string> result;
  for (const auto& [font, codes] : missing_) {
    long total = 0;
    std::string list;
    for (const auto& [code, times] : codes) {
      total += times;
      if (!list.empty()) list += ", ";
      list += hexCode(code);
      if (times > 1) list += " (" + std::to_string(times) + " times)";
    }
    result.push_back(prefix + std::to_string(total) + (total == 1 ? " character" : " characters") +
                     " without a glyph in " + font + ": " + list);
  }
  if (missingInOtherFonts_ > 0) {
    result.push_back(prefix + std::to_string(missingInOtherFonts_) +
                     (missingInOtherFonts_ == 1 ? " character" : " characters") +
                     " without a glyph in other fonts");
  }
  if (pastRightMargin_.count > 0) {
    result.push_back(prefix + std::to_string(pastRightMargin_.count) +
                     " characters past the right margin, not printed (the first at " +
                     place(pastRightMargin_.firstX, pastRightMargin_.firstY) + ")");
  }
  if (outsidePrintable_.count > 0) {
    result.push_back(prefix + std::to_string(outsidePrintable_.count) +
                     " characters outside the printable area, cut off (the first at " +
                     place(outsidePrintable_.firstX, outsidePrintable_.firstY) + ")");
  }
  if (rasterOutsidePrintable_.count > 0) {
    result.push_back(prefix + std::to_string(rasterOutsidePrintable_.count) +
                     (rasterOutsidePrintable_.count == 1 ? " raster row" : " raster rows") +
                     " outside the printable area, cut off (the first at " +
                     place(rasterOutsidePrintable_.firstX, rasterOutsidePrintable_.firstY) + ")");
  }
  for (const std::string& text : notes_) result.push_back(prefix + text);
  if (notesLeftOut_ > 0)
    result.push_back(prefix + "and " + std::to_string(notesLeftOut_) + " more such problems");
  return result;
}

}  // namespace tarn::view
