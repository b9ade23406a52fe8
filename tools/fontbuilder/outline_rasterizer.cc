// SPDX-License-Identifier: GPL-3.0-or-later
#include "outline_rasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <stdexcept>

namespace tarn::fontbuilder {

namespace {

constexpr FT_UInt dotsPerInch = 300;

[[nodiscard]] FT_F26Dot6 toSixtyFourths(double points) {
  return static_cast<FT_F26Dot6>(std::lround(points * 64.0));
}

}  // namespace

struct OutlineRasterizer::FreeTypeState {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

OutlineRasterizer::OutlineRasterizer(const std::string& fontPath)
    : state_(std::make_unique<FreeTypeState>()) {
  if (FT_Init_FreeType(&state_->library) != 0) {
    throw std::runtime_error("FreeType does not start");
  }
  if (FT_New_Face(state_->library, fontPath.c_str(), 0, &state_->face) != 0) {
    FT_Done_FreeType(state_->library);
    throw std::runtime_error("cannot open the outline font " + fontPath);
  }
}

OutlineRasterizer::~OutlineRasterizer() {
  FT_Done_Face(state_->face);
  FT_Done_FreeType(state_->library);
}

void OutlineRasterizer::setSize(double emWidthPoints, double emHeightPoints, int emboldenSixtyFourths) {
  if (FT_Set_Char_Size(state_->face, toSixtyFourths(emWidthPoints), toSixtyFourths(emHeightPoints),
                       dotsPerInch, dotsPerInch) != 0) {
    throw std::runtime_error("the outline font cannot be scaled");
  }
  emboldenSixtyFourths_ = emboldenSixtyFourths;
}

Glyph OutlineRasterizer::render(char32_t codePoint) const {
  FT_Face face = state_->face;
  const FT_UInt glyphIndex = FT_Get_Char_Index(face, codePoint);
  if (glyphIndex == 0) {
    throw std::runtime_error("the outline font has no character U+" + std::to_string(codePoint));
  }
  // Hinting for black-and-white output keeps stems of equal width; the
  // outline is thickened before it is filled.
  if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0) {
    throw std::runtime_error("the outline font's character cannot be loaded");
  }
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
    throw std::runtime_error("the outline font's character is not an outline");
  }
  if (emboldenSixtyFourths_ > 0) {
    FT_Outline_Embolden(&slot->outline, emboldenSixtyFourths_);
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
    throw std::runtime_error("the outline font's character cannot be rendered");
  }
  const FT_Bitmap& source = slot->bitmap;
  Glyph glyph{Bitmap(static_cast<int>(source.width), static_cast<int>(source.rows)), slot->bitmap_left,
              slot->bitmap_top};
  for (unsigned row = 0; row < source.rows; ++row) {
    const unsigned char* line = source.buffer + static_cast<long>(row) * source.pitch;
    for (unsigned column = 0; column < source.width; ++column) {
      const bool black = (line[column / 8] & (0x80u >> (column % 8))) != 0;
      glyph.bitmap.setDot(static_cast<int>(column), static_cast<int>(row), black);
    }
  }
  return glyph;
}

}  // namespace tarn::fontbuilder
