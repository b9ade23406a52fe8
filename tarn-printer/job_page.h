// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pappl/pappl.h>

namespace tarn::printer {

// The printer's "Job Messages" web page: every job of the printer, active
// and completed, newest first, with its number, name, owner, sheets, state
// with its time, and its job-state-message (why an aborted job was
// aborted). Read-only and as open as the printer's own page; linked from
// the printer's pages. Called from the printer-created callback.
void addJobPage(pappl_printer_t* printer);

}  // namespace tarn::printer
