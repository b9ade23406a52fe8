// SPDX-License-Identifier: GPL-3.0-or-later
// tarn-raster, the queue's second filter: the CUPS raster that the
// scheduler's converters draw of a PDF, a PostScript file or a picture, read
// through libcups and sent as PCL raster graphics in a PJL job. Here is its
// contact with the outside world: the scheduler's arguments, the raster, the
// held printer stream and cancellation; tarn_raster_page.cc places a page.

#include "tarn_raster.h"

#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "filter_output.h"
#include "job_options.h"
#include "job_request.h"
#include "pclraster/page_geometry.h"
#include "pclraster/raster_writer.h"
#include "tarn_raster_page.h"

namespace tarn::cups {

namespace {

// The writer's bytes go to the holding file through a buffer of its own,
// so that a page costs a few writes, not one a row; the first failed write
// is kept and ends the job.
struct HeldStream {
  int descriptor = -1;
  int error = 0;
  std::array<std::uint8_t, 64 * 1024> buffer{};
  std::size_t buffered = 0;
};

void writeHeld(HeldStream& held, const std::uint8_t* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count && held.error == 0) {
    const ssize_t written = ::write(held.descriptor, bytes + done, count - done);
    if (written < 0) {
      if (errno != EINTR) held.error = errno;
      continue;
    }
    done += static_cast<std::size_t>(written);
  }
}

void flushHeld(HeldStream& held) {
  writeHeld(held, held.buffer.data(), held.buffered);
  held.buffered = 0;
}

void hold(HeldStream& held, std::span<const std::uint8_t> bytes) {
  if (held.buffered + bytes.size() > held.buffer.size()) flushHeld(held);
  if (bytes.size() > held.buffer.size()) {
    writeHeld(held, bytes.data(), bytes.size());
    return;
  }
  std::copy(bytes.begin(), bytes.end(), held.buffer.begin() + static_cast<std::ptrdiff_t>(held.buffered));
  held.buffered += bytes.size();
}

// The document as libcups reads it, through this program's own reads, so that
// a page header that fails to read can be told from the end of the raster.
// libcups asks for a whole header in one read (its buffer empty) at the end
// of a page; a header that then gets nothing is the end. Bytes of it left in
// libcups's buffer show as a request for less than a header, and a header
// read whole but refused shows as bytes given: a cut or bad header either way.
struct RasterSource {
  int descriptor = -1;
  std::array<char, 4> sync{};  // the first four bytes: the raster's kind
  std::size_t syncSeen = 0;
  bool headerReadStarted = false;  // the next read is the first one for a page header
  std::size_t firstRequest = 0;    // what that read asked for
  ssize_t firstAnswer = -1;        // and what it got
};

ssize_t readRaster(void* context, unsigned char* bytes, std::size_t length) {
  RasterSource& source = *static_cast<RasterSource*>(context);
  ssize_t count = 0;
  for (;;) {
    count = ::read(source.descriptor, bytes, length);
    // A cancel interrupts the read: the converter before this filter is
    // being stopped too.
    if (count >= 0 || errno != EINTR || cancelRequested()) break;
  }
  if (source.headerReadStarted) {
    source.headerReadStarted = false;
    source.firstRequest = length;
    source.firstAnswer = count;
  }
  for (ssize_t i = 0; i < count && source.syncSeen < source.sync.size(); ++i) {
    source.sync[source.syncSeen++] = static_cast<char>(bytes[i]);
  }
  return count;
}

// The bytes of a page header in a raster of this kind.
std::size_t headerLength(const RasterSource& source) {
  const std::string_view sync(source.sync.data(), source.sync.size());
  if (sync == "RaSt" || sync == "tSaR") return sizeof(cups_page_header_t);
  if (sync == "UNIR" || sync == "RINU") return 32;
  return sizeof(cups_page_header2_t);
}

// The next page's header; false at the end of the raster, and false with
// `bad` set when what follows the last page is no whole, valid header.
bool readPageHeader(cups_raster_t* raster, RasterSource& source, cups_page_header2_t& header, bool& bad) {
  source.headerReadStarted = true;
  source.firstRequest = 0;
  source.firstAnswer = -1;
  const bool read = cupsRasterReadHeader2(raster, &header) != 0;
  const bool nothingLeft =
      !source.headerReadStarted && source.firstRequest == headerLength(source) && source.firstAnswer == 0;
  source.headerReadStarted = false;
  bad = !read && !nothingLeft;
  return read;
}

enum class Reading { done, cancelled, failed };

// Reads every page into the held stream. A page that ends early (the
// converter stopped inside it) fails the job, as does a page the printer
// cannot take.
Reading readPages(cups_raster_t* raster, RasterSource& source, pclraster::RasterWriter& writer,
                  HeldStream& held, std::vector<int>& pageCopies, FilterJob& job) {
  cups_page_header2_t header;
  std::vector<std::uint8_t> lines;
  std::vector<std::uint8_t> row;
  for (;;) {
    bool bad = false;
    if (!readPageHeader(raster, source, header, bad)) {
      if (cancelRequested()) return Reading::cancelled;
      if (!bad) break;
      say("ERROR:", "The page raster has a cut or bad header for page " +
                        std::to_string(pageCopies.size() + 1) + "; nothing was printed");
      return Reading::failed;
    }
    if (cancelRequested()) return Reading::cancelled;
    RasterPagePlan plan;
    if (const std::string fault = planRasterPage(header, plan); !fault.empty()) {
      say("ERROR:", fault);
      return Reading::failed;
    }
    if (plan.paperGuessed) {
      say("DEBUG:", "Page of " + std::to_string(header.PageSize[0]) + " by " +
                        std::to_string(header.PageSize[1]) + " points printed on " +
                        (plan.setup.paper == pclraster::Paper::a4 ? "A4" : "Letter"));
    }
    // The PJL job names the paper of the first page.
    if (pageCopies.empty()) job.paper = plan.setup.paper == pclraster::Paper::a4 ? Paper::a4 : Paper::letter;
    plan.setup.copies = static_cast<int>(std::clamp(header.NumCopies, 1u, 999u));
    pageCopies.push_back(plan.setup.copies);
    const int pages = static_cast<int>(pageCopies.size());
    say("INFO:", "Preparing page " + std::to_string(pages));
    row.assign(static_cast<std::size_t>(plan.setup.widthDots + 7) / 8, 0);
    pclraster::startPage(writer, plan.setup);
    const std::vector<std::uint8_t> white(row.size(), 0);
    for (int blank = 0; blank < plan.topRows; ++blank) pclraster::writeRow(writer, white);
    // Rows are read some 64 KiB at a time: libcups reads a request of many
    // rows in few system calls.
    const std::size_t lineBytes = header.cupsBytesPerLine;
    const unsigned rowsAtOnce = static_cast<unsigned>(std::max<std::size_t>(1, 65536 / lineBytes));
    lines.resize(rowsAtOnce * lineBytes);
    const int spareBits = static_cast<int>(lineBytes * 8 - header.cupsWidth);
    for (unsigned y = 0; y < header.cupsHeight; y += rowsAtOnce) {
      const unsigned count = std::min(rowsAtOnce, header.cupsHeight - y);
      const auto bytes = static_cast<unsigned>(count * lineBytes);
      if (cupsRasterReadPixels(raster, lines.data(), bytes) != bytes) {
        // A cancel interrupts the read as well.
        if (cancelRequested()) return Reading::cancelled;
        say("ERROR:", "The page raster ended inside page " + std::to_string(pages) + "; nothing was printed");
        return Reading::failed;
      }
      for (unsigned index = 0; index < count; ++index) {
        const std::span<std::uint8_t> line(lines.data() + index * lineBytes, lineBytes);
        if (plan.whiteIsOne) {
          for (std::uint8_t& byte : line) byte = static_cast<std::uint8_t>(~byte);
          // The padding bits past the raster's width turned black; they are
          // no dots of the page.
          line.back() = static_cast<std::uint8_t>(line.back() & (0xFF << spareBits));
        }
        pclraster::copyDots(line, plan.firstDot, plan.setup.widthDots, row);
        pclraster::writeRow(writer, row);
      }
      if (cancelRequested()) return Reading::cancelled;
    }
    pclraster::endPage(writer);
    if (held.error != 0) return Reading::failed;
  }
  return Reading::done;
}

}  // namespace

