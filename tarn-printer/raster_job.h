// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pappl/pappl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "job_guard.h"
#include "job_output.h"
#include "jobmodel/doors.h"
#include "page_placement.h"
#include "pclraster/raster_writer.h"

namespace tarn::printer {

// Pages of page images as PCL raster graphics inside a PJL job of their own,
// as the printer's connection may carry the next job right after it. Each
// page is made whole before a byte of it is sent, so that a page whose data
// ends early is not printed at all.
struct RasterJob {
  RasterJob(const RasterJob&) = delete;
  RasterJob& operator=(const RasterJob&) = delete;
  RasterJob(JobKey jobKey, pappl_job_t* papplJob, pappl_device_t* printerDevice);
  ~RasterJob();
  JobKey key;
  PrinterHold hold;  // released after the output has ended
  pappl_job_t* job = nullptr;
  pappl_device_t* device = nullptr;
  std::unique_ptr<JobOutput> output;  // from the first page on
  pclraster::RasterWriter writer;
  pclraster::PageSetup setup;
  Placement placement;
  RowFeeder feeder;
  std::vector<std::uint8_t> pageBytes;  // the open page's PCL, not yet sent
  std::string name;
  long rowsTaken = 0;  // image rows of the open page received
  bool started = false;
  bool writeFailed = false;
  bool succeeded = false;
};

// The job's first page: the status preamble, the PJL job and the reset.
bool startSheets(RasterJob& raster, pclraster::Paper paper, int copies);
// A page of `image` on `paper`, placed as `scaling` and `area` say.
bool startSheet(RasterJob& raster, const ImageSize& image, pclraster::Paper paper, Scaling scaling,
                const PlacementArea& area);
// The page is whole: its bytes go to the printer.
bool endSheet(RasterJob& raster);
// The page is left out: nothing of it is sent.
void dropSheet(RasterJob& raster);
// The reset and the PJL job's end; true when the printer took everything.
bool endSheets(RasterJob& raster);

// A value of tarn's settings that the job's options hold outside them, or nothing.
std::optional<std::string> settingsRefusal(const pappl_pr_options_t* options);

// Why the job does not print, if it does not: a value of tarn's settings
// outside them, or a raster choice outside the job model's table.
std::optional<std::string> jobRefusal(const pappl_pr_options_t* options, jobmodel::JobChoices& choices);
// Ends a job that does not print, with the reason as its message and in the log.
void refuseJob(JobKey key, pappl_job_t* job, const std::string& reason);

// The job's raster choices (printer-resolution, print-scaling), read from
// PAPPL's options by the job model's printer door. Returns the refusal of a
// value outside the table; nothing when both are taken.
std::optional<std::string> readRasterChoices(const pappl_pr_options_t* options,
                                             jobmodel::JobChoices& choices);
// The paper of the job's media (the printer's default when the job names none).
pclraster::Paper paperNamed(const pappl_pr_options_t* options);
// The paper the job names, or, when it names none, the page image's own.
pclraster::Paper paperFor(pappl_job_t* job, const pappl_pr_options_t* options, const ImageSize& image);
Scaling scalingFor(const pappl_pr_options_t* options);

// A PWG raster or Apple raster document spooled as any other job's, printed
// in the job's own thread: each page header checked before a row is taken,
// each page sent once it has come whole, the rows read as they are in the
// file (a height that the data does not hold costs nothing). A MIME filter
// of PAPPL's for the private type that document_intake.cc gives a client's
// raster, and for PWG and Apple raster that PAPPL spools under their own
// names (a job made from a file).
bool printSpooledRaster(pappl_job_t* job, pappl_device_t* device, void* data);
// Registers printSpooledRaster; PAPPL takes filters only before the system runs.
void addRasterFilters(pappl_system_t* system);

// PAPPL 1.3.1's streamed raster path for PWG raster and Apple raster, which
// it still takes for a raster document that comes by the control socket
// (`tarn-printer submit`); a client on the network has its raster spooled
// instead (document_intake.h). The printer takes 8-bit grey, so PAPPL hands
// each page's own header and rows on as the client sent them; every header
// is checked here, and the rows are scaled, placed and dithered onto the
// printer's page here, by the same steps as a spooled document's.
bool startRasterJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);
bool startRasterPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device, unsigned page);
bool writeRasterLine(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device, unsigned row,
                     const unsigned char* line);
bool endRasterPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device, unsigned page);
bool endRasterJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);

}  // namespace tarn::printer
