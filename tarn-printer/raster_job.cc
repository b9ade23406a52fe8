// SPDX-License-Identifier: GPL-3.0-or-later
// The raster path. PWG raster and Apple raster from a client on the network
// are spooled and printed from the file by printSpooledRaster; what comes
// by the control socket goes through PAPPL's raster callbacks; PNG and JPEG
// pictures are decoded by picture_job.cc. Either way each page image is
// placed on the sheet where its sender drew it, scaled when its size or
// resolution is not the printer's, dithered to black dots and sent as PCL
// raster rows of the printer's logical page.
//
// PAPPL 1.3.1 reads a PWG or Apple raster document named so on the client's
// own connection and prints it there, one job at a time, answering
// server-error-busy to every other client meanwhile; so a network client's
// raster is given a private type of this program's (document_intake.cc),
// which PAPPL spools and queues as any other document, and this file reads
// it back with libcups. What is taken from PAPPL's streamed path is
// everything after the header: the printer asks for 8-bit grey, so PAPPL
// passes the client's own header and rows on untouched (its 8-to-1-bit
// conversion, which writes the client's width into a row of the printer's,
// never runs). Both paths check each header against the printer's page
// before a row is taken, by the same procedures.

#include "raster_job.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <string_view>
#include <utility>

#include "document_type.h"
#include "job_settings.h"
#include "pclraster/page_geometry.h"
#include "pjljob/job_frame.h"

