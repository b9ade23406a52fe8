// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarn {

// Ends the job with a message in light red when the printer is a file that
// is also one of the input files: opening the printer would overwrite the
// text before it is read. Called before the first byte is sent.
void refuseInputAsPrinter();

}  // namespace tarn
