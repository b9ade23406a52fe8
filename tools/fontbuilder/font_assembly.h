// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "character_sets.h"
#include "font_descriptions.h"
#include "outline_rasterizer.h"
#include "pcl_font_writer.h"

namespace tarn::fontbuilder {

// The header fields of a font, the x-height measured on the rasterizer's
// letter x at the font's size.
[[nodiscard]] FontHeader makeFontHeader(const FontDescription& font, OutlineRasterizer& rasterizer);

// The picture of one character of the font at the font's size.
[[nodiscard]] Glyph makeGlyph(const FontDescription& font, const CharacterEntry& entry,
                              const OutlineRasterizer& rasterizer);

// The plain (not yet scrambled) download stream of a font: its header, then
// every character of its repertoire in ascending code order.
[[nodiscard]] std::vector<std::uint8_t> assembleFont(const FontDescription& font,
                                                     OutlineRasterizer& rasterizer);

}  // namespace tarn::fontbuilder
