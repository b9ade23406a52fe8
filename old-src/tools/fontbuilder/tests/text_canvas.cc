// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_canvas.h"

#include <fstream>
#include <string>

namespace tarn::fontbuilder::testing {

// Paints characters into a single row-major dot array and writes it out as a grey image. The page
// size is fixed here from the grid plus a margin on each side, and `dots_` is sized from it, so
// the width and height must be initialised first.
TextCanvas::TextCanvas(int columns, int lines, int advance, int lineHeight, int baseline)
    : width_(2 * margin + columns * advance),
      height_(2 * margin + lines * lineHeight),
      advance_(advance),
      lineHeight_(lineHeight),
      baseline_(baseline),
      dots_(static_cast<std::size_t>(width_ * height_)) {}

void TextCanvas::place(const DownloadedCharacter& character, int column, int line) {
  const int originX = margin + column * advance_ + character.leftOffset;
  const int originY = margin + line * lineHeight_ + baseline_ - character.topOffset;
  for (int y = 0; y < character.height; ++y) {
    for (int x = 0; x < character.width; ++x) {
      const int pageX = originX + x;
      const int pageY = originY + y;
      // Dots off the page are dropped, and white dots never erase a neighbour's ink.
      if (character.dot(x, y) && pageX >= 0 && pageY >= 0 && pageX < width_ && pageY < height_) {
        dots_[static_cast<std::size_t>(pageY * width_ + pageX)] = true;
      }
    }
  }
}

bool TextCanvas::writePgm(const std::filesystem::path& path) const {
  std::ofstream output(path, std::ios::binary | std::ios::trunc);
  output << "P5\n" << width_ << " " << height_ << "\n255\n";
  for (const bool black : dots_) {
    output.put(black ? static_cast<char>(0) : static_cast<char>(255));
  }
  return static_cast<bool>(output);
}

}  // namespace tarn::fontbuilder::testing
