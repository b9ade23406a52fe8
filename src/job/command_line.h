// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tarn {

// Fills jobSettings from the program's arguments. Returns only with complete
// and valid settings and every input file present; every other outcome ends
// the job with its message, before anything reaches the printer.
void parseCommandLine();

}  // namespace tarn
