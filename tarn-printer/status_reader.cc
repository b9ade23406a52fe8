// SPDX-License-Identifier: GPL-3.0-or-later
#include "status_reader.h"

namespace tarn::printer {

bool readPrinterStatus(pappl_printer_t*) { return true; }

}  // namespace tarn::printer
