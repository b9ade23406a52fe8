// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pappl/pappl.h>

namespace tarn::printer {

// Prints a text/plain job: tarn-cups, the CUPS filter beside this program,
// runs as a child with the filter's arguments, and its stream (one whole PJL
// job) goes to the printer as it comes. Its INFO: and ERROR: lines become the
// job's state message, its PAGE: lines the impressions. Returns false when
// the job failed; then nothing or, after a cancel, a reset job was sent.
bool printTextJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);

}  // namespace tarn::printer
