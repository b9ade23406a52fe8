// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarn {

// The start-up banner in the colour in force: six lines of 59 characters in a
// box, then an empty line.
void showBanner();

// The usage text in light green; light green stays in force afterwards.
void showUsage();

// The banner's version line, " Version 1.7", in the colour in force.
void showVersion();

}  // namespace tarn
