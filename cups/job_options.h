// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The filter's door to the job model: the scheduler's job read into the one
// record of libs/jobmodel, and what the filter keeps of it to run tarn and
// frame its stream.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "jobmodel/doors.h"
#include "jobmodel/job_choices.h"
#include "jobmodel/option_values.h"
#include "pjljob/job_frame.h"
#include "quoting/quoted_value.h"

namespace tarn::cups {

using Paper = papers::Paper;
using jobmodel::OptionList;
using jobmodel::Orientation;

// What the scheduler says about one job.
struct JobRequest : jobmodel::QueueRequest {
  std::string title;
};

// How tarn is run for the job and how its stream is wrapped.
struct FilterJob {
  jobmodel::JobChoices choices;
  Paper paper = Paper::letter;             // the PJL job's paper
  std::string charset = "auto";            // the value of TARN_CHARSET
  bool wrap = true;                        // TARN_WRAP=on: long lines go on in the next line
  std::vector<std::string> tarnArguments;  // tarn's arguments before the input file
  int copies = 1;
  std::string jobName;  // the PJL job name
};

// The filter's job of a record read at either door, with the title as its
// PJL job name.
[[nodiscard]] FilterJob filterJobOf(const jobmodel::JobChoices& choices, std::string_view title);

// tarn's whole environment for the job, as jobmodel::tarnCommand makes it.
[[nodiscard]] std::vector<std::string> tarnEnvironment(const FilterJob& job);

// Fills `job` from the request. Returns the text of the ERROR: line when an
// option of the table has a value outside its range; nothing when all is well.
[[nodiscard]] std::optional<std::string> readJobRequest(const JobRequest& request, FilterJob& job);

// The job's title as a PJL job name (Cyrillic in Latin letters).
using pjljob::pjlJobName;

using jobmodel::halfSheetColumns;
using jobmodel::printerPageLines;
using quoting::quotedForMessage;

}  // namespace tarn::cups
