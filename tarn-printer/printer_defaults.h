// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pappl/pappl.h>

#include "job_settings.h"

namespace tarn::printer {

// The printer's stored defaults of tarn's settings ("name-default" among its
// driver attributes), as text: booleans "true"/"false", numbers in decimal.
// PAPPL hands a job only the values the job itself sent; jobs take these
// through mergedSettings, and the settings page shows them.
[[nodiscard]] SettingList printerDefaults(pappl_printer_t* printer);

// Keeps the orientation as the printer's default, which PAPPL 1.3.1's
// papplPrinterSetDriverDefaults drops (see printer_defaults.cc).
void keepOrientationDefault(pappl_printer_t* printer, ipp_orient_t orientation);

}  // namespace tarn::printer
