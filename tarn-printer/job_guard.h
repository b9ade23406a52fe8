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

// True when this call is the job's first start; otherwise waits (a bounded
// while) for the first start to end and gives its outcome in `succeeded`.
// An entry is made here only; a wait never makes one again.
bool claimJob(JobKey job, bool& succeeded);

// The job's first start has ended.
void finishJob(JobKey job, bool succeeded);

// Holds the printer for one job: waits until no other job writes to it,
// and lets it go when the hold ends, on every way out.
class PrinterHold {
 public:
  PrinterHold(const PrinterHold&) = delete;
  PrinterHold& operator=(const PrinterHold&) = delete;
  explicit PrinterHold(int printer);
  ~PrinterHold();

 private:
  int printer;
};

}  // namespace tarn::printer
