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

// The document: the file named as the sixth argument, else standard input.
// Returns the descriptor, or -1 after an ERROR: message.
[[nodiscard]] int openDocument(int argumentTotal, char** arguments);

// An unnamed file in the scheduler's temporary directory, where a printer
// stream is held until it is complete. Returns the descriptor, or -1 after
// an ERROR: message.
[[nodiscard]] int openHoldingFile();

// The directory the held stream is kept in: $TMPDIR, else /tmp.
[[nodiscard]] std::string holdingDirectory();

// The state of standard output while a job is delivered.
struct Delivery {
  PclPosition position;
  int error = 0;  // errno of a failed write; nothing more is written then
  bool cancelled = false;
};

// The held stream inside the one PJL job: the first copy whole, every further
// copy without the font download, which the printer keeps. A cancel stops it
// at the next point outside an escape sequence and its data, then resets the
// printer.
void deliverJob(const FilterJob& job, int holding, Delivery& delivery);

enum class Sent { whole, cancelled, failed };

// Delivers the held stream, closes it and says how it went: an ERROR: message
// when the printer could not take it, an INFO: message for a cancel.
[[nodiscard]] Sent sendHeldJob(const FilterJob& job, int holding);

}  // namespace tarn::cups
