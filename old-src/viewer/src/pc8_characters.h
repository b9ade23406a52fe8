// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarn::view {

// Returns the Unicode character that the PC-8 symbol set (10U) holds at the
// code, or 0 for a code that holds none. Codes 0xB0..0xDF hold the shading,
// box-drawing and block characters, which the built-in font draws itself.
char32_t pc8ToUnicode(int code);

// Returns true for the codes 0xB0..0xDF.
constexpr bool isPc8CellGraphic(int code) { return code >= 0xB0 && code <= 0xDF; }

}  // namespace tarn::view
