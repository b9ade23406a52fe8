// SPDX-License-Identifier: GPL-3.0-or-later
#include "pjl_job.h"

namespace tarn::printer {

namespace {

// ESC %-12345X: the universal exit language command, which puts the printer
// back into its job language between jobs.
constexpr std::string_view universalExit = "\x1b%-12345X";

}  // namespace

std::string pjlJobName(std::string_view title) {
  constexpr std::size_t nameLimit = 80;
  std::string name;
  for (char c : title) {
    if (name.size() == nameLimit) {
      break;
    }
    if (c >= ' ' && c <= '~' && c != '"') {
      name += c;
    }
  }
  return name;
}

std::string pjlJobStart(std::string_view name, bool a4) {
  std::string start(universalExit);
  start += "@PJL JOB NAME=\"";
  start += name;
  start += "\"\r\n@PJL SET PAPER=";
  start += a4 ? "A4" : "LETTER";
  start += "\r\n@PJL ENTER LANGUAGE=PCL\r\n";
  return start;
}

std::string pjlJobEnd(std::string_view name) {
  std::string end(universalExit);
  end += "@PJL EOJ NAME=\"";
  end += name;
  end += "\"\r\n";
  end += universalExit;
  return end;
}

}  // namespace tarn::printer
