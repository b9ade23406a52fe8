// SPDX-License-Identifier: GPL-3.0-or-later
#include "builtin_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>

#include "pc8_characters.h"

namespace tarn::view {

struct BuiltinFont::FreeTypeHandles {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int advanceUnits = 0;  // the advance of every character, in font units

  ~FreeTypeHandles() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

std::string defaultBuiltinFontPath() { return TARN_VIEW_BUILTIN_FONT; }

BuiltinFont::BuiltinFont(std::string fontPath) : fontPath_(std::move(fontPath)) {}

BuiltinFont::~BuiltinFont() = default;

bool BuiltinFont::load(std::string& problem) {
  auto handles = std::make_unique<FreeTypeHandles>();
  if (FT_Init_FreeType(&handles->library) != 0) {
    problem = "the font engine did not start";
    return false;
  }
  if (FT_New_Face(handles->library, fontPath_.c_str(), 0, &handles->face) != 0) {
    problem = "cannot open the font " + fontPath_;
    return false;
  }
  // The advance of "M" is taken as every character's: the font is meant to
  // be monospaced, and each glyph is placed in its cell in any case.
  if (FT_Load_Char(handles->face, 'M', FT_LOAD_NO_SCALE) != 0 || handles->face->glyph->advance.x <= 0) {
    problem = "the font " + fontPath_ + " has no usable letter M";
    return false;
  }
  handles->advanceUnits = static_cast<int>(handles->face->glyph->advance.x);
  handles_ = std::move(handles);
  return true;
}

const Glyph* BuiltinFont::glyph(int code, const CellSize& cell, int dotsPerInch) {
  const auto key = std::make_tuple(code, cell.width, cell.height, cell.ascent, dotsPerInch);
  auto found = cache_.find(key);
  if (found == cache_.end()) {
    std::optional<Glyph> made;
    if (isPc8CellGraphic(code)) {
      made = cellGraphicGlyph(code, cell, dotsPerInch);
    } else if (const char32_t character = pc8ToUnicode(code); character != 0 && handles_ != nullptr) {
      made = renderOutline(character, cell, dotsPerInch);
    }
    found = cache_.emplace(key, std::move(made)).first;
  }
  return found->second ? &*found->second : nullptr;
}

std::optional<Glyph> BuiltinFont::renderOutline(char32_t character, const CellSize& cell, int dotsPerInch) {
  FT_Face face = handles_->face;
  const FT_UInt index = FT_Get_Char_Index(face, character);
  if (index == 0) return std::nullopt;
  // Scale the font so that its advance is exactly one cell.
  const double emPixels = static_cast<double>(cell.width) * face->units_per_EM / handles_->advanceUnits;
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(emPixels * 64.0)), 72, 72) != 0) {
    return std::nullopt;
  }
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return std::nullopt;
  // A monospaced outline is drawn thin; thickening it by a little less than
  // a pixel per 100 dpi gives a stroke as dark as the printer's own.
  if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline_Embolden(&face->glyph->outline, static_cast<FT_Pos>(dotsPerInch * 64 / 200));
  }
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) return std::nullopt;
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  Glyph glyph;
  glyph.dotsPerInch = dotsPerInch;
  glyph.leftOffset = face->glyph->bitmap_left;
  glyph.topOffset = face->glyph->bitmap_top;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.height = static_cast<int>(bitmap.rows);
  glyph.dots.assign(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height), 0);
  for (int row = 0; row < glyph.height; ++row) {
    const unsigned char* line = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
    for (int column = 0; column < glyph.width; ++column) {
      glyph.dots[static_cast<std::size_t>(row) * glyph.width + column] = (line[column / 8] >> (7 - column % 8)) & 1;
    }
  }
  return glyph;
}

}  // namespace tarn::view
