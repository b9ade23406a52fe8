// SPDX-License-Identifier: GPL-3.0-or-later
// tarn-view: a virtual LaserJet that draws the sheets of a PCL job as PNG.

#include <iostream>
#include <new>
#include <string_view>
#include <vector>

#include "escaped_text.h"
#include "view_job.h"
#include "view_options.h"

int main(int argumentCount, char** argumentValues) {
  using namespace tarn::view;
  const std::vector<std::string_view> arguments(argumentValues + 1, argumentValues + argumentCount);
  const auto parsed = parseViewArguments(arguments);
  if (const auto* problem = std::get_if<std::string>(&parsed)) {
    // The problem may quote an argument, which may hold any byte.
    std::cerr << "tarn-view: " << escapedText(*problem) << '\n' << usageText();
    return exitUsage;
  }
  const ViewOptions& options = std::get<ViewOptions>(parsed);
  if (options.help) {
    std::cout << usageText();
    return exitSuccess;
  }
  try {
    return viewJob(options, std::cerr);
  } catch (const std::bad_alloc&) {
    // Memory is bounded whatever the job, but the machine may still have
    // less to give than that.
    std::cerr << "tarn-view: not enough memory to draw the job\n";
    return exitFileProblem;
  }
}
