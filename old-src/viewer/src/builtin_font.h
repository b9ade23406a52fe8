// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "cellpaint/cell_face.h"
#include "cellpaint/outline_font.h"
#include "glyph.h"
#include "units.h"

namespace tarn::view {

// The printer's own fixed-pitch fonts in the PC-8 symbol set, drawn by the
// cell painter from a scalable monospaced font file at whatever pitch is
// asked for: Courier, and at the compressed pitch the line-printer font. The
// shading, box-drawing and block characters are drawn to fill the font's
// cells instead.
class BuiltinFont {
 public:
  explicit BuiltinFont(std::string fontPath);
  ~BuiltinFont();
  BuiltinFont(const BuiltinFont&) = delete;
  BuiltinFont& operator=(const BuiltinFont&) = delete;

  // Returns false when the font file could not be opened; `problem` says why.
  bool load(std::string& problem);

  // Returns the glyph of the PC-8 code at the pitch (the advance), in pixels
  // at `dotsPerInch`, or nullptr when the font has no such character.
  // Without a font file only the cell graphics are there. The glyph stays
  // in place until the cache is emptied.
  const Glyph* glyph(int code, Units pitch, int dotsPerInch);

  // The glyphs drawn so far are kept for the next time, up to a limit on
  // the bytes they take: a job that asks for huge cells or for a great many
  // pitches must not take the memory with it. Once past the limit, the
  // cache is to be emptied (when no sheet still refers to its glyphs).
  bool cacheFull() const { return cachedBytes_ > largestCachedBytes; }
  void emptyCache();
  std::size_t cachedBytes() const { return cachedBytes_; }
  static constexpr std::size_t largestCachedBytes = std::size_t{32} << 20;

 private:
  // The cells the printer's own font of that pitch fills, and the size and
  // weight its letters are drawn at.
  cellpaint::CellFace face(Units pitch, int dotsPerInch) const;
  std::optional<Glyph> renderOutline(char32_t character, const cellpaint::CellFace& face);

  std::string fontPath_;
  std::unique_ptr<cellpaint::OutlineFont> outline_;
  double advanceInEms_ = 0.6;  // the outline font's advance, as a fraction of its em
  std::map<std::tuple<int, Units, int>, std::optional<Glyph>> cache_;
  std::size_t cachedBytes_ = 0;
};

// The font file the built-in font is drawn from unless told otherwise.
std::string defaultBuiltinFontPath();

}  // namespace tarn::view
