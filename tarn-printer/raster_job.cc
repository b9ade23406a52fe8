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
#include "job_output.h"
#include "pclraster/page_geometry.h"
#include "pclraster/raster_writer.h"
#include "pjljob/job_frame.h"

namespace tarn::printer {

namespace {

// One raster job, in PAPPL's job data (PAPPL 1.3 runs a raster job in the
// thread of the client that sent it, so nothing of it may be the thread's).
// It ends with the job's end, or at the latest when PAPPL's job data is
// taken over by another start.
struct RasterJob {
  RasterJob(const RasterJob&) = delete;
  RasterJob& operator=(const RasterJob&) = delete;
  RasterJob(JobKey job, pappl_job_t* papplJob, pappl_device_t* device)
      : key(job), hold(job.first), output(papplJob, device) {}
  ~RasterJob() { finishJob(key, succeeded); }
  JobKey key;
  PrinterHold hold;
  JobOutput output;
  pclraster::RasterWriter writer;
  pclraster::PageFrame frame;
  pclraster::PageSetup setup;
  std::vector<std::uint8_t> row;
  std::string name;
  bool writeFailed = false;
  bool succeeded = false;
};

// The job's raster state; a second start of the same job (see job_guard.h)
// has none: its callbacks do nothing.
RasterJob* rasterOf(pappl_job_t* job) { return static_cast<RasterJob*>(papplJobGetData(job)); }

constexpr int copiesLimit = 999;

void send(RasterJob& raster, std::string_view bytes) {
  if (!raster.writeFailed && !raster.output.send(bytes)) {
    raster.writeFailed = true;
  }
}

pclraster::Paper paperOf(const pappl_pr_options_t* options) {
  return std::string_view(options->media.size_name).starts_with("iso_a4") ? pclraster::Paper::a4
                                                                          : pclraster::Paper::letter;
}

void finishRasterJob(pappl_job_t* job, bool succeeded) {
  RasterJob* raster = rasterOf(job);
  papplJobSetData(job, nullptr);
  raster->succeeded = succeeded;
  delete raster;
}

}  // namespace

bool startRasterJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  const JobKey key{papplPrinterGetID(papplJobGetPrinter(job)), papplJobGetID(job)};
  bool succeeded = false;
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

  auto* made = new RasterJob(key, job, device);
  papplJobSetData(job, made);
  RasterJob& raster = *made;
  raster.writeFailed = raster.output.failed();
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

  send(raster, pjljob::pjlJobStart(raster.name, raster.setup.paper == pclraster::Paper::a4
                                                    ? pjljob::JobPaper::a4
                                                    : pjljob::JobPaper::letter));
  pclraster::startJob(raster.writer, [&raster](std::span<const std::uint8_t> bytes) {
    send(raster, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  });
  if (raster.writeFailed) {
    papplJobSetMessage(job, "%s", raster.output.failure().c_str());
    finishRasterJob(job, false);
    return false;
  }
  return true;
}

bool startRasterPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* /*device*/,
                     unsigned page) {
  if (rasterOf(job) == nullptr) {
    return true;
  }
  RasterJob& raster = *rasterOf(job);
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

bool writeRasterLine(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* /*device*/,
                     unsigned /*row*/, const unsigned char* line) {
  if (rasterOf(job) == nullptr) {
    return true;
  }
  RasterJob& raster = *rasterOf(job);
  // The sheet's row, less the parts left and right of the logical page.
  const std::span<const std::uint8_t> sheetRow(line, options->header.cupsBytesPerLine);
  pclraster::copyDots(sheetRow, raster.frame.leftOffset, raster.setup.widthDots, raster.row);
  pclraster::writeRow(raster.writer, raster.row);
  return !raster.writeFailed;
}

bool endRasterPage(pappl_job_t* job, pappl_pr_options_t* /*options*/, pappl_device_t* /*device*/,
                   unsigned /*page*/) {
  RasterJob* raster = rasterOf(job);
  if (raster == nullptr) {
    return true;
  }
  pclraster::endPage(raster->writer);
  return !raster->writeFailed;
}

bool endRasterJob(pappl_job_t* job, pappl_pr_options_t* /*options*/, pappl_device_t* /*device*/) {
  if (rasterOf(job) == nullptr) {
    return true;
  }
  RasterJob& raster = *rasterOf(job);
  pclraster::endJob(raster.writer);
  send(raster, pjljob::pjlJobEnd(raster.name));
  const bool succeeded = !raster.writeFailed && raster.output.finish();
  if (!succeeded) {
    papplJobSetMessage(job, "%s", raster.output.failure().c_str());
  }
  finishRasterJob(job, succeeded);
  return succeeded;
}

}  // namespace tarn::printer
