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

// The longest ready message a LaserJet panel of 16 characters shows whole.
inline constexpr std::size_t panelMessageLimit = 16;

// UEL @PJL RDYMSG DISPLAY="text" CR LF UEL: the printer shows the text on its
// panel in place of its ready message until another ready message replaces
// it or the printer is switched off. The text is made printable ASCII as a
// job name is and cut to panelMessageLimit characters.
[[nodiscard]] std::string pjlPanelMessage(std::string_view text);

}  // namespace tarn::pjljob
