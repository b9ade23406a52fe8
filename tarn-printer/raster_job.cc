// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster_job.h"

namespace tarn::printer {

bool startRasterJob(pappl_job_t*, pappl_pr_options_t*, pappl_device_t*) { return false; }
bool startRasterPage(pappl_job_t*, pappl_pr_options_t*, pappl_device_t*, unsigned) { return false; }
bool writeRasterLine(pappl_job_t*, pappl_pr_options_t*, pappl_device_t*, unsigned, const unsigned char*) {
  return false;
}
bool endRasterPage(pappl_job_t*, pappl_pr_options_t*, pappl_device_t*, unsigned) { return false; }
bool endRasterJob(pappl_job_t*, pappl_pr_options_t*, pappl_device_t*) { return false; }

}  // namespace tarn::printer