namespace tarn::printer {

namespace {

// The job's raster state, in PAPPL's job data: it ends with the job, in
// whichever thread PAPPL runs it. A second start of the same job (see
// job_guard.h) has none, and its callbacks do nothing.
RasterJob* rasterOf(pappl_job_t* job) { return static_cast<RasterJob*>(papplJobGetData(job)); }

constexpr int copiesLimit = 999;

void send(RasterJob& raster, std::string_view bytes) {
  if (!raster.writeFailed && (!raster.output || !raster.output->send(bytes))) {
    raster.writeFailed = true;
  }
}

void sendPending(RasterJob& raster) {
  send(raster,
       std::string_view(reinterpret_cast<const char*>(raster.pageBytes.data()), raster.pageBytes.size()));
  raster.pageBytes.clear();
}

}  // namespace

pclraster::Paper paperNamed(const pappl_pr_options_t* options) {
  return std::string_view(options->media.size_name).starts_with("iso_a4") ? pclraster::Paper::a4
                                                                          : pclraster::Paper::letter;
}

std::optional<std::string> readRasterChoices(const pappl_pr_options_t* options,
                                             jobmodel::JobChoices& choices) {
  jobmodel::PrinterRequest request;
  const int across = options->printer_resolution[0];
  const int down = options->printer_resolution[1];
  request.resolution = across == down ? std::to_string(across) + "dpi"
                                      : std::to_string(across) + "x" + std::to_string(down) + "dpi";
  // PAPPL's bit for the job's print-scaling; none set is "auto".
  constexpr std::array<std::pair<pappl_scaling_t, std::string_view>, 5> keywords = {{
      {PAPPL_SCALING_AUTO, "auto"},
      {PAPPL_SCALING_AUTO_FIT, "auto-fit"},
      {PAPPL_SCALING_FILL, "fill"},
      {PAPPL_SCALING_FIT, "fit"},
      {PAPPL_SCALING_NONE, "none"},
  }};
  for (const auto& [bit, keyword] : keywords) {
    if (options->print_scaling == bit) {
      request.printScaling = keyword;
    }
  }
  return jobmodel::readPrinterRaster(request, choices);
}

RasterJob::RasterJob(JobKey jobKey, pappl_job_t* papplJob, pappl_device_t* printerDevice)
    : key(jobKey), hold(jobKey.first), job(papplJob), device(printerDevice) {
  const char* title = papplJobGetName(job);
  name = pjljob::pjlJobName(title != nullptr ? title : "");
}

RasterJob::~RasterJob() {
  // The output ends before the hold lets the next job write to the printer.
  output.reset();
  finishJob(key, succeeded);
}

pclraster::Paper paperFor(pappl_job_t* job, const pappl_pr_options_t* options, const ImageSize& image) {
  // A job that names no paper gets the one its page was made for, as a
  // queue's filter gives it; PAPPL fills in the printer's default otherwise.
  if (papplJobGetAttribute(job, "media") != nullptr || papplJobGetAttribute(job, "media-col") != nullptr) {
    return paperNamed(options);
  }
  return paperOfImage(image);
}

Scaling scalingFor(const pappl_pr_options_t* options) {
  jobmodel::JobChoices choices;
  (void)readRasterChoices(options, choices);  // a value outside the table refused the job at its start
  switch (choices.printScaling) {
    case jobmodel::PrintScaling::fit:
      return Scaling::fit;
    case jobmodel::PrintScaling::fill:
      return Scaling::fill;
    case jobmodel::PrintScaling::none:
      return Scaling::none;
    case jobmodel::PrintScaling::automatic:
    case jobmodel::PrintScaling::autoFit:
      break;
  }
  return Scaling::automatic;
}

bool startSheets(RasterJob& raster, pclraster::Paper paper, int copies) {
  raster.started = true;
  raster.setup.copies = std::clamp(copies, 1, copiesLimit);
  raster.output = std::make_unique<JobOutput>(raster.job, raster.device);
  raster.writeFailed = raster.output->failed();
  send(raster, pjljob::pjlJobStart(raster.name, paper == pclraster::Paper::a4 ? pjljob::JobPaper::a4
                                                                              : pjljob::JobPaper::letter));
  pclraster::startJob(raster.writer, [&raster](std::span<const std::uint8_t> bytes) {
    raster.pageBytes.insert(raster.pageBytes.end(), bytes.begin(), bytes.end());
  });
  sendPending(raster);
  if (raster.writeFailed) {
    papplJobSetMessage(raster.job, "%s", raster.output->failure().c_str());
  }
  return !raster.writeFailed;
}

bool startSheet(RasterJob& raster, const ImageSize& image, pclraster::Paper paper, Scaling scaling,
                const PlacementArea& area) {
  const int resolution = raster.placement.resolution;
  raster.placement = placeImage(image, paper, resolution, scaling, area);
  // The printer takes each page upright: a landscape page comes drawn so.
  raster.setup.resolution = resolution;
  raster.setup.paper = paper;
  raster.setup.orientation = pclraster::Orientation::portrait;
  raster.setup.widthDots = raster.placement.frame.logicalWidth;
  raster.setup.heightDots = raster.placement.frame.physicalHeight;
  raster.rowsTaken = 0;
  pclraster::startPage(raster.writer, raster.setup);
  startFeeding(raster.feeder, raster.placement, raster.writer);
  return !raster.writeFailed;
}

bool endSheet(RasterJob& raster) {
  pclraster::endPage(raster.writer);
  sendPending(raster);
  if (raster.writeFailed) {
    papplJobSetMessage(raster.job, "%s", raster.output->failure().c_str());
  }
  return !raster.writeFailed;
}

void dropSheet(RasterJob& raster) {
  pclraster::dropPage(raster.writer);
  raster.pageBytes.clear();
}

bool endSheets(RasterJob& raster) {
  if (!raster.started) {
    return !raster.writeFailed;
  }
  pclraster::endJob(raster.writer);
  sendPending(raster);
  send(raster, pjljob::pjlJobEnd(raster.name));
  // Completed only when the printer has taken every byte.
  if (!raster.writeFailed && !raster.output->finish()) {
    raster.writeFailed = true;
  }
  if (raster.writeFailed) {
    papplJobSetMessage(raster.job, "%s", raster.output->failure().c_str());
  }
  return !raster.writeFailed;
}

std::optional<std::string> settingsRefusal(const pappl_pr_options_t* options) {
  // tarn's settings do not change a raster page or a picture, but a value
  // outside them is refused as for text, so that the same request fails the
  // same way.
  SettingList settings;
  for (int i = 0; i < options->num_vendor; ++i) {
    settings.emplace_back(options->vendor[i].name, options->vendor[i].value);
  }
  return settingsFault(settings);
}

std::optional<std::string> jobRefusal(const pappl_pr_options_t* options, jobmodel::JobChoices& choices) {
  if (auto fault = settingsRefusal(options)) {
    return fault;
  }
  return readRasterChoices(options, choices);
}

void refuseJob(JobKey key, pappl_job_t* job, const std::string& reason) {
  papplJobSetMessage(job, "%s", reason.c_str());
  papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", reason.c_str());
  finishJob(key, false);
}

bool startRasterJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  const JobKey key{papplPrinterGetID(papplJobGetPrinter(job)), papplJobGetID(job)};
  bool succeeded = false;
  if (!claimJob(key, succeeded)) {
    papplLogJob(job, PAPPL_LOGLEVEL_DEBUG, "The job is printing already; it prints once");
    return succeeded;
  }
  jobmodel::JobChoices choices;
  if (const auto fault = jobRefusal(options, choices)) {
    refuseJob(key, job, *fault);
    return false;
  }
  auto* made = new RasterJob(key, job, device);
  papplJobSetData(job, made);
  made->placement.resolution = choices.resolution;
  made->setup.copies = std::clamp(options->copies, 1, copiesLimit);
  // Nothing goes to the printer before the first page's header has been found sound.
  return true;
}

