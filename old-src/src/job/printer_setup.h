// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarn {

// Opens the job: orientation, the soft-font download, the choice of the
// secondary and the primary font, and SI.
void setupPrinter();

// Begins a printed logical page at its slot's left offset, at the top row,
// with the page-number header when numbering is on.
void startPage();

}  // namespace tarn
