// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "page_geometry.h"

namespace tarn::view {

// ESC %-12345X: the universal exit that ends one printer language and
// hands the printer back to PJL.
inline constexpr std::string_view universalExit = "\x1b%-12345X";

// Returns the offset of the next universal exit at or after `from`, or the
// stream's size when there is none.
std::size_t findUniversalExit(std::span<const std::uint8_t> stream, std::size_t from);

// What one PJL line asks of the printer, as far as the virtual one cares.
struct PjlLine {
  enum class Kind { other, paper, enterLanguage };
  Kind kind = Kind::other;
  std::string value;           // the value in upper case, for SET PAPER and ENTER LANGUAGE
  std::optional<Paper> paper;  // SET PAPER with a paper this printer loads
};

// Reads the PJL line that starts at `next`, if one does ("@PJL" up to and
// including its line feed), and moves `next` past it. Returns false, and
// leaves `next`, when the bytes there are no PJL line.
bool readPjlLine(std::span<const std::uint8_t> stream, std::size_t& next, PjlLine& line);

}  // namespace tarn::view
