// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <vector>

#include "font_file_reader.h"

namespace tarn::fontbuilder::testing {

// A page on which downloaded characters are set in fixed-pitch columns and
// lines, the way the printer sets them, for reading back with OCR.
class TextCanvas {
 public:
  TextCanvas(int columns, int lines, int advance, int lineHeight, int baseline);

  // Sets the character with its reference point on the baseline of the line,
  // at the left edge of the column.
  void place(const DownloadedCharacter& character, int column, int line);

  // Writes the page as a binary PGM file, black on white; false on failure.
  bool writePgm(const std::filesystem::path& path) const;

 private:
  static constexpr int margin = 60;
  int width_;
  int height_;
  int advance_;
  int lineHeight_;
  int baseline_;
  std::vector<bool> dots_;
};

}  // namespace tarn::fontbuilder::testing
