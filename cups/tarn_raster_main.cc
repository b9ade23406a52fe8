// SPDX-License-Identifier: GPL-3.0-or-later
#include "tarn_raster.h"

// Hands the process arguments to the raster filter and exits with its status.
int main(int argumentTotal, char** arguments) {
  return tarn::cups::runRasterFilter(argumentTotal, arguments);
}
