// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "glyph.h"
#include "page_geometry.h"

namespace tarn::view {

// The fields of a downloaded bitmap font header that printing depends on.
struct FontHeader {
  int headerSize = 0;                               // bytes 0-1
  int fontType = 0;                                 // byte 3: 0 7-bit, 1 8-bit, 2 PC-8
  int baseline = 0;                                 // bytes 6-7, dots from the top of the cell
  int cellWidth = 0;                                // bytes 8-9
  int cellHeight = 0;                               // bytes 10-11
  Orientation orientation = Orientation::portrait;  // byte 12
  bool proportional = false;                        // byte 13
  int symbolSet = 0;                                // bytes 14-15
  int pitchQuarterDots = 0;                         // bytes 16-17
  int heightQuarterDots = 0;                        // bytes 18-19
  int typeface = 0;                                 // byte 25, the typeface number's low byte
};

// The limits a downloaded font is held to before anything of it is copied.
inline constexpr int shortHeaderSize = 26;
inline constexpr int largestHeaderSize = 32767;
inline constexpr int largestCellSize = 16384;
inline constexpr int largestRasterSide = 16384;
inline constexpr int largestOffset = 16384;
inline constexpr int largestRasterBytes = 32767;

// Returns the header held in the data of ESC ")s" n "W", or nothing with the
// reason in `problem` when the data is short or a field is out of range.
std::optional<FontHeader> parseFontHeader(std::span<const std::uint8_t> data, std::string& problem);

// A downloaded character: its image as it reads on the page, its
// orientation as downloaded and its advance for proportional fonts.
struct SoftCharacter {
  Glyph glyph;
  Orientation orientation = Orientation::portrait;
  int deltaXQuarterDots = 0;
};

// Returns the character held in the data of ESC "(s" n "W", turned back to
// reading orientation when it was downloaded in landscape, or nothing with
// the reason in `problem`.
std::optional<SoftCharacter> parseCharacter(std::span<const std::uint8_t> data, std::string& problem);

// Returns true when a font of the given type prints the code as a character
// rather than taking it as a control code or ignoring it.
bool printableInFontType(int fontType, int code);

// A soft font as the printer keeps it under its font ID. Only the
// characters downloaded take room: a job may define thousands of fonts
// with a header each.
struct SoftFont {
  FontHeader header;
  bool permanent = false;
  std::map<int, SoftCharacter> characters;  // by character code, 0..255
};

}  // namespace tarn::view
