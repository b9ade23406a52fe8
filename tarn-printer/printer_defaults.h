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

}  // namespace tarn::printer
