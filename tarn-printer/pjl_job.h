// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace tarn::printer {

// The job's title as a PJL job name: printable ASCII without double quotes,
// at most 80 characters.
[[nodiscard]] std::string pjlJobName(std::string_view title);

// UEL @PJL JOB NAME="name" CR LF @PJL SET PAPER=LETTER|A4 CR LF
// @PJL ENTER LANGUAGE=PCL CR LF: a job of its own opens, and the printer reads PCL.
[[nodiscard]] std::string pjlJobStart(std::string_view name, bool a4);

// UEL @PJL EOJ NAME="name" CR LF UEL: the job ends.
[[nodiscard]] std::string pjlJobEnd(std::string_view name);

}  // namespace tarn::printer
