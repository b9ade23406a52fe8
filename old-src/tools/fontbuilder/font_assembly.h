// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "cellpaint/cell_face.h"
#include "cellpaint/outline_font.h"
#include "character_sets.h"
#include "font_descriptions.h"
#include "pcl_font_writer.h"

namespace tarn::fontbuilder {

// The cells of a font as the cell painter draws them, at 300 dots per inch.
[[nodiscard]] cellpaint::CellFace cellFaceOf(const FontDescription& font);

// The outline font's character at the font's size and weight. Throws
// std::runtime_error when the outline font has no such character or cannot
// draw it.
[[nodiscard]] Glyph renderOutlineCharacter(const FontDescription& font, char32_t codePoint,
                                           cellpaint::OutlineFont& outline);

// The header fields of a font, the x-height measured on the outline font's
// letter x at the font's size.
[[nodiscard]] FontHeader makeFontHeader(const FontDescription& font, cellpaint::OutlineFont& outline);

// The picture of one character of the font at the font's size.
[[nodiscard]] Glyph makeGlyph(const FontDescription& font, const CharacterEntry& entry,
                              cellpaint::OutlineFont& outline);

// The plain (not yet scrambled) download stream of a font: its header, then
// every character of its repertoire in ascending code order.
[[nodiscard]] std::vector<std::uint8_t> assembleFont(const FontDescription& font,
                                                     cellpaint::OutlineFont& outline);

}  // namespace tarn::fontbuilder
