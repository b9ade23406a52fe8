// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the queue's filters send out: messages to the scheduler on standard
// error, and the held printer stream to standard output inside its PJL job,
// ended cleanly when the job is cancelled.

#include <string>
#include <string_view>

#include "job_options.h"
#include "pjl_wrapper.h"

namespace tarn::cups {

// SIGTERM, the scheduler's cancel, sets a flag that the filter polls; a
// blocked write or wait returns and sees it. SIGPIPE is ignored: a write to
// a vanished reader fails with an error instead.
void catchCancel();
[[nodiscard]] bool cancelRequested();

// One "PREFIX: text" line on standard error.
void say(std::string_view prefix, std::string_view text);

[[nodiscard]] std::string systemText(int error);

// An unnamed file in the scheduler's temporary directory, where a printer
// stream is held until it is complete. Returns the descriptor, or -1 with
// `error` set.
[[nodiscard]] int openHoldingFile(int& error);

// The state of standard output while a job is delivered.
struct Delivery {
  PclPosition position;
  int error = 0;  // errno of a failed write; nothing more is written then
  bool cancelled = false;
};

// The held stream, `job.copies` times, inside the one PJL job. A cancel stops
// it at the next point outside an escape sequence and its data, then resets
// the printer.
void deliverJob(const FilterJob& job, int holding, Delivery& delivery);

}  // namespace tarn::cups
