// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "box_drawing.h"
#include "glyph.h"

namespace tarn::view {

// The printer's own fixed-pitch font in the PC-8 symbol set, drawn from a
// scalable monospaced font file at whatever pitch is asked for. The shading,
// box-drawing and block characters are drawn to fill their cells instead.
class BuiltinFont {
 public:
  explicit BuiltinFont(std::string fontPath);
  ~BuiltinFont();
  BuiltinFont(const BuiltinFont&) = delete;
  BuiltinFont& operator=(const BuiltinFont&) = delete;

  // Returns false when the font file could not be opened; `problem` says why.
  bool load(std::string& problem);

  // Returns the glyph of the PC-8 code in a cell of the given size (pixels
  // at `dotsPerInch`), or nullptr when the font has no such character.
  // Without a font file only the cell graphics are there.
  const Glyph* glyph(int code, const CellSize& cell, int dotsPerInch);

 private:
  std::optional<Glyph> renderOutline(char32_t character, const CellSize& cell, int dotsPerInch);

  struct FreeTypeHandles;
  std::string fontPath_;
  std::unique_ptr<FreeTypeHandles> handles_;
  std::map<std::tuple<int, int, int, int, int>, std::optional<Glyph>> cache_;
};

// The font file the built-in font is drawn from unless told otherwise.
std::string defaultBuiltinFontPath();

}  // namespace tarn::view
