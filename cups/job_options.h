// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
  Paper paper = Paper::letter;
  std::string charset = "auto";            // the value of TARN_CHARSET
  std::vector<std::string> tarnArguments;  // tarn's arguments before the input file
  int copies = 1;
  std::string jobName;  // the PJL job name
};

// Fills `job` from the request. Returns the text of the ERROR: line when an
// option of the table has a value outside its range; nothing when all is well.
[[nodiscard]] std::optional<std::string> readJobRequest(const JobRequest& request, FilterJob& job);

// The title reduced to printable ASCII without double quotes, at most 80 characters.
[[nodiscard]] std::string pjlJobName(std::string_view title);

// A value from a job made safe to quote in a message: printable ASCII, other
// bytes as "?", cut to `limit` characters with "..." after a cut.
[[nodiscard]] std::string quotedForMessage(std::string_view value, std::size_t limit = 40);

// Columns in half a landscape logical page for font letter A..D, and the lines
// of a landscape text area: what two pages side by side on one sheet get.
[[nodiscard]] int halfSheetColumns(Paper paper, char fontLetter);
[[nodiscard]] int landscapeTextLines(Paper paper);

}  // namespace tarn::cups
