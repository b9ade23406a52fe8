// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster_run.h"

// Leaves all work to runRasterFilter and exits with the status it returns.
int main(int argumentTotal, char** arguments) {
  return tarn::cups::runRasterFilter(argumentTotal, arguments);
}
