// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarn::cups {

// The raster filter: job-id user title copies options [file] in, the file
// (or standard input) CUPS raster of 1-bit black pages, the job's PJL-wrapped
// PCL raster on standard output once every page has been read whole, the
// scheduler's messages on standard error. Returns the exit status: 0 printed
// (or cancelled and ended cleanly, or a document of no pages: nothing sent),
// 1 failed with an ERROR: message and nothing sent.
int runRasterFilter(int argumentTotal, char** arguments);

}  // namespace tarn::cups
