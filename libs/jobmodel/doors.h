// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The two doors a job comes in by. Each reads its own spelling of the
// job's settings into the one record, checking every value by the one table
// of option_values.h; neither knows libcups or PAPPL: the programs hand over
// names and values as text.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "jobmodel/job_choices.h"

namespace tarn::jobmodel {

// Option names and values as libcups hands them over, or IPP attributes as
// the printer application reads them (booleans as "true"/"false").
using OptionList = std::vector<std::pair<std::string, std::string>>;

// What the scheduler says about one job of a queue.
struct QueueRequest {
  std::string copies;          // the copies argument, as given
  bool fileNamed = false;      // the document came as a file name, not on standard input
  OptionList jobOptions;       // the options of the job
  OptionList queueDefaults;    // the queue's choices for its PPD options when the job names none
  std::string contentCharset;  // the charset= of the document's content type; empty when none
};

// Fills `choices` from a queue's job. Returns the refusal of the first value
// outside the table; nothing when all is well.
[[nodiscard]] std::optional<std::string> readQueueRequest(const QueueRequest& request, JobChoices& choices);

// What a client's job says to the driverless printer.
struct PrinterRequest {
  std::string media;    // the PWG media name of the job's paper
  int orientation = 3;  // orientation-requested: 3 portrait, 4 landscape, 5 and 6 the reverse ones
  int copies = 1;
  OptionList settings;  // the vendor attributes of the job, each with the job's or the printer's value
  // The raster choices, each the job's or the printer's value: the
  // printer-resolution as IPP writes a square one, and the print-scaling.
  std::string resolution = "300dpi";
  std::string printScaling = "auto";
};

// Fills `choices` from a printer job. Returns the refusal of the first value
// outside the table; nothing when all is well. An attribute missing from the
// list has its default.
[[nodiscard]] std::optional<std::string> readPrinterRequest(const PrinterRequest& request,
                                                            JobChoices& choices);

// The raster choices of a raster job (a PDF, a picture, a phone's raster
// page) into `choices`, from a queue's job (the job's own Resolution, else
// the queue's; print-scaling) or a printer job. The text choices are left as
// they are: a raster job's paper is its pages' own, and the text doors do not
// read the raster choices. Returns the refusal of the first value outside
// the table; nothing when all is well.
[[nodiscard]] std::optional<std::string> readQueueRaster(const QueueRequest& request, JobChoices& choices);
[[nodiscard]] std::optional<std::string> readPrinterRaster(const PrinterRequest& request,
                                                           JobChoices& choices);

// The same choices as a queue's option list ("name=value ..."): what a
// queue would be given for this job (the raster choices only where they are
// not the defaults). Every value is one of the table's, so
// none needs quoting.
[[nodiscard]] std::string queueOptions(const JobChoices& choices);

}  // namespace tarn::jobmodel
