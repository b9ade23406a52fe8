// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "bitmap.h"

namespace tarn::fontbuilder {

// Renders characters of one outline font through FreeType into black-and-
// white glyphs at 300 dots per inch.
class OutlineRasterizer {
 public:
  // Opens the font file. Throws std::runtime_error when FreeType cannot.
  explicit OutlineRasterizer(const std::string& fontPath);
  ~OutlineRasterizer();
  OutlineRasterizer(const OutlineRasterizer&) = delete;
  OutlineRasterizer& operator=(const OutlineRasterizer&) = delete;

  // Scales the font so that its em is emWidthPoints wide and emHeightPoints
  // high, and thickens every stroke by emboldenSixtyFourths of a dot.
  void setSize(double emWidthPoints, double emHeightPoints, int emboldenSixtyFourths);

  // The character codePoint at the current size. Throws std::runtime_error
  // when the font has no such character. A character without dots (a space)
  // comes back as a picture of width and height 0.
  [[nodiscard]] Glyph render(char32_t codePoint) const;

 private:
  struct FreeTypeState;
  std::unique_ptr<FreeTypeState> state_;
  int emboldenSixtyFourths_ = 0;
};

}  // namespace tarn::fontbuilder
