// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pappl/pappl.h>

#include <string>
#include <string_view>
#include <vector>

namespace tarn::printer {

// A Print-Job, Send-Document or Validate-Job of a network client that PAPPL
// has let through, before PAPPL looks at its document or makes a job: the
// one point where PAPPL 1.3.1 shows a printer application the request that
// early is its authorization hook (system_setup.cc), which calls this once
// the client may go on.
//
// - A document of a format the printer does not take (named, or found from
//   its first bytes when sent as application/octet-stream) is refused here:
//   the document is read to its end and the client gets
//   client-error-document-format-not-supported, with what the printer takes
//   as the status message and the format in the unsupported group; no job
//   is made and nothing reaches the printer. PAPPL 1.3.1's own check looks
//   for the formats where they never are and lets every format through.
// - A PWG or Apple raster document is given the private format
//   spooledRasterFormat as its detected format, so that PAPPL spools it and
//   queues the job like any other, where it would print it on the client's
//   connection and answer server-error-busy to every other client
//   meanwhile; printSpooledRaster (raster_job.h) prints it from the file.
//
// What a client sends as document-format-supplied or -detected is dropped
// first: those are the printer's to say, and PAPPL would take the job's
// format from them. Anything else, and a request that PAPPL refuses for its
// own reasons (a malformed document-format, a Send-Document without a
// document), is left as it is. Looking at the same request again changes
// nothing.
void takeDocument(pappl_client_t* client);

// The printer's document-format-supported, and the same for people: without
// application/octet-stream (which asks the printer to tell) and the private
// raster format.
struct TakenFormats {
  std::vector<std::string> taken;
  std::string list;
};
TakenFormats takenFormats(pappl_printer_t* printer);
// Whether the format is one of them (MIME types compare without case).
bool takes(const TakenFormats& formats, std::string_view format);

}  // namespace tarn::printer
