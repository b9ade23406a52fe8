// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace tarn {

// The control bytes the printer stream and DOS text give a meaning to.
constexpr std::uint8_t lineFeed = 10;        // LF
constexpr std::uint8_t formFeed = 12;        // FF: a page break, a sheet eject
constexpr std::uint8_t carriageReturn = 13;  // CR: a DOS line end
constexpr std::uint8_t shiftOut = 14;        // SO: print with the secondary font
constexpr std::uint8_t shiftIn = 15;         // SI: print with the primary font
constexpr std::uint8_t endOfFileMark = 26;   // ^Z: nothing after it is text
constexpr std::uint8_t escape = 27;          // ESC: the start of a printer command

}  // namespace tarn
