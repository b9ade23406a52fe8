// SPDX-License-Identifier: GPL-3.0-or-later
#include "cellpaint/outline_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <stdexcept>

namespace tarn::cellpaint {

namespace {

[[nodiscard]] FT_F26Dot6 toSixtyFourths(double points) {
  // FreeType takes sizes in 1/64 point. Rounding to the nearest, 7.2 points becomes 461 (460.8),
  // where a plain cast would give 460.
  return static_cast<FT_F26Dot6>(std::lround(points * 64.0));
}

}  // namespace

struct OutlineFont::FreeTypeState {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // The size the face is scaled to now, so that a run of characters of one
  // face scales it once.
  FT_F26Dot6 width = 0;
  FT_F26Dot6 height = 0;
  FT_UInt dotsPerInch = 0;
};

OutlineFont::OutlineFont(const std::string& fontPath) : state_(std::make_unique<FreeTypeState>()) {
  if (FT_Init_FreeType(&state_->library) != 0) {
    throw std::runtime_error("FreeType does not start");
  }
  if (FT_New_Face(state_->library, fontPath.c_str(), 0, &state_->face) != 0) {
    // The destructor does not run for an object whose constructor throws, so the library is
    // released here.
    FT_Done_FreeType(state_->library);
    throw std::runtime_error("cannot open the outline font " + fontPath);
  }
}

// Defined here, where FreeTypeState is complete, as the unique_ptr needs. The face goes first,
// because FT_Done_FreeType also discards the faces of its library.
OutlineFont::~OutlineFont() {
  FT_Done_Face(state_->face);
  FT_Done_FreeType(state_->library);
}

double OutlineFont::advanceInEms(char32_t codePoint) const {
  FT_Face face = state_->face;
  const FT_UInt glyphIndex = FT_Get_Char_Index(face, codePoint);
  if (glyphIndex == 0 || face->units_per_EM == 0 || FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_SCALE) != 0) {
    return 0.0;
  }
  // Without scaling the advance is in font units: 1229 units in an em of 2048 give about 0.6. The
  // size that render() remembers is not touched.
  return static_cast<double>(face->glyph->advance.x) / face->units_per_EM;
}

std::optional<Glyph> OutlineFont::render(char32_t codePoint, const CellFace& cellFace) {
  FT_Face face = state_->face;
  const FT_UInt glyphIndex = FT_Get_Char_Index(face, codePoint);
  // Index 0 stands for a missing character; loading it would give the font's placeholder picture.
  if (glyphIndex == 0) {
    return std::nullopt;
  }
  const FT_F26Dot6 width = toSixtyFourths(cellFace.emWidthPoints);
  const FT_F26Dot6 height = toSixtyFourths(cellFace.emHeightPoints);
  const auto dotsPerInch = static_cast<FT_UInt>(cellFace.dotsPerInch);
  if (width != state_->width || height != state_->height || dotsPerInch != state_->dotsPerInch) {
    // Forget the old size before changing it. If scaling fails and throws, a later call with a
    // nonzero em width then sets the size again instead of trusting a stale match.
    state_->width = 0;
    if (FT_Set_Char_Size(face, width, height, dotsPerInch, dotsPerInch) != 0) {
      throw std::runtime_error("the outline font cannot be scaled");
    }
    state_->width = width;
    state_->height = height;
    state_->dotsPerInch = dotsPerInch;
  }
  // Hinting for black-and-white output keeps stems of equal width; the
  // outline is thickened before it is filled.
  if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0) {
    throw std::runtime_error("the outline font's character cannot be loaded");
  }
  FT_GlyphSlot slot = face->glyph;
  // Emboldening works on the slot's outline, so a character that loads in another form has to be
  // turned away first.
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
    throw std::runtime_error("the outline font's character is not an outline");
  }
  if (cellFace.emboldenSixtyFourths > 0) {
    // 64 is one whole dot. This changes the loaded copy in the slot, not the font, so thickening
    // does not add up from one call to the next.
    FT_Outline_Embolden(&slot->outline, cellFace.emboldenSixtyFourths);
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
    throw std::runtime_error("the outline font's character cannot be rendered");
  }
  const FT_Bitmap& source = slot->bitmap;
  // bitmap_left and bitmap_top are valid once the slot is rendered. The dots are copied out
  // because the next FT_Load_Glyph reuses the slot.
  Glyph glyph{Bitmap(static_cast<int>(source.width), static_cast<int>(source.rows)), slot->bitmap_left,
              slot->bitmap_top};
  // FreeType's monochrome rows are already the bitmap's layout: the
  // leftmost dot in the high bit of each row's first byte.
  for (unsigned row = 0; row < source.rows; ++row) {
    // With a negative pitch the rows lie bottom first: of three rows at pitch -4, row 0 is read at
    // offset 8 and row 2 at offset 0.
    const unsigned char* line =
        source.pitch >= 0 ? source.buffer + static_cast<long>(row) * source.pitch
                          : source.buffer + static_cast<long>(source.rows - 1 - row) * -source.pitch;
    glyph.bitmap.setPackedRow(static_cast<int>(row), line);
  }
  return glyph;
}

}  // namespace tarn::cellpaint
