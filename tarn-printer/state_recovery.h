// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace tarn::printer {

// A job that was processing when the server ended without finishing it (a
// crash, kill -9, or a stop that could not wait) is in the state file as
// processing, which PAPPL 1.3 leaves so for ever. Before the state is loaded,
// such a job becomes pending again, so that it is printed once more from the
// start from its spool file; a job already put back once and interrupted
// again is ended as aborted (aborted-by-system) instead, so that a job that
// brings the server down cannot do it over and over. Returns the lines of
// the state file so changed (the text of the file when a line is given).
[[nodiscard]] std::string recoverInterruptedJobs(std::string_view state);

}  // namespace tarn::printer
