// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pappl/pappl.h>

namespace tarn::printer {

// PAPPL's raster path: pages of black dots, one row at a time, as PCL
// raster graphics inside a PJL job of their own.
bool startRasterJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);
bool startRasterPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device, unsigned page);
bool writeRasterLine(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device, unsigned row,
                     const unsigned char* line);
bool endRasterPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device, unsigned page);
bool endRasterJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);

}  // namespace tarn::printer