namespace {

std::optional<std::string> pageHeaderFault(const cups_page_header2_t& header, unsigned page) {
  const ImageSize image{static_cast<long>(header.cupsWidth), static_cast<long>(header.cupsHeight),
                        static_cast<double>(header.HWResolution[0]),
                        static_cast<double>(header.HWResolution[1])};
  if (header.cupsBitsPerPixel != 8 || header.cupsBitsPerColor != 8 ||
      (header.cupsColorSpace != CUPS_CSPACE_W && header.cupsColorSpace != CUPS_CSPACE_SW &&
       header.cupsColorSpace != CUPS_CSPACE_K)) {
    return "Page " + std::to_string(page) + " is not 8-bit grey (" + std::to_string(header.cupsBitsPerPixel) +
           " bits, colour space " + std::to_string(static_cast<int>(header.cupsColorSpace)) +
           "); the printer takes 8-bit grey";
  }
  if (header.cupsBytesPerLine != header.cupsWidth) {
    return "Page " + std::to_string(page) + " has rows of " + std::to_string(header.cupsBytesPerLine) +
           " bytes for " + std::to_string(header.cupsWidth) + " dots";
  }
  if (auto sizeFault = imageSizeFault(image)) {
    return "Page " + std::to_string(page) + ": " + *sizeFault;
  }
  return std::nullopt;
}

bool startRasterSheet(RasterJob& raster, const pappl_pr_options_t* options, const cups_page_header2_t& header,
                      unsigned page) {
  if (const auto fault = pageHeaderFault(header, page)) {
    papplJobSetMessage(raster.job, "%s", fault->c_str());
    papplLogJob(raster.job, PAPPL_LOGLEVEL_ERROR, "%s", fault->c_str());
    return false;
  }
  const ImageSize image{static_cast<long>(header.cupsWidth), static_cast<long>(header.cupsHeight),
                        static_cast<double>(header.HWResolution[0]),
                        static_cast<double>(header.HWResolution[1])};
  const pclraster::Paper paper = paperFor(raster.job, options, image);
  if (!raster.started && !startSheets(raster, paper, raster.setup.copies)) {
    return false;
  }
  // A raster page covers the whole sheet; its sender left the margins white.
  const pclraster::PageFrame frame =
      pclraster::pageFrame(paper, pclraster::Orientation::portrait, raster.placement.resolution);
  startSheet(raster, image, paper, scalingFor(options), sheetArea(frame));
  raster.feeder.grey = header.cupsColorSpace == CUPS_CSPACE_K ? GreyOrder::blackHigh : GreyOrder::whiteHigh;
  papplLogJob(raster.job, PAPPL_LOGLEVEL_DEBUG, "Page %u: %ld by %ld dots at %g by %g dpi onto %s at %d dpi",
              page, image.width, image.height, image.resolutionX, image.resolutionY,
              paper == pclraster::Paper::a4 ? "A4" : "Letter", raster.placement.resolution);
  return !raster.writeFailed;
}

void takeRasterRow(RasterJob& raster, std::span<const std::uint8_t> row) {
  if (!feedingDone(raster.feeder)) {
    feedRow(raster.feeder, raster.rowsTaken, row);
  }
  ++raster.rowsTaken;
}

bool endRasterSheet(RasterJob& raster, const cups_page_header2_t& header, unsigned page) {
  // A cancelled page is not printed, nor any part of it.
  if (papplJobIsCanceled(raster.job)) {
    dropSheet(raster);
    return false;
  }
  // A page cut short is not printed.
  if (raster.rowsTaken < static_cast<long>(header.cupsHeight)) {
    dropSheet(raster);
    papplJobSetMessage(raster.job, "The data of page %u ends after %ld of its %u rows", page,
                       raster.rowsTaken, header.cupsHeight);
    papplLogJob(raster.job, PAPPL_LOGLEVEL_ERROR, "The data of page %u ends after %ld of its %u rows", page,
                raster.rowsTaken, header.cupsHeight);
    return false;
  }
  return endSheet(raster);
}

}  // namespace

