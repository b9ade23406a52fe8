// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tarn {

// Line heights in dots (1/300 inch) of the four font choices A..D.
constexpr std::array<std::int16_t, 4> lineHeight = {50, 50, 44, 38};

// Fills jobSettings from the program's arguments. Returns only with complete
// and valid settings and every input file present; every other outcome ends
// the job with its message, before anything reaches the printer.
void parseCommandLine();

}  // namespace tarn
