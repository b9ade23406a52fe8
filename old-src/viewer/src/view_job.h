// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>

#include "view_options.h"

namespace tarn::view {

// Exit statuses of tarn-view.
inline constexpr int exitSuccess = 0;
inline constexpr int exitFileProblem = 1;
inline constexpr int exitUsage = 2;

// Runs one job: reads the capture file, prints it on the virtual printer and
// writes each sheet as a PNG file, saying what it does on `messages`.
// Returns the exit status.
int viewJob(const ViewOptions& options, std::ostream& messages);

}  // namespace tarn::view