bool startRasterPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* /*device*/,
                     unsigned page) {
  if (rasterOf(job) == nullptr) {
    return true;
  }
  // PAPPL gives the page's own header here: the printer's raster type is
  // 8-bit grey, as is every Apple raster page PAPPL reads.
  return startRasterSheet(*rasterOf(job), options, options->header, page);
}

bool writeRasterLine(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* /*device*/,
                     unsigned /*row*/, const unsigned char* line) {
  if (rasterOf(job) == nullptr || !rasterOf(job)->started) {
    return true;
  }
  RasterJob& raster = *rasterOf(job);
  // The row as the client sent it: the header said one byte per dot.
  takeRasterRow(raster, std::span<const std::uint8_t>(line, options->header.cupsWidth));
  return !raster.writeFailed;
}

bool endRasterPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* /*device*/, unsigned page) {
  if (rasterOf(job) == nullptr || !rasterOf(job)->started) {
    return true;
  }
  RasterJob& raster = *rasterOf(job);
  // PAPPL fills a cancelled page with white, and passes on only the rows
  // that came.
  if (!endRasterSheet(raster, options->header, page)) {
    return false;
  }
  // The printer prints the page once per copy; PAPPL counted it once.
  if (raster.setup.copies > 1) {
    papplJobSetImpressionsCompleted(job, raster.setup.copies - 1);
  }
  return true;
}

bool endRasterJob(pappl_job_t* job, pappl_pr_options_t* /*options*/, pappl_device_t* /*device*/) {
  if (rasterOf(job) == nullptr) {
    return true;
  }
  RasterJob& raster = *rasterOf(job);
  const bool delivered = endSheets(raster);
  // A page refused or cut short has aborted the job already; its reason stays.
  const bool succeeded = delivered && papplJobGetState(job) != IPP_JSTATE_ABORTED;
  raster.succeeded = succeeded;
  papplJobSetData(job, nullptr);
  delete &raster;
  return delivered;
}

