// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pappl/pappl.h>

#include "pjl_status.h"

namespace tarn::printer {

// Starts, once, the watch of the system's printers: each one not printing
// is asked for its status in PJL every few seconds, and its answer shown as
// its state reasons; a printer that does not answer is left as it is.
void watchPrinters(pappl_system_t* system);

// Shows a status the printer gave: its state reasons set, the others of
// those a status can give cleared, its display text logged when it changes.
void showStatus(pappl_printer_t* printer, const PrinterStatus& status);

}  // namespace tarn::printer
