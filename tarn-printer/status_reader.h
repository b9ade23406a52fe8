// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pappl/pappl.h>

#include "pjl_status.h"

namespace tarn::printer {

// Starts, once, the watch of the system's printers: each one not printing
// is asked for its status in PJL every few seconds, and its answer shown as
// its state reasons; a printer that does not answer is left as it is.
void watchPrinters(pappl_system_t* system);

// PAPPL deletes a printer (the driver's delete callback): the watch forgets
// it and touches it no more. When the whole system is being deleted, the
// watch is stopped and its thread joined first.
void forgetPrinter(pappl_printer_t* printer);

// After PAPPL's main loop has ended: the watch stopped and joined, if the
// system's end has not done it already.
void stopWatchingPrinters();

// Shows a status the printer of a processing job gave: its state reasons
// set, the others of those a status can give cleared, its display text
// logged and on its web page when it changes.
void showJobStatus(pappl_job_t* job, const PrinterStatus& status);

}  // namespace tarn::printer