namespace {

// How often, in rows, a spooled raster page looks whether the job was cancelled.
constexpr long cancelCheckRows = 64;

struct RasterCloser {
  void operator()(cups_raster_t* stream) const { cupsRasterClose(stream); }
};

struct OptionsDeleter {
  void operator()(pappl_pr_options_t* options) const { papplJobDeletePrintOptions(options); }
};

// The spooled document, read for libcups one byte at a time from a buffer
// of its own: so libcups never holds bytes it has not decoded yet, and the
// bytes it has taken are where the pages read so far end. That is how a
// document that ends inside a page header, or goes on with one that is
// damaged, is told from one that ends after its last page.
struct SpoolReader {
  SpoolReader(const SpoolReader&) = delete;
  SpoolReader& operator=(const SpoolReader&) = delete;
  explicit SpoolReader(const char* path)
      : descriptor(path != nullptr ? open(path, O_RDONLY | O_CLOEXEC) : -1) {}
  ~SpoolReader() {
    if (descriptor >= 0) {
      close(descriptor);
    }
  }
  int descriptor;
  std::array<unsigned char, 65536> buffer{};
  std::size_t next = 0;
  std::size_t end = 0;
  long long taken = 0;  // bytes handed to libcups
  bool ended = false;   // the file has no more
};

ssize_t readSpool(void* context, unsigned char* data, std::size_t length) {
  auto& reader = *static_cast<SpoolReader*>(context);
  if (length == 0) {
    return 0;
  }
  if (reader.next == reader.end) {
    ssize_t got = -1;
    do {
      got = read(reader.descriptor, reader.buffer.data(), reader.buffer.size());
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      reader.ended = true;
      return got;
    }
    reader.next = 0;
    reader.end = static_cast<std::size_t>(got);
  }
  data[0] = reader.buffer[reader.next++];
  ++reader.taken;
  return 1;
}

// The pages of the spooled document, each printed once it has come whole;
// false when a page was refused, cut short or cancelled, or the printer
// failed, with the reason as the job's message.
bool printSpooledPages(RasterJob& raster, SpoolReader& reader, cups_raster_t* stream,
                       const pappl_pr_options_t* options) {
  pappl_job_t* job = raster.job;
  cups_page_header2_t header{};
  std::vector<std::uint8_t> row;
  unsigned page = 0;
  unsigned totalPages = 0;
  const auto fault = [job](const std::string& reason) {
    papplJobSetMessage(job, "%s", reason.c_str());
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", reason.c_str());
    return false;
  };
  for (;;) {
    const long long pageStart = reader.taken;
    if (cupsRasterReadHeader2(stream, &header) == 0) {
      // The document ends well only where a page has ended.
      const bool nothingMore = reader.taken == pageStart && reader.ended;
      if (nothingMore && page > 0) {
        break;
      }
      if (nothingMore) {
        return fault("The raster document has no page");
      }
      return fault("The header of page " + std::to_string(page + 1) +
                   (reader.ended ? " is cut short" : " is damaged"));
    }
    ++page;
    if (page == 1) {
      totalPages = header.cupsInteger[CUPS_RASTER_PWG_TotalPageCount];
      if (totalPages > 0) {
        papplJobSetImpressions(job, static_cast<int>(totalPages));
      }
    }
    if (papplJobIsCanceled(job)) {
      return false;
    }
    if (!startRasterSheet(raster, options, header, page)) {
      return false;
    }
    // The header has been checked: a row is the page's width in bytes.
    row.resize(header.cupsBytesPerLine);
    for (unsigned y = 0; y < header.cupsHeight; ++y) {
      if (y % cancelCheckRows == 0 && papplJobIsCanceled(job)) {
        break;
      }
      if (cupsRasterReadPixels(stream, row.data(), header.cupsBytesPerLine) != header.cupsBytesPerLine) {
        break;
      }
      takeRasterRow(raster, row);
    }
    if (!endRasterSheet(raster, header, page)) {
      return false;
    }
    papplJobSetImpressionsCompleted(job, raster.setup.copies);
  }
  if (totalPages == 0) {
    papplJobSetImpressions(job, static_cast<int>(page));
  }
  return true;
}

}  // namespace

void addRasterFilters(pappl_system_t* system) {
  for (const char* format : {spooledRasterFormat, "image/pwg-raster", "image/urf"}) {
    papplSystemAddMIMEFilter(system, format, "text/plain", printSpooledRaster, nullptr);
  }
}

bool printSpooledRaster(pappl_job_t* job, pappl_device_t* device, void* /*data*/) {
  const JobKey key{papplPrinterGetID(papplJobGetPrinter(job)), papplJobGetID(job)};
  bool succeeded = false;
  if (!claimJob(key, succeeded)) {
    papplLogJob(job, PAPPL_LOGLEVEL_DEBUG, "The job is printing already; it prints once");
    return succeeded;
  }
  const std::unique_ptr<pappl_pr_options_t, OptionsDeleter> options(
      papplJobCreatePrintOptions(job, 1, false));
  SpoolReader reader(papplJobGetFilename(job));
  // libcups reads PWG raster and Apple raster alike, with their compression.
  const std::unique_ptr<cups_raster_t, RasterCloser> stream(
      reader.descriptor >= 0 ? cupsRasterOpenIO(readSpool, &reader, CUPS_RASTER_READ) : nullptr);
  jobmodel::JobChoices choices;
  std::optional<std::string> refusal = jobRefusal(options.get(), choices);
  if (!refusal && reader.descriptor < 0) {
    refusal = "The job has no document";
  } else if (!refusal && !stream) {
    refusal = "The document is not PWG raster or Apple raster";
  }
  if (refusal) {
    refuseJob(key, job, *refusal);
    return false;
  }
  RasterJob raster(key, job, device);
  raster.placement.resolution = choices.resolution;
  raster.setup.copies = std::clamp(options->copies, 1, copiesLimit);
  const bool printed = printSpooledPages(raster, reader, stream.get(), options.get());
  const bool delivered = endSheets(raster);
  raster.succeeded = printed && delivered;
  return raster.succeeded;
}

}  // namespace tarn::printer
