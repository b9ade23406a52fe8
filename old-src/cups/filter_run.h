// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarn::cups {

// The whole filter: job-id user title copies options [file] in, the job's
// PJL-wrapped printer stream on standard output, the scheduler's messages on
// standard error. Returns the exit status: 0 printed (or cancelled and ended
// cleanly), 1 failed with an ERROR: message and nothing sent.
int runFilter(int argumentTotal, char** arguments);

}  // namespace tarn::cups