int runRasterFilter(int argumentTotal, char** arguments) {
  if (argumentTotal != 6 && argumentTotal != 7) {
    say("ERROR:", "Usage: tarn-raster job-id user title copies options [file]");
    return 1;
  }
  catchCancel();
  FilterJob job;
  job.jobName = pjlJobName(arguments[3]);
  // The raster choices by the one table, as the printer application reads a
  // phone's: a value outside it ends the job before anything is read. The
  // converters before this filter have drawn the pages at the resolution
  // and scaling chosen; each page's header says what it is.
  if (const auto fault = jobmodel::readQueueRaster(jobRequestOf(argumentTotal, arguments), job.choices)) {
    say("ERROR:", *fault);
    return 1;
  }
  // The queue makes its copies in software (cupsManualCopies): the
  // converters before this filter repeat the pages, so the raster holds every
  // sheet to print and goes to the printer once. A page whose header asks the
  // printer for copies of it gets them by ESC "&l" n "X".
  job.copies = 1;

  const int input = openDocument(argumentTotal, arguments);
  if (input < 0) return 1;
  HeldStream held;
  held.descriptor = openHoldingFile();
  if (held.descriptor < 0) return 1;
  // A raster with not even its first word is one the converter gave up on
  // before the first page (with its own message): no pages, as below.
  RasterSource source;
  source.descriptor = input;
  cups_raster_t* raster = cupsRasterOpenIO(readRaster, &source, CUPS_RASTER_READ);
  if (raster == nullptr) {
    say("INFO:", "The document has no pages; nothing was sent to the printer");
    return 0;
  }
  pclraster::RasterWriter writer;
  pclraster::startJob(writer, [&held](std::span<const std::uint8_t> bytes) { hold(held, bytes); });
  std::vector<int> pageCopies;
  const Reading reading = readPages(raster, source, writer, held, pageCopies, job);
  const int pages = static_cast<int>(pageCopies.size());
  cupsRasterClose(raster);
  if (reading == Reading::cancelled || (reading == Reading::done && cancelRequested())) {
    say("INFO:", "Job cancelled before anything was sent to the printer");
    return 0;
  }
  if (held.error != 0) {
    say("ERROR:", "Cannot hold the printer stream: " + systemText(held.error));
    return 1;
  }
  if (reading == Reading::failed) {
    say("DEBUG:", "Nothing was sent to the printer");
    return 1;
  }
  if (pages == 0) {
    say("INFO:", "The document has no pages; nothing was sent to the printer");
    return 0;
  }
  pclraster::endJob(writer);
  flushHeld(held);
  if (held.error != 0) {
    say("ERROR:", "Cannot hold the printer stream: " + systemText(held.error));
    return 1;
  }

  const Sent sent = sendHeldJob(job, held.descriptor);
  if (sent != Sent::whole) return sent == Sent::failed ? 1 : 0;
  for (int page = 1; page <= pages; ++page) {
    say("PAGE:", std::to_string(page) + " " + std::to_string(pageCopies[static_cast<std::size_t>(page - 1)]));
  }
  say("INFO:", "Printed " + std::to_string(pages) + (pages == 1 ? " page" : " pages"));
  return 0;
}

}  // namespace tarn::cups
