// SPDX-License-Identifier: GPL-3.0-or-later
// The raster path: PAPPL decodes PWG raster, Apple raster, JPEG and PNG into
// rows of black dots the size of the whole sheet; each row's part on the
// printer's logical page goes to the PCL raster writer, and the job is one
// PJL job of its own, as the printer's connection may carry the next job
// right after it.

#include "raster_job.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "job_guard.h"
#include "job_settings.h"
#include "job_status.h"
#include "pclraster/page_geometry.h"
#include "pclraster/raster_writer.h"
#include "pjljob/job_frame.h"

namespace tarn::printer {

namespace {

// One raster job in the thread that prints it. Should PAPPL leave a job
// without its end, the printer is released when the thread ends.
struct RasterJob {
  RasterJob(const RasterJob&) = delete;
  RasterJob& operator=(const RasterJob&) = delete;
  explicit RasterJob(JobKey job) : key(job) { holdPrinter(key.first); }
  ~RasterJob() {
    // The read back ends before the next job may write to the printer.
    statusWatch.reset();
    releasePrinter(key.first);
    finishJob(key, succeeded);
  }
  JobKey key;
  pappl_device_t* device = nullptr;
  std::unique_ptr<JobStatusWatch> statusWatch;
  pclraster::RasterWriter writer;
  pclraster::PageFrame frame;
  pclraster::PageSetup setup;
  std::vector<std::uint8_t> row;
  std::string name;
  bool writeFailed = false;
  bool succeeded = false;
};

// The job this thread prints. A second start of the same job (see
// job_guard.h) has none: its callbacks do nothing.
thread_local std::unique_ptr<RasterJob> threadJob;

constexpr int copiesLimit = 999;

void send(RasterJob& raster, std::string_view bytes) {
  if (!raster.writeFailed && papplDeviceWrite(raster.device, bytes.data(), bytes.size()) < 0) {
    raster.writeFailed = true;
  }
}

pclraster::Paper paperOf(const pappl_pr_options_t* options) {
  return std::string_view(options->media.size_name).starts_with("iso_a4") ? pclraster::Paper::a4
                                                                          : pclraster::Paper::letter;
}

void finishRasterJob(bool succeeded) {
  threadJob->succeeded = succeeded;
  threadJob.reset();
}

}  // namespace

bool startRasterJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  const JobKey key{papplPrinterGetID(papplJobGetPrinter(job)), papplJobGetID(job)};
  bool succeeded = false;
  threadJob.reset();
  if (!claimJob(key, succeeded)) {
    papplLogJob(job, PAPPL_LOGLEVEL_DEBUG, "The job is printing already; it prints once");
    return succeeded;
  }
  // tarn's settings do not change a picture, but a value outside them is
  // refused here as for text, so that the same request fails the same way.
  SettingList settings;
  for (int i = 0; i < options->num_vendor; ++i) {
    settings.emplace_back(options->vendor[i].name, options->vendor[i].value);
  }
  if (const auto fault = settingsFault(settings)) {
    papplJobSetMessage(job, "%s", fault->c_str());
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", fault->c_str());
    finishJob(key, false);
    return false;
  }
  const int resolution = static_cast<int>(options->header.HWResolution[0]);
  if (resolution != 300 && resolution != 600) {
    papplJobSetMessage(job, "The printer takes 300 or 600 dots per inch, not %d", resolution);
    finishJob(key, false);
    return false;
  }

  threadJob = std::make_unique<RasterJob>(key);
  RasterJob& raster = *threadJob;
  raster.device = device;
  const char* name = papplJobGetName(job);
  raster.name = pjljob::pjlJobName(name != nullptr ? name : "");
  // PAPPL draws each page upright on the sheet: the printer gets it in portrait.
  raster.setup.resolution = resolution;
  raster.setup.paper = paperOf(options);
  raster.setup.orientation = pclraster::Orientation::portrait;
  raster.setup.copies = std::clamp(options->copies, 1, copiesLimit);
  raster.frame = pclraster::pageFrame(raster.setup.paper, raster.setup.orientation, resolution);
  raster.setup.widthDots = raster.frame.logicalWidth;
  raster.setup.heightDots = raster.frame.physicalHeight;

  raster.statusWatch = std::make_unique<JobStatusWatch>(job, device);
  raster.writeFailed = raster.statusWatch->preambleFailed;
  send(raster, pjljob::pjlJobStart(raster.name, raster.setup.paper == pclraster::Paper::a4
                                                    ? pjljob::JobPaper::a4
                                                    : pjljob::JobPaper::letter));
  pclraster::startJob(raster.writer, [&raster](std::span<const std::uint8_t> bytes) {
    send(raster, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  });
  if (raster.writeFailed) {
    papplJobSetMessage(job, "The printer does not take the job's data");
    finishRasterJob(false);
    return false;
  }
  return true;
}

bool startRasterPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* /*device*/,
                     unsigned page) {
  if (!threadJob) {
    return true;
  }
  RasterJob& raster = *threadJob;
  // Each page names its own paper: a job's pages may differ.
  raster.setup.paper = paperOf(options);
  raster.frame = pclraster::pageFrame(raster.setup.paper, raster.setup.orientation, raster.setup.resolution);
  raster.setup.widthDots = raster.frame.logicalWidth;
  raster.setup.heightDots = raster.frame.physicalHeight;
  raster.row.assign(static_cast<std::size_t>(raster.setup.widthDots + 7) / 8, 0);
  pclraster::startPage(raster.writer, raster.setup);
  papplLogJob(job, PAPPL_LOGLEVEL_DEBUG, "Page %u: %d by %d dots at %d dpi", page, raster.setup.widthDots,
              raster.setup.heightDots, raster.setup.resolution);
  return !raster.writeFailed;
}

bool writeRasterLine(pappl_job_t* /*job*/, pappl_pr_options_t* options, pappl_device_t* /*device*/,
                     unsigned /*row*/, const unsigned char* line) {
  if (!threadJob) {
    return true;
  }
  RasterJob& raster = *threadJob;
  // The sheet's row, less the parts left and right of the logical page.
  const std::span<const std::uint8_t> sheetRow(line, options->header.cupsBytesPerLine);
  pclraster::copyDots(sheetRow, raster.frame.leftOffset, raster.setup.widthDots, raster.row);
  pclraster::writeRow(raster.writer, raster.row);
  return !raster.writeFailed;
}

bool endRasterPage(pappl_job_t* job, pappl_pr_options_t* /*options*/, pappl_device_t* /*device*/,
                   unsigned /*page*/) {
  if (!threadJob) {
    return true;
  }
  pclraster::endPage(threadJob->writer);
  // The printer prints the page once per copy; PAPPL counted it once.
  if (!threadJob->writeFailed && threadJob->setup.copies > 1) {
    papplJobSetImpressionsCompleted(job, threadJob->setup.copies - 1);
  }
  return !threadJob->writeFailed;
}

bool endRasterJob(pappl_job_t* job, pappl_pr_options_t* /*options*/, pappl_device_t* device) {
  if (!threadJob) {
    return true;
  }
  RasterJob& raster = *threadJob;
  pclraster::endJob(raster.writer);
  send(raster, pjljob::pjlJobEnd(raster.name));
  papplDeviceFlush(device);
  const bool succeeded = !raster.writeFailed;
  if (!succeeded) {
    papplJobSetMessage(job, "The printer does not take the job's data");
  }
  finishRasterJob(succeeded);
  return succeeded;
}

}  // namespace tarn::printer
