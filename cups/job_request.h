// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "job_options.h"

namespace tarn::cups {

// The job as the scheduler gives it to a filter (job-id user title copies
// options [file]; 6 or 7 arguments, checked by the caller): its options,
// the queue's choices for the PPD's options (from the PPD named by $PPD,
// with what libcups maps from the job's options), the document's character
// set ($CHARSET; empty when it is UTF-8 or none), whether a file is named.
[[nodiscard]] JobRequest jobRequestOf(int argumentTotal, char** arguments);

}  // namespace tarn::cups
