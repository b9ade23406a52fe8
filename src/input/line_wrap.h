// SPDX-License-Identifier: GPL-3.0-or-later
// How a long line is wrapped: with wrapping on, a line with no room left in
// its slot goes on in the next line instead of losing its tail.
#pragma once

#include "input/line_columns.h"

namespace tarn {

// True while the reader holds the continuation of a cut line.
[[nodiscard]] bool carryingCutLine();

// Takes the next line into the reader's line buffer as the reader does with
// wrapping off (up to its CR, a ^Z or the end of the input; its first FF
// recorded), but cut where its next byte would pass the room of its slot:
// after the last blank before that, or at the room's end for a word with no
// blank before it. The rest goes on in the next line. The 255-byte line
// still holds: a line of that many bytes that all fit the room (printer
// commands and shift bytes take no column) is cut there the same way, so no
// byte is lost.
void readWrappedLine();

}  // namespace tarn
