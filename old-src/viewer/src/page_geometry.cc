// SPDX-License-Identifier: GPL-3.0-or-later
#include "page_geometry.h"

namespace tarn::view {

std::string_view paperName(Paper paper) { return paper == Paper::letter ? "Letter" : "A4"; }

std::string_view orientationName(Orientation orientation) {
  return orientation == Orientation::portrait ? "portrait" : "landscape";
}

PageGeometry::PageGeometry(Paper paper, Orientation orientation)
    : paper_(paper), orientation_(orientation), size_(paperSize(paper)) {
  if (orientation == Orientation::portrait) {
    offset_ = dots(size_.portraitOffsetDots);
    logicalWidth_ = dots(size_.widthDots) - 2 * offset_;
    logicalLength_ = dots(size_.heightDots);
  } else {
    offset_ = dots(size_.landscapeOffsetDots);
    logicalWidth_ = dots(size_.heightDots) - 2 * offset_;
    logicalLength_ = dots(size_.widthDots);
  }
}

Rectangle PageGeometry::printableArea() const {
  const Units edge = dots(unprintableEdgeDots);
  return {edge, edge, physicalWidth() - edge, physicalHeight() - edge};
}

Rectangle PageGeometry::toPhysical(const Rectangle& logical) const {
  if (orientation_ == Orientation::portrait) {
    return {logical.left + offset_, logical.top, logical.right + offset_, logical.bottom};
  }
  // A quarter turn: logical x grows up the sheet from the bottom edge less
  // the offset, logical y grows to the right from the left edge.
  const Units base = physicalHeight() - offset_;
  return {logical.top, base - logical.right, logical.bottom, base - logical.left};
}

}  // namespace tarn::view
