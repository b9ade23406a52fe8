// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace tarn {

// True when a file of exactly that name can be opened for reading (anything
// but a directory). The command line tests its input files with it, the font
// download its font files.
[[nodiscard]] bool fileExists(std::string_view name);

}  // namespace tarn
