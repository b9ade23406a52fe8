// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/control_bytes.h"

namespace tarn {

// Where each upper byte of code page 866 stands in the Cyrillic secondary
// font; 0 for a byte printed unchanged in the primary font. Index b - 128.
constexpr std::array<std::uint8_t, 128> cyrillicMap = [] {
  std::array<std::uint8_t, 128> map{};
  constexpr std::string_view capitals = "ABWGDEVZIJKLMNOPRSTUFHC&{}@YX|~Q";  // 0x80..0x9F
  constexpr std::string_view smallFirst = "abwgdevzijklmnop";                // 0xA0..0xAF
  constexpr std::string_view smallSecond = "rstufhc*[]'yx\\`q";              // 0xE0..0xEF
  for (std::size_t i = 0; i < capitals.size(); ++i) {
    map[0x80 - 128 + i] = static_cast<std::uint8_t>(capitals[i]);
  }
  for (std::size_t i = 0; i < smallFirst.size(); ++i) {
    map[0xA0 - 128 + i] = static_cast<std::uint8_t>(smallFirst[i]);
  }
  for (std::size_t i = 0; i < smallSecond.size(); ++i) {
    map[0xE0 - 128 + i] = static_cast<std::uint8_t>(smallSecond[i]);
  }
  map[0xF0 - 128] = '?';  // Ё
  map[0xF1 - 128] = '/';  // ё
  return map;
}();

// Prints one text byte, sending SO or SI first when the font must change.
void emitChar(std::uint8_t c);

// Prints a run of text bytes exactly as emitChar would, one after the other.
// Where the printer's buffer has room, the run is translated straight into
// it in one table pass.
void emitText(std::string_view run);

}  // namespace tarn
