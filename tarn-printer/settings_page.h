// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pappl/pappl.h>

namespace tarn::printer {

// The printer's "Printing Defaults" web page, in place of PAPPL's: each of
// tarn's settings with its real choices and its current default, and the
// standard defaults that apply to this printer. A submitted value is checked
// as a job's value is (job_settings.h) and refused with the reason; nothing
// of a refused form is stored. Called from the printer-created callback,
// before PAPPL adds its own page at the same path (the first one stays).
void addSettingsPage(pappl_printer_t* printer);

}  // namespace tarn::printer
