// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pjljob/job_frame.h"
#include "quoting/quoted_value.h"

namespace tarn::cups {

enum class Paper { letter, a4 };

// Option names and values as libcups hands them over.
using OptionList = std::vector<std::pair<std::string, std::string>>;

// What the scheduler says about one job.
struct JobRequest {
  std::string title;
  std::string copies;          // the copies argument, as given
  bool fileNamed = false;      // the document came as a file name, not on standard input
  OptionList jobOptions;       // the options of the job
  OptionList queueDefaults;    // the queue's choices for its PPD options when the job names none
  std::string contentCharset;  // the charset= of the document's content type; empty when none
};

// How tarn is run for the job and how its stream is wrapped.
struct FilterJob {
  Paper paper = Paper::letter;             // also the value of TARN_PAPER
  std::string charset = "auto";            // the value of TARN_CHARSET
  bool wrap = true;                        // TARN_WRAP=on: long lines go on in the next line
  std::vector<std::string> tarnArguments;  // tarn's arguments before the input file
  int copies = 1;
  std::string jobName;  // the PJL job name
};

// tarn's whole environment for the job: the printer on standard output, the
// text's ESC bytes dropped, the character set, LF line ends taken in either
// character set, long lines wrapped (unless the job says wrap=false) at the
// room of the job's paper, no colours.
[[nodiscard]] std::vector<std::string> tarnEnvironment(const FilterJob& job);

// Fills `job` from the request. Returns the text of the ERROR: line when an
// option of the table has a value outside its range; nothing when all is well.
[[nodiscard]] std::optional<std::string> readJobRequest(const JobRequest& request, FilterJob& job);

// The job's title as a PJL job name (Cyrillic in Latin letters).
using pjljob::pjlJobName;

// A value from a job made safe to quote in a message.
using quoting::quotedForMessage;

// Columns in half a landscape logical page for font letter A..D: the left
// offset of the right-hand page when two pages stand side by side.
[[nodiscard]] int halfSheetColumns(Paper paper, char fontLetter);

enum class Orientation { portrait, landscape };

// The lines that fill the printer's text area with its default margins on
// this paper and orientation, when each line moves the cursor down
// `lineMotionDots` (0: by the line feed, 1/6 inch). The last of them still
// stands within the text area, so none is cut off and the line feed after
// it is never the printer's own page eject.
[[nodiscard]] int printerPageLines(Paper paper, Orientation orientation, int lineMotionDots);

}  // namespace tarn::cups
