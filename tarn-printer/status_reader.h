// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pappl/pappl.h>

namespace tarn::printer {

// Asks the printer for its status in PJL and shows the answer as the
// printer's state reasons; a printer that does not answer is left as it is.
bool readPrinterStatus(pappl_printer_t* printer);

}  // namespace tarn::printer
