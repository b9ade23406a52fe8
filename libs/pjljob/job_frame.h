// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "papers/papers.h"

namespace tarn::pjljob {

// ESC %-12345X: the universal exit language command, which puts the printer
// back into its job language between jobs.
constexpr std::string_view universalExit = "\x1b%-12345X";

using JobPaper = papers::Paper;

// The job's title as a PJL job name: printable ASCII without double quotes, at
// most 80 characters. The title is UTF-8: Cyrillic letters are given in Latin
// letters (Отчёт becomes Otchet), any other character as "?"; control bytes
// and double quotes are left out, so the name cannot end its quotes or its line.
[[nodiscard]] std::string pjlJobName(std::string_view title);

// UEL @PJL JOB NAME="name" CR LF @PJL SET PAPER=LETTER|A4 CR LF
// @PJL ENTER LANGUAGE=PCL CR LF: a job of its own opens, and the printer reads PCL.
[[nodiscard]] std::string pjlJobStart(std::string_view name, JobPaper paper);

// UEL @PJL EOJ NAME="name" CR LF UEL: the job ends.
[[nodiscard]] std::string pjlJobEnd(std::string_view name);

}  // namespace tarn::pjljob
