// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <utility>

namespace tarn::printer {

// PAPPL 1.3 has been seen, with jobs arriving at once, to start one job in
// two or three threads and to run two jobs of a printer at the same time,
// all writing to the printer's one connection. These guards keep each job
// whole and printed once.

// A job by its printer's and its own number.
using JobKey = std::pair<int, int>;

// True when this call is the job's first start; otherwise waits until the
// first start has ended and gives its outcome in `succeeded`.
bool claimJob(JobKey job, bool& succeeded);

// The job's first start has ended.
void finishJob(JobKey job, bool succeeded);

// Waits until no other job writes to the printer, then holds it; one hold
// per job, released once, also when the job fails.
void holdPrinter(int printer);
void releasePrinter(int printer);

}  // namespace tarn::printer
