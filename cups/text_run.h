// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A text job from start to end, for the filter and the printer application
// alike: tarn run on the document with its stream held, its progress told,
// and the held stream delivered in the job's PJL frame. Neither libcups nor
// PAPPL: the caller's sink is the printer, the messages and the cancel.

#include <string>
#include <string_view>

#include "filter_output.h"
#include "job_options.h"

namespace tarn::cups {

enum class TextJobEnd {
  printed,                 // the whole job went to the sink
  refused,                 // tarn could not run or did not finish the job: nothing was sent
  cancelledBeforeSending,  // cancelled while tarn ran: nothing was sent
  cancelled,               // cancelled while sending: the stream ended with a printer reset
  sendFailed,              // the sink did not take the stream
};

struct TextJobOutcome {
  TextJobEnd end = TextJobEnd::refused;
  int sheets = 0;  // the sheets of one copy, as tarn counted them
};

// Runs `program` (tarn) for the job with `document` as its standard input
// and the held stream in `holding`; its progress and console become the
// sink's messages (the document named `documentName` in them). When tarn
// has finished the job, the held stream goes to the sink. A cancel while
// tarn runs stops it (SIGTERM, then SIGKILL after a few seconds) and sends
// nothing. Closes `holding`; `document` stays open.
[[nodiscard]] TextJobOutcome runTextJob(const std::string& program, const FilterJob& job,
                                        std::string_view documentName, int document, int holding,
                                        JobSink& sink);

}  // namespace tarn::cups
