// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "cellpaint/bitmap.h"
#include "cellpaint/cell_face.h"

namespace tarn::cellpaint {

// One outline font file, opened through FreeType, whose characters are
// rendered into black-and-white glyphs for the cells of a face.
class OutlineFont {
 public:
  // Opens the font file. Throws std::runtime_error when FreeType cannot.
  explicit OutlineFont(const std::string& fontPath);
  ~OutlineFont();
  OutlineFont(const OutlineFont&) = delete;
  OutlineFont& operator=(const OutlineFont&) = delete;

  // The advance of the character as a fraction of the em (0.6 for each
  // character of a monospaced font as wide as three fifths of its height);
  // 0 when the font has no such character.
  [[nodiscard]] double advanceInEms(char32_t codePoint) const;

  // The character scaled to the face's em, thickened by its emboldening, and
  // placed with its reference point at the left of the cell on the baseline;
  // the picture may reach outside the cell as the outline does. A character
  // without dots (a space) comes back as a picture without black dots (of
  // width and height 0 or 1, as FreeType makes it).
  // Returns nothing when the font has no such character; throws
  // std::runtime_error when FreeType cannot scale, load or render it.
  [[nodiscard]] std::optional<Glyph> render(char32_t codePoint, const CellFace& face);

 private:
  struct FreeTypeState;
  std::unique_ptr<FreeTypeState> state_;
};

}  // namespace tarn::cellpaint
