// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pappl/pappl.h>

namespace tarn::printer {

// Prints a text/plain job: the job's attributes are read by the job model,
// and the filter's text job (cups/text_run.cc) runs here: tarn, the job's one
// child, makes the stream, which goes to the printer in one PJL job once
// tarn has finished. tarn's progress becomes the job's state message and its
// sheets the impressions. Returns false when the job failed; then nothing
// or, after a cancel, a reset job was sent.
bool printTextJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);

}  // namespace tarn::printer
