// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

#include "units.h"

namespace tarn::view {

enum class Paper { letter, a4 };
enum class Orientation { portrait, landscape };

// The sheet as the printer's engine sees it, in 300 dpi dots, and how far the
// logical page stands in from the ends of its width in each orientation.
struct PaperSize {
  int widthDots;
  int heightDots;
  int portraitOffsetDots;
  int landscapeOffsetDots;
};

constexpr PaperSize paperSize(Paper paper) {
  return paper == Paper::letter ? PaperSize{2550, 3300, 75, 60} : PaperSize{2480, 3507, 71, 59};
}

// The engine cannot put toner within 1/6 inch of any edge of the sheet.
inline constexpr int unprintableEdgeDots = 50;

std::string_view paperName(Paper paper);
std::string_view orientationName(Orientation orientation);

// The logical page of one paper size and orientation, and its place on the
// physical sheet. Logical coordinates start at the logical page's top-left
// corner, x to the right and y downwards as the text reads; physical
// coordinates start at the sheet's top-left corner as it leaves the printer
// in portrait. In landscape the text reads up the sheet: logical x runs from
// the bottom edge upwards and logical y from the left edge to the right.
class PageGeometry {
 public:
  PageGeometry(Paper paper, Orientation orientation);

  Paper paper() const { return paper_; }
  Orientation orientation() const { return orientation_; }
  Units logicalWidth() const { return logicalWidth_; }
  Units logicalLength() const { return logicalLength_; }
  Units physicalWidth() const { return dots(size_.widthDots); }
  Units physicalHeight() const { return dots(size_.heightDots); }
  Rectangle logicalPage() const { return {0, 0, logicalWidth_, logicalLength_}; }
  // The part of the sheet that takes toner, in physical coordinates.
  Rectangle printableArea() const;

  // Returns the physical rectangle covered by a logical one.
  Rectangle toPhysical(const Rectangle& logical) const;

 private:
  Paper paper_;
  Orientation orientation_;
  PaperSize size_;
  Units offset_;
  Units logicalWidth_;
  Units logicalLength_;
};

}  // namespace tarn::view
